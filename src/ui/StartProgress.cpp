/*
 * Shows a line of text over a busy bar, changed through step().
 */
#include "ui/StartProgress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace sw {

StartProgress::StartProgress(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("frmStartProgress"));
    setWindowTitle(QStringLiteral("存酒管理 - 正在启动"));
    m_text->setObjectName(QStringLiteral("lblStep"));
    m_text->setWordWrap(true);
    auto *busy = new QProgressBar(this);
    // An empty range makes the bar a moving busy sign without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(busy);
    setFixedWidth(460);
}

void StartProgress::step(const QString &text)
{
    m_text->setText(text);
    if (!isVisible())
        show();
    // Runs the pending events, paints among them, so the new text can appear before the caller
    // goes on; other waiting events run here too.
    QCoreApplication::processEvents();
}

QString StartProgress::text() const
{
    return m_text->text();
}

} // namespace sw
