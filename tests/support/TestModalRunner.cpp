/*
 * Runs no event loop of its own: the handler's return value replaces any result the dialog had.
 */
#include "support/TestModalRunner.h"

#include <QDialog>

namespace sw::test {

int TestModalRunner::run(QDialog &dialog)
{
    m_opened << QString::fromLatin1(dialog.metaObject()->className());
    const int result = m_handler ? m_handler(dialog) : QDialog::Rejected;
    dialog.setResult(result);
    return result;
}

} // namespace sw::test
