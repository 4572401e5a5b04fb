/*
 * Holds the state of one card retrieval between the screen and the VisibleRetrieval service. load
 * must come first: it fills the card, lines and offered drinks, and the setters then change
 * counts, drinks and room in memory. Choosing a room may reprice lines and drinks together, so
 * both stay on one price scheme. commit hands all of it to the service to write, and only after
 * that succeeds touches the card printer or the slip.
 */
#include "retrieval/CardRetrieval.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "db/Db.h"
#include "devices/CardPrinterDriver.h"
#include "reports/ReportPrinter.h"
#include "session/MemberLookup.h"
#include "storedwine/CardFace.h"
#include "storedwine/CardHandOut.h"

#include <QDate>

#include <algorithm>

namespace sw {

CardRetrieval::CardRetrieval(TSysset &sys, VisibleRetrieval &service, HttpGetter &http)
    : m_sys(sys)
    , m_service(service)
    , m_http(http)
{
}

// The previous card's lines, drinks and room are dropped before the database is asked, so a card
// that is not found or cannot be read leaves none of them on the screen.
Lookup CardRetrieval::load(const QString &cardNo)
{
    m_cardNo = cardNo;
    m_lines.clear();
    m_chosen.clear();
    m_room = {};
    if (const Lookup card = m_service.loadCard(cardNo, &m_card); card != Lookup::Found)
        return card;
    if (!m_service.loadLines(cardNo, m_sys.GetSystemDate(), &m_lines))
        return Lookup::Failed;
    m_scheme = QStringLiteral("1");
    m_service.applyScheme(m_scheme, &m_lines, &m_chosen, &m_offered);
    return Lookup::Found;
}

qint64 CardRetrieval::exchangeMoney() const
{
    qint64 money = 0;
    for (const CardRetrievalLine &l : m_lines)
        money += l.exchangeMoney();
    return money;
}

qint64 CardRetrieval::drinksMoney() const
{
    qint64 money = 0;
    for (const ExchangeDrink &d : m_chosen)
        money += d.money();
    return money;
}

// The flag, not an empty list, records that the rooms were read, so a venue with no rooms is not
// asked again on each call.
const QList<RetrievalRoom> &CardRetrieval::rooms()
{
    if (!m_roomsRead) {
        m_rooms = m_service.rooms();
        m_roomsRead = true;
    }
    return m_rooms;
}

// A number that matches no room acts like an empty one: the room is cleared and pricing goes back
// to scheme 1.
void CardRetrieval::chooseRoom(const QString &roomNo)
{
    m_room = {};
    for (const RetrievalRoom &r : rooms())
        if (!roomNo.isEmpty() && r.no == roomNo)
            m_room = r;
    reprice(m_room.no.isEmpty() ? QStringLiteral("1") : m_room.priceScheme);
}

void CardRetrieval::reprice(const QString &scheme)
{
    // The scheme is recorded only when it was applied. If moving from 1 to 2 fails, m_scheme stays
    // 1, so the next room on scheme 2 tries again instead of being taken as already priced.
    if (scheme != m_scheme && m_service.applyScheme(scheme, &m_lines, &m_chosen, &m_offered))
        m_scheme = scheme;
}

QString CardRetrieval::setCounts(int row, int kept, int exchanged)
{
    // A row out of range or an opened bottle is ignored without a message; the caller sees the
    // same empty text as after a successful change.
    if (row < 0 || row >= m_lines.size() || m_lines[row].opened)
        return {};
    const QString problem = VisibleRetrieval::changeProblem(m_lines[row], kept, exchanged);
    if (problem.isEmpty()) {
        m_lines[row].kept = kept;
        m_lines[row].exchanged = exchanged;
    }
    return problem;
}

QString CardRetrieval::addDrink(const QString &foodNo, int count)
{
    const ExchangeDrink *drink = nullptr;
    for (const ExchangeDrink &d : std::as_const(m_offered))
        if (!foodNo.isEmpty() && d.no == foodNo)
            drink = &d;
    // The pointer leads into m_offered, which does not change during this call. A number not on
    // offer is passed as null, and the reply is left to the service.
    return VisibleRetrieval::addDrink(&m_chosen, drink, count);
}

void CardRetrieval::removeDrink(int row)
{
    if (row >= 0 && row < m_chosen.size())
        m_chosen.removeAt(row);
}

QString CardRetrieval::problem(bool *focusDrinks)
{
    *focusDrinks = false;
    return m_service.confirmProblem(m_lines, m_chosen, m_room.masterId, focusDrinks);
}

bool CardRetrieval::wantsExchangeAuthorization() const
{
    return !m_chosen.isEmpty() && m_sys.params.exchangeAuthMode > 0;
}

AuthorizeRequest CardRetrieval::exchangeAuthorization() const
{
    AuthorizeRequest request;
    request.kind = kExchangeKind;
    request.masterId = m_room.masterId;
    request.roomNo = m_room.no;
    request.description = QStringLiteral("酒卡号:") + m_cardNo;
    return request;
}

bool CardRetrieval::keeps() const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [](const CardRetrievalLine &l) { return l.kept > 0; });
}

QList<VisibleLine> CardRetrieval::continuedLines(Failure *failure)
{
    const VipExtension vip = GetVipStoreExtension(m_sys, m_http, m_cardNo);
    if (vip.unread) {
        *failure = Failure::readOf(kMemberReadWhat, m_sys.dbFailure());
        return {};
    }
    Failure why;
    const QList<VisibleLine> kept = m_service.continuedLines(
        m_lines, {vip.months, vip.days}, QDate::fromString(m_sys.GetSystemDate(), Qt::ISODate), &why);
    // *failure is written only when no lines came back. A reason given by the service wins;
    // otherwise the general message about the card number is used.
    if (kept.isEmpty())
        *failure = why.failed() ? why : Failure::rule(QStringLiteral("存酒卡号生成失败!"));
    return kept;
}

CardRetrieval::Commit CardRetrieval::commit(const std::optional<ContinuedStorage> &continued, Failure *failure)
{
    // A local copy, because the service takes a pointer it may write through while the argument is
    // const. The card printed below is read from this copy, after the write.
    std::optional<ContinuedStorage> written = continued;
    const RetrievalContext context{m_clerk, m_note, m_room, m_callId};
    if (!m_service.write(m_sys.session(), m_cardNo, m_card, m_lines, m_chosen, context,
                         {m_sys.params.retrieveSmsEnabled, m_sys.params.retrieveSmsTemplate}, failure,
                         written ? &*written : nullptr))
        return Commit::Failed;
    bool warned = false;
    if (written) {
        const VisibleCard &c = written->card;
        const CardFace::Card face{c.no, c.guest, c.phone, c.oldNo, QString(), c.room};
        CardHandOut handOut(m_sys);
        // Confirmation is asked only for a card that was printed. Failing either step warns the
        // operator but does not undo the retrieval, which is already written.
        if (!handOut.print(face, true) || !handOut.confirm(face)) {
            ShowMsg(
                m_sys.prompter(),
                QStringLiteral("取酒已完成,续存酒卡%1已保存,但卡未制好。请在存取酒管理中选中该卡,按\"补打\"重新制卡。")
                    .arg(c.no));
            warned = true;
        }
    } else if (m_sys.visibleCardPrinter == 1 && m_sys.cardPrinter()) {
        // The old card is wiped for its next guest. The wine is out whatever
        // the printer does; a card left unwiped is wiped again on the spot,
        // or by the next face printed on it.
        bool erased = false;
        QString error;
        // Tries once without asking, then again for each Yes. Answering No leaves erased false,
        // which turns the result into DoneWithWarnings.
        while (!(erased = EraseCardFace(*m_sys.cardPrinter(), CardPrinterSetupOf(m_sys), &error))
               && ShowMsg(m_sys.prompter(),
                          QStringLiteral("取酒已完成,但旧卡未擦除(%1)。\n请把卡插入制卡机后按\"是\"再擦一次;"
                                         "按\"否\"先不擦,下次在这张卡上制卡时会先擦除。")
                              .arg(error),
                          MsgYesNo)
                   == AnswerYes) { }
        warned = !erased;
    }
    QString error;
    // Only an outcome of Failed warns; a venue without the slip's design finishes as Done.
    if (m_sys.visibleCardPrinter == 0
        && PrintCardRetrievalSlip(m_sys, m_cardNo, &error) == ReportPrinter::Outcome::Failed) {
        ShowMsg(m_sys.prompter(), error);
        warned = true;
    }
    return warned ? Commit::DoneWithWarnings : Commit::Done;
}

} // namespace sw
