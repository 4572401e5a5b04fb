/*
 * Fills a venue database with a small, connected set of demonstration rows and later moves its
 * dates along so that the set stays current. loadDemoData runs a series of helpers inside one
 * transaction; they share one Inserter and the commit happens only if no insert failed. The
 * helpers refer to each other's rows by fixed staff, drink, member and card numbers, so a number
 * changed in one has to be changed in the others. The load also records its day as an anchor, from
 * which refreshDemoData works out how far to shift the listed date columns.
 */
#include "db/DemoData.h"

#include "base/Codecs.h"
#include "db/Db.h"

#include <QDateTime>

#include <tuple>

namespace sw {
namespace {

// Carries the connection and the outcome through all the helpers, so they can add row after row
// without checking each one. Once ok is false it stays false, and the caller looks at it a single
// time at the end.
struct Inserter
{
    Db &db;
    QString *error;
    bool ok = true;

    void row(const QString &table, const Params &values)
    {
        // After a failure the later rows are skipped, which keeps the first error message from
        // being overwritten by follow-on errors.
        if (!ok)
            return;
        QSqlError e;
        if (!db.insertRow(table, values, &e)) {
            // The table name goes in front of the driver's text, because the caller sees one
            // message for the whole load and could not tell which insert it came from.
            ok = false;
            *error = QStringLiteral("%1: %2").arg(table, e.text());
        }
    }
};

// Column names of the Clerk table. staff() sets each of them to 1 or 0 on every clerk row, so a
// name added here must exist as a column or the whole load fails.
const char *const kClerkRights[] = {"C_HasRights_CancelOpenRoom",
                                    "C_HasRights_RepeatOpenRoom",
                                    "C_HasRights_ARPay",
                                    "C_HasRights_CompanyPay",
                                    "C_HasRights_ReturnFood",
                                    "C_HasRights_ImmediaReturnMoney",
                                    "C_HasRights_ModifyLowRoomPrice",
                                    "C_HasRights_ModifyReserveClerk",
                                    "C_HasRights_TruncAuthorize",
                                    "C_HasRights_DelMans",
                                    "C_HasRights_TurntoSmallRoom",
                                    "C_HasRights_ModifyPayWay",
                                    "C_HasRights_ModifyPrice",
                                    "C_HasRights_SelectVipSettle",
                                    "C_HasRights_CancelCheckOut",
                                    "C_HasRights_ModifyStoreWineEndDate",
                                    "C_HasRights_FreeMinutes",
                                    "C_HasRights_ModifyTimePrice",
                                    "C_HasRights_ExchangeStoreWine",
                                    "C_HasRights_CancelGongGuanPay",
                                    "C_HasRights_GongGuanCancelFine",
                                    "C_HasRights_GongGuanCancelShangTai",
                                    "C_HasRights_ReturnGongGuanTicket",
                                    "C_HasRights_GongGuanMianTaiPiao",
                                    "C_HasRights_ReturnBalance",
                                    "C_HasRights_JieJiu",
                                    "C_HasRights_ResumeWineNoCard",
                                    "C_HasRights_ModifyInRoomMobileNo",
                                    "C_HasRights_ResumeWineNoPass"};

void parameters(Inserter &in)
{
    // Name and value pairs for OK_SysPara. Values are text even where they look like numbers,
    // because the table holds them all in the one SP_Value column.
    const QList<QPair<QString, QString>> params = {
        {QStringLiteral("收银系统版本号"), QStringLiteral("620")},
        {QStringLiteral("存酒管理模式"), QStringLiteral("0")},
        {QStringLiteral("存酒卡打印次数"), QStringLiteral("1")},
        {QStringLiteral("存酒登记卡号生成方式"), QStringLiteral("1")},
        {QStringLiteral("存酒卡号生成方式"), QStringLiteral("1")},
        {QStringLiteral("修改存酒到期日期授权"), QStringLiteral("1")},
        {QStringLiteral("存酒兑换授权模式"), QStringLiteral("1")},
        {QStringLiteral("存酒时需存酒员工刷卡"), QStringLiteral("0")},
        {QStringLiteral("取酒时需取酒员工刷卡"), QStringLiteral("0")},
        {QStringLiteral("取酒时需要动态密码"), QStringLiteral("0")},
        {QStringLiteral("存酒到期短信提醒功能默认打开"), QStringLiteral("1")},
        {QStringLiteral("存酒短信提醒开始时间"), QStringLiteral("15")},
        {QStringLiteral("存酒短信提醒结束时间"), QStringLiteral("16")},
        {QStringLiteral("M1读卡器型号"), QStringLiteral("0")},
        {QStringLiteral("启用培训库"), QStringLiteral("0")},
        // The chained history of every line movement (the card view's 履历).
        {QStringLiteral("存酒履历"), QStringLiteral("1")},
        // Guests may ask from their phones for wine brought to the room.
        {QStringLiteral("存酒自助取酒"), QStringLiteral("1")},
    };
    for (const auto &p : params)
        in.row(QStringLiteral("OK_SysPara"),
               {{QStringLiteral("SP_Name"), p.first}, {QStringLiteral("SP_Value"), p.second}});
    // A single row describing the venue itself; the other helpers do not refer to it.
    in.row(QStringLiteral("Sys_SysInfo"),
           {{QStringLiteral("SI_BranchNo"), QStringLiteral("001")},
            {QStringLiteral("SI_BranchName"), QStringLiteral("星河KTV滨江店")},
            {QStringLiteral("SI_CenterServer"), QString()},
            {QStringLiteral("SI_CenterDB"), QString()},
            {QStringLiteral("SI_SaPassWord"), QString()},
            {QStringLiteral("SI_VIPWithCenter"), 0},
            {QStringLiteral("SI_VIPID"), QStringLiteral("BJ01")},
            {QStringLiteral("SI_VIP_ChangSuoJianCheng"), QStringLiteral("滨江")},
            {QStringLiteral("SI_CS_ID"), QStringLiteral("XH0001")},
            {QStringLiteral("SI_CS_Name"), QStringLiteral("星河KTV滨江店")}});
}

// Writes departments, then for each person a personnel row and a clerk row with the same number
// and card. The cards a user of the demo may want to try are collected in result.
void staff(Inserter &in, DemoResult *result)
{
    // Number, name and level. A number starts with that of its parent and grows by two digits a
    // level: 010201 is level 3, under 0102 and 01.
    const QList<QStringList> depts
        = {{"01", "营业部", "1"},       {"0101", "吧台", "2"}, {"0102", "营销部", "2"},  {"010201", "营销一组", "3"},
           {"010202", "营销二组", "3"}, {"02", "管理部", "1"}, {"0201", "值班经理", "2"}};
    for (const QStringList &d : depts)
        in.row(QStringLiteral("RS_BuMen"),
               {{QStringLiteral("BM_No"), d[0]},
                {QStringLiteral("BM_Name"), d[1]},
                {QStringLiteral("BM_DengJi"), d[2].toInt()}});

    // id, name, alias, name initials, alias initials, dept, card, status, category, phone
    const QList<QStringList> people = {
        {"1001", "王建国", "", "WJG", "", "0201", "0003101001", "0", "0", "13800001001"},
        {"1002", "李秀英", "", "LXY", "", "0201", "0003101002", "0", "0", "13800001002"},
        {"2001", "张伟", "", "ZW", "", "0101", "0003102001", "0", "0", "13800002001"},
        {"2002", "刘洋", "", "LY", "", "0101", "0003102002", "0", "3", "13800002002"},
        {"3001", "陈静", "小静", "CJ", "XJ", "010201", "0003103001", "0", "1", "13800003001"},
        {"3002", "杨帆", "阿帆", "YF", "AF", "010201", "0003103002", "0", "1", "13800003002"},
        {"3003", "赵敏", "敏敏", "ZM", "MM", "010202", "0003103003", "0", "4", "13800003003"},
        {"3004", "黄磊", "", "HL", "", "010202", "0003103004", "1", "1", "13800003004"},
    };
    // Fields are taken by position, so a new column in the list above has to go at the end or
    // every index below shifts.
    for (const QStringList &p : people) {
        in.row(QStringLiteral("RS_DangAn"),
               {{QStringLiteral("DA_ID"), p[0]},
                {QStringLiteral("DA_XingMing"), p[1]},
                {QStringLiteral("DA_YiMing"), p[2]},
                {QStringLiteral("DA_XingMingPinYin"), p[3]},
                {QStringLiteral("DA_YiMingPinYin"), p[4]},
                {QStringLiteral("DA_BuMenBianHao"), p[5]},
                {QStringLiteral("DA_CardID"), p[6]},
                {QStringLiteral("DA_RenShiZhuangTai"), p[7].toInt()},
                {QStringLiteral("DA_YuanGongFenLei"), p[8].toInt()},
                {QStringLiteral("DA_LianXiDianHua"), p[9]}});
        // The managers may grant every kind of authorisation; the bar staff none.
        const bool manager = p[5] == QLatin1String("0201");
        // C_No and C_CardNo repeat the number and card of the personnel row, so both tables lead
        // to the same person. Department 0201 alone decides who is a manager here, which makes
        // 1001 and 1002 the two with a limit of 50 and the others 0.
        Params clerk{{QStringLiteral("C_No"), p[0]},
                     {QStringLiteral("C_Name"), p[1]},
                     {QStringLiteral("C_CardNo"), p[6]},
                     {QStringLiteral("C_PassWord"), QString()},
                     {QStringLiteral("C_TruncMaxMoney"), manager ? 50 : 0}};
        // The rights are added to the same row before it is inserted, so a clerk never exists
        // without them.
        for (const char *right : kClerkRights)
            clerk.insert(QLatin1String(right), manager ? 1 : 0);
        in.row(QStringLiteral("Clerk"), clerk);
        // Only managers and the bar staff of 0101 are listed. For example 2001 gives "0003102001
        // 张伟", a manager's entry ends in (经理), and the marketing staff are left out.
        if (manager)
            result->staffCards << p[6] + QLatin1Char(' ') + p[1] + QStringLiteral(" (经理)");
        else if (p[5] == QLatin1String("0101"))
            result->staffCards << p[6] + QLatin1Char(' ') + p[1];
    }
}

// Creates the desk logins. The table receives the encoded password, while result keeps the plain
// one so that the caller can tell the user how to log in.
void operators(Inserter &in, const CodecKeys &keys, DemoResult *result)
{
    // Plain literals, so that the logins can stand in one short table; the texts are turned into
    // QString only when a row is built.
    struct Op
    {
        const char *no, *name, *password;
        int rights; // bit i set: SWO_Right(i+1)
    };
    // 0xFFF sets all twelve rights and 0x001 only SWO_Right01. 0x0F7 has bits 0-2 and 4-7 set, so
    // 张伟 gets rights 01-03 and 05-08, but not 04 or 09-12.
    const Op ops[] = {{"001", "管理员", "1234", 0xFFF}, {"002", "张伟", "2001", 0x0F7}, {"003", "刘洋", "2002", 0x001}};
    for (const Op &op : ops) {
        // The password is encoded with the keys passed in, so the program that checks these logins
        // has to run with the same keys.
        Params row{{QStringLiteral("SWO_No"), QLatin1String(op.no)},
                   {QStringLiteral("SWO_Name"), QString::fromUtf8(op.name)},
                   {QStringLiteral("SWO_PassWord"), EncodePassword(QString::fromUtf8(op.password), keys)},
                   {QStringLiteral("SWO_IfUsed"), 1}};
        // The number is padded to two digits to match the column names: bit 0 goes to SWO_Right01,
        // bit 11 to SWO_Right12.
        for (int i = 0; i < 12; ++i)
            row.insert(QStringLiteral("SWO_Right%1").arg(i + 1, 2, 10, QLatin1Char('0')), (op.rights >> i) & 1);
        in.row(QStringLiteral("StoreWineOperater"), row);
        result->operators << DemoLogin{QLatin1String(op.no), QString::fromUtf8(op.name),
                                       QString::fromUtf8(op.password)};
    }
}

// Writes drink types, the drinks, the bars and the units. hostName is the PC to be tied to the
// first bar.
void menu(Inserter &in, const QString &hostName)
{
    // The numbers are used again as the third field of each drink below.
    const QList<QStringList> types = {{"01", "洋酒"}, {"02", "红酒"}, {"03", "啤酒"}, {"04", "饮料"}, {"05", "小吃"}};
    for (const QStringList &t : types)
        in.row(QStringLiteral("FoodType"), {{QStringLiteral("FT_No"), t[0]}, {QStringLiteral("FT_Name"), t[1]}});

    // no, name, type, code, unit, price, price1, borrow price, can store,
    // days whole, days opened, any bar, exchange
    const QList<QStringList> foods = {
        {"10001", "芝华士12年", "01", "ZHS12", "瓶", "880", "780", "500", "1", "90", "30", "1", "0"},
        {"10002", "轩尼诗VSOP", "01", "XNS", "瓶", "1280", "1180", "800", "1", "90", "30", "0", "0"},
        {"10003", "杰克丹尼", "01", "JKDN", "瓶", "680", "620", "400", "1", "90", "30", "1", "0"},
        {"10004", "人头马XO", "01", "RTM", "瓶", "3880", "3680", "2500", "1", "180", "60", "0", "0"},
        {"20001", "长城干红", "02", "CCGH", "瓶", "288", "268", "150", "1", "60", "7", "1", "0"},
        {"20002", "拉菲传奇", "02", "LFCQ", "瓶", "588", "548", "300", "1", "60", "7", "1", "0"},
        {"30001", "百威啤酒", "03", "BW", "支", "35", "30", "15", "1", "30", "0", "1", "1"},
        {"30002", "科罗娜", "03", "KLN", "支", "40", "35", "18", "1", "30", "0", "1", "1"},
        {"30003", "青岛纯生", "03", "QDCS", "支", "25", "22", "10", "1", "0", "0", "1", "1"},
        {"40001", "可乐", "04", "KL", "罐", "15", "15", "0", "0", "0", "0", "1", "1"},
        {"40002", "红牛", "04", "HN", "罐", "25", "25", "0", "0", "0", "0", "1", "1"},
        {"50001", "果盘(大)", "05", "GPD", "份", "168", "168", "0", "0", "0", "0", "1", "0"},
    };
    // Prices become doubles and flags and day counts integers. 10001, for example, may be stored,
    // with a limit of 90 days whole and 30 opened. Only type 05, the snacks, gets print type 2.
    // Drinks that storedWine() and borrowing() name by number must be in this list.
    for (const QStringList &f : foods)
        in.row(QStringLiteral("Food"),
               {{QStringLiteral("FD_No"), f[0]},
                {QStringLiteral("FD_Name"), f[1]},
                {QStringLiteral("FT_No"), f[2]},
                {QStringLiteral("FD_InputCode"), f[3]},
                {QStringLiteral("FD_Monad"), f[4]},
                {QStringLiteral("FD_Price"), f[5].toDouble()},
                {QStringLiteral("FD_Price1"), f[6].toDouble()},
                {QStringLiteral("FD_JieJiuJia"), f[7].toDouble()},
                {QStringLiteral("FD_PrintType"), f[2] == QLatin1String("05") ? "2" : "1"},
                {QStringLiteral("FD_OverTimes"), 0},
                {QStringLiteral("FD_IfUsed"), 1},
                {QStringLiteral("FD_CanStore"), f[8].toInt()},
                {QStringLiteral("FD_StoreLimitDays"), f[9].toInt()},
                {QStringLiteral("FD_StoreLimitDaysOfOpened"), f[10].toInt()},
                {QStringLiteral("FD_CanResumeDefferentPrintNo"), f[11].toInt()},
                {QStringLiteral("FD_ExchangeForStoreWine"), f[12].toInt()}});

    // Number, name and whether wine can be stored there; the kitchen is the one that cannot.
    const QList<QStringList> bars = {{"01", "一楼吧台", "1"}, {"02", "二楼吧台", "1"}, {"03", "厨房", "0"}};
    // Only bar 01 is given the host name; the other two get an empty one.
    for (const QStringList &b : bars)
        in.row(QStringLiteral("PrintFoodSet"),
               {{QStringLiteral("PFS_No"), b[0]},
                {QStringLiteral("PFS_Name"), b[1]},
                {QStringLiteral("PFS_CanStoreWine"), b[2].toInt()},
                {QStringLiteral("PFS_StoreWinePcName"), b[0] == QLatin1String("01") ? hostName : QString()}});
    // Two units: 瓶 is marked as counting whole bottles, CM as not.
    in.row(QStringLiteral("StoreWineMonad"),
           {{QStringLiteral("SWM_Monad"), QStringLiteral("瓶")}, {QStringLiteral("SWM_IfWhole"), 1}});
    in.row(QStringLiteral("StoreWineMonad"),
           {{QStringLiteral("SWM_Monad"), QStringLiteral("CM")}, {QStringLiteral("SWM_IfWhole"), 0}});
}

// Writes the rooms and one Master row for each room in use, all dated to the given day.
void rooms(Inserter &in, const QDate &today)
{
    const QStringList numbers = {"A01", "A02", "A03", "V01", "V02", "V03", "V05", "VIP8", "B01"};
    // The test is on the first letter, so VIP8 is treated like V01 to V05: price 2 and location
    // 02. The A rooms and B01 get 1 and 01, and B01 alone has the limit flag set.
    for (const QString &r : numbers)
        in.row(QStringLiteral("Ok_Room"),
               {{QStringLiteral("R_No"), r},
                {QStringLiteral("R_LimitToVod"), r == QLatin1String("B01") ? 1 : 0},
                {QStringLiteral("R_PriceID"), r.startsWith(QLatin1Char('V')) ? "2" : "1"},
                {QStringLiteral("R_PrintLocate"), r.startsWith(QLatin1Char('V')) ? "02" : "01"}});
    // Master keeps this date as text, which is why kMovingDates lists MT_Date as DateText.
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Day and room together make the key, such as the eight digits of the day followed by A01.
    // This holds as long as a room appears once in the list below.
    const QString stamp = today.toString(QStringLiteral("yyyyMMdd"));
    // room, state, hour, booked by
    const QList<QStringList> occupancies = {{"A01", "I", "20", "3001"},
                                            {"V01", "I", "21", "3002"},
                                            {"V02", "I", "21", "3003"},
                                            {"A02", "S", "19", "3001"},
                                            {"VIP8", "I", "22", ""}};
    // Must agree with the names given in staff(), since the row stores both the number and the
    // name.
    const QHash<QString, QString> names = {{"3001", "陈静"}, {"3002", "杨帆"}, {"3003", "赵敏"}};
    // The hour gets five minutes added, so "20" means a check-in at 20:05. VIP8 has no booking
    // clerk: the lookup of an empty number finds nothing and yields an empty name.
    for (const QStringList &o : occupancies)
        in.row(QStringLiteral("Master"),
               {{QStringLiteral("MT_ID"), stamp + o[0]},
                {QStringLiteral("R_No"), o[0]},
                {QStringLiteral("MT_State"), o[1]},
                {QStringLiteral("MT_Date"), date},
                {QStringLiteral("MT_CheckInDateTime"), QDateTime(today, QTime(o[2].toInt(), 5))},
                {QStringLiteral("MT_ReserveClerk"), names.value(o[3])},
                {QStringLiteral("MT_ReserveClerkNo"), o[3]},
                {QStringLiteral("MT_CancelCheckOutFlag"), 0},
                {QStringLiteral("MT_CancelCheckOutTimes"), 0}});
}

// Writes the card types and three member cards. Expiry is counted from today, so the cards are
// valid for two years after the load.
void members(Inserter &in, const CodecKeys &keys, const QDate &today, DemoResult *result)
{
    // The last two fields are numbers of different units and go to separate columns: 01 has 1 and
    // 0, 03 has 0 and 15, and 02 has -1 in the first.
    const QList<QStringList> types
        = {{"01", "金卡", "1", "0"}, {"02", "钻石卡", "-1", "0"}, {"03", "普通卡", "0", "15"}};
    for (const QStringList &t : types)
        in.row(QStringLiteral("VipCardType"),
               {{QStringLiteral("VCT_No"), t[0]},
                {QStringLiteral("VCT_Name"), t[1]},
                {QStringLiteral("VCT_CunJiuYanQiYueShu"), t[2].toInt()},
                {QStringLiteral("VCT_CunJiuYanQiTianShu"), t[3].toInt()}});
    // id, printed number, chip number, holder, mobile, type
    const QList<QStringList> cards = {{"V000001", "88001", "0001234567", "孙先生", "13900000001", "01"},
                                      {"V000002", "88002", "0001234568", "周女士", "13900000002", "02"},
                                      {"V000003", "88003", "0001234569", "吴先生", "13900000003", "03"}};
    for (const QStringList &c : cards) {
        // The chip number is stored scrambled with the card key, so a lookup has to scramble the
        // number it reads in the same way. The printed number stays plain.
        in.row(QStringLiteral("VIPCardMaster"),
               {{QStringLiteral("VCM_ID"), c[0]},
                {QStringLiteral("VCM_CardNo"), c[1]},
                {QStringLiteral("VCM_CardID"), ScrambleCardId(c[2], keys.cardKey)},
                {QStringLiteral("VCM_GuestName"), c[3]},
                {QStringLiteral("VCM_MobileNo"), c[4]},
                {QStringLiteral("VCM_EndDate"), today.addYears(2).toString(QStringLiteral("yyyy-MM-dd"))},
                {QStringLiteral("VCM_IfWriteOff"), 0},
                {QStringLiteral("VCT_No"), c[5]}});
        // Lists the chip number unscrambled, as "0001234567 孙先生", because that is what a user has
        // to enter or present.
        result->memberCards << c[2] + QLatin1Char(' ') + c[3];
    }
}

// Adds the text message wordings and the two WeChat templates. The bracketed marks such as [G] and
// [CJ] go into the table as they stand, so a reworded text has to keep their exact spelling.
void messaging(Inserter &in)
{
    in.row(QStringLiteral("MobileMsgSet"),
           {{QStringLiteral("MMS_No"), QStringLiteral("14")},
            {QStringLiteral("MMS_UsedFlag"), 1},
            {QStringLiteral("MMS_Msgs"), QStringLiteral("尊敬的[G]，您于[T]在星河KTV存酒：[CJ]，请妥善保管存酒单。")}});
    in.row(QStringLiteral("MobileMsgSet"),
           {{QStringLiteral("MMS_No"), QStringLiteral("15")},
            {QStringLiteral("MMS_UsedFlag"), 1},
            {QStringLiteral("MMS_Msgs"), QStringLiteral("尊敬的[G]，您于[T]取酒：[CJ]，欢迎再次光临。")}});
    // Expiry reminders (storewinectl remind, and the desk once a day).
    in.row(QStringLiteral("MobileMsgSet"),
           {{QStringLiteral("MMS_No"), QStringLiteral("16")},
            {QStringLiteral("MMS_UsedFlag"), 1},
            {QStringLiteral("MMS_Msgs"),
             QStringLiteral("尊敬的[G]，您在星河KTV存的[CJ]将于[E]到期（还有[D]天），请及时取酒或续存。")}});
    // The template type, cunjiu here and qujiu in the next row, tells the two apart; the ids are
    // demo values.
    in.row(QStringLiteral("WX_MsgTemplate"),
           {{QStringLiteral("WMT_ID"), QStringLiteral("1")},
            {QStringLiteral("WMT_TemplateID"), QStringLiteral("demo-template-cunjiu")},
            {QStringLiteral("WMT_CallBack"), QString()},
            {QStringLiteral("WMT_TemplateType"), QStringLiteral("cunjiu")}});
    in.row(QStringLiteral("WX_MsgTemplate"),
           {{QStringLiteral("WMT_ID"), QStringLiteral("2")},
            {QStringLiteral("WMT_TemplateID"), QStringLiteral("demo-template-qujiu")},
            {QStringLiteral("WMT_CallBack"), QString()},
            {QStringLiteral("WMT_TemplateType"), QStringLiteral("qujiu")}});
}

void storedWineSetup(Inserter &in)
{
    // The literals are UTF-8 bytes, hence fromUtf8; a Latin-1 conversion would garble the names.
    for (const char *name : {"普通存酒", "会员存酒", "营销存酒"})
        in.row(QStringLiteral("StoreWineType"), {{QStringLiteral("SWT_Name"), QString::fromUtf8(name)}});
}

// A few cards with wine on them, two retrieval requests and three deposits
// from rooms waiting at the bar, so the desk has work to show.
void storedWine(Inserter &in, Db &db, const QDate &today)
{
    // One text for the date-only columns, so the requests and the waiting deposits carry the same
    // day.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // number, guest, phone, member, member card, category, registration card read by the reader
    const QList<QStringList> cards = {{"0000001", "孙先生", "13900000001", "V000001", "88001", "2", "0009000001"},
                                      {"0000002", "周女士", "13900000002", "V000002", "88002", "2", "0009000002"},
                                      {"0000003", "钱先生", "13900000009", "", "", "1", ""}};
    // Cards come first because the bottle lines below name them by number. The third guest is no
    // member: the member id and the registration card become NULL instead of an empty text, and
    // the category is 1 instead of 2.
    for (const QStringList &c : cards)
        in.row(QStringLiteral("StoredWineMain"),
               {{QStringLiteral("SWM_No"), c[0]},
                {QStringLiteral("SWM_GuestName"), c[1]},
                {QStringLiteral("SWM_TelNo"), c[2]},
                {QStringLiteral("SWM_VIPID"), c[3].isEmpty() ? QVariant() : QVariant(c[3])},
                {QStringLiteral("SWM_VIPCardNo"), c[4]},
                {QStringLiteral("SWM_StoreType"), c[5].toInt()},
                {QStringLiteral("SWM_StoreCardID"), c[6].isEmpty() ? QVariant() : QVariant(c[6])},
                {QStringLiteral("SWM_InputDate"), QDateTime(today.addDays(-20), QTime(22, 10))},
                {QStringLiteral("SWM_InputClerk"), QStringLiteral("管理员")},
                // The first guest follows the venue on WeChat: deposits on
                // that card queue WeChat notices.
                {QStringLiteral("SWM_WXUserID"),
                 c[0] == QLatin1String("0000001") ? QStringLiteral("o-demo-sun") : QString()}});
    // wine number, card, drink, name, opened, bottles, remainder, days stored, days left, expiry reminders
    const QList<QStringList> lines = {{"0000001", "0000001", "10001", "芝华士12年", "0", "3", "0", "20", "70", "0"},
                                      {"0000002", "0000001", "20002", "拉菲传奇", "1", "0", "0.5", "20", "-13", "0"},
                                      {"0000003", "0000002", "10004", "人头马XO", "0", "1", "0", "3", "177", "0"},
                                      {"0000004", "0000003", "30001", "百威啤酒", "0", "6", "0", "40", "-10", "0"},
                                      {"0000008", "0000002", "10001", "芝华士12年", "0", "2", "0", "27", "3", "1"}};
    // Keys of the inserted lines, in the order of the list above, so that a request can point to a
    // line by its position.
    QList<QVariant> ids;
    for (const QStringList &l : lines) {
        // This loop calls the database directly and so does not get the check made in
        // Inserter::row; without this test it would go on inserting after an earlier failure.
        if (!in.ok)
            return;
        // Both dates of a line count from today. For the first four lines days stored plus days
        // left equal the drink's limit: 20 + 70 = 90 for a whole 10001, and 20 - 13 = 7 for an
        // opened 20002, which is therefore 13 days overdue. The fifth is set to run out in 3 days
        // and has both reminder flags on.
        const QDate stored = today.addDays(-l[7].toInt());
        QSqlError e;
        // Uses insert() and not row(), because the generated SW_ID is needed for the requests
        // further down. An opened line has 0 bottles and a remainder, such as 0.5; a whole one has
        // bottles and remainder 0.
        const QVariant id = db.insert(
            QStringLiteral("StoredWine"),
            {{QStringLiteral("SW_No"), l[0]},
             {QStringLiteral("SWM_No"), l[1]},
             {QStringLiteral("FD_No"), l[2]},
             {QStringLiteral("SW_FoodName"), l[3]},
             {QStringLiteral("SW_OpenedFlag"), l[4].toInt()},
             {QStringLiteral("SW_Quantity"), l[5].toInt()},
             {QStringLiteral("SW_SpareQuantity"), l[6].toDouble()},
             {QStringLiteral("SW_StoreDate"), stored.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("SW_StoreTime"), QDateTime(stored, QTime(22, 15))},
             {QStringLiteral("SW_EndDate"), today.addDays(l[8].toInt()).toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("SW_InputClerk"), QStringLiteral("管理员")},
             {QStringLiteral("SW_StoreClerkNo"), QStringLiteral("2001")},
             {QStringLiteral("SW_StoreClerk"), QStringLiteral("张伟")},
             {QStringLiteral("SW_StoreRoomNo"), QStringLiteral("V01")},
             {QStringLiteral("SW_StorePrintSetNo"), QStringLiteral("01")},
             {QStringLiteral("SW_ReceiveHintMsgBeforeDays7"), l[9].toInt()},
             {QStringLiteral("SW_ReceiveHintMsgBeforeDays3"), l[9].toInt()},
             {QStringLiteral("SW_ReceiveHintBeginTime"), 15},
             {QStringLiteral("SW_ReceiveHintEndTime"), 21}},
            QStringLiteral("SW_ID"), &e);
        if (!id.isValid()) {
            // Reported through the Inserter, so the helpers that follow skip their rows and
            // loadDemoData sees the failure.
            in.ok = false;
            *in.error = QStringLiteral("StoredWine: ") + e.text();
            // Returning here matters: the requests below index ids and rely on all five keys being
            // present.
            return;
        }
        // Added only after the check, so position 2 is always the third line.
        ids << id;
    }
    // Requests name a bottle line by its id, as register mode does.
    const QList<QPair<int, QString>> requests = {{0, QStringLiteral("V01")}, {2, QStringLiteral("V02")}};
    // Index 0 is the 芝华士 line, asked for from V01, and index 2 the 人头马XO line, asked for from V02.
    // Inserting a line before them in the list changes which wine is requested.
    for (const auto &[line, room] : requests)
        in.row(QStringLiteral("StoredWineCallFromRoom"),
               {{QStringLiteral("SWM_No"), ids[line].toString()},
                {QStringLiteral("SWCFR_RoomNo"), room},
                {QStringLiteral("SWCFR_CallClerk"), QStringLiteral("陈静")},
                {QStringLiteral("SWCFR_CallTime"), QDateTime(today, QTime(21, 30))},
                {QStringLiteral("SWCFR_SysDate"), day}});
    // no, drink, name, group, room, photo on the main server
    const QList<QStringList> pending = {{"0000005", "30002", "科罗娜", "0", "V05", "room_p2"},
                                        {"0000006", "10003", "杰克丹尼", "8", "VIP8", "wx_p1"},
                                        {"0000007", "20001", "长城干红", "8", "VIP8", "wx_p1"}};
    for (const QStringList &p : pending)
        in.row(QStringLiteral("StoredWine_Tmp"),
               {{QStringLiteral("SW_No"), p[0]},
                {QStringLiteral("FD_No"), p[1]},
                {QStringLiteral("SW_FoodName"), p[2]},
                {QStringLiteral("SW_Quantity"), 1},
                {QStringLiteral("SW_InputGroupID"), p[3].toInt()},
                {QStringLiteral("SW_StoreRoomNo"), p[4]},
                {QStringLiteral("SW_StoreClerk"), QStringLiteral("杨帆")},
                {QStringLiteral("SW_StoreClerkNo"), QStringLiteral("3002")},
                {QStringLiteral("SWM_No"), QStringLiteral("0000001")},
                {QStringLiteral("SW_FoodImageURL"), p[5]},
                {QStringLiteral("SW_EndDate"), today.addDays(90).toString(QStringLiteral("yyyy-MM-dd"))},
                {QStringLiteral("SW_StoreDate"), day},
                {QStringLiteral("SW_StoreTime"), QDateTime(today, QTime(21, 40))},
                {QStringLiteral("SW_TelNo"), QStringLiteral("13900000005")}});
    // The running numbers go on after the demo's own.
    const QList<QPair<QString, int>> counters
        = {{QStringLiteral("SWM_NO"), 3}, {QStringLiteral("STOREWINE_NO"), 8}, {QStringLiteral("SW_InputGroupID"), 8}};
    // Each value is the highest number used above: three cards, wine number 8 and input group 8.
    // Adding demo rows with higher numbers means raising these too, or new records would be given
    // numbers already taken.
    for (const auto &[name, last] : counters)
        in.row(QStringLiteral("AutoSerialNo"), {{QStringLiteral("ASN_TYPE"), name}, {QStringLiteral("ASN_NO"), last}});
}

// Borrowing categories get the keys 1 and 2 on a fresh database.
void borrowing(Inserter &in, Db &db)
{
    // The numbers are drinks from menu(); 10001 and 10003 form the first category and three beers
    // the second.
    const QList<QPair<QString, QStringList>> categories
        = {{QStringLiteral("洋酒类"), {"10001", "10003"}}, {QStringLiteral("啤酒类"), {"30001", "30002", "30003"}}};
    QList<QVariant> ids;
    for (const auto &c : categories) {
        // As in storedWine(), the direct insert below needs its own check for an earlier failure.
        if (!in.ok)
            return;
        QSqlError e;
        const QVariant id = db.insert(QStringLiteral("StoreWineJieJiuLeiBie"),
                                      {{QStringLiteral("SWJJLB_Name"), c.first}}, QStringLiteral("SWJJLB_ID"), &e);
        if (!id.isValid()) {
            in.ok = false;
            *in.error = QStringLiteral("StoreWineJieJiuLeiBie: ") + e.text();
            // Leaves before the rights are written, because they look up both category keys in
            // ids.
            return;
        }
        ids << id;
        // The detail rows take the key just generated and do not assume 1 or 2, so they stay
        // correct on a database whose counter has already moved.
        for (const QString &food : c.second)
            in.row(QStringLiteral("StoreWineJieJiuSetDetail"),
                   {{QStringLiteral("SWJJLB_ID"), id}, {QStringLiteral("SWJJSD_FoodNo"), food}});
    }
    // staff, category index, day limit, month limit
    const QList<QStringList> rights
        = {{"3001", "0", "2", "20"}, {"3001", "1", "24", "200"}, {"3002", "0", "1", "10"}, {"3003", "1", "12", "120"}};
    // The second field is a position in ids, not a key: 3001 may borrow 2 a day and 20 a month
    // from the first category, and 24 and 200 from the second.
    for (const QStringList &r : rights)
        in.row(QStringLiteral("StoreWineJieJiuRights"),
               {{QStringLiteral("SWJJR_DangAnID"), r[0]},
                {QStringLiteral("SWJJLB_ID"), ids[r[1].toInt()]},
                {QStringLiteral("SWJJR_DayQuantity"), r[2].toInt()},
                {QStringLiteral("SWJJR_MonthQuantity"), r[3].toInt()}});
}

// Name of the OK_SysPara row that holds the day the demo's dates are relative to. Loading writes
// it; a refresh reads it and sets it to the new day.
const QString kDemoAnchor = QStringLiteral("演示数据日期");

// The dates of the demo that follow the calendar.
enum DateKind { Date, DateTime, DateText };
// Table, column and how the column is stored, which decides the SQL used to shift it. A date
// column added to the demo has to be listed here, or it stays behind while the others move.
// Columns that loading leaves empty, such as SW_ResumeDate, are listed because using the demo may
// fill them.
const QList<std::tuple<const char *, const char *, DateKind>> kMovingDates = {
    {"StoredWineCallFromRoom", "SWCFR_SysDate", Date},
    {"StoredWineCallFromRoom", "SWCFR_CallTime", DateTime},
    {"StoredWineCallFromRoom", "SWCFR_ExecutedTime", DateTime},
    {"StoredWine_Tmp", "SW_StoreDate", Date},
    {"StoredWine_Tmp", "SW_StoreTime", DateTime},
    {"StoredWine_Tmp", "SW_ConfirmDateTime", DateTime},
    {"StoredWine_Tmp", "SW_EndDate", Date},
    {"StoredWine", "SW_StoreDate", Date},
    {"StoredWine", "SW_StoreTime", DateTime},
    {"StoredWine", "SW_EndDate", Date},
    {"StoredWine", "SW_ResumeDate", Date},
    {"StoredWine", "SW_ResumeTime", DateTime},
    {"StoredWine", "SW_CancelDateTime", DateTime},
    {"StoredWine", "SW_TurnedDate", Date},
    {"StoredWineMain", "SWM_StoreDate", Date},
    {"StoredWineMain", "SWM_InputDate", DateTime},
    {"StoredWineMain", "SWM_ModifyDate", DateTime},
    {"StoredWineMain", "SWM_ResumeDateTime", DateTime},
    {"StoredWineMain", "SWM_WriteOffDateTime", DateTime},
    {"Master", "MT_Date", DateText},
    {"Master", "MT_CheckInDateTime", DateTime},
    {"VIPCardMaster", "VCM_EndDate", Date},
};

} // namespace

// Shifts the dates by the days between the anchor and today, all by the same amount, so the
// distances between them are kept: wine with 3 days left has 3 days left again. *days receives the
// shift, which is negative if today lies before the anchor.
bool refreshDemoData(Db &db, const QDate &today, int *days, QString *error)
{
    *days = 0;
    QSqlError e;
    QVariant anchor = db.scalar(QStringLiteral("SELECT SP_Value FROM OK_SysPara WHERE SP_Name=:name"),
                                {{QStringLiteral("name"), kDemoAnchor}}, &e);
    // Kept apart from the date itself, because it later decides between updating the anchor row
    // and inserting it.
    const bool anchored = anchor.isValid();
    // The fallback works because storedWine() dates its requests to the day of loading.
    if (!anchored) // a demo made before the anchor was kept: its queue day
        anchor = db.scalar(QStringLiteral("SELECT MAX(SWCFR_SysDate) FROM StoredWineCallFromRoom"), {}, &e);
    // The first ten characters are the date part, so a value that comes back with a time behind it
    // is read as well. A missing value gives an empty text and therefore an invalid date.
    const QDate from = QDate::fromString(anchor.toString().left(10), Qt::ISODate);
    if (!from.isValid()) {
        *error = e.isValid() ? e.text() : QStringLiteral("这不是演示场所的数据库(没有演示数据日期)");
        // Nothing has been changed at this point; the transaction starts only once a start date is
        // known.
        return false;
    }
    *days = int(from.daysTo(today));
    // A second call on the same day ends here. Without a stored anchor it goes on even for 0 days,
    // so that the anchor row gets written.
    if (*days == 0 && anchored)
        return true;
    // The dates and the anchor have to change together. If some columns moved while the anchor
    // stayed, the next refresh would move those columns a second time.
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    const Dialect &d = db.dialect();
    for (const auto &[table, column, kind] : kMovingDates) {
        const QString col = QLatin1String(column);
        // A placeholder name and not a number: the shift is bound when the statement runs, so the
        // dialect only has to build the expression around it.
        const QString shift = QStringLiteral(":days");
        // Times and dates each use the dialect's own arithmetic. The text column is first turned
        // into a date, shifted and then cast back to ten characters, the length of yyyy-MM-dd, so
        // it keeps the form that rooms() wrote.
        const QString moved = kind == DateTime ? d.addDaysToTime(col, shift)
            : kind == Date                     ? d.addDays(col, shift)
                           : QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(d.addDays(d.dateParam(col), shift));
        // The update covers all rows of the table, not just those that were loaded, so records
        // made while using the demo move along. Empty dates stay empty.
        if (!db.exec(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %2 IS NOT NULL").arg(QLatin1String(table), col, moved),
                     {{QStringLiteral("days"), *days}}, &e)) {
            *error = e.text();
            // Leaves without a commit, so the columns already shifted in this run are not kept on
            // their own.
            return false;
        }
    }
    // A demo without an anchor gets one here, so from the next refresh on the fallback is no
    // longer needed. The new value is today, the same day the shift was worked out for.
    const bool ok = anchored
        ? db.exec(QStringLiteral("UPDATE OK_SysPara SET SP_Value=:day WHERE SP_Name=:name"),
                  {{QStringLiteral("day"), today.toString(Qt::ISODate)}, {QStringLiteral("name"), kDemoAnchor}}, &e)
        : db.insertRow(
            QStringLiteral("OK_SysPara"),
            {{QStringLiteral("SP_Name"), kDemoAnchor}, {QStringLiteral("SP_Value"), today.toString(Qt::ISODate)}}, &e);
    // The commit is tried only if the anchor was written; in either case e holds the reason that
    // is reported.
    if (!ok || !tx.commit(&e)) {
        *error = e.text();
        return false;
    }
    return true;
}

// All dates are worked out from the one day passed in and not from the clock, so rows written
// around midnight still agree. result is filled while the rows are being written, so it may hold
// entries even when the load fails; use it only after a true return.
bool loadDemoData(Db &db, const CodecKeys &keys, const QDate &today, const QString &hostName, DemoResult *result,
                  QString *error)
{
    // One transaction for everything, so a failure halfway does not commit half a venue.
    Db::Transaction tx(db);
    if (!tx.begun(error))
        return false;
    // Starts with ok set and shares the caller's error text, which therefore already holds the
    // message when a helper fails.
    Inserter in{db, error};
    parameters(in);
    staff(in, result);
    operators(in, keys, result);
    menu(in, hostName);
    // The anchor has to be the same day as is given to the helpers below, as later refreshes
    // measure from it.
    in.row(QStringLiteral("OK_SysPara"),
           {{QStringLiteral("SP_Name"), kDemoAnchor}, {QStringLiteral("SP_Value"), today.toString(Qt::ISODate)}});
    rooms(in, today);
    members(in, keys, today, result);
    messaging(in);
    storedWineSetup(in);
    // Takes db as well as the Inserter, as borrowing() does, because both need generated keys
    // back.
    storedWine(in, db, today);
    borrowing(in, db);
    // One check is enough: after a failure the helpers add nothing more, and the first message is
    // already in *error.
    if (!in.ok)
        return false;
    // Only now do the rows become permanent, and a failed commit is reported like a failed insert.
    return tx.commit(error);
}

} // namespace sw
