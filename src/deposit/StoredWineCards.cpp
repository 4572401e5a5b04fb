/*
 * Reads and writes the StoredWineMain rows behind the card editor and looks up member cards in
 * VIPCardMaster over a second connection. saveProblem() collects the checks; create() and update()
 * do not repeat them, so it has to be called first. Chip numbers are stored scrambled with
 * m_cardKey: a search scrambles its number before comparing, and a row read back is unscrambled.
 */
#include "deposit/StoredWineCards.h"

#include "app/Serials.h"
#include "base/Codecs.h"
#include "db/ColumnSizes.h"
#include "db/Db.h"
#include "storedwine/StoredWineRules.h"

namespace sw {
namespace {

// Takes the first row and leaves *out alone if there is none. Values are fetched by column name,
// so the two callers may select the columns in different orders, but both must select all five.
bool readMember(QSqlQuery &q, const QString &cardKey, MemberCard *out)
{
    if (!q.next())
        return false;
    out->id = q.value(QStringLiteral("VCM_ID")).toString();
    out->cardNo = q.value(QStringLiteral("VCM_CardNo")).toString();
    // Blanks around the stored text are removed before unscrambling, because they are not part of
    // the scrambled number.
    out->chipNo = UnscrambleCardId(q.value(QStringLiteral("VCM_CardID")).toString().trimmed(), cardKey);
    out->guestName = q.value(QStringLiteral("VCM_GuestName")).toString();
    out->mobile = q.value(QStringLiteral("VCM_MobileNo")).toString();
    return true;
}

// The null value still carries the string type, so an absent member is bound as a text NULL and
// not as an empty id.
QVariant orNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

// Any result other than Found is passed on unchanged, and *out is then not touched.
Lookup StoredWineCards::read(const QString &cardNo, RegistrationCard *out)
{
    QSqlQuery q;
    if (const Lookup found
        = m_db.openRow(q,
                       QStringLiteral("Select SWM_No,SWM_GuestName,SWM_TelNo,SWM_StoreType,SWM_StoreCardID,"
                                      "SWM_StoreCardNo,SWM_VIPID,SWM_VIPCardNo,SWM_StoreNote From StoredWineMain "
                                      "Where SWM_No=:no"),
                       {{QStringLiteral("no"), cardNo}});
        found != Lookup::Found)
        return found;
    out->no = q.value(QStringLiteral("SWM_No")).toString();
    out->guestName = q.value(QStringLiteral("SWM_GuestName")).toString();
    out->telNo = q.value(QStringLiteral("SWM_TelNo")).toString();
    out->storeType = q.value(QStringLiteral("SWM_StoreType")).toLongLong();
    out->storeCardId = q.value(QStringLiteral("SWM_StoreCardID")).toString();
    out->storeCardNo = q.value(QStringLiteral("SWM_StoreCardNo")).toString();
    out->vipId = q.value(QStringLiteral("SWM_VIPID")).toString();
    out->vipCardNo = q.value(QStringLiteral("SWM_VIPCardNo")).toString();
    out->note = q.value(QStringLiteral("SWM_StoreNote")).toString();
    return Lookup::Found;
}

bool StoredWineCards::memberByCardNo(const QString &cardNo, MemberCard *out)
{
    *out = MemberCard();
    // A number too long for the column cannot match a row, so it is turned down without a query.
    // *out has been cleared by then, so a false result leaves an empty member.
    if (cardNo.isEmpty() || !fitsColumn(cardNo, column::VCM_CardNo))
        return false;
    QSqlQuery q;
    return m_members.openQuery(q,
                               QStringLiteral("Select VCM_ID,VCM_CardID,VCM_CardNo,VCM_GuestName,VCM_MobileNo from "
                                              "VIPCardMaster Where VCM_CardNo=:no"),
                               {{QStringLiteral("no"), cardNo}})
        && readMember(q, m_cardKey, out);
}

bool StoredWineCards::memberByChip(const QString &chipNo, MemberCard *out)
{
    *out = MemberCard();
    // The length check below applies to the scrambled text, since that is what the column holds
    // and what the query compares.
    const QString stored = ScrambleCardId(chipNo, m_cardKey);
    if (chipNo.isEmpty() || !fitsColumn(stored, column::VCM_CardID))
        return false;
    QSqlQuery q;
    if (!m_members.openQuery(q,
                             QStringLiteral("Select VCM_ID,VCM_CardNo,VCM_CardID,VCM_MobileNo,VCM_GuestName from "
                                            "VIPCardMaster Where VCM_CardID=:id"),
                             {{QStringLiteral("id"), stored}})
        || !readMember(q, m_cardKey, out))
        return false;
    // Hands back the number exactly as the caller gave it, in place of the one decoded from the
    // row.
    out->chipNo = chipNo;
    return true;
}

QString StoredWineCards::physicalCardHolder(const QString &storeCardId, const QString &exceptCardNo)
{
    QSqlQuery q;
    // Written-off cards count too: the physical card is still theirs.
    const bool ok = exceptCardNo.isEmpty()
        ? m_db.openQuery(q, QStringLiteral("Select SWM_No,SWM_GuestName From StoredWineMain Where SWM_StoreCardID=:id"),
                         {{QStringLiteral("id"), storeCardId}})
        : m_db.openQuery(q,
                         QStringLiteral("Select SWM_No,SWM_GuestName From StoredWineMain Where SWM_StoreCardID=:id "
                                        "And SWM_No<>:no"),
                         {{QStringLiteral("id"), storeCardId}, {QStringLiteral("no"), exceptCardNo}});
    // The card number stands in for a missing guest name, because saveProblem() takes an empty
    // answer to mean that nobody has the card. A row with number 1005 and no guest gives "1005";
    // with guest Li it gives "Li".
    if (ok && q.next())
        return q.value(1).toString().isEmpty() ? q.value(0).toString() : q.value(1).toString();
    return {};
}

QString StoredWineCards::cardHolder(const QString &cardNo, bool *found)
{
    QSqlQuery q;
    *found = m_db.openQuery(q, QStringLiteral("Select SWM_No,SWM_GuestName From StoredWineMain Where SWM_No=:no"),
                            {{QStringLiteral("no"), cardNo}})
        && q.next();
    return *found ? q.value(1).toString() : QString();
}

// Stops at the first problem. The two checks on the form itself come before the two that query the
// database.
QString StoredWineCards::saveProblem(const RegistrationCard &card, bool numberTyped, bool categoryChosen, bool editing)
{
    if (numberTyped && card.no.isEmpty())
        return QStringLiteral("请输入登记单号!");
    // Without a category the card would vanish from every card list.
    if (!categoryChosen)
        return QStringLiteral("请选择存酒类别!");
    if (!card.storeCardId.isEmpty()) {
        // When editing, the card's own number is left out of the search, or a card would be
        // reported as holding its own physical card. Editing 1005 with its physical card unchanged
        // thus finds no holder, while a new card is compared with every row.
        const QString holder = physicalCardHolder(card.storeCardId, editing ? card.no : QString());
        if (!holder.isEmpty())
            return QStringLiteral("该存酒卡已被:") + holder + QStringLiteral("使用!");
    }
    // An automatic number does not exist yet at this point; create() draws it later, so there is
    // nothing to compare.
    if (numberTyped) {
        bool found = false;
        const QString holder = cardHolder(card.no, &found);
        if (found)
            return QStringLiteral("该登记卡号已被:") + holder + QStringLiteral("使用!");
    }
    return {};
}

// The card is taken by value so that a drawn number can be filled in and used for both the insert
// and the result.
QString StoredWineCards::create(const Session &session, RegistrationCard card)
{
    if (card.no.isEmpty()) {
        QString error;
        const qint64 serial = NextSerial(m_db, QStringLiteral("SWM_NO"), &error);
        // A serial of 0 or less means that none was drawn. Its error text is passed to m_db, since
        // the empty result can't carry it.
        if (serial <= 0) {
            m_db.noteFailure({error, false, true});
            return {};
        }
        card.no = SerialText(serial);
    }
    // The input time is asked from the database server, so it does not depend on this PC's clock.
    // The member id goes through orNull(), which makes "no member" a NULL.
    if (!m_db.insertRow(QStringLiteral("StoredWineMain"),
                        {{QStringLiteral("SWM_No"), card.no},
                         {QStringLiteral("SWM_GuestName"), card.guestName},
                         {QStringLiteral("SWM_TelNo"), card.telNo},
                         {QStringLiteral("SWM_StoreType"), card.storeType},
                         {QStringLiteral("SWM_StoreCardID"), card.storeCardId},
                         {QStringLiteral("SWM_StoreCardNo"), card.storeCardNo},
                         {QStringLiteral("SWM_InputDate"), m_db.serverNow()},
                         {QStringLiteral("SWM_InputClerk"), session.operatorName},
                         {QStringLiteral("SWM_VIPID"), orNull(card.vipId)},
                         {QStringLiteral("SWM_VIPCardNo"), card.vipCardNo},
                         {QStringLiteral("SWM_StoreNote"), card.note}}))
        return {};
    return card.no;
}

// The number appears just in the Where clause, so a card cannot be renumbered here. The modify
// date and clerk are stamped, and the input date and clerk from create() are kept.
bool StoredWineCards::update(const Session &session, const RegistrationCard &card)
{
    return m_db.postRecord(
        QStringLiteral("Update StoredWineMain Set SWM_GuestName=:SWM_GuestName,SWM_TelNo=:SWM_TelNo,"
                       "SWM_StoreType=:SWM_StoreType,SWM_StoreCardID=:SWM_StoreCardID,SWM_StoreCardNo=:SWM_StoreCardNo,"
                       "SWM_ModifyDate=:SWM_ModifyDate,SWM_ModifyClerk=:SWM_ModifyClerk,SWM_VIPID=:SWM_VIPID,"
                       "SWM_VIPCardNo=:SWM_VIPCardNo,SWM_StoreNote=:SWM_StoreNote Where SWM_No=:SWM_No"),
        {{QStringLiteral("SWM_GuestName"), card.guestName},
         {QStringLiteral("SWM_TelNo"), card.telNo},
         {QStringLiteral("SWM_StoreType"), card.storeType},
         {QStringLiteral("SWM_StoreCardID"), card.storeCardId},
         {QStringLiteral("SWM_StoreCardNo"), card.storeCardNo},
         {QStringLiteral("SWM_ModifyDate"), m_db.serverNow()},
         {QStringLiteral("SWM_ModifyClerk"), session.operatorName},
         {QStringLiteral("SWM_VIPID"), orNull(card.vipId)},
         {QStringLiteral("SWM_VIPCardNo"), card.vipCardNo},
         {QStringLiteral("SWM_StoreNote"), card.note},
         {QStringLiteral("SWM_No"), card.no}});
}

} // namespace sw
