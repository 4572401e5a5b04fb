// The demo venue and what the demo does at the bar.
#include "CommandSet.h"

#include "app/Serials.h"
#include "base/Clock.h"
#include "db/DemoData.h"
#include "deposit/DepositService.h"
#include "reports/ReportPrinter.h"
#include "retrieval/RetrievalService.h"
#include "storedwine/LineHistory.h"
#include "storedwine/StoredWineRules.h"
#include "storedwine/VenueLookups.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace sw::ctl {

namespace {

// The photos guests took of their bottles, for the demo's main server.
int demoPhotos(const Context &c)
{
    if (c.args.size() < 2)
        return c.fail(QStringLiteral("需要照片目录"));
    QDir dir(c.args[1]);
    // mkpath with "." creates the directory itself and missing parents, and succeeds if it is
    // already there, so the command can be repeated; existing p1.jpg and p2.jpg are overwritten.
    if (!dir.mkpath(QStringLiteral(".")))
        return c.fail(QStringLiteral("无法建立目录 %1").arg(c.args[1]));
    const QList<QPair<QString, QColor>> bottles
        = {{QStringLiteral("p1.jpg"), QColor(0x8B, 0x1A, 0x1A)}, {QStringLiteral("p2.jpg"), QColor(0x2E, 0x6B, 0x30)}};
    for (const auto &[name, colour] : bottles) {
        QImage image(480, 360, QImage::Format_RGB32);
        image.fill(QColor(0xF3, 0xEC, 0xDD));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i) {
            const int x = 140 + i * 130;
            p.drawRoundedRect(QRectF(x, 130, 80, 200), 18, 18);
            // The neck is 24 wide with 28 on each side of it, thus centred on the body; it ends at
            // y 140, 10 below the body's top at 130, so the two shapes overlap without a seam.
            p.drawRect(QRectF(x + 28, 50, 24, 90));
            p.setBrush(QColor(0xF8, 0xF4, 0xE8));
            p.drawRect(QRectF(x + 10, 200, 60, 60));
            // The label changed the brush; without this the second bottle would be painted in the
            // label's colour.
            p.setBrush(colour);
        }
        // The painter has to be finished before the image is saved, or drawing may still be
        // pending on it.
        p.end();
        if (!image.save(dir.filePath(name), "JPEG", 85))
            return c.fail(QStringLiteral("无法写入 %1").arg(dir.filePath(name)));
    }
    c.out << QStringLiteral("演示照片已写入 %1").arg(dir.absolutePath()) << Qt::endl;
    return 0;
}

// Register cards or visible cards: the venue's own parameter, read by every
// desk at its next login.
int demoMode(const Context &c)
{
    // The mode is checked before the database is opened; visible is stored as 1 and register as 0.
    // A missing word gives an empty string and ends in the usage message.
    const QString mode = c.args.value(1);
    if (mode != QLatin1String("register") && mode != QLatin1String("visible"))
        return c.fail(QStringLiteral("用法: demo mode register|visible"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    QSqlError e;
    if (!opened->exec(
            QStringLiteral("UPDATE OK_SysPara SET SP_Value=:mode WHERE SP_Name=:name"),
            {{QStringLiteral("mode"), mode == QLatin1String("visible") ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("name"), QStringLiteral("存酒管理模式")}},
            &e))
        return c.fail(QStringLiteral("保存失败: %1").arg(e.text()));
    c.out << (mode == QLatin1String("visible") ? QStringLiteral("演示场所改用可视卡管理存酒,重新登录后生效")
                                               : QStringLiteral("演示场所改用登记卡管理存酒,重新登录后生效"))
          << Qt::endl;
    return 0;
}

// One bottle through the desk's own deposit and retrieval, as operator 001
// at the first bar: the demo venue then has a line given back whose history
// (存酒履历 is on in the demo) holds both movements.
int demoRound(const Context &c)
{
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    const Clock clock;
    Session s;
    // The session is filled by hand, as there is no login here. Both names are looked up from
    // their numbers and trimmed, so blank padding does not pass for a name.
    s.operatorNo = QStringLiteral("001");
    s.operatorName = db.scalar(QStringLiteral("Select SWO_Name From StoreWineOperater Where SWO_No=:no"),
                               {{QStringLiteral("no"), s.operatorNo}})
                         .toString()
                         .trimmed();
    s.barNo = QStringLiteral("01");
    s.barName = db.scalar(QStringLiteral("Select PFS_Name From PrintFoodSet Where PFS_No=:no"),
                          {{QStringLiteral("no"), s.barNo}})
                    .toString()
                    .trimmed();
    s.businessDate = clock.now().date().toString(Qt::ISODate);
    s.lineHistory = parameter(db, QStringLiteral("存酒履历")) == QLatin1String("1");
    // These names double as the test for a demo venue: a number with no row, or a failed query,
    // leaves its name empty, and the command stops before a serial is drawn or a row written.
    if (s.operatorName.isEmpty() || s.barName.isEmpty())
        return c.fail(QStringLiteral("不是演示场所: 没有操作员001或吧台01"));
    const QString card = QStringLiteral("0000001");
    QString error;
    const qint64 serial = NextSerial(db, QStringLiteral("STOREWINE_NO"), &error);
    if (serial <= 0)
        return c.fail(QStringLiteral("取存酒单号失败: %1").arg(error));
    const QString wineNo = SerialText(serial);
    const StorableDrink drink{QStringLiteral("10001"), QStringLiteral("芝华士12年"), {}, 90, 30};
    const DepositLine line
        = DepositService::makeLine(wineNo, drink, false, 1, 0, QStringLiteral("演示存取"), clock.now().date(), {}, {});
    // saveNew puts the new line's id here, and loadLines below is given just that id, so other
    // bottles on the same card are left alone.
    qint64 first = 0;
    Failure failure;
    if (!DepositService(db, clock).saveNew(s, card, {line}, {QStringLiteral("3001"), QStringLiteral("陈静"), {}},
                                           {false, {}}, QStringLiteral("CM"), &first, &failure))
        return c.fail(QStringLiteral("存酒失败: %1").arg(failure.text()));
    RetrievalService retrieval(db, clock);
    RetrievalService::Request r;
    r.session = s;
    r.cardNo = card;
    r.autoNumbers = true;
    r.clerkName = QStringLiteral("陈静");
    r.spareMonad = QStringLiteral("CM");
    if (!retrieval.loadLines(card, {first}, &r.lines) || r.lines.size() != 1)
        return c.fail(QStringLiteral("存酒 %1 读取失败").arg(wineNo));
    // The deposit and this call share no transaction here: if the retrieval is refused, the bottle
    // deposited above stays on the card.
    const RetrievalService::Outcome o = retrieval.retrieve(r);
    if (!o.ok)
        return c.fail(QStringLiteral("取酒失败: %1").arg(o.failure.text()));
    c.out << QStringLiteral("存酒 %1 已存入孙先生的卡 %2 并取出").arg(wineNo, card) << Qt::endl;
    return 0;
}

} // namespace

int demo(const Context &c)
{
    // photos is answered without a database; mode and round open their own. An unknown word is
    // refused before the open below, which serves refresh alone. args[0] exists because the
    // command table demands one argument.
    if (c.args[0] == QLatin1String("photos"))
        return demoPhotos(c);
    if (c.args[0] == QLatin1String("mode"))
        return demoMode(c);
    if (c.args[0] == QLatin1String("round"))
        return demoRound(c);
    if (c.args[0] != QLatin1String("refresh"))
        return c.fail(QStringLiteral("未知的demo命令\"%1\"").arg(c.args[0]));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    int days = 0;
    QString error;
    // days comes back as the distance the dates were moved; 0 means they already stood at today
    // and is reported as such, not as a failure.
    if (!refreshDemoData(*opened, QDate::currentDate(), &days, &error))
        return c.fail(QStringLiteral("移动演示数据失败: %1").arg(error));
    c.out << (days == 0 ? QStringLiteral("演示场所的日期已是今天")
                        : QStringLiteral("演示场所的日期已移动%1天").arg(days))
          << Qt::endl;
    return 0;
}

// A deposit as a room terminal or the WeChat service submits it: lines of
// one drink waiting in StoredWine_Tmp for the bar's confirmation.
int submitDeposit(const Context &c)
{
    if (c.args.size() < 2)
        return c.fail(QStringLiteral("需要登记单号和酒水编号"));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    // A missing, unreadable, zero or negative number gives the fallback with no message, so
    // --bottles 0 submits 1 bottle; --lines is also capped, so 50 becomes 20.
    auto count = [&](const QString &name, int fallback) {
        bool ok = false;
        const int n = optionValue(c.args, name).toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    const int bottles = count(QStringLiteral("--bottles"), 1);
    const int lines = qMin(count(QStringLiteral("--lines"), 1), 20);
    const QString room = optionValue(c.args, QStringLiteral("--room"));
    const QString photo = optionValue(c.args, QStringLiteral("--photo"));
    QSqlError e;
    const QString card = c.args[0];
    QString drink;
    int limitDays = 0;
    {
        // The query lives in this block so that it is closed before the writes further down. A
        // failed query and an unknown number both leave drink empty and get the same message.
        QSqlQuery q;
        if (db.openQuery(q, QStringLiteral("Select FD_Name,FD_StoreLimitDays From Food Where FD_No=:no"),
                         {{QStringLiteral("no"), c.args[1]}})
            && q.next()) {
            drink = q.value(0).toString();
            limitDays = q.value(1).toInt();
        }
    }
    if (drink.isEmpty())
        return c.fail(QStringLiteral("没有酒水\"%1\"").arg(c.args[1]));
    // A room terminal submits from a room of the venue; the bar would see a
    // room no list of the desk holds.
    if (!room.isEmpty() && !VenueLookups(db).rooms().contains(room))
        return c.fail(QStringLiteral("没有房台\"%1\"(房台见Ok_Room)").arg(room));
    // The venue's own date parameter goes before the computer's date; the same day is stored as
    // the deposit date and is the start for the expiry.
    QString day = parameter(db, QStringLiteral("系统日期"));
    if (day.isEmpty())
        day = QDate::currentDate().toString(Qt::ISODate);
    QString error;
    // A group number is drawn only when there are several rows to tie together; a single row is
    // stored with group 0 and leaves the counter alone.
    const qint64 group = lines > 1 ? NextSerial(db, QStringLiteral("SW_InputGroupID"), &error) : 0;
    if (lines > 1 && group <= 0)
        return c.fail(error);
    const QString phone = db.scalar(QStringLiteral("Select SWM_TelNo From StoredWineMain Where SWM_No=:no"),
                                    {{QStringLiteral("no"), card}}, &e)
                              .toString();
    QStringList numbers;
    for (int i = 0; i < lines; ++i) {
        // Numbers are drawn one for each row before the transaction starts, so it holds only the
        // inserts. A result of 0 or less ends the command with no row written.
        const qint64 serial = NextSerial(db, QStringLiteral("STOREWINE_NO"), &error);
        if (serial <= 0)
            return c.fail(error);
        numbers << SerialText(serial);
    }
    Db::Transaction tx(db);
    if (!tx.isActive())
        return c.fail(tx.beginError().text());
    // Rows differ in SW_No and their time stamp alone. All go in or none: a failed insert returns
    // before the commit. With no --room the column gets NULL, not an empty string.
    for (const QString &no : numbers)
        if (!db.insertRow(QStringLiteral("StoredWine_Tmp"),
                          {{QStringLiteral("SW_No"), no},
                           {QStringLiteral("SWM_No"), card},
                           {QStringLiteral("SW_TelNo"), phone},
                           {QStringLiteral("FD_No"), c.args[1]},
                           {QStringLiteral("SW_FoodName"), drink},
                           {QStringLiteral("SW_Quantity"), bottles},
                           {QStringLiteral("SW_StoreDate"), day},
                           {QStringLiteral("SW_EndDate"),
                            ExpiryDate(false, QDate::fromString(day, Qt::ISODate), limitDays, 0).toString(Qt::ISODate)},
                           {QStringLiteral("SW_StoreTime"), QDateTime::currentDateTime()},
                           {QStringLiteral("SW_StoreClerkNo"), QStringLiteral("3002")},
                           {QStringLiteral("SW_StoreClerk"), QStringLiteral("杨帆")},
                           {QStringLiteral("SW_StoreRoomNo"), room.isEmpty() ? QVariant() : QVariant(room)},
                           {QStringLiteral("SW_FoodImageURL"), photo},
                           {QStringLiteral("SW_InputGroupID"), group}},
                          &e))
            return c.fail(e.text());
    if (!tx.commit(&e))
        return c.fail(e.text());
    c.out << QStringLiteral("已提交存酒 %1(%2)").arg(numbers.join(u','), drink) << Qt::endl;
    return 0;
}

} // namespace sw::ctl
