#pragma once
#include "db/Lookup.h"
#include "storedwine/VisibleCardDeposit.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace sw {

class DataGrid;
class TSysset;

// "取酒续存": bottles a retrieval keeps go onto a new card that names the old
// one. The screen only gathers and checks the new card: the retrieval writes
// it in its own transaction and hands it out after the commit, so a failed
// retrieval leaves neither a new card nor a changed card face.
class TfrmSmallStoreWineXuCun : public QDialog
{
    Q_OBJECT

public:
    TfrmSmallStoreWineXuCun(TSysset &sys, VisibleCardDeposit &service, QWidget *parent = nullptr);
    ~TfrmSmallStoreWineXuCun() override;

    // The old card, the retrieval's clerk, room and occupancy, the new lines
    // (wine numbers drawn, whole bottles); not found when the old card is gone.
    Lookup Load(const QString &oldCardNo, const QString &clerk, const QString &room, const QString &masterId,
                const QList<VisibleLine> &lines);
    // The new card as "&S保存" accepted it.
    const VisibleCard &card() const { return m_card; }
    const QList<VisibleLine> &lines() const { return m_lines; }

    void save();

private:
    TSysset &m_sys;
    VisibleCardDeposit *m_service;
    VisibleCard m_card;
    QList<VisibleLine> m_lines;

    QLineEdit *edtStoreWineMainNo, *edtStoreClerk, *edtRoomNo, *edtNote, *edtGuestName, *edtTelNo, *edtVipCardNo,
        *edtStoreType;
    QCheckBox *cbReceiveHintMsgBeforeDays7, *cbReceiveHintMsgBeforeDays3;
    QSpinBox *nedtReceiveHintBeginTime, *nedtReceiveHintEndTime;
    DataGrid *grdDanJuMingXi;
};

} // namespace sw
