#include "GuestPage.h"

#include "app/SysConf.h"
#include "base/GuestToken.h"
#include "base/IniFile.h"
#include "db/Db.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace sw {

GuestPage::GuestPage() = default;
GuestPage::~GuestPage() = default;

bool GuestPage::load(const QString &configPath, QString *error)
{
    IniFile ini;
    if (!ini.load(configPath, error))
        return false;
    SysConf conf;
    const QString base = QFileInfo(configPath).absolutePath();
    if (!loadSysConf(ini, base, &conf, error))
        return false;
    if (conf.guestSecret.isEmpty()) {
        *error = QStringLiteral("%1: [GuestPage] SecretCipher is missing").arg(configPath);
        return false;
    }
    DbSettings dbs;
    if (!DbSettings::fromIni(ini, QStringLiteral("Database"), base, conf.keys, &dbs, error))
        return false;
    if (dbs.host.isEmpty())
        dbs.host = QStringLiteral("127.0.0.1");
    m_db = std::make_unique<Db>(dbs);
    m_secret = conf.guestSecret;
    return m_db->open(error);
}

bool GuestPage::healthy(QString *why)
{
    if (!m_db)
        return false;
    if (!m_db->isOpen() && !m_db->open(why))
        return false;
    QSqlError e;
    if (!m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM StoreWineSchemaVersion"), {}, &e).isValid()) {
        *why = e.text();
        return false;
    }
    return true;
}

QByteArray GuestPage::page(const QString &token)
{
    const QString card = GuestTokenCard(token, m_secret);
    if (card.isEmpty() || !m_db)
        return {};
    if (!m_db->isOpen())
        m_db->open();
    QSqlQuery q;
    if (!m_db->openQuery(q, QStringLiteral("Select SWM_GuestName From StoredWineMain Where SWM_No=:no"),
                         {{QStringLiteral("no"), card}})
        || !q.next())
        return {};
    const QString guest = q.value(0).toString().trimmed();
    q = QSqlQuery();
    // Only what the guest stored and still has: no staff, rooms or prices.
    if (!m_db->openQuery(q,
                         QStringLiteral("Select SW_FoodName,SW_OpenedFlag,SW_Quantity,SW_SpareQuantity,SW_EndDate "
                                        "From StoredWine Where SWM_No=:no And SW_Resumed=0 And SW_CanceledFlag=0 "
                                        "And SW_TurnedStore=0 Order By SW_EndDate,SW_ID"),
                         {{QStringLiteral("no"), card}}))
        return {};
    QString rows;
    int count = 0;
    while (q.next()) {
        ++count;
        const bool opened = q.value(1).toInt() != 0;
        const QString amount = opened ? QStringLiteral("开封 余%1").arg(q.value(3).toDouble())
                                      : QStringLiteral("%1 瓶").arg(q.value(2).toInt());
        rows += QStringLiteral("<li><b>%1</b><span>%2</span><small>到期 %3</small></li>")
                    .arg(q.value(0).toString().trimmed().toHtmlEscaped(), amount.toHtmlEscaped(),
                         q.value(4).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
    const QString body = count == 0 ? QStringLiteral("<p class=\"none\">这张卡上已没有存酒。</p>")
                                    : QStringLiteral("<ul>%1</ul>").arg(rows);
    const QString html
        = QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                         "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
                         "<title>我的存酒</title><style>"
                         "body{font-family:sans-serif;margin:0;background:#f5f1ea;color:#3a2a1a}"
                         "header{background:#6b1f2a;color:#fff;padding:18px 16px}"
                         "header h1{margin:0;font-size:20px}header p{margin:6px 0 0;font-size:14px;opacity:.85}"
                         "ul{list-style:none;margin:0;padding:12px}li{background:#fff;border-radius:8px;"
                         "margin-bottom:10px;padding:12px 14px;display:flex;flex-wrap:wrap;"
                         "justify-content:space-between;box-shadow:0 1px 2px rgba(0,0,0,.1)}"
                         "li b{font-size:16px}li span{font-size:16px}li small{width:100%;margin-top:4px;"
                         "color:#8a7560}.none{padding:24px 16px}</style></head><body>"
                         "<header><h1>我的存酒</h1><p>%1 · 存酒卡 %2 · 共%3项</p></header>%4</body></html>")
              .arg(guest.toHtmlEscaped(), card.toHtmlEscaped())
              .arg(count)
              .arg(body);
    return html.toUtf8();
}

} // namespace sw
