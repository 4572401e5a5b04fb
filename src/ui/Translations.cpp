/*
 * Makes Chinese the default locale and installs Qt's own catalogue for it; the locale stays set
 * even when the catalogue cannot be loaded.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sw {

bool InstallChineseTranslations(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // As a child of app, the translator lives as long as it is in use.
    auto *qtbase = new QTranslator(&app);
    if (!qtbase->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtbase;
        return false;
    }
    return app.installTranslator(qtbase);
}

} // namespace sw
