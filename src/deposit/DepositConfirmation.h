#pragma once
#include "app/Session.h"
#include "db/Failure.h"
#include "db/Lookup.h"
#include "deposit/DepositService.h"
#include "storedwine/StoredWineRules.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace sw {

class Clock;
class Db;

// What every line of a submitted deposit shares, from its first row.
struct SubmittedHeader
{
    QString cardNo; // SWM_No
    QString phone; // SW_TelNo
    QString storeDate;
    QString staffNo;
    QString staffName;
    QString roomNo;
    QString masterId; // the room's session
    QString imageUrl; // SW_FoodImageURL: "<anything>_<file>"
    QVariant storeTime;
};

// One line of a submitted deposit as the bar corrects it.
struct SubmittedLine
{
    QString wineNo;
    QString foodNo;
    QString foodName;
    bool opened = false;
    int bottles = 0;
    double remainder = 0;
    QString endDate; // yyyy-MM-dd; may be empty when the submitter gave none
};

// Deposits guests sent by WeChat or staff sent from a room
// (StoredWine_Tmp), confirmed at the bar into StoredWine.
class DepositConfirmation
{
public:
    DepositConfirmation(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    // The request's lines: its group when it has one, else the one row.
    bool load(int group, qint64 rowId, SubmittedHeader *header, QList<SubmittedLine> *lines);
    // The card's guest name.
    Lookup guestName(const QString &cardNo, QString *name);
    // A drink's name and storage limits; NotFound when it is off the menu.
    Lookup drink(const QString &foodNo, StorableDrink *out);

    // The photo's file name on the main server: what follows the first "_"
    // of the reference, ".jpg" added when it has no extension; empty when
    // there is no "_".
    static QString photoFileName(const QString &imageUrl);
    // Where the main server serves it ("." is this PC).
    static QUrl photoUrl(const QString &mainServerIp, int port, const QString &fileName);

    // The line editor's refusals, or empty.
    static QString lineProblem(const QString &foodNo, bool opened, int bottles, double remainder);

    struct Request
    {
        Session session;
        SubmittedHeader header;
        QList<SubmittedLine> lines; // in list order
        QStringList deleted; // wine numbers removed on the screen
        int loadedGroup = 0;
        bool staffCardRequired = false;
        QString confirmStaffNo; // from the swiped card
        QString confirmStaffName;
        bool hint7 = false, hint3 = false;
        int hintBegin = 15, hintEnd = 16;
        QString spareMonad;
        QString logDir; // where a failed bill number is logged
    };
    struct Outcome
    {
        bool ok = false;
        Failure failure;
        QString cardNo; // for the slip
        QString lastWineNo;
        int group = 0;
    };
    // Rewrites the request as corrected, copies every line into StoredWine
    // with a bill number of the day and marks it confirmed, with the
    // deposit notices, in one transaction: a failure leaves the whole
    // request waiting as it was. Bill and group numbers are drawn first.
    Outcome confirm(const Request &request);

private:
    Db &m_db;
    const Clock &m_clock;
};

} // namespace sw
