#pragma once
#include "deposit/VisibleCardDeposit.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace sw {

class CardHandOut;
class DataGrid;
class TSysset;

// "取酒续存": bottles a retrieval keeps go onto a new card that names the old
// one; the card is printed and confirmed like a deposit. Cancel after a save
// takes the new card back, so the old lines stay the only record.
class TfrmSmallStoreWineXuCun : public QDialog
{
    Q_OBJECT

public:
    TfrmSmallStoreWineXuCun(TSysset &sys, QWidget *parent = nullptr);
    ~TfrmSmallStoreWineXuCun() override;

    // The old card, the retrieval's clerk, room and occupancy, the new lines
    // (wine numbers drawn, whole bottles); false when the old card is gone.
    bool Load(const QString &oldCardNo, const QString &clerk, const QString &room, const QString &masterId,
              const QList<VisibleLine> &lines);
    QString cardNo() const { return m_cardNo; }

    void save();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSysset &m_sys;
    std::unique_ptr<VisibleCardDeposit> m_service;
    std::unique_ptr<CardHandOut> m_handOut;
    VisibleCard m_card;
    QList<VisibleLine> m_lines;
    QString m_cardNo;
    bool m_saved = false;

    QLineEdit *edtStoreWineMainNo, *edtStoreClerk, *edtRoomNo, *edtNote, *edtGuestName, *edtTelNo, *edtVipCardNo,
        *edtStoreType;
    QCheckBox *cbReceiveHintMsgBeforeDays7, *cbReceiveHintMsgBeforeDays3;
    QSpinBox *nedtReceiveHintBeginTime, *nedtReceiveHintEndTime;
    DataGrid *grdDanJuMingXi;
};

} // namespace sw
