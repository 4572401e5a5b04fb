#include "support/TestModalRunner.h"

#include "ui/ButtonLetters.h"

#include <QCoreApplication>
#include <QDialog>

namespace sw::test {
namespace {

// The screens under test take their letters and Enter as the desk's do.
void installButtonLetters()
{
    sw::InstallButtonLetters(QCoreApplication::instance());
}
Q_COREAPP_STARTUP_FUNCTION(installButtonLetters)

} // namespace

int TestModalRunner::run(QDialog &dialog)
{
    m_opened << QString::fromLatin1(dialog.metaObject()->className());
    const int result = m_handler ? m_handler(dialog) : QDialog::Rejected;
    dialog.setResult(result);
    return result;
}

} // namespace sw::test
