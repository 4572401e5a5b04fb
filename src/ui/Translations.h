#pragma once

class QCoreApplication;

namespace sw {

// Qt's own texts (message-box and file-dialog buttons, the print preview)
// in Chinese, as the rest of the desk speaks. False when the translation
// files are not installed (the buttons then stay in English).
bool InstallChineseTranslations(QCoreApplication &app);

} // namespace sw
