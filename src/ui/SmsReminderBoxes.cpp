/*
 * Creates the reminder check boxes and hour fields and lays them out in a form. The constructor
 * makes the widgets as children of parent, which owns them; this object only keeps pointers, so it
 * must not be used after parent is gone. addTo comes afterwards and hands its layouts to the form.
 */
#include "ui/SmsReminderBoxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace sw {

namespace {

QSpinBox *hourBox(QWidget *parent, const char *name, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range is set before the value, which is clamped to it: 24 would show as 23.
    s->setRange(0, 23);
    s->setValue(value);
    return s;
}

} // namespace

SmsReminderBoxes::SmsReminderBoxes(QWidget *parent, int beginHour, int endHour)
    : days7(new QCheckBox(QStringLiteral("前7天短信提醒"), parent))
    , days3(new QCheckBox(QStringLiteral("前3天短信提醒"), parent))
    , beginHour(hourBox(parent, "nedtReceiveHintBeginTime", beginHour))
    , endHour(hourBox(parent, "nedtReceiveHintEndTime", endHour))
{
    days7->setObjectName(QStringLiteral("cbReceiveHintMsgBeforeDays7"));
    days3->setObjectName(QStringLiteral("cbReceiveHintMsgBeforeDays3"));
}

void SmsReminderBoxes::addTo(QFormLayout *form) const
{
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(days7);
    boxes->addWidget(days3);
    form->addRow(QString(), boxes);
    auto *hours = new QHBoxLayout;
    hours->addWidget(beginHour);
    // The class keeps no parent pointer, so the label borrows that of a sibling.
    hours->addWidget(new QLabel(QStringLiteral("至"), days7->parentWidget()));
    hours->addWidget(endHour);
    hours->addStretch();
    form->addRow(QStringLiteral("短信提醒时间:"), hours);
}

} // namespace sw
