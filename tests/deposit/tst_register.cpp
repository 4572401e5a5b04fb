/*
 * Runs one whole visit from the desk window: open a card, deposit two lines on it, print the slip,
 * then try to delete the card. The desk opens its dialogs through the test modal runner, whose
 * handler plays the user and hands the dialog's result back. The steps build on each other, since
 * the deposit goes to the card just opened and the refused deletion needs the lines just saved.
 */
#include "deposit/SaveStoreWinefrm.h"
#include "deposit/StoreWineInfrm.h"
#include "deposit/StoreWineMainfrm.h"

#include "reports/DefaultDesigns.h"

#include "support/PdfText.h"
#include "support/Screenshot.h"
#include "support/TestModalRunner.h"
#include "support/TestSysset.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// No card is seeded, so the one opened in the test is the only row in the list and gets the number
// 0000001. The drinks carry just the limits used here: whole bottles for 10001, opened ones for
// 10002.
bool venue(TestSysset &t)
{
    t.printToFolder();
    QString error;
    return installDefaultDesigns(t.db.db(), &error)
        && t.db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && t.db.insert(QStringLiteral("Food"),
                       {{{"FD_No", "10001"},
                         {"FD_Name", "芝华士12年"},
                         {"FD_InputCode", "ZHS"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDays", 90}},
                        {{"FD_No", "10002"},
                         {"FD_Name", "拉菲传奇"},
                         {"FD_InputCode", "LF"},
                         {"FD_CanStore", 1},
                         {"FD_StoreLimitDaysOfOpened", 3}}});
}

template <typename T> T *child(QWidget &w, const char *name)
{
    return w.findChild<T *>(QLatin1String(name));
}

// Types no line number, so it relies on wineNoAutoMode being 1. It takes a plain QDialog because
// that is what the runner's handler receives.
void typeLine(QDialog &d, const QString &drink, bool opened, int bottles, double remainder)
{
    auto *food = child<QComboBox>(d, "lcbFoodName");
    food->setEditText(drink);
    // setEditText does not raise this signal, so it is sent by hand to have the typed drink taken
    // up.
    emit food->lineEdit()->editingFinished();
    child<QComboBox>(d, "cbOpenedFlag")->setCurrentIndex(opened ? 1 : 0);
    child<QSpinBox>(d, "nedtQuantity")->setValue(bottles);
    child<QDoubleSpinBox>(d, "nedtSpareQuantity")->setValue(remainder);
    QTest::mouseClick(child<QPushButton>(d, "btnBaoCunMingxi"), Qt::LeftButton);
}

} // namespace

class TestRegister : public QObject
{
    Q_OBJECT

private slots:
    void openACardAndDepositTwoLines_data()
    {
        addEngineColumn();
        addEngineRows();
    }
    void openACardAndDepositTwoLines();
};

// The bar's evening: a new card for a guest, two bottles deposited on it in
// one save, the slip printed, the lines listed under the card.
void TestRegister::openACardAndDepositTwoLines()
{
    SW_ENGINE_SYS(t);
    QVERIFY(venue(t));
    t.sys.cardNoAutoMode = 1;
    t.sys.wineNoAutoMode = 1;
    TestModalRunner runner;
    // Called for each dialog the desk opens, and tells them apart by class. It must be set before
    // the first click, because the click does not return until the dialog has been dealt with. Any
    // other dialog is left alone and its unchanged result returned.
    runner.setHandler([&](QDialog &d) {
        if (qobject_cast<TfrmStoreWineMain *>(&d)) {
            child<QLineEdit>(d, "edtGuestName")->setText(QStringLiteral("吴先生"));
            QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        } else if (qobject_cast<TfrmSaveStoreWine *>(&d)) {
            typeLine(d, QStringLiteral("10001"), false, 2, 0);
            typeLine(d, QStringLiteral("10002"), true, 0, 0.5);
            QTest::mouseClick(child<QPushButton>(d, "btnOk"), Qt::LeftButton);
        }
        return d.result();
    });
    TfrmStoreWineIn desk(t.sys, runner);
    QTest::mouseClick(child<QPushButton>(desk, "btnKaiKa"), Qt::LeftButton);
    auto *cards = child<QAbstractItemView>(desk, "grdStoreWineMain");
    QCOMPARE(cards->model()->rowCount(), 1);
    // The new card must also be the current row, since the deposit button next works from the
    // desk's selection.
    QCOMPARE(cards->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("0000001"));
    QTest::mouseClick(child<QPushButton>(desk, "btnStoreWine"), Qt::LeftButton);
    // Checked before the rows so that a refusal shows its own text in the failure and not just a
    // wrong count.
    QVERIFY2(t.prompter.shown().isEmpty(), qPrintable(t.prompter.texts().join(u'|')));
    auto *lines = child<QAbstractItemView>(desk, "grdStoreWineList");
    QCOMPARE(lines->model()->rowCount(), 2);
    QCOMPARE(t.slips->written().size(), 1);
    const QString slip = pdfText(t.slips->written().first());
    // The second drink and the guest's name together show that the slip carries the card's data
    // and reaches past the first line.
    QVERIFY2(slip.contains(QStringLiteral("拉菲传奇")) && slip.contains(QStringLiteral("吴先生")), qPrintable(slip));
    saveScreenshot(desk, QStringLiteral("TfrmStoreWineIn"));

    // A card with lines cannot be deleted.
    QTest::mouseClick(child<QPushButton>(desk, "btnDeleteMain"), Qt::LeftButton);
    // The full list can be compared because the prompter was still empty after the deposit.
    QCOMPARE(t.prompter.texts(), QStringList{QStringLiteral("该存酒登记卡下已有存酒记录,不能删除!")});
}

QTEST_MAIN(TestRegister)
#include "tst_register.moc"
