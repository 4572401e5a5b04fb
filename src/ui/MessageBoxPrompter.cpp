#include "ui/MessageBoxPrompter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace sw {
namespace {

// Room a window manager's title bar takes beside the caption: the window's
// icon and its buttons.
constexpr int kTitleBarButtons = 160;

// A short message makes a narrow box, and the title bar cuts its caption to
// "...": the box is kept as wide as its caption needs.
void keepTheCaptionWhole(QMessageBox &box, const QString &caption)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int need = QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarButtons;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

int MessageBoxPrompter::showMessage(const QString &caption, const QString &text, int flags)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    if (flags == MsgYesNo) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        keepTheCaptionWhole(box, caption);
        return box.exec() == QMessageBox::Yes ? AnswerYes : AnswerNo;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    keepTheCaptionWhole(box, caption);
    box.exec();
    return AnswerOk;
}

} // namespace sw
