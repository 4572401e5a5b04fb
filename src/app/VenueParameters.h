#pragma once
#include <QString>

namespace sw {

// The venue's own parameters, the same at every PC of the venue: how cards
// are numbered and kept, which steps need a staff card or an authorization,
// the SMS templates, the link to the chain's member database. Read from the
// venue database by TSysset::LoadSystemParameters and handed by value to
// what works by them.
struct VenueParameters
{
    // ---- Sys_SysInfo, MobileMsgSet, StoreWineMonad
    QString branchNo, branchName;
    QString centerServer, centerDb, centerSaPasswordCipher;
    bool vipWithCenter = false;
    QString vipId, vipVenueShortName;
    bool depositSmsEnabled = false;
    QString depositSmsTemplate;
    bool retrieveSmsEnabled = false;
    QString retrieveSmsTemplate;
    QString spareMonad = QStringLiteral("CM");

    // ---- OK_SysPara
    bool trainingDbEnabled = false;
    QString trainingDbHost, trainingDbName;
    qint16 m1ReaderModel = 0;
    int storeWineMode = 0;
    int cardPrintCount = 1;
    int cardNoAutoMode = 0;
    int wineNoAutoMode = 0;
    int expiryChangeAuth = 1;
    int exchangeAuthMode = 1;
    int depositNeedsStaffCard = 0;
    int wxConfirmNeedsStaffCard = 0;
    int retrieveNeedsStaffCard = 0;
    int noCardRetrieveAuthMode = 0;
    int openedWineTotalsMode = 0;
    bool retrieveNeedsDynamicPassword = false;
    bool expirySmsDefaultOn = false;
    bool lineHistory = false; // 存酒履历: the chained history of every line movement
    int smsHintBeginHour = 15;
    int smsHintEndHour = 16;
};

} // namespace sw
