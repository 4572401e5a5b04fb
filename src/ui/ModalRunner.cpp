/*
 * Blocks in the dialog's own event loop until it closes.
 */
#include "ui/ModalRunner.h"

#include <QDialog>

namespace sw {

int ExecModalRunner::run(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace sw
