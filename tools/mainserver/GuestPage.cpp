/*
 * Serves the web page on which a guest sees the wine stored on a card and, where the venue allows
 * it, asks for it to be brought. load() must have set up the database and the secret first; until
 * then page() and post() give a default Answer. Both turn the token into a card number and end in
 * render(), which reads the card afresh and builds the HTML. Each form carries a signed, timed
 * value that post() checks before it passes anything to GuestRequests and then marks as used.
 * Bottles held at other branches are added from the centre's database when the venue belongs to a
 * chain.
 */
#include "GuestPage.h"

#include "app/SysConf.h"
#include "base/GuestToken.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "retrieval/GuestRequests.h"
#include "storedwine/ChainBranches.h"

#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace sw {

namespace {

// Sets both how long a form is accepted and how long its used value is remembered, so the two move
// together when it changes.
constexpr int kFormMinutes = 30;

// Escapes double quotes as well as angle brackets, so the text can't end the quoted attribute it
// is put in.
QString attr(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Defined here, where Db, GuestRequests and ChainBranches are complete types, which destroying the
// owned objects needs.
GuestPage::GuestPage() = default;
GuestPage::~GuestPage() = default;

// Reads the settings and replaces the page's connections. The error pointer must not be null,
// since failures write through it. A failure before the new Db is made leaves the earlier state
// untouched; a failure to open comes after everything is set, so healthy(), page() and post() can
// still try to open it later.
bool GuestPage::load(const QString &configPath, QString *error)
{
    IniFile ini;
    if (!ini.load(configPath, error)) {
        *error = QStringLiteral("%1: %2").arg(configPath, *error);
        return false;
    }
    SysConf conf;
    const QString base = QFileInfo(configPath).absolutePath();
    if (!loadSysConf(ini, base, &conf, error))
        return false;
    // Guest tokens and form values are both checked with this secret, so the page doesn't start
    // without one.
    if (conf.guestSecret.isEmpty()) {
        *error = QStringLiteral("%1: [GuestPage] SecretCipher is missing").arg(configPath);
        return false;
    }
    DbSettings dbs;
    if (!DbSettings::fromIni(ini, QStringLiteral("Database"), base, conf.keys, &dbs, error))
        return false;
    // An empty host means this machine; filling it in here also gives the error below a full host
    // and port.
    if (dbs.host.isEmpty())
        dbs.host = QStringLiteral("127.0.0.1");
    m_db = std::make_unique<Db>(dbs);
    // The chain object was made on top of *m_centre, so it goes first. Clearing the two flags
    // makes otherBranches() read the venue's parameters again under the new settings.
    m_chain.reset();
    m_centre.reset();
    m_chainKnown = m_inChain = false;
    m_centreBase = conf.centerDatabase;
    m_baseDir = conf.baseDir;
    m_secret = conf.guestSecret;
    m_keys = conf.keys;
    // Made with *m_db, so it has to be rebuilt whenever m_db is replaced.
    m_requests = std::make_unique<GuestRequests>(*m_db, m_clock, m_keys);
    if (m_db->open(error))
        return true;
    // The file a service user cannot open is the likely cause on one PC.
    const QString where = dbs.engine == Engine::Sqlite ? dbs.file : QStringLiteral("%1:%2").arg(dbs.host).arg(dbs.port);
    *error = QStringLiteral("%1: the venue database %2: %3").arg(configPath, where, *error);
    return false;
}

// Tells whether the database really answers, reopening it first if it is closed. Before load() has
// made a Db it returns false and leaves *why as it was.
bool GuestPage::healthy(QString *why)
{
    if (!m_db)
        return false;
    if (!m_db->isOpen() && !m_db->open(why))
        return false;
    QSqlError e;
    // A connection can look open after the server has gone, so a real query is run. COUNT(*) gives
    // a row even for an empty table, so 0 is a valid answer and only a failed query counts as
    // unhealthy.
    if (!m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM StoreWineSchemaVersion"), {}, &e).isValid()) {
        *why = e.text();
        return false;
    }
    return true;
}

// Makes the form's hidden value as "issued.nonce.mac": seconds since the epoch, a random number in
// hex and an HMAC-SHA256 in hex. No part can contain a dot, which is what lets formValueGood()
// split it. The card is signed but not sent in the value, so a value from one card's page fails on
// another's.
QString GuestPage::formValue(const QString &card)
{
    const QString issued = QString::number(m_clock.now().toSecsSinceEpoch());
    const QString nonce = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QByteArray mac
        = QMessageAuthenticationCode::hash((QStringLiteral("guest-form\n%1\n%2\n%3").arg(card, issued, nonce)).toUtf8(),
                                           m_secret, QCryptographicHash::Sha256);
    return issued + u'.' + nonce + u'.' + QString::fromLatin1(mac.toHex());
}

// Checks the shape, then the time, then the signature, then whether the value was used before. It
// changes nothing; post() spends the value through useFormValue() once the request has been
// handled.
bool GuestPage::formValueGood(const QString &card, const QString &value, qint64 now) const
{
    const QStringList parts = value.split(u'.');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const qint64 issued = parts[0].toLongLong(&ok);
    // A value issued at 1000 is good up to and including 2800 and refused from 2801. An issue time
    // up to 60 seconds ahead of now is accepted, in case the clock was set back.
    if (!ok || issued > now + 60 || now - issued > kFormMinutes * 60)
        return false;
    // The signed text must match the one in formValue() character for character, so a change to
    // either format belongs in both.
    const QByteArray expected = QMessageAuthenticationCode::hash(
                                    (QStringLiteral("guest-form\n%1\n%2\n%3").arg(card, parts[0], parts[1])).toUtf8(),
                                    m_secret, QCryptographicHash::Sha256)
                                    .toHex();
    if (!SameSecret(expected, parts[2].toLatin1()))
        return false;
    // One request per page: a value sent again (a reload, a copy) is refused.
    return !m_usedForms.contains(value);
}

// Remembers a spent value just long enough. One used at 1000 was issued at 1060 at the latest, so
// its time runs out after 2860; the entry carries 2860 and is dropped only when now is past that,
// so there is no gap in which it would be accepted again.
void GuestPage::useFormValue(const QString &value, qint64 now)
{
    // The same span is added to every entry, so the queue is in order of expiry while the clock
    // moves forward, and looking at the front is enough.
    while (!m_usedOrder.empty() && m_usedOrder.front().first < now) {
        m_usedForms.remove(m_usedOrder.front().second);
        m_usedOrder.pop_front();
    }
    // Past its 30 minutes (and the minute of clock skew allowed) a value is
    // refused by its time alone.
    if (!m_usedForms.contains(value)) {
        m_usedForms.insert(value);
        m_usedOrder.emplace_back(now + kFormMinutes * 60 + 60, value);
    }
}

// Shows the card without any request. A token that yields no card gets the same default Answer as
// a page that isn't loaded.
GuestPage::Answer GuestPage::page(const QString &token)
{
    const QString card = GuestTokenCard(token, m_secret);
    if (card.isEmpty() || !m_db)
        return {};
    return render(200, card, token, {}, false);
}

// Handles a sent form: check its value, run the request, spend the value, log, then draw the page
// again with the result. The redrawn page gets a new form value, so the guest can go on from it.
GuestPage::Answer GuestPage::post(const QString &token, const QByteArray &form, const QString &address)
{
    const QString card = GuestTokenCard(token, m_secret);
    if (card.isEmpty() || !m_db)
        return {};
    // The request runs before render() gets its own chance to reopen the database. A failure here
    // isn't reported at once.
    if (!m_db->isOpen())
        m_db->open();
    // Browsers send a space as "+", which QUrlQuery leaves alone. The swap must come before
    // decoding: a typed plus arrives as %2B and so stays a plus.
    const QUrlQuery fields(QString::fromUtf8(QByteArray(form).replace('+', ' ')));
    auto field = [&](const QString &name) { return fields.queryItemValue(name, QUrl::FullyDecoded); };
    const QString room = field(QStringLiteral("room")).trimmed().left(20);
    // All four texts go into one arg() call, so a room typed as "%4" is logged as it stands and
    // not taken for a placeholder.
    auto log = [&](const QString &what, bool kept) {
        if (m_log)
            m_log(QStringLiteral("guest request card %1 room \"%2\" from %3: %4").arg(card, room, address, what),
                  address, kept);
    };
    // Read once, so the check of the value and the time it is remembered for rest on the same
    // moment.
    const qint64 now = m_clock.now().toSecsSinceEpoch();
    const QString value = field(QStringLiteral("f"));
    if (!formValueGood(card, value, now)) {
        log(QStringLiteral("refused, the form's value is not good"), false);
        return render(403, card, token, QStringLiteral("页面已过期,请重新打开后再填写。"), true);
    }
    GuestRequests::Outcome outcome;
    if (field(QStringLiteral("action")) == QLatin1String("password")) {
        outcome = m_requests->sendPassword(card, address);
    } else {
        // Collects the quantities by the number after "q": q12=2 becomes {12: 2}, and q0 is the
        // tick for the whole card. A blank field counts as 0. If a name comes twice, the later one
        // replaces the earlier.
        QMap<qint64, int> asked;
        for (const auto &[name, value] : fields.queryItems(QUrl::FullyDecoded)) {
            if (!name.startsWith(u'q'))
                continue;
            bool idOk = false, countOk = false;
            const qint64 id = name.mid(1).toLongLong(&idOk);
            const int count = value.trimmed().isEmpty() ? 0 : value.trimmed().toInt(&countOk);
            // A bad id or count isn't dropped silently: the -1 entry carries it to submit(), so
            // "q12=abc" is refused and not read as nothing asked.
            if (!idOk || (!countOk && !value.trimmed().isEmpty()))
                asked.insert(-1, -1); // refused as a wrong quantity
            else
                asked.insert(id, count);
        }
        outcome = m_requests->submit(card, room, asked, field(QStringLiteral("code")), address);
    }
    // A request turned away for coming too often leaves its value unspent, so the same form can be
    // sent again while its time lasts. Every other outcome spends it, refusals and failures
    // included.
    if (outcome.refusal != GuestRequests::Refusal::TooMany)
        useFormValue(value, now);
    static const QHash<GuestRequests::Refusal, QString> names{
        {GuestRequests::Refusal::None, QStringLiteral("accepted")},
        {GuestRequests::Refusal::Off, QStringLiteral("refused, self-service is off")},
        {GuestRequests::Refusal::NoPhone, QStringLiteral("refused, the card has no phone")},
        {GuestRequests::Refusal::Nothing, QStringLiteral("refused, nothing asked")},
        {GuestRequests::Refusal::Quantity, QStringLiteral("refused, a wrong quantity")},
        {GuestRequests::Refusal::Room, QStringLiteral("refused, not a room in use")},
        {GuestRequests::Refusal::Factor, QStringLiteral("refused, a wrong second factor")},
        {GuestRequests::Refusal::Locked, QStringLiteral("refused, locked after wrong answers")},
        {GuestRequests::Refusal::TooMany, QStringLiteral("refused, too many requests")},
        {GuestRequests::Refusal::Failed, QStringLiteral("failed, the database did not answer")}};
    const bool password = field(QStringLiteral("action")) == QLatin1String("password");
    using R = GuestRequests::Refusal;
    // Accepted requests, wrong or locked second factors and database failures are flagged to be
    // kept. Plain input mistakes, too many requests and a bad form value are logged without the
    // flag.
    const bool kept = outcome.refusal == R::None || outcome.refusal == R::Locked || outcome.refusal == R::Factor
        || outcome.refusal == R::Failed;
    // Reads for example "password accepted" or "accepted, 2 rows"; the row count is left out when
    // it is zero.
    log((password ? QStringLiteral("password ") : QString()) + names.value(outcome.refusal)
            + (outcome.rows > 0 ? QStringLiteral(", %1 rows").arg(outcome.rows) : QString()),
        kept);
    int status = 200;
    switch (outcome.refusal) {
    case GuestRequests::Refusal::None:
        break;
    case GuestRequests::Refusal::Off:
    case GuestRequests::Refusal::NoPhone:
    case GuestRequests::Refusal::Factor:
        status = 403;
        break;
    case GuestRequests::Refusal::Locked:
        status = 423;
        break;
    case GuestRequests::Refusal::TooMany:
        status = 429;
        break;
    case GuestRequests::Refusal::Failed:
        status = 503;
        break;
    // Takes in the refusals over what the guest filled in: nothing asked, a wrong quantity or a
    // room not in use.
    default:
        status = 400;
    }
    return render(status, card, token, outcome.message, outcome.refusal != GuestRequests::Refusal::None);
}

// Builds the whole page from what the database holds now, so after a request it already shows the
// result. A failed read gives a short 503 page in place of the given status, and a card with no
// row gives the default Answer. Needs m_db and m_requests, which its callers ensure by testing
// m_db.
GuestPage::Answer GuestPage::render(int status, const QString &card, const QString &token, const QString &message,
                                    bool refused)
{
    if (!m_db->isOpen())
        m_db->open();
    // The guest's phone reads it again when the database is back.
    const Answer unavailable{503,
                             QByteArrayLiteral("<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                               "<meta name=\"viewport\" content=\"width=device-width\"><title>"
                                               "我的存酒</title></head><body><p>暂时无法读取存酒,请稍后再试。</p>"
                                               "</body></html>")};
    QString guest, vipId;
    {
        // The query lives in this block only, so it is released before the reads that follow.
        QSqlQuery q;
        if (const Lookup found
            = m_db->openRow(q, QStringLiteral("Select SWM_GuestName,SWM_VIPID From StoredWineMain Where SWM_No=:no"),
                            {{QStringLiteral("no"), card}});
            found != Lookup::Found)
            return found == Lookup::Failed ? unavailable : Answer{};
        guest = q.value(QStringLiteral("SWM_GuestName")).toString().trimmed();
        vipId = q.value(QStringLiteral("SWM_VIPID")).toString().trimmed();
    }
    GuestRequests::Form form;
    if (!m_requests->form(card, &form))
        return unavailable;
    // The form only where the venue allows it and the guest has a second
    // factor; only what the guest stored and still has: no staff, rooms or
    // prices.
    const bool asking = form.enabled && form.hasPhone;
    QString rows;
    for (const GuestRequests::Line &l : std::as_const(form.lines)) {
        const QString amount
            = l.opened ? QStringLiteral("开封 余%1").arg(l.remainder) : QStringLiteral("%1 瓶").arg(l.bottles);
        QString ask;
        // An expired line gets a note in place of an input. A venue that hands over whole cards,
        // or a line with nothing left to ask for, gets neither. The name q plus the line's id is
        // what post() reads back; an opened bottle has only a tick, which sends 1.
        if (asking && l.expired)
            ask = QStringLiteral("<small class=\"expired\">已到期,请联系服务员</small>");
        else if (asking && !form.wholeCard && l.most > 0)
            ask = l.opened ? QStringLiteral("<label class=\"ask\"><input type=\"checkbox\" id=\"q%1\" name=\"q%1\" "
                                            "value=\"1\"> 整瓶送来</label>")
                                 .arg(l.id)
                           : QStringLiteral("<label class=\"ask\">送来 <input type=\"number\" id=\"q%1\" name=\"q%1\" "
                                            "min=\"0\" max=\"%2\" value=\"\" inputmode=\"numeric\" placeholder=\"0\"> "
                                            "瓶</label>")
                                 .arg(QString::number(l.id), QString::number(l.most));
        // One arg() call fills all four places in a single pass, so a percent sign in a drink's
        // name or in the ready-made input can't be taken for a placeholder. The texts are escaped
        // here because the input must go in as markup.
        rows += QStringLiteral("<li><b>%1</b><span>%2</span><small>到期 %3</small>%4</li>")
                    .arg(l.drink.toHtmlEscaped(), amount.toHtmlEscaped(), l.end.toString(QStringLiteral("yyyy-MM-dd")),
                         ask);
    }
    QString body = form.lines.isEmpty() ? QStringLiteral("<p class=\"none\">这张卡上已没有存酒。</p>")
                                        : QStringLiteral("<ul>%1</ul>").arg(rows);
    // The token is percent-encoded for the query string here and escaped for HTML when it goes
    // into the form, as each layer has its own special characters.
    const QString action = QStringLiteral("GetWine.aspx?t=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    if (asking && !form.lines.isEmpty()) {
        // Either kind of second factor is sent as "code", so post() needn't know which was shown.
        // The extra button sends action=password, which makes post() send a password and ignore
        // the quantities.
        const QString factor = form.needsPassword
            ? QStringLiteral("<label>取酒密码 <input id=\"code\" name=\"code\" inputmode=\"numeric\" maxlength=\"6\" "
                             "autocomplete=\"one-time-code\"></label><button class=\"second\" name=\"action\" "
                             "value=\"password\" id=\"sendPassword\">发送取酒密码</button>")
            : QStringLiteral("<label>手机号后四位 <input id=\"code\" name=\"code\" inputmode=\"numeric\" "
                             "maxlength=\"4\" autocomplete=\"off\"></label>");
        // Visible-card venues hand a whole card over.
        const QString whole = form.cardAskable
            ? QStringLiteral("<label class=\"ask\"><input type=\"checkbox\" id=\"q0\" name=\"q0\" value=\"1\"> "
                             "卡上的存酒全部送来</label>")
            : QString();
        // The list of bottles goes inside the form, or its quantity fields wouldn't be sent. The
        // places are filled by number, not position: the whole-card tick is %5 but stands before
        // the room. formValue() is called on each render, so no two pages share a value.
        body = QStringLiteral("<form method=\"post\" action=\"%1\"><input type=\"hidden\" name=\"f\" value=\"%2\">%3"
                              "<div class=\"box\">%5<label>所在包厢 <input id=\"room\" name=\"room\" maxlength=\"20\" "
                              "autocomplete=\"off\" placeholder=\"如 A01\"></label>%4<button name=\"action\" "
                              "value=\"request\" id=\"ask\">通知吧台送酒</button></div></form>")
                   .arg(attr(action), attr(formValue(card)), body, factor, whole);
    }
    // Put in front after the form is closed, so the result of the last request stands at the top
    // of the page.
    if (!message.isEmpty())
        body = QStringLiteral("<p class=\"%1\" id=\"message\">%2</p>")
                   .arg(refused ? QStringLiteral("refused") : QStringLiteral("done"), message.toHtmlEscaped())
            + body;
    // Added outside the form and without inputs: bottles at other branches can be seen here but
    // not asked for.
    body += otherBranches(vipId);
    if (!form.sent.isEmpty()) {
        QString sent;
        // The state's number becomes the class state0, state1 or state2, which the style sheet
        // below colours. A new state needs its own rule there.
        for (const GuestRequests::Sent &s : std::as_const(form.sent))
            // A whole card asked for has no count of its own.
            sent += QStringLiteral("<li><b>%1</b><span class=\"state%2\">%3</span><small>%4 包厢 %5</small></li>")
                        .arg(s.quantity > 0
                                 ? s.drink.toHtmlEscaped() + QStringLiteral(" × ") + QString::number(s.quantity)
                                 : s.drink.toHtmlEscaped(),
                             QString::number(s.state), GuestRequests::stateName(s.state),
                             s.at.toString(QStringLiteral("HH:mm")), s.room.toHtmlEscaped());
        body += QStringLiteral("<h2>今天的取酒申请</h2><ul id=\"sent\">%1</ul>").arg(sent);
    }
    const QString html
        = QStringLiteral(
              "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
              "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
              "<title>我的存酒</title><style>"
              "body{font-family:sans-serif;margin:0;background:#f5f1ea;color:#3a2a1a}"
              "header{background:#6b1f2a;color:#fff;padding:18px 16px}"
              "header h1{margin:0;font-size:20px}header p{margin:6px 0 0;font-size:14px;opacity:.85}"
              "ul{list-style:none;margin:0;padding:12px}li{background:#fff;border-radius:8px;"
              "margin-bottom:10px;padding:12px 14px;display:flex;flex-wrap:wrap;"
              "justify-content:space-between;box-shadow:0 1px 2px rgba(0,0,0,.1)}"
              "li b{font-size:16px}li span{font-size:16px}li small{width:100%;margin-top:4px;"
              "color:#8a7560}.none{padding:24px 16px}"
              ".ask{width:100%;margin-top:8px;font-size:16px}.ask input[type=number]{width:4em;"
              "font-size:16px;padding:4px}.box{margin:0 12px 16px;background:#fff;border-radius:8px;"
              "padding:12px 14px}.box label{display:block;margin-bottom:10px;font-size:16px}"
              ".box input{font-size:16px;padding:6px;width:8em}button{font-size:17px;padding:10px;"
              "width:100%;border:0;border-radius:8px;background:#6b1f2a;color:#fff;margin-top:4px}"
              "button.second{background:#fff;color:#6b1f2a;border:1px solid #6b1f2a;margin-bottom:10px}"
              ".refused,.done{margin:12px;padding:12px;border-radius:8px}.refused{background:#fde2e1;"
              "color:#8a1c1c}.done{background:#e2f3e4;color:#1e5a2a}h2{font-size:16px;margin:8px 16px 0}"
              "li small.expired{color:#8a1c1c}.state1{color:#1e5a2a}.state2{color:#8a7560}.state0{color:#b35c00}"
              "</style></head><body>"
              "<header><h1>我的存酒</h1><p>%1 · 存酒卡 %2 · 共%3项</p></header>%4</body></html>")
              .arg(guest.toHtmlEscaped(), card.toHtmlEscaped(), QString::number(form.lines.size()), body);
    return {status, html.toUtf8()};
}

// Gives the HTML for the guest's bottles at other branches, or an empty string when the card has
// no VIP id, the venue isn't in a chain or there is nothing to tell.
QString GuestPage::otherBranches(const QString &vipId)
{
    if (vipId.isEmpty())
        return {};
    // The venue's parameters are read once and the answer is kept until the next load(), so a
    // change in Sys_SysInfo isn't seen before then.
    if (!m_chainKnown) {
        QSqlQuery q;
        // Unread: the page shows the venue's own bottles and asks again next time.
        if (m_db->openRow(q,
                          QStringLiteral("Select SI_BranchNo,SI_VIPWithCenter,SI_CenterServer,SI_CenterDB,"
                                         "SI_SaPassWord From Sys_SysInfo"))
            == Lookup::Failed)
            return {};
        VenueParameters params;
        // A table without a row isn't a failure: the parameters keep their defaults and that
        // answer is remembered too.
        if (q.isValid()) {
            params.branchNo = q.value(QStringLiteral("SI_BranchNo")).toString().trimmed();
            params.vipWithCenter = q.value(QStringLiteral("SI_VIPWithCenter")).toInt() != 0;
            params.centerServer = q.value(QStringLiteral("SI_CenterServer")).toString().trimmed();
            params.centerDb = q.value(QStringLiteral("SI_CenterDB")).toString().trimmed();
            params.centerSaPasswordCipher = q.value(QStringLiteral("SI_SaPassWord")).toString().trimmed();
        }
        m_chainKnown = true;
        SysConf conf;
        conf.centerDatabase = m_centreBase;
        conf.baseDir = m_baseDir;
        conf.keys = m_keys;
        DbSettings centre;
        // The tests run left to right, so the centre's settings are worked out only for a venue
        // that shares its VIPs and runs on Postgres. They are used below only if
        // CenterDbSettings() succeeds.
        m_inChain = params.vipWithCenter && m_centreBase.engine == Engine::Postgres
            && CenterDbSettings(conf, params, &centre);
        m_branchNo = params.branchNo;
        if (m_inChain) {
            m_centre = std::make_unique<Db>(centre);
            m_chain = std::make_unique<ChainBranches>(*m_centre, m_keys);
        }
    }
    if (!m_inChain)
        return {};
    const ChainBranches::Held held = m_chain->heldFor(vipId, m_branchNo);
    QString out;
    QString branch;
    for (const ChainBranches::HeldLine &l : held.lines) {
        // A new heading and list start whenever the branch name changes, so the lines of one
        // branch must come together: A, A, B gives two headings, while A, B, A would give three.
        if (l.branchName != branch) {
            if (!branch.isEmpty())
                out += QStringLiteral("</ul>");
            branch = l.branchName;
            out += QStringLiteral("<h2 class=\"branch\">%1</h2><ul class=\"chain\">").arg(branch.toHtmlEscaped());
        }
        const QString amount
            = l.opened ? QStringLiteral("开封 余%1").arg(l.remainder) : QStringLiteral("%1 瓶").arg(l.bottles);
        out += QStringLiteral("<li><b>%1</b><span>%2</span><small>到期 %3</small></li>")
                   .arg(l.drink.toHtmlEscaped(), amount.toHtmlEscaped(),
                        l.endDate.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Closes the last branch's list, which no change of name has closed.
    if (!branch.isEmpty())
        out += QStringLiteral("</ul>");
    for (const QString &away : held.unreachable)
        out += QStringLiteral("<p class=\"away\">%1</p>").arg(away.toHtmlEscaped());
    // The heading appears if there are bottles or a note on a branch that couldn't be reached, so
    // a guest isn't left to think nothing is stored there.
    return out.isEmpty() ? out : QStringLiteral("<h2 id=\"otherBranches\">其他分店的存酒</h2>") + out;
}

} // namespace sw
