#pragma once
#include "db/Failure.h"
#include "db/Lookup.h"
#include "retrieval/VisibleRetrieval.h"
#include "session/Authorization.h"

#include <QList>
#include <QString>

#include <optional>

namespace sw {

class HttpGetter;
class TSysset;

// One visible card being emptied at the bar, from the card read to the slip:
// what the operator chose (counts, drinks, room and so its price scheme),
// the checks before the confirmation, and the commit that writes it in one
// transaction, then changes the card in the guest's hand and prints. The
// screen shows it and asks; nothing of the operation lives in the widgets.
class CardRetrieval
{
public:
    // http reaches the venue's WeChat service for a member's extension.
    CardRetrieval(TSysset &sys, VisibleRetrieval &service, HttpGetter &http);

    // The card and its lines.
    Lookup load(const QString &cardNo);
    const QString &cardNo() const { return m_cardNo; }
    const RetrievalCard &card() const { return m_card; }
    const QList<CardRetrievalLine> &lines() const { return m_lines; }
    const QList<ExchangeDrink> &chosen() const { return m_chosen; }
    const QList<ExchangeDrink> &offered() const { return m_offered; }
    // Read on first use.
    const QList<RetrievalRoom> &rooms();
    const RetrievalRoom &room() const { return m_room; }
    qint64 exchangeMoney() const;
    qint64 drinksMoney() const;

    // Empty: no room. The room's price scheme prices the lines and drinks;
    // one the menu has no prices for leaves them as they are.
    void chooseRoom(const QString &roomNo);
    // The message when the counts cannot stand; nothing changes then.
    QString setCounts(int row, int kept, int exchanged);
    QString addDrink(const QString &foodNo, int count);
    void removeDrink(int row);
    void setClerk(const QString &clerk) { m_clerk = clerk; }
    const QString &clerk() const { return m_clerk; }
    void setNote(const QString &note) { m_note = note; }
    // The room's request this retrieval carries out: marked executed in the
    // same transaction.
    void setRequest(int callId) { m_callId = callId; }

    // The checks of the confirmation, in order; *focusDrinks when the drink
    // list wants the focus.
    QString problem(bool *focusDrinks);
    // Drinks billed to a room want a manager where the venue says so.
    bool wantsExchangeAuthorization() const;
    AuthorizeRequest exchangeAuthorization() const;
    bool keeps() const;
    // The continued storage's new lines, numbers drawn, the member's extension
    // applied; empty with *failure set when they cannot be made.
    QList<VisibleLine> continuedLines(Failure *failure);

    enum class Commit {
        Failed, // nothing written; *failure says why
        Done, // written, the card handed out or wiped, the slip printed
        DoneWithWarnings // written; the card or the slip wants redoing, as said
    };
    // Writes lines, card, bill lines, SMS and the continued card in one
    // transaction. Only once it has committed does the card in the guest's
    // hand change (the continued card printed and confirmed, or the old one
    // wiped) and the slip print; a failure there is said to the operator
    // and redone from the list: the retrieval stands.
    Commit commit(const std::optional<ContinuedStorage> &continued, Failure *failure);

private:
    void reprice(const QString &scheme);

    TSysset &m_sys;
    VisibleRetrieval &m_service;
    HttpGetter &m_http;
    QString m_cardNo, m_scheme = QStringLiteral("1"), m_clerk, m_note;
    int m_callId = 0;
    RetrievalCard m_card;
    QList<RetrievalRoom> m_rooms;
    bool m_roomsRead = false;
    RetrievalRoom m_room;
    QList<CardRetrievalLine> m_lines;
    QList<ExchangeDrink> m_chosen, m_offered;
};

} // namespace sw
