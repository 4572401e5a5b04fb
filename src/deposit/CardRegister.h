#pragma once
#include "db/RecordModel.h"

#include <QSortFilterProxyModel>

namespace sw {

class Db;

// The register-mode desk's two lists: the open registration cards, and the
// bottle lines of one card.
class CardRegister
{
public:
    explicit CardRegister(Db &db)
        : m_db(db)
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

private:
    Db &m_db;
};

// The search boxes: each filled box must appear in its column.
class CardSearch : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setTexts(const QString &cardNo, const QString &guest, const QString &vipCardNo, const QString &phone);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString m_cardNo, m_guest, m_vipCardNo, m_phone;
};

} // namespace sw
