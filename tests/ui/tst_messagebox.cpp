#include "ui/MessageBoxPrompter.h"
#include "ui/StartProgress.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace sw;

// The system's message box as the bar sees it.
class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void captionIsWhole_data();
    void captionIsWhole();
    void startSaysItsStep();
};

void TestMessageBox::captionIsWhole_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::newRow("short notice") << QStringLiteral("系统提示") << QStringLiteral("OK") << int(MsgOk);
    QTest::newRow("short question") << QStringLiteral("系统提示") << QStringLiteral("是否删除?") << int(MsgYesNo);
    QTest::newRow("long caption") << QStringLiteral("存酒管理系统 星河KTV 一号吧台 系统提示") << QStringLiteral("OK")
                                  << int(MsgOk);
}

// However short the message, the box is wide enough for its caption beside
// a title bar's buttons, so the caption is not cut to "...".
void TestMessageBox::captionIsWhole()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, flags);
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        box->done(0);
    });
    MessageBoxPrompter(nullptr).showMessage(caption, text, flags);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(caption);
    QVERIFY2(width >= captionWidth + 120,
             qPrintable(QStringLiteral("box %1 px, caption %2 px").arg(width).arg(captionWidth)));
}

// The first window a starting desk shows: the step it waits on, shown at
// once, every word of it.
void TestMessageBox::startSaysItsStep()
{
    StartProgress progress;
    const QString step = QStringLiteral("正在查找主服务器(127.0.0.1)…已等3.0秒,最多7.5秒");
    progress.step(step);
    QVERIFY(progress.isVisible());
    QCOMPARE(progress.text(), step);
    auto *label = progress.findChild<QLabel *>(QStringLiteral("lblStep"));
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(step) || label->wordWrap());
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    sw::test::saveScreenshot(progress, QStringLiteral("StartProgress"));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
