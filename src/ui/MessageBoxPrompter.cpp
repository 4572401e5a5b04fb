/*
 * Asks or informs through a QMessageBox and blocks until it is answered.
 */
#include "ui/MessageBoxPrompter.h"

#include <QMessageBox>

namespace sw {

int MessageBoxPrompter::showMessage(const QString &caption, const QString &text, int flags)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
    // Flags other than exactly MsgYesNo give the box with OK alone.
    if (flags == MsgYesNo) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Closing the box without a choice counts as No.
        return box.exec() == QMessageBox::Yes ? AnswerYes : AnswerNo;
    }
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return AnswerOk;
}

} // namespace sw
