#pragma once
#include "queries/StockDashboard.h"
#include "session/QueueWatch.h"
#include "session/RequestQueues.h"

#include <QElapsedTimer>

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QDialog;
class QDockWidget;
class QLabel;
class QPushButton;
class QRadioButton;
class QSerialPort;
class QTimer;
class QToolButton;

namespace sw {

class DataGrid;
struct DeskServices;
class M1Driver;
class ModalRunner;
class RecordModel;
class ServerWatch;
class TSysset;
class TfrmStockDashboard;

// "存酒管理": the bar's desk. Two live queues (retrieval requests from rooms,
// deposits to confirm), the card reader, and the ribbon that opens every
// other screen.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMain(TSysset &sys, DeskServices &services, ModalRunner &runner, M1Driver *reader, const QString &hostName,
             QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The first login; false when it is cancelled (the program ends).
    bool StartSession();
    void ApplyLogin();
    bool ReLogin();

    // "&O.确定取酒" and "&O.确定存酒": return true when the work was done.
    using RetrieveHandler
        = std::function<bool(int callId, const QString &target, const QString &room, const QString &caller)>;
    using ConfirmHandler = std::function<bool(int groupId, int swId)>;
    void setRetrieveHandler(RetrieveHandler handler) { m_retrieve = std::move(handler); }
    void setConfirmHandler(ConfirmHandler handler) { m_confirm = std::move(handler); }

    // One tick of each timer (the timers call these every 800 ms).
    void tickRetrievals();
    void tickDeposits();
    void refreshRetrievals();
    void refreshDeposits();
    // Hands a card to the screen in front; true when it took it (the reader beeps).
    bool deliverCard(const QString &cardNo, QWidget **taker = nullptr);
    // What the reader reads on a tick (empty: no card). One swipe goes to
    // one screen: a card that a screen took is not handed to the next one
    // in front (the one behind an authorization, the retrieval after the
    // password) while it stays on the reader. True when a screen took it.
    bool cardRead(const QString &cardNo);

    bool readerOpen() const { return m_readerOpen; }
    // Asks whether the main server still answers (every 10 s on its own).
    void watchServer();
    // The stock dashboard, while it is shown: reloads when the stock's
    // signature moved since its figures were read (or they were dropped).
    void checkDashboard();

private:
    void buildRibbon();
    void buildQueues();
    void buildStatusBar();
    void buildDashboard();
    int runScreen(QDialog &screen);
    void openReader();
    void openStoreRetrieve();
    void toggleDashboard();
    void applyMode();
    static QWidget *screenInFront();
    void updateRetrievalButtons();
    void updateDepositButtons();
    void cancelRetrieval();
    void executeRetrieval();
    void cancelDeposit();
    void confirmDeposit();
    void restoreSelection(DataGrid *grid, RecordModel *model, const char *idField, const QString &selected);
    void reportListFailure(bool failed, bool *failing, const QString &list);
    // force: an operator's refresh, which asks even while the watch pauses.
    void poll(bool force = false);
    void queueReminders();
    static int checkedStatus(QRadioButton *const *radios);
    void loadRetrievals();
    void loadDeposits();
    void printSlips();

    bool eventFilter(QObject *watched, QEvent *event) override;

    TSysset &m_sys;
    DeskServices *m_services;
    ModalRunner &m_runner;
    ServerWatch *m_server;
    QLabel *m_serverState = nullptr;
    M1Driver *m_reader;
    QString m_hostName;
    qint32 m_readerHandle = 0;
    bool m_readerOpen = false;
    QString m_cardOnReader;
    bool m_cardTaken = false;
    QPointer<QWidget> m_cardTakenBy;
    QSerialPort *m_serial = nullptr;

    QString m_selectedCallId;
    QString m_selectedTmpId;
    bool m_callSlipDesignExists = false;
    bool m_tmpRefreshBusy = false;
    // A list that cannot be read is reported once, not on every tick.
    bool m_callsFailing = false;
    bool m_tmpsFailing = false;
    // The last answer to "what do the queues hold", and what each list shows.
    QueueWatch m_watch;
    QElapsedTimer m_since;
    QString m_remindedDate;
    bool m_pollShared = false; // the retrieval tick's answer serves the deposit tick
    // What the dashboard's figures were read at; empty: read them again
    // (after this desk's own screens, which may have moved any line).
    StockDashboard::Signature m_stockShown;
    // Ticks to wait before asking again after the stock could not be read
    // (about half a minute).
    static constexpr int kStockPauseTicks = 40;
    int m_stockPause = 0;
    bool m_dockSized = false;

    QHash<QString, QToolButton *> m_buttons;
    RetrieveHandler m_retrieve;
    ConfirmHandler m_confirm;

    RecordModel *m_calls;
    RecordModel *m_tmps;
    DataGrid *grddbvCallFromRoom;
    DataGrid *grddbvStoredWineTmp;
    QRadioButton *rbExecuteFlag[3];
    QRadioButton *rbExecuteStoredTmpFlag[3];
    QPushButton *btnCancelCall;
    QPushButton *btnResumeStoreWine;
    QPushButton *btnCancelStoredWine;
    QPushButton *btnConfirmStoredWine;
    QDockWidget *dockDashboard;
    TfrmStockDashboard *m_dashboard;
    QTimer *Timer1;
    QTimer *TimerStoredWineTmp;
    QLabel *m_panels[7];
    QToolButton *m_appButton;
};

} // namespace sw
