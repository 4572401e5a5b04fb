#pragma once
#include "app/Session.h"
#include "db/RecordModel.h"
#include "deposit/DepositService.h"

#include <QDate>

#include <QSortFilterProxyModel>

#include <array>

namespace sw {

class Clock;
class Db;

// The register-mode desk's two lists: the open registration cards, and the
// bottle lines of one card.
class CardRegister
{
public:
    CardRegister(Db &db, const Clock &clock)
        : m_db(db)
        , m_clock(clock)
    {
    }

    static RecordModel *newCardModel(QObject *parent);
    static RecordModel *newLineModel(QObject *parent);

    // Cards not written off whose category exists.
    bool loadCards(RecordModel *into);

    struct LineFilter
    {
        bool showRetrieved = false;
        int retrievedDays = 7; // retrieved lines shown from this many days back
        bool showExpired = false;
        QString businessDate;
    };
    bool loadLines(const QString &cardNo, const LineFilter &filter, RecordModel *into);

    // A card with no line at all may be deleted; false when it has lines or
    // the check fails.
    enum class Deletion { Deleted, HasLines, Failed };
    Deletion deleteCard(const QString &cardNo);

    // The card a physical card is bound to, or empty.
    QString cardOfStoreCard(const QString &storeCardId);

    // Cancels a stored line with its retrieval notice and SMS, in one
    // transaction.
    bool cancelLine(const Session &session, qint64 lineId, const SmsSettings &sms,
                    const QString &spareMonad, QString *error);

    // Writes a card off: every line not yet taken is taken (one output
    // group), with notices and SMS, and the card leaves the list; all in one
    // transaction. lines: how many were taken; the last one's id and number
    // go on the retrieval slip.
    struct WriteOff
    {
        int lines = 0;
        qint64 lastLineId = 0;
        QString lastWineNo;
    };
    bool writeOff(const Session &session, const QString &cardNo, const SmsSettings &sms,
                  const QString &spareMonad, WriteOff *result, QString *error);

    // The colour a line is painted in; later rules win over earlier ones.
    using Tone = LineTone;
    static Tone lineTone(bool cancelled, const QString &endDate, const QString &today, bool retrieved);

private:
    Db &m_db;
    const Clock &m_clock;
};

// The search boxes: each filled box must appear in its column.
class CardSearch : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setTexts(const QString &cardNo, const QString &guest, const QString &vipCardNo, const QString &phone);
    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_cardNo, m_guest, m_vipCardNo, m_phone;
    mutable QList<std::array<QString, 4>> m_texts; // card, guest, member card, phone of each row
};

} // namespace sw
