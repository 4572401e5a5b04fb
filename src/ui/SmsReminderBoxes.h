#pragma once

class QCheckBox;
class QFormLayout;
class QSpinBox;
class QWidget;

namespace sw {

// The expiry-SMS controls every deposit screen carries: "前7天短信提醒",
// "前3天短信提醒" and the hours between which the SMS may go, under the
// names the screens' tests find them by.
class SmsReminderBoxes
{
public:
    SmsReminderBoxes(QWidget *parent, int beginHour, int endHour);

    // Two rows: the boxes side by side, then "短信提醒时间:" from … "至" to.
    void addTo(QFormLayout *form) const;

    QCheckBox *days7, *days3;
    QSpinBox *beginHour, *endHour;
};

} // namespace sw
