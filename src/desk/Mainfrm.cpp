/*
 * Runs the desk's main window: a ribbon that opens the screens, the retrieval and deposit queues
 * one above the other, a status bar and a dockable stock dashboard. Two 800 ms timers share one
 * poll of the queues' watch and reload a list only when it has moved; the retrieval tick also
 * drives the dashboard and the card reader. Chosen requests are carried out through two handlers,
 * one set in the constructor and one by applyMode(). StartSession() and ReLogin() both call
 * ApplyLogin(), which fills the panels and enables the buttons the operator has rights to.
 */
#include "desk/Mainfrm.h"

#include "app/ServerWatch.h"
#include "app/Sysset.h"
#include "base/Codecs.h"
#include "base/Prompter.h"
#include "borrowing/JieJiuDetailSetfrm.h"
#include "borrowing/JieJiuDetailfrm.h"
#include "borrowing/JieJiuQueryDetailfrm.h"
#include "borrowing/JieJiuRightsfrm.h"
#include "deposit/ExpiryReminders.h"
#include "deposit/SaveStoreWineTmpfrm.h"
#include "desk/DeskServices.h"
#include "desk/NPrintReportfrm.h"
#include "desk/QueryStoreWineDetailfrm.h"
#include "desk/SmallStoreWineListfrm.h"
#include "desk/StoreWineInfrm.h"
#include "desk/StoreWineTransferfrm.h"
#include "devices/M1Driver.h"
#include "queries/QueryStoreWineTotalfrm.h"
#include "queries/StockDashboardfrm.h"
#include "reports/DefaultDesigns.h"
#include "reports/ReportPrinter.h"
#include "retrieval/GuestRequests.h"
#include "retrieval/QueryTurnedStoreWinefrm.h"
#include "retrieval/ResumePassWordfrm.h"
#include "retrieval/ResumeStoreWinefrm.h"
#include "retrieval/RetrievalService.h"
#include "retrieval/RoomRequest.h"
#include "retrieval/SmallResumeStoreWinefrm.h"
#include "retrieval/TurnedStoreWinefrm.h"
#include "session/ChangePassfrm.h"
#include "session/Loginfrm.h"
#include "session/MemberLookup.h"
#include "session/RequestQueues.h"
#include "session/RequestSlip.h"
#include "session/SelectAuthorizeClerkfrm.h"
#include "storedwine/VenueLookups.h"
#include "ui/CardSink.h"
#include "ui/DataGrid.h"
#include "ui/Failures.h"
#include "ui/ModalRunner.h"
#include "ui/RibbonIcons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDockWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sw {
namespace {

// A button carries what it opens: a button without an opener cannot be
// written.
struct RibbonButton
{
    // Serves twice: as the button's object name and as its key in m_buttons, where ApplyLogin()
    // looks it up, so renaming one here means renaming it there too.
    const char *name;
    const char *caption;
    QIcon icon;
    std::function<void()> open;
};

// Becomes one titled box on a ribbon page, its buttons laid out from left to right in list order.
struct RibbonGroup
{
    const char *caption;
    QList<RibbonButton> buttons;
};

// Puts an id into the text form that restoreSelection() compares. A null id becomes an empty
// string, which there means that nothing was chosen, and not "0".
QString idText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Minimum widths in pixels of the seven status panels. The last one also stretches, and gives up
// its minimum while the server notice is shown.
constexpr int kPanelWidths[7] = {20, 100, 100, 140, 220, 180, 200};

} // namespace

// Builds the whole window without showing it; StartSession() does that after a login. The watch
// holds no queue logic of its own: it asks the queues for their signature through the lambda. Both
// queue models are children of the window and live as long as it does.
TfrmMain::TfrmMain(TSysset &sys, DeskServices &services, ModalRunner &runner, M1Driver *reader, const QString &hostName,
                   QWidget *parent)
    : QMainWindow(parent)
    , m_sys(sys)
    , m_services(&services)
    , m_runner(runner)
    , m_server(new ServerWatch(this))
    , m_reader(reader)
    , m_hostName(hostName)
    , m_watch(
          [this](const QString &day, RequestQueues::Signature *out) { return m_services->queues.signature(day, out); })
    , m_calls(RequestQueues::newRetrievalModel(this))
    , m_tmps(RequestQueues::newDepositModel(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("存酒管理"));
    move(0, 0);
    resize(1024, 738);
    // These come first because later steps use what they make: openReader() writes to a status
    // panel, refreshRetrievals() needs the grid, its radio buttons and its model, and the server
    // notice must exist before ServerWatch is connected to it.
    buildRibbon();
    buildQueues();
    buildStatusBar();
    buildDashboard();

    applyMode();
    // Deposits sent from rooms and by WeChat, whatever the mode.
    setConfirmHandler([this](int group, int rowId) {
        NetworkHttpGetter http;
        TfrmSaveStoreWineTmp screen(m_sys, m_services->pickers, m_services->confirmation, m_services->deposit, m_runner,
                                    http, this);
        // When Load() fails the screen is not shown at all. Only an accepted screen returns true,
        // and confirmDeposit() refreshes the queue only then.
        return screen.Load(group, rowId) && runScreen(screen) == QDialog::Accepted;
    });

    openReader();
    // Looked up once here, so that printSlips() can test a flag on each tick instead of reading
    // the design from its store.
    m_callSlipDesignExists = ReadReportDesign(m_sys, QStringLiteral("00023")).found;
    // This is also the first poll, and it comes before any login: if it succeeds with a business
    // date, the day's expiry reminders are queued from here.
    refreshRetrievals();

    // Both timers have the same interval and this one is started first, so its tick normally polls
    // for the two of them. Each has its own timer so that eventFilter() can hold one list still
    // while the other goes on.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(800);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::tickRetrievals);
    TimerStoredWineTmp = new QTimer(this);
    TimerStoredWineTmp->setObjectName(QStringLiteral("TimerStoredWineTmp"));
    TimerStoredWineTmp->setInterval(800);
    connect(TimerStoredWineTmp, &QTimer::timeout, this, &TfrmMain::tickDeposits);
    Timer1->start();
    TimerStoredWineTmp->start();

    auto *serverTimer = new QTimer(this);
    serverTimer->setObjectName(QStringLiteral("TimerMainServer"));
    serverTimer->setInterval(10000);
    connect(serverTimer, &QTimer::timeout, this, &TfrmMain::watchServer);
    serverTimer->start();
    // The last panel, which stretches, gives the notice its room while it shows.
    connect(m_server, &ServerWatch::changed, m_serverState, [this](bool up) {
        // The panel's minimum goes from 200 to 0 when the server is lost and back to 200 when it
        // answers again.
        m_panels[6]->setMinimumWidth(up ? kPanelWidths[6] : 0);
        m_serverState->setVisible(!up);
    });
}

TfrmMain::~TfrmMain() = default;

// The desk runs on without the main server; what goes with it is said
// where the bar looks, not found out by a guest at the door.
void TfrmMain::watchServer()
{
    // The answer does not come back from this call but through ServerWatch::changed, which the
    // constructor connects to the notice.
    m_server->probe(m_sys.mainServerIp, quint16(m_sys.conf().tcpPort), 3000);
}

void TfrmMain::buildRibbon()
{
    // A screen of its own, run by the desk's runner.
    auto screen = [this](auto make) {
        // Copies make, since the opener runs long after buildRibbon() has returned. Each click
        // builds a new screen, and the unique_ptr destroys it once runScreen() is done, so no
        // input is carried over from one opening to the next.
        return [this, make] {
            auto dialog = make();
            runScreen(*dialog);
        };
    };
    auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    // The ribbon as data: tabs, their groups, their buttons. Most openers go through screen(); the
    // plain lambdas are for what is not one fixed dialog, such as the desk chosen by mode, the
    // dashboard that is toggled, or logging in again.
    const QList<QPair<const char *, QList<RibbonGroup>>> tabs = {
        {"主要功能",
         {{"预订",
           {{"btnCunQuJiu", "存取酒", StoredWineIcon(32), [this] { openStoreRetrieve(); }},
            {"btnCunJiuChongGong", "存酒充公", icon(QStyle::SP_TrashIcon), screen([this] {
                 return std::make_unique<TfrmTurnedStoreWine>(m_sys, m_services->confiscation, m_services->lookups,
                                                              this);
             })},
            {"btnChainTransfer", "分店调拨", icon(QStyle::SP_ArrowForward),
             screen([this] { return std::make_unique<TfrmStoreWineTransfer>(m_sys, m_services->transfers, this); })}}},
          {"查询与报表",
           {{"btnCunJiuHuiZong", "存酒汇总", icon(QStyle::SP_FileDialogDetailedView), screen([this] {
                 return std::make_unique<TfrmQueryStoreWineTotal>(m_sys, m_services->pickers, m_services->totals,
                                                                  m_services->detailQuery, m_services->lookups,
                                                                  m_runner, this);
             })},
            {"btnCunJiuMingXi", "存酒明细", icon(QStyle::SP_FileDialogListView),
             screen([this] { return std::make_unique<TfrmQueryStoreWineDetail>(m_sys, *m_services, m_runner, this); })},
            {"btnPrintReport", "报表打印", icon(QStyle::SP_DialogSaveButton),
             screen([this] { return std::make_unique<TfrmNPrintReport>(m_sys, m_runner, kModuleNo, this); })},
            {"btnQueryTurnedStoreWine", "充公查询", icon(QStyle::SP_FileDialogContentsView), screen([this] {
                 return std::make_unique<TfrmQueryTurnedStoreWine>(m_sys, m_services->confiscation, this);
             })},
            {"btnDashboard", "存酒看板", DashboardIcon(32), [this] { toggleDashboard(); }}}},
          {"登录",
           {{"btnModifyPassWord", "修改密码", icon(QStyle::SP_DialogResetButton),
             screen([this] { return std::make_unique<TfrmChangePass>(m_sys, m_services->login, this); })},
            {"dxbtnReLogin", "重新登录", icon(QStyle::SP_BrowserReload), [this] { ReLogin(); }},
            {"dxbtnExit", "退出系统", icon(QStyle::SP_DialogCloseButton), [this] { close(); }}}}}},
        {"借酒管理",
         {{"借酒还酒",
           {{"btnJieJiuSet", "可借酒水", icon(QStyle::SP_FileDialogNewFolder), screen([this] {
                 return std::make_unique<TfrmJieJiuDetailSet>(m_sys, m_services->borrowCategories, m_runner, this);
             })},
            {"btnJieJiuRights", "借酒权限", icon(QStyle::SP_DialogApplyButton), screen([this] {
                 return std::make_unique<TfrmJieJiuRights>(m_sys, m_services->pickers, m_services->borrowRights,
                                                           m_runner, this);
             })},
            {"btnJieJiuGuanLi", "借酒管理", icon(QStyle::SP_ArrowRight), screen([this] {
                 return std::make_unique<TfrmJieJiuDetail>(m_sys, m_services->pickers, m_services->borrowCategories,
                                                           m_services->borrowLedger, m_services->lookups, m_runner,
                                                           m_hostName, this);
             })},
            {"btnQueryJieJiu", "借酒查询", icon(QStyle::SP_FileDialogInfoView), screen([this] {
                 return std::make_unique<TfrmJieJiuQueryDetail>(m_sys, m_services->borrowLedger, this);
             })}}}}}};
    auto *ribbon = new QTabWidget(this);
    ribbon->setObjectName(QStringLiteral("ribbon"));
    ribbon->setDocumentMode(true);
    for (const auto &[tabCaption, groups] : tabs) {
        auto *page = new QWidget(ribbon);
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(4, 2, 4, 2);
        for (const RibbonGroup &group : groups) {
            auto *box = new QGroupBox(QString::fromUtf8(group.caption), page);
            box->setAlignment(Qt::AlignHCenter);
            auto *buttons = new QHBoxLayout(box);
            buttons->setContentsMargins(2, 2, 2, 2);
            for (const RibbonButton &b : group.buttons) {
                auto *button = new QToolButton(box);
                button->setObjectName(QLatin1String(b.name));
                button->setText(QString::fromUtf8(b.caption));
                button->setIconSize(QSize(32, 32));
                button->setIcon(b.icon);
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                button->setAutoRaise(true);
                button->setMinimumWidth(72);
                // connect() keeps its own copy of the opener, so it stays valid after the local
                // table is gone.
                connect(button, &QToolButton::clicked, this, b.open);
                buttons->addWidget(button);
                // ApplyLogin() uses the buttons it finds here without a null test, so each name in
                // its list of rights must have been inserted by this loop.
                m_buttons.insert(QLatin1String(b.name), button);
            }
            row->addWidget(box);
        }
        row->addStretch();
        ribbon->addTab(page, QString::fromUtf8(tabCaption));
    }
    m_appButton = new QToolButton(ribbon);
    m_appButton->setObjectName(QStringLiteral("appButton"));
    m_appButton->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    m_appButton->setIconSize(QSize(24, 24));
    m_appButton->setAutoRaise(true);
    ribbon->setCornerWidget(m_appButton, Qt::TopLeftCorner);
    ribbon->setFixedHeight(112);
    // The ribbon takes the place of the menu bar, which keeps it above the dock areas and leaves
    // the central widget to the queues.
    setMenuWidget(ribbon);
}

void TfrmMain::buildQueues()
{
    // Builds one queue panel and stores its grid, radio buttons and push buttons in the members
    // passed by reference. Used for both queues, so a change here alters both; what differs
    // between them is passed in or connected below.
    auto queue = [this](const QString &title, DataGrid *&grid, RecordModel *model, const char *gridName,
                        QRadioButton **radios, const char *radioName, QPushButton *&cancel, const char *cancelName,
                        const QString &cancelCaption, QPushButton *&ok, const char *okName, const QString &okCaption) {
        auto *box = new QGroupBox(title, this);
        grid = new DataGrid(box);
        grid->setObjectName(QLatin1String(gridName));
        grid->setModel(model);
        // An item view gets its mouse events on its viewport, not on itself, so the filter that
        // pauses the timers has to sit there.
        grid->viewport()->installEventFilter(this);
        auto *group = new QButtonGroup(box);
        auto *top = new QHBoxLayout;
        const char *names[3] = {"未执行", "已执行", "已取消"};
        // The index is the button's id and, through checkedStatus(), the value cast to
        // RequestQueues::Status, so the order of the three captions must follow that enum. Index 0
        // also matches the flag value 0 that the action buttons require.
        for (int i = 0; i < 3; ++i) {
            radios[i] = new QRadioButton(QString::fromUtf8(names[i]), box);
            radios[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(radioName)).arg(i));
            group->addButton(radios[i], i);
            top->addWidget(radios[i]);
        }
        radios[0]->setChecked(true);
        top->addStretch();
        cancel = new QPushButton(cancelCaption, box);
        cancel->setObjectName(QLatin1String(cancelName));
        ok = new QPushButton(okCaption, box);
        ok->setObjectName(QLatin1String(okName));
        top->addWidget(cancel);
        top->addWidget(ok);
        // Both panels underline X and O; a key acts on the panel that holds
        // the focus instead of hopping between the two panels' buttons.
        for (QPushButton *button : {cancel, ok}) {
            // From "&X.取消申请" this reads Alt+X. The shortcut the button got from its text is then
            // cleared, or both panels' buttons would still claim the same key; the text itself,
            // with its underline, is unchanged.
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            button->setShortcut(QKeySequence());
            auto *shortcut = new QShortcut(key, box);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, button, [button] {
                if (button->isEnabled())
                    button->click();
            });
        }
        auto *layout = new QVBoxLayout(box);
        layout->addLayout(top);
        layout->addWidget(grid, 1);
        return std::pair{box, group};
    };
    auto [callBox, callGroup]
        = queue(QStringLiteral("取酒申请"), grddbvCallFromRoom, m_calls, "grddbvCallFromRoom", rbExecuteFlag,
                "rbExecuteFlag", btnCancelCall, "btnCancelCall", QStringLiteral("&X.取消申请"), btnResumeStoreWine,
                "btnResumeStoreWine", QStringLiteral("&O.确定取酒"));
    auto [tmpBox, tmpGroup]
        = queue(QStringLiteral("存酒确认"), grddbvStoredWineTmp, m_tmps, "grddbvStoredWineTmp", rbExecuteStoredTmpFlag,
                "rbExecuteStoredTmpFlag", btnCancelStoredWine, "btnCancelStoredWine", QStringLiteral("&X.取消存酒"),
                btnConfirmStoredWine, "btnConfirmStoredWine", QStringLiteral("&O.确定存酒"));
    // A click on a radio button goes through the refresh methods, which force a poll, and not
    // through the cheaper path of the ticks.
    connect(callGroup, &QButtonGroup::idClicked, this, &TfrmMain::refreshRetrievals);
    connect(tmpGroup, &QButtonGroup::idClicked, this, &TfrmMain::refreshDeposits);
    // The selection model belongs to the model set in the lambda above, so these connections must
    // come after it; giving a grid another model later would leave them on the old selection
    // model.
    connect(grddbvCallFromRoom->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmMain::updateRetrievalButtons);
    connect(grddbvStoredWineTmp->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmMain::updateDepositButtons);
    connect(btnCancelCall, &QPushButton::clicked, this, &TfrmMain::cancelRetrieval);
    connect(btnResumeStoreWine, &QPushButton::clicked, this, &TfrmMain::executeRetrieval);
    connect(btnCancelStoredWine, &QPushButton::clicked, this, &TfrmMain::cancelDeposit);
    connect(btnConfirmStoredWine, &QPushButton::clicked, this, &TfrmMain::confirmDeposit);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(callBox);
    split->addWidget(tmpBox);
    setCentralWidget(split);
}

void TfrmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("statMain"));
    for (int i = 0; i < 7; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("statPanel%1").arg(i + 1));
        m_panels[i]->setMinimumWidth(kPanelWidths[i]);
        // Only the seventh panel has a stretch factor, so it takes up the spare width and the
        // other six keep to their own size.
        statusBar()->addWidget(m_panels[i], i == 6 ? 1 : 0);
    }
    m_serverState = new QLabel(QStringLiteral("主服务器断开,扫码页暂停"), this);
    m_serverState->setObjectName(QStringLiteral("statServer"));
    m_serverState->setToolTip(QStringLiteral(
        "主服务器没有应答:客人扫码的存酒页面和存酒照片暂停使用,存取酒照常。请检查主服务器程序是否开启。"));
    m_serverState->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
    // Fixes the room for the whole sentence, so that the panels beside it cannot squeeze it when
    // it appears.
    m_serverState->setMinimumWidth(m_serverState->sizeHint().width());
    // The server counts as reachable until ServerWatch reports a change, so the desk does not
    // start with a warning.
    m_serverState->hide();
    statusBar()->addPermanentWidget(m_serverState);
}

// Beside the queues, not over them: a dock the bar can also float onto a
// second screen. Hidden until asked for, and read only while shown.
void TfrmMain::buildDashboard()
{
    // Built without a parent; setWidget() below gives it to the dock, which then owns it.
    m_dashboard = new TfrmStockDashboard(m_sys, m_services->dashboard);
    dockDashboard = new QDockWidget(QStringLiteral("存酒看板"), this);
    dockDashboard->setObjectName(QStringLiteral("dockDashboard"));
    dockDashboard->setWidget(m_dashboard);
    addDockWidget(Qt::RightDockWidgetArea, dockDashboard);
    // Hidden before visibilityChanged is connected, so that building the window reads no stock
    // figures.
    dockDashboard->hide();
    connect(dockDashboard, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // Showing the panel again cuts short a pause left from an earlier failure, so it asks the
        // database at once.
        m_stockPause = 0;
        if (visible)
            checkDashboard();
    });
    connect(m_dashboard, &TfrmStockDashboard::refreshAsked, this, [this] {
        // An empty signature makes the next comparison fail, so the figures are read again even
        // when the stock has not moved; clearing the pause lets that happen right after a failure
        // too.
        m_stockShown = {};
        m_stockPause = 0;
        checkDashboard();
    });
}

// A screen may have moved a line in a way the stock's signature does not
// see (an edit, without the history): the dashboard reads afresh after it.
int TfrmMain::runScreen(QDialog &screen)
{
    const int result = m_runner.run(screen);
    // Only marks the figures as stale. The reading itself is left to a later checkDashboard(), and
    // does not happen while the dock is hidden.
    m_stockShown = {};
    return result;
}

// Brings the dashboard up to date at the lowest cost: nothing while hidden, a countdown during a
// pause, one signature query when the stock is unchanged, and a full reload only when the
// signature differs from the one shown.
void TfrmMain::checkDashboard()
{
    if (!dockDashboard->isVisible())
        return;
    // After a failure the panel says so and asks again only after a pause
    // (or on 刷新), so a database that is away is not asked on every tick.
    if (m_stockPause > 0) {
        // Counted in calls, not in time: each retrieval tick takes one off, so the pause lasts
        // about kStockPauseTicks times 800 ms.
        --m_stockPause;
        return;
    }
    // The last poll failed, so the date it would give cannot be used; one more try is made before
    // the panel reports a failure.
    if (!m_watch.ok())
        poll();
    const QDate day = QDate::fromString(m_watch.latest().businessDate, Qt::ISODate);
    StockDashboard::Signature now;
    // The order of the test matters: with a failed watch the day may be invalid, and the signature
    // is then not asked for.
    if (!m_watch.ok() || !m_services->dashboard.signature(day, m_sys.params.lineHistory, &now)) {
        m_stockShown = {};
        m_stockPause = kStockPauseTicks;
        m_dashboard->showFailure(Failure::readOf(QStringLiteral("存酒统计"), m_sys.dbFailure()));
        return;
    }
    if (now == m_stockShown)
        return;
    // The signature was taken before the reload. A line moved between the two therefore only
    // causes one more reload on the next check, whereas a signature taken afterwards could hide
    // the change.
    m_stockShown = m_dashboard->reload(day) ? now : StockDashboard::Signature();
    // An empty signature stands for a failed reload here, and starts the same pause as a failed
    // signature query.
    m_stockPause = m_stockShown.parts.isEmpty() ? kStockPauseTicks : 0;
}

void TfrmMain::openReader()
{
    m_readerOpen = false;
    if (m_sys.readerKind == 0) {
        // The serial reader is opened as the suite does, but it delivers no card.
        const QString port
            = m_sys.readerComPort.toInt() > 0 ? SerialPortName(m_sys.readerComPort.toInt()) : m_sys.readerComPort;
        // A port setting of "3" has been turned into a name by SerialPortName(3), while text such
        // as "COM3" converts to 0 and is used as it stands.
        m_serial = new QSerialPort(port, this);
        m_serial->setBaudRate(9600);
        m_readerOpen = m_serial->open(QIODevice::ReadWrite);
    } else if (m_reader) {
        // The setting counts ports from 1 and the driver call gets one less: "1" is passed as 0.
        // Without a driver this branch is skipped, m_readerOpen stays false and the panel reports
        // the reader as faulty.
        m_readerOpen
            = OpenCardReader(*m_reader, m_sys.params.m1ReaderModel, m_sys.readerComPort.toInt() - 1, &m_readerHandle);
    }
    m_panels[1]->setText(m_readerOpen ? QStringLiteral("读卡器:正常") : QStringLiteral("读卡器:异常"));
}

// A room's request is carried out as the mode keeps its wine (a line in
// register mode, a card in visible-card mode); chosen again at every login,
// as the parameter may have changed since.
void TfrmMain::applyMode()
{
    // The handler returns true only when its screen was accepted, which is what makes
    // executeRetrieval() refresh the queue. The card number passed in is left unnamed and unused:
    // the one used throughout comes from the request as RoomRequest reads it.
    setRetrieveHandler([this](int callId, const QString &, const QString &room, const QString &caller) {
        RoomRequest request(m_sys.acZuVor());
        if (const Lookup found = request.open(m_sys.session(), {callId, room, caller}); found != Lookup::Found) {
            SayLookupFailure(m_sys, found, QStringLiteral("存酒明细"), QStringLiteral("申请的存酒记录不存在!"));
            return false;
        }
        // Asks for the card's password only if the request does not say it was asked already. A
        // refusal ends here, before any retrieval screen is built, and leaves the request waiting.
        if (!request.passwordAsked()
            && !TfrmResumePassWord::Passed(m_sys, m_services->password, m_services->lookups, m_runner, request.cardNo(),
                                           this))
            return false;
        NetworkHttpGetter http;
        if (request.wholeCard()) {
            // The whole-card path. The card is loaded first, and a lookup that failed and a card
            // that is not there are told apart in the message; room and request id are set only on
            // a loaded screen.
            TfrmSmallResumeStoreWine screen(m_sys, m_services->pickers, m_services->visibleRetrieval,
                                            m_services->visibleDeposit, m_runner, http, this);
            if (const Lookup card = screen.Load(request.cardNo()); card != Lookup::Found) {
                SayLookupFailure(m_sys, card, QStringLiteral("存酒明细"), QStringLiteral("申请的存酒记录不存在!"));
                return false;
            }
            screen.chooseRoom(request.room());
            screen.setRequest(callId);
            return runScreen(screen) == QDialog::Accepted;
        }
        // The single-line path. Card, room and, when the request names one, the clerk are set
        // before Load() reads the one requested line.
        TfrmResumeStoreWine screen(m_sys, m_services->pickers, m_services->retrieval, m_services->lookups, m_runner,
                                   http, this);
        screen.setCard(request.cardNo());
        screen.setRoom(room);
        if (!request.clerk().isEmpty())
            screen.setClerkName(request.clerk());
        if (!screen.Load({request.lineId()})) {
            SayReadFailure(m_sys, QStringLiteral("存酒明细"));
            return false;
        }
        // The bottles asked for are set once their line has been loaded. The request id goes along
        // so that the retrieval can mark this request as executed.
        screen.askFor(request.lineId(), request.askedBottles());
        screen.setRequest(callId);
        return runScreen(screen) == QDialog::Accepted;
    });
}

bool TfrmMain::StartSession()
{
    // A missing or unreadable logo is no error: the standard computer icon set in buildRibbon()
    // stays.
    QPixmap logo;
    if (!m_sys.companySmallLogo.isEmpty() && logo.loadFromData(m_sys.companySmallLogo))
        m_appButton->setIcon(QIcon(logo));
    TfrmLogin login(m_sys, m_services->login, m_hostName, this);
    // A login that is not accepted leaves the window unshown, and the caller learns of it from the
    // false.
    if (m_runner.run(login) != QDialog::Accepted)
        return false;
    ApplyLogin();
    show();
    return true;
}

bool TfrmMain::ReLogin()
{
    hide();
    TfrmLogin login(m_sys, m_services->login, m_hostName, this);
    // Giving up here ends the program and not just the session: the window is already hidden, so
    // quit() is called outright to leave the event loop.
    if (m_runner.run(login) != QDialog::Accepted) {
        close();
        QCoreApplication::quit();
        return false;
    }
    // Settings changed since the desk started take effect now ("重新登录后
    // 生效"); a failed read keeps those in force and says so.
    QString error;
    // The parameters are read before applyMode(), ApplyLogin() and the two refreshes, so that all
    // of them already work with the new values.
    if (m_sys.LoadSystemParameters(&error))
        applyMode();
    else
        SayReadFailure(m_sys, QStringLiteral("系统参数"));
    ApplyLogin();
    // What the queues showed belongs to the last login: a request made
    // meanwhile shows now, not at the next click of a radio button.
    refreshRetrievals();
    refreshDeposits();
    show();
    return true;
}

void TfrmMain::ApplyLogin()
{
    m_panels[2]->setText(QStringLiteral("操作员:") + m_sys.operatorName);
    m_panels[3]->setText(QStringLiteral("系统日期:") + m_sys.GetSystemDate());
    m_panels[4]->setText(m_sys.clientInfo.text(SiteRecord::Field3) + QLatin1Char(' ')
                         + m_sys.clientInfo.text(SiteRecord::Field4));
    m_panels[5]->setText(m_sys.clientInfo.text(SiteRecord::Title));
    m_panels[6]->setText(DecodePassword(m_sys.clientInfo.text(SiteRecord::UserName), m_sys.conf().keys).trimmed());
    const OperatorRights &r = m_sys.rights;
    // Runs at every login and sets both states, so a button disabled for one operator comes back
    // for the next who has the right. One right may cover several buttons: canViewTotals rules
    // both the totals and the dashboard. A button missing from this list, such as btnPrintReport,
    // is not touched.
    const QList<QPair<const char *, bool>> gated
        = {{"btnCunQuJiu", r.canStoreRetrieve},       {"btnCunJiuChongGong", r.canConfiscate},
           {"btnCunJiuHuiZong", r.canViewTotals},     {"btnCunJiuMingXi", r.canViewDetail},
           {"btnDashboard", r.canViewTotals},         {"btnJieJiuSet", r.canSetBorrowItems},
           {"btnJieJiuRights", r.canSetBorrowRights}, {"btnJieJiuGuanLi", r.canManageBorrowing},
           {"btnQueryJieJiu", r.canQueryBorrowing}};
    for (const auto &[name, allowed] : gated)
        m_buttons.value(QLatin1String(name))->setEnabled(allowed);
    // The next operator may not see the venue's totals.
    if (!r.canViewTotals)
        dockDashboard->hide();
}

// Register mode has its desk, visible-card mode its list of cards.
void TfrmMain::openStoreRetrieve()
{
    // The mode is tested at the click, so a mode loaded by ReLogin() applies the next time the
    // desk is opened.
    if (m_sys.params.storeWineMode != 0) {
        TfrmSmallStoreWineList screen(m_sys, *m_services, m_runner, this);
        runScreen(screen);
    } else {
        TfrmStoreWineIn screen(m_sys, *m_services, m_runner, this);
        runScreen(screen);
    }
}

void TfrmMain::toggleDashboard()
{
    // Showing the dock emits visibilityChanged, and that is what reads the figures; nothing needs
    // to be loaded here.
    dockDashboard->setVisible(!dockDashboard->isVisible());
    if (!dockDashboard->isVisible())
        return;
    dockDashboard->raise();
    // Half the window the first time; after that, as the bar left it.
    if (!m_dockSized && !dockDashboard->isFloating()) {
        // A window 1024 wide gives the dock 512. The flag is set only when the size was really
        // applied, so a dock that is floating at first still gets its half the first time it is
        // shown docked.
        resizeDocks({dockDashboard}, {width() / 2}, Qt::Horizontal);
        m_dockSized = true;
    }
}

void TfrmMain::restoreSelection(DataGrid *grid, RecordModel *model, const char *idField, const QString &selected)
{
    // Keeps currentRowChanged from firing while the row is put back, which is why both callers
    // update their buttons themselves right after.
    const QSignalBlocker blocker(grid->selectionModel());
    // Falls back to the first row when nothing was chosen or the chosen id is no longer listed,
    // and to no row in an empty list.
    int row = model->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < model->rowCount() && !selected.isEmpty(); ++r)
        if (idText(model->value(r, QLatin1String(idField))) == selected)
            row = r;
    grid->setCurrentQuietly(row >= 0 ? model->index(row, 0) : QModelIndex());
}

void TfrmMain::reportListFailure(bool failed, bool *failing, const QString &list)
{
    // Speaks only when a list goes from working to failing. Of four reads that fail, fail, succeed
    // and fail, the first and the last give a message. The flag is stored before the message, so a
    // tick that arrives while it is up does not repeat it.
    const bool started = failed && !*failing;
    *failing = failed;
    if (started)
        SayReadFailure(m_sys, list + QStringLiteral("列表"));
}

void TfrmMain::poll(bool force)
{
    // Started once and not restarted: the watch gets the total time since the first poll and can
    // judge from it how old its last answer is.
    if (!m_since.isValid())
        m_since.start();
    // Reminders hang on the date of a successful poll, so they run at the first poll of the
    // program and again when the business date changes under a desk left running.
    if (m_watch.poll(m_sys.GetSystemDate(), m_since.elapsed(), force)
        && m_watch.latest().businessDate != m_remindedDate)
        queueReminders();
}

// Once a business day, beside the venue's cron: reminders are recorded as
// they are queued, so either may run first and none goes out twice.
void TfrmMain::queueReminders()
{
    // Noted before the run and not after it, so a failure is not tried again on each tick, and a
    // tick during the message below finds the day already dealt with.
    m_remindedDate = m_watch.latest().businessDate;
    const ExpiryReminders::Outcome o = m_services->reminders.run(QDate::fromString(m_remindedDate, Qt::ISODate));
    if (!o.ok) {
        qWarning().noquote() << "expiry reminders:" << o.error;
        // Said once a day: tomorrow's run still sends what is due today.
        ShowMsg(m_sys.prompter(), QStringLiteral("今天的存酒到期提醒短信未能排队: %1").arg(o.error));
    }
}

// Index of the checked radio button. With none checked it returns 0, the requests still waiting.
int TfrmMain::checkedStatus(QRadioButton *const *radios)
{
    for (int i = 0; i < 3; ++i)
        if (radios[i]->isChecked())
            return i;
    return 0;
}

void TfrmMain::refreshRetrievals()
{
    // Forced, because the caller has just changed something or asked for another status, and a
    // shared or recent answer might be older than that.
    poll(true);
    loadRetrievals();
}

void TfrmMain::loadRetrievals()
{
    const int status = checkedStatus(rbExecuteFlag);
    const bool ok = m_watch.ok()
        && m_services->queues.loadRetrievals(m_sys.session(m_watch.latest().businessDate),
                                             RequestQueues::Status(status), m_calls);
    // A failed read empties the list instead of leaving old rows, so that no request can be acted
    // on from data that could not be confirmed.
    if (!ok)
        m_calls->clear();
    // Tells the watch which status is now on show and whether the read worked; callsMoved()
    // compares with this on the next ticks.
    m_watch.callsShown(status, ok);
    restoreSelection(grddbvCallFromRoom, m_calls, "SWCFR_ID", m_selectedCallId);
    updateRetrievalButtons();
    // Comes last, so that the list and its buttons are settled before a message can hold things
    // up.
    reportListFailure(!ok, &m_callsFailing, QStringLiteral("取酒申请"));
}

void TfrmMain::refreshDeposits()
{
    // Set while printSlips() is at work. A refresh during that time would start printing the same
    // slips a second time.
    if (m_tmpRefreshBusy)
        return;
    poll(true);
    loadDeposits();
    printSlips();
}

void TfrmMain::loadDeposits()
{
    const int status = checkedStatus(rbExecuteStoredTmpFlag);
    // The same steps as loadRetrievals(): a failed watch skips the query, a failed read clears the
    // list, and the status shown is reported to the watch.
    const bool ok = m_watch.ok()
        && m_services->queues.loadDeposits(m_sys.session(m_watch.latest().businessDate), RequestQueues::Status(status),
                                           m_tmps);
    if (!ok)
        m_tmps->clear();
    m_watch.depositsShown(status, ok);
    restoreSelection(grddbvStoredWineTmp, m_tmps, "SW_ID", m_selectedTmpId);
    updateDepositButtons();
    reportListFailure(!ok, &m_tmpsFailing, QStringLiteral("存酒确认"));
}

void TfrmMain::printSlips()
{
    // The number of unprinted slips came with the last poll, so when there are none a tick costs
    // no further query here.
    if (!m_watch.ok() || m_watch.latest().unprinted == 0 || !m_callSlipDesignExists)
        return;
    // Kept as a copy, because retrieval ticks are not held back by the busy flag and may poll
    // again during printing; all slips of this run keep the same day.
    const QString day = m_watch.latest().businessDate;
    m_tmpRefreshBusy = true;
    const QString notice
        = m_services->queues
              .printRequestSlips(day,
                                 [this, day](int id, QString *error) {
                                     return PrintRequestSlip(m_sys, m_services->queues, m_sys.session(day), id, error);
                                 })
              .notice;
    // Cleared before the notice is shown, so the deposit queue goes on refreshing while the
    // message waits for an answer.
    m_tmpRefreshBusy = false;
    if (!notice.isEmpty())
        ShowMsg(m_sys.prompter(), notice);
}

// Every tick asks one cheap question (the business date and the queues'
// signature; the two timers fire together and share it) and reloads a list
// only when what it shows has moved.
void TfrmMain::tickRetrievals()
{
    poll();
    // Tells the deposit tick that this round's poll is done. It is set even if the poll failed, so
    // a database that is away is not asked twice in a round.
    m_pollShared = true;
    if (m_watch.callsMoved(checkedStatus(rbExecuteFlag)))
        loadRetrievals();
    checkDashboard();
    // Cards are polled only from a driver-based reader of kind 1; the serial reader opened in
    // openReader() delivers none.
    if (!m_readerOpen || !m_reader || m_sys.readerKind != 1)
        return;
    // The beep confirms that a screen accepted the card. A card that is ignored, refused or
    // already used elsewhere stays silent.
    if (cardRead(ReadCardNo(*m_reader, m_sys.params.m1ReaderModel, m_readerHandle).trimmed()))
        ReaderBeep(*m_reader, m_sys.params.m1ReaderModel, m_readerHandle);
}

// Called on each tick with what lies on the reader, so one card is seen many times. Three members
// turn that into single swipes: the number last seen, whether it was taken, and by which window.
// Returns true only when a screen accepted the card on this call.
bool TfrmMain::cardRead(const QString &cardNo)
{
    // The card was lifted. Forgetting it here makes the same card count as a new swipe when it is
    // laid down again.
    if (cardNo.isEmpty()) {
        m_cardOnReader.clear();
        m_cardTaken = false;
        return false;
    }
    if (cardNo != m_cardOnReader) {
        m_cardOnReader = cardNo;
        m_cardTaken = false;
    }
    // The screen that took it may see it again (it ignores a card it has);
    // none other may, even when the first one is gone.
    if (m_cardTaken && m_cardTakenBy != screenInFront())
        return false;
    // Laid down while the main window was in front, the card was swiped at
    // no screen: one opened later (a room's request, with the guest's card
    // still lying there) must not take it for its clerk's.
    if (screenInFront() == this) {
        m_cardTaken = true;
        m_cardTakenBy = this;
        return false;
    }
    // If no screen accepts the card it stays untaken, so the next tick offers it again, for
    // example to a screen opened in the meantime over the one that refused it.
    QWidget *taker = nullptr;
    if (!deliverCard(cardNo, &taker))
        return false;
    m_cardTaken = true;
    m_cardTakenBy = taker;
    return true;
}

void TfrmMain::tickDeposits()
{
    if (m_tmpRefreshBusy)
        return;
    // Polls for itself when the retrieval tick has not done so, as happens while Timer1 is stopped
    // by a mouse button held on the other list.
    if (!m_pollShared)
        poll();
    // One shared poll serves one deposit tick; without this reset the queue would go on judging by
    // an old answer if Timer1 stopped.
    m_pollShared = false;
    if (m_watch.depositsMoved(checkedStatus(rbExecuteStoredTmpFlag)))
        loadDeposits();
    printSlips();
}

// A modal dialog goes before the active window, as it is the one that takes input. The result is
// null when there is no modal dialog and another program has the focus.
QWidget *TfrmMain::screenInFront()
{
    QWidget *front = QApplication::activeModalWidget();
    return front ? front : QApplication::activeWindow();
}

// Offers the card to the front screen alone; it is never passed on to one behind it. The taker is
// filled in only on success.
bool TfrmMain::deliverCard(const QString &cardNo, QWidget **taker)
{
    QWidget *front = screenInFront();
    if (!front || front == this || !front->isVisible())
        return false;
    // A screen receives cards by also being a CardSink; any other dialog in front simply gets
    // none.
    auto *sink = dynamic_cast<CardSink *>(front);
    if (!sink)
        return false;
    // Such a screen stands back while the window for choosing an authorizing clerk is visible, so
    // that a card laid down for the authorization is not entered as its own.
    if (sink->yieldsToAuthorization()) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSelectAuthorizeClerk *>(w) && w->isVisible())
                return false;
    }
    // The screen itself has the last word; a refusal is passed back as false, and cardRead() then
    // does not mark the card as taken.
    if (!sink->acceptCard(cardNo))
        return false;
    if (taker)
        *taker = front;
    return true;
}

void TfrmMain::updateRetrievalButtons()
{
    const int row = grddbvCallFromRoom->currentSourceRow();
    // Only a request whose flag is 0 can be cancelled or carried out. With no row the model is not
    // read at all, and a null flag converts to 0 and so counts as waiting.
    const bool waiting = row >= 0 && m_calls->value(row, QStringLiteral("SWCFR_ExecutFlag")).toInt() == 0;
    btnCancelCall->setEnabled(waiting);
    btnResumeStoreWine->setEnabled(waiting);
}

void TfrmMain::updateDepositButtons()
{
    const int row = grddbvStoredWineTmp->currentSourceRow();
    // The same rule for deposits, with their own flag: 0 is waiting, anything else leaves both
    // buttons disabled.
    const bool waiting = row >= 0 && m_tmps->value(row, QStringLiteral("SW_ConfirmFlag")).toInt() == 0;
    btnCancelStoredWine->setEnabled(waiting);
    btnConfirmStoredWine->setEnabled(waiting);
}

void TfrmMain::cancelRetrieval()
{
    const int row = grddbvCallFromRoom->currentSourceRow();
    if (row < 0)
        return;
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认取消取酒?"), MsgYesNo) == AnswerNo)
        return;
    if (!m_services->queues.cancelRetrieval(m_calls->value(row, QStringLiteral("SWCFR_ID")).toInt()))
        SaySaveFailure(m_sys);
    // Refreshes after a failure as well, so the list shows what the database holds and not what
    // the operator expected.
    refreshRetrievals();
}

void TfrmMain::executeRetrieval()
{
    const int row = grddbvCallFromRoom->currentSourceRow();
    if (row < 0)
        return;
    // Read before the handler opens its screens: the timers go on ticking beneath them and may
    // reload the model, after which this row could be another request.
    const int id = m_calls->value(row, QStringLiteral("SWCFR_ID")).toInt();
    // The retrieval marks the request executed with the bottles it hands over.
    if (m_retrieve(id, m_calls->text(row, QStringLiteral("SWM_No")), m_calls->text(row, QStringLiteral("SWCFR_RoomNo")),
                   m_calls->text(row, QStringLiteral("SWCFR_CallClerk"))))
        refreshRetrievals();
}

void TfrmMain::cancelDeposit()
{
    const int row = grddbvStoredWineTmp->currentSourceRow();
    if (row < 0)
        return;
    if (ShowMsg(m_sys.prompter(), QStringLiteral("是否确认取消存酒?"), MsgYesNo) == AnswerNo)
        return;
    // Passes on the confirm flag as the list shows it, along with the deposit's id and group; the
    // three possible outcomes are handled one by one below.
    const auto outcome
        = m_services->queues.cancelDeposit(m_sys.session(), m_tmps->value(row, QStringLiteral("SW_ID")).toInt(),
                                           m_tmps->value(row, QStringLiteral("SW_InputGroupID")).toInt(),
                                           m_tmps->value(row, QStringLiteral("SW_ConfirmFlag")).toInt());
    if (outcome == RequestQueues::CancelDeposit::AlreadyConfirmed) {
        // Returns without a refresh, as nothing was changed. After a failure the list is read
        // again all the same.
        ShowMsg(m_sys.prompter(), QStringLiteral("已执行过的存酒不能再做取消申请操作!"));
        return;
    }
    if (outcome == RequestQueues::CancelDeposit::Failed)
        SaySaveFailure(m_sys);
    refreshDeposits();
}

void TfrmMain::confirmDeposit()
{
    const int row = grddbvStoredWineTmp->currentSourceRow();
    if (row < 0)
        return;
    // The group id goes first and the row id second, the order in which the handler hands them to
    // Load(). The queue is refreshed only if the deposit was confirmed.
    if (m_confirm(m_tmps->value(row, QStringLiteral("SW_InputGroupID")).toInt(),
                  m_tmps->value(row, QStringLiteral("SW_ID")).toInt()))
        refreshDeposits();
}

// Stops a list from being reloaded between the press and the release of a mouse button, and
// remembers the row chosen by the click so that restoreSelection() can find it again. Only the
// timer of the clicked list is stopped, though with Timer1 the dashboard and card checks wait too.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    const bool calls = watched == grddbvCallFromRoom->viewport();
    const bool tmps = watched == grddbvStoredWineTmp->viewport();
    if ((calls || tmps) && event->type() == QEvent::MouseButtonPress) {
        // Hold still while the operator points at a row.
        (calls ? Timer1 : TimerStoredWineTmp)->stop();
    } else if ((calls || tmps) && event->type() == QEvent::MouseButtonRelease) {
        DataGrid *grid = calls ? grddbvCallFromRoom : grddbvStoredWineTmp;
        // The filter sees the release before the grid does. Waiting for the next turn of the event
        // loop lets the grid settle its current row first; only then is the id stored and the
        // timer started again.
        QTimer::singleShot(0, this, [this, calls, grid] {
            const int row = grid->currentSourceRow();
            if (calls)
                m_selectedCallId = row < 0 ? QString() : idText(m_calls->value(row, QStringLiteral("SWCFR_ID")));
            else
                m_selectedTmpId = row < 0 ? QString() : idText(m_tmps->value(row, QStringLiteral("SW_ID")));
            (calls ? Timer1 : TimerStoredWineTmp)->start();
        });
    }
    // Passes the event on in each case, so the grid still handles the click itself.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace sw
