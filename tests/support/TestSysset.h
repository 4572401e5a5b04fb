#pragma once
#include "app/SysConf.h"
#include "app/Sysset.h"
#include "db/Db.h"
#include "desk/DeskServices.h"
#include "reports/PdfFolderSink.h"

#include "support/Fakes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDb.h"

namespace sw::test {

// The settings module on a fresh venue database of one engine, with a
// scripted prompter and a clock fixed at 2026-12-13 21:05:33.
struct TestSysset
{
    explicit TestSysset(Engine engine)
        : db(engine)
    {
        SysConf conf;
        conf.database = db.settings();
        conf.baseDir = db.dir();
        sys.setConf(conf);
        sys.acZuVor().setErrorLogDir(db.dir());
        sys.acZuVor().open();
        sys.operatorNo = QStringLiteral("001");
        sys.operatorName = QStringLiteral("管理员");
        sys.barNo = QStringLiteral("01");
        sys.barName = QStringLiteral("一楼吧台");
    }

    bool isValid() const { return db.isValid(); }

    // Slips print as PDF files into a folder of the test database.
    void printToFolder()
    {
        SysConf c = sys.conf();
        c.pdfFolder = db.dir() + QStringLiteral("/slips");
        sys.setConf(c);
        sys.acZuVor().open();
        slips = std::make_unique<PdfFolderSink>(c.pdfFolder);
        sys.setPrintSink(slips.get());
    }

    TestDb db;
    ScriptedPrompter prompter;
    FixedClock clock;
    RecordingClockSetter setter;
    TSysset sys{prompter, clock, setter};
    // What the desk hands its screens, on this venue database.
    DeskServices services{sys};
    std::unique_ptr<PdfFolderSink> slips;
};

} // namespace sw::test

#define SW_ENGINE_SYS(var)                                                                                             \
    QFETCH(sw::Engine, engine);                                                                                        \
    sw::test::TestSysset var(engine);                                                                                  \
    QVERIFY2(var.isValid(), qPrintable(var.db.error()))
