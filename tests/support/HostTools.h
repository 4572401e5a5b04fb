#pragma once
#include <QTest>

// What the tests read their output back with (pdftotext, pdftoppm, zbarimg,
// xlrd, LibreOffice) and copy a database with (sqlite3, pg_dump) are
// programs of the Linux host; a test program built for Windows and run under
// Wine cannot start them. There the rest of such a test is skipped with this
// reason, after what it checks on its own.
namespace sw::test {
#ifdef Q_OS_WIN
inline constexpr bool kHostTools = false;
#else
inline constexpr bool kHostTools = true;
#endif
} // namespace sw::test

#ifdef Q_OS_WIN
#define SW_SKIP_WITHOUT_HOST_TOOLS()                                                                                   \
    QSKIP("needs a program of the Linux host (pdftotext, xlrd, LibreOffice, sqlite3, pg_dump), which a Windows "       \
          "program cannot start")
#else
#define SW_SKIP_WITHOUT_HOST_TOOLS()                                                                                   \
    do {                                                                                                               \
    } while (false)
#endif
