-- Venue database, SQLite. Dates are stored as yyyy-MM-dd text and
-- date-times as ISO text, so they compare as the client's date texts do.

-- Parameters and site
CREATE TABLE OK_SysPara (
    SP_Name VARCHAR(50) NOT NULL,
    SP_Value VARCHAR(500)
);
CREATE INDEX ix_OK_SysPara_SP_Name ON OK_SysPara (SP_Name);
CREATE TABLE Sys_SysInfo (
    SI_BranchNo VARCHAR(20),
    SI_BranchName VARCHAR(60),
    SI_CenterServer VARCHAR(100),
    SI_CenterDB VARCHAR(60),
    SI_SaPassWord VARCHAR(700),
    SI_VIPWithCenter INTEGER NOT NULL DEFAULT 0,
    SI_VIPID VARCHAR(30),
    SI_VIP_ChangSuoJianCheng VARCHAR(30),
    SI_CS_ID VARCHAR(50),
    SI_CS_Name VARCHAR(60)
);

-- Staff
CREATE TABLE RS_BuMen (
    BM_No VARCHAR(20) PRIMARY KEY,
    BM_Name VARCHAR(50),
    BM_DengJi INTEGER DEFAULT 1
);
CREATE TABLE RS_DangAn (
    DA_ID VARCHAR(20) PRIMARY KEY,
    DA_XingMing VARCHAR(30),
    DA_YiMing VARCHAR(30),
    DA_XingMingPinYin VARCHAR(30),
    DA_YiMingPinYin VARCHAR(30),
    DA_BuMenBianHao VARCHAR(20),
    DA_CardID VARCHAR(30),
    DA_RenShiZhuangTai INTEGER DEFAULT 0,
    DA_YuanGongFenLei INTEGER DEFAULT 0,
    DA_LianXiDianHua VARCHAR(25)
);
CREATE INDEX ix_RS_DangAn_DA_CardID ON RS_DangAn (DA_CardID);
CREATE INDEX ix_RS_DangAn_DA_BuMenBianHao ON RS_DangAn (DA_BuMenBianHao);
CREATE TABLE Clerk (
    C_No VARCHAR(20) PRIMARY KEY,
    C_Name VARCHAR(30),
    C_CardNo VARCHAR(30),
    C_PassWord VARCHAR(1000),
    C_TruncMaxMoney INTEGER DEFAULT 0,
    C_HasRights_CancelOpenRoom INTEGER NOT NULL DEFAULT 0,
    C_HasRights_RepeatOpenRoom INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ARPay INTEGER NOT NULL DEFAULT 0,
    C_HasRights_CompanyPay INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ReturnFood INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ImmediaReturnMoney INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyLowRoomPrice INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyReserveClerk INTEGER NOT NULL DEFAULT 0,
    C_HasRights_TruncAuthorize INTEGER NOT NULL DEFAULT 0,
    C_HasRights_DelMans INTEGER NOT NULL DEFAULT 0,
    C_HasRights_TurntoSmallRoom INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyPayWay INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyPrice INTEGER NOT NULL DEFAULT 0,
    C_HasRights_SelectVipSettle INTEGER NOT NULL DEFAULT 0,
    C_HasRights_CancelCheckOut INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyStoreWineEndDate INTEGER NOT NULL DEFAULT 0,
    C_HasRights_FreeMinutes INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyTimePrice INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ExchangeStoreWine INTEGER NOT NULL DEFAULT 0,
    C_HasRights_CancelGongGuanPay INTEGER NOT NULL DEFAULT 0,
    C_HasRights_GongGuanCancelFine INTEGER NOT NULL DEFAULT 0,
    C_HasRights_GongGuanCancelShangTai INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ReturnGongGuanTicket INTEGER NOT NULL DEFAULT 0,
    C_HasRights_GongGuanMianTaiPiao INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ReturnBalance INTEGER NOT NULL DEFAULT 0,
    C_HasRights_JieJiu INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ResumeWineNoCard INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ModifyInRoomMobileNo INTEGER NOT NULL DEFAULT 0,
    C_HasRights_ResumeWineNoPass INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_Clerk_C_CardNo ON Clerk (C_CardNo);
CREATE TABLE StoreWineOperater (
    SWO_No VARCHAR(20) PRIMARY KEY,
    SWO_Name VARCHAR(30),
    SWO_PassWord VARCHAR(1000),
    SWO_IfUsed INTEGER DEFAULT 1,
    SWO_Right01 INTEGER NOT NULL DEFAULT 0,
    SWO_Right02 INTEGER NOT NULL DEFAULT 0,
    SWO_Right03 INTEGER NOT NULL DEFAULT 0,
    SWO_Right04 INTEGER NOT NULL DEFAULT 0,
    SWO_Right05 INTEGER NOT NULL DEFAULT 0,
    SWO_Right06 INTEGER NOT NULL DEFAULT 0,
    SWO_Right07 INTEGER NOT NULL DEFAULT 0,
    SWO_Right08 INTEGER NOT NULL DEFAULT 0,
    SWO_Right09 INTEGER NOT NULL DEFAULT 0,
    SWO_Right10 INTEGER NOT NULL DEFAULT 0,
    SWO_Right11 INTEGER NOT NULL DEFAULT 0,
    SWO_Right12 INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE AuthorizeLog (
    AL_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    AL_SysDate VARCHAR(10),
    AL_DateTime DATETIME,
    AL_OperateType VARCHAR(60),
    AL_OperaterClerkNo VARCHAR(20),
    AL_OperaterClerkName VARCHAR(30),
    AL_AuthorizeClerkNo VARCHAR(20),
    AL_AuthorizeClerkName VARCHAR(30),
    AL_MasterID VARCHAR(30),
    AL_RoomNo VARCHAR(20),
    AL_PcName VARCHAR(60),
    AL_Description VARCHAR(1000)
);
CREATE INDEX ix_AuthorizeLog_AL_SysDate ON AuthorizeLog (AL_SysDate);

-- Menu and bars
CREATE TABLE FoodType (
    FT_No VARCHAR(10) PRIMARY KEY,
    FT_Name VARCHAR(30)
);
CREATE TABLE Food (
    FD_No VARCHAR(10) PRIMARY KEY,
    FD_Name VARCHAR(30),
    FT_No VARCHAR(10),
    FD_InputCode VARCHAR(20),
    FD_Monad VARCHAR(10),
    FD_Price NUMERIC NOT NULL DEFAULT 0,
    FD_Price1 NUMERIC NOT NULL DEFAULT 0,
    FD_JieJiuJia NUMERIC NOT NULL DEFAULT 0,
    FD_PrintType VARCHAR(10),
    FD_OverTimes INTEGER DEFAULT 0,
    FD_IfUsed INTEGER DEFAULT 1,
    FD_CanStore INTEGER NOT NULL DEFAULT 0,
    FD_StoreLimitDays INTEGER DEFAULT 0,
    FD_StoreLimitDaysOfOpened INTEGER DEFAULT 0,
    FD_CanResumeDefferentPrintNo INTEGER NOT NULL DEFAULT 0,
    FD_ExchangeForStoreWine INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_Food_FT_No ON Food (FT_No);
CREATE INDEX ix_Food_FD_InputCode ON Food (FD_InputCode);
CREATE TABLE PrintFoodSet (
    PFS_No VARCHAR(10) PRIMARY KEY,
    PFS_Name VARCHAR(30),
    PFS_CanStoreWine INTEGER NOT NULL DEFAULT 0,
    PFS_StoreWinePcName VARCHAR(60)
);
CREATE TABLE StoreWineMonad (
    SWM_Monad VARCHAR(10),
    SWM_IfWhole INTEGER DEFAULT 1
);

-- Rooms and bills
CREATE TABLE Ok_Room (
    R_No VARCHAR(20) PRIMARY KEY,
    R_LimitToVod INTEGER NOT NULL DEFAULT 0,
    R_PriceID VARCHAR(10),
    R_PrintLocate VARCHAR(10)
);
CREATE TABLE Master (
    MT_ID VARCHAR(30) PRIMARY KEY,
    R_No VARCHAR(20),
    MT_State VARCHAR(1),
    MT_Date VARCHAR(10),
    MT_CheckInDateTime DATETIME,
    MT_ReserveClerk VARCHAR(30),
    MT_ReserveClerkNo VARCHAR(20),
    MT_CancelCheckOutFlag INTEGER NOT NULL DEFAULT 0,
    MT_CancelCheckOutTimes INTEGER DEFAULT 0
);
CREATE INDEX ix_Master_R_No_MT_State ON Master (R_No, MT_State);
CREATE TABLE Folio (
    F_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    MT_ID VARCHAR(30),
    FD_No VARCHAR(10),
    F_FoodName VARCHAR(30),
    F_AddsName1 VARCHAR(30),
    F_AddsName2 VARCHAR(30),
    F_Flag VARCHAR(10),
    F_Price NUMERIC NOT NULL DEFAULT 0,
    F_Quantity INTEGER DEFAULT 0,
    F_CanDiscount INTEGER NOT NULL DEFAULT 0,
    F_DisRate NUMERIC NOT NULL DEFAULT 1,
    F_LimitDisRate NUMERIC NOT NULL DEFAULT 1,
    F_Monad VARCHAR(10),
    F_IfLowLimitRoomPrice INTEGER NOT NULL DEFAULT 0,
    F_IfPack INTEGER NOT NULL DEFAULT 0,
    F_IfPackChild INTEGER NOT NULL DEFAULT 0,
    F_InputTime DATETIME,
    F_InputClerk VARCHAR(30),
    F_InputClerkNo VARCHAR(20),
    F_InputLocate VARCHAR(20),
    F_PrinterNo VARCHAR(10),
    F_IfPrinted INTEGER NOT NULL DEFAULT 0,
    F_IfTransed INTEGER NOT NULL DEFAULT 0,
    F_OverTime DATETIME,
    F_IfOverTime INTEGER NOT NULL DEFAULT 0,
    F_RoomReceiveFlag INTEGER DEFAULT 0,
    F_SettleFlag INTEGER DEFAULT 0,
    F_AutoFreed INTEGER DEFAULT 0,
    F_AutoFreeCount INTEGER DEFAULT 0,
    F_ConsumeType INTEGER DEFAULT 0,
    F_VipSpecialPrice INTEGER DEFAULT 0,
    F_Note VARCHAR(100),
    F_ParentFoodNo VARCHAR(10),
    F_InputGroupID VARCHAR(20),
    F_BanCi INTEGER DEFAULT 0,
    F_CancelCheckOutTimes INTEGER DEFAULT 0,
    F_SWM_No VARCHAR(12)
);
CREATE INDEX ix_Folio_MT_ID ON Folio (MT_ID);

-- Members
CREATE TABLE VipCardType (
    VCT_No VARCHAR(10) PRIMARY KEY,
    VCT_Name VARCHAR(30),
    VCT_CunJiuYanQiYueShu INTEGER DEFAULT 0,
    VCT_CunJiuYanQiTianShu INTEGER DEFAULT 0
);
CREATE TABLE VIPCardMaster (
    VCM_ID VARCHAR(30) PRIMARY KEY,
    VCM_CardNo VARCHAR(30),
    VCM_CardID VARCHAR(64),
    VCM_GuestName VARCHAR(30),
    VCM_MobileNo VARCHAR(25),
    VCM_EndDate DATE,
    VCM_IfWriteOff INTEGER NOT NULL DEFAULT 0,
    VCT_No VARCHAR(10)
);
CREATE INDEX ix_VIPCardMaster_VCM_CardNo ON VIPCardMaster (VCM_CardNo);
CREATE INDEX ix_VIPCardMaster_VCM_CardID ON VIPCardMaster (VCM_CardID);
CREATE INDEX ix_VIPCardMaster_VCM_MobileNo ON VIPCardMaster (VCM_MobileNo);

-- Messaging
CREATE TABLE MobileMsgSet (
    MMS_No VARCHAR(10),
    MMS_UsedFlag INTEGER NOT NULL DEFAULT 0,
    MMS_Msgs VARCHAR(500)
);
CREATE TABLE MobileMsgs (
    MM_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    MM_Msg NVARCHAR(500),
    MM_MobileNo VARCHAR(25),
    MM_ReceiveOrSendFlag VARCHAR(1),
    MM_DateTime DATETIME,
    MM_IfSended INTEGER NOT NULL DEFAULT 0,
    MM_IfSuccess INTEGER NOT NULL DEFAULT 0,
    MM_SendBeginTime VARCHAR(20),
    MM_SendEndTime VARCHAR(20),
    MM_DA_ID VARCHAR(20)
);
CREATE INDEX ix_MobileMsgs_MM_IfSended ON MobileMsgs (MM_IfSended);
-- Expiry reminders queued, one per line and reminder (7 or 3 days ahead):
-- the unique key keeps two PCs from queueing the same one.
-- The version of what the desk adds to the suite's database (one row);
-- storewinectl upgrade-db brings an older database up to it.
CREATE TABLE StoreWineSchemaVersion (
    SV_Version INTEGER NOT NULL
);
CREATE TABLE StoredWineReminder (
    SWR_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SW_ID INTEGER NOT NULL,
    SWR_Days INTEGER NOT NULL,
    SWR_DateTime DATETIME,
    SWR_MobileNo VARCHAR(25)
);
CREATE UNIQUE INDEX ux_StoredWineReminder ON StoredWineReminder (SW_ID, SWR_Days);
-- Every movement of a line, chained by SHA-256 (each row's hash covers its
-- content and the previous row's hash); the head row serializes appends.
CREATE TABLE StoredWineHistory (
    SWH_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWH_Seq INTEGER NOT NULL,
    SW_ID INTEGER,
    SW_No VARCHAR(12),
    SWH_Kind NVARCHAR(10),
    SWH_Operator NVARCHAR(30),
    SWH_PC NVARCHAR(64),
    SWH_Time VARCHAR(23),
    SWH_Before TEXT,
    SWH_After TEXT,
    SWH_PrevHash VARCHAR(64),
    SWH_Hash VARCHAR(64)
);
CREATE UNIQUE INDEX ux_StoredWineHistory_SWH_Seq ON StoredWineHistory (SWH_Seq);
CREATE INDEX ix_StoredWineHistory_SW_ID ON StoredWineHistory (SW_ID);
CREATE TABLE StoredWineHistoryHead (
    SWHH_ID INTEGER PRIMARY KEY,
    SWHH_Seq INTEGER NOT NULL DEFAULT 0,
    SWHH_Hash VARCHAR(64)
);
CREATE TABLE WX_MsgTemplate (
    WMT_ID VARCHAR(20),
    WMT_TemplateID VARCHAR(100),
    WMT_CallBack VARCHAR(200),
    WMT_TemplateType VARCHAR(20)
);
CREATE TABLE WX_Msg (
    WM_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CS_ID VARCHAR(50),
    WM_WXUserID VARCHAR(64),
    WMT_ID VARCHAR(20),
    WM_Msg TEXT,
    WM_DateTime DATETIME
);

-- Numbering
CREATE TABLE AutoSerialNo (
    ASN_TYPE VARCHAR(60) PRIMARY KEY,
    ASN_NO INTEGER DEFAULT 0
);
CREATE TABLE AutoSerialNo_BillNo (
    ASN_TYPE VARCHAR(60) NOT NULL,
    ASN_SysDate VARCHAR(10) NOT NULL,
    ASN_NO INTEGER DEFAULT 0,
    PRIMARY KEY (ASN_TYPE, ASN_SysDate)
);

-- Stored wine
CREATE TABLE StoreWineType (
    SWT_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWT_Name VARCHAR(30)
);
CREATE TABLE StoredWineMain (
    SWM_No VARCHAR(12) PRIMARY KEY,
    SWM_GuestName VARCHAR(30),
    SWM_TelNo VARCHAR(25),
    SWM_YWTelNo VARCHAR(25),
    SWM_VIPID VARCHAR(30),
    SWM_VIPCardNo VARCHAR(30),
    SWM_StoreType INTEGER,
    SWM_StoreCardID VARCHAR(30),
    SWM_StoreCardNo VARCHAR(25),
    SWM_StoreNote VARCHAR(30),
    SWM_InputDate DATETIME,
    SWM_InputClerk VARCHAR(30),
    SWM_ModifyDate DATETIME,
    SWM_ModifyClerk VARCHAR(30),
    SWM_StoreClerk VARCHAR(30),
    SWM_StoreDate DATE,
    SWM_StoreRoomNo VARCHAR(20),
    SWM_StorePrintSetName VARCHAR(30),
    SWM_ReceiveHintMsgBeforeDays3 INTEGER NOT NULL DEFAULT 0,
    SWM_ReceiveHintMsgBeforeDays7 INTEGER NOT NULL DEFAULT 0,
    SWM_ReceiveHintBeginTime INTEGER DEFAULT 0,
    SWM_ReceiveHintEndTime INTEGER DEFAULT 0,
    SWM_StoreWineDetails VARCHAR(2000),
    SWM_TiaoxingMa VARCHAR(8),
    SWM_OldNo VARCHAR(12),
    SWM_IfWriteOff INTEGER NOT NULL DEFAULT 0,
    SWM_WriteOffClerk VARCHAR(30),
    SWM_WriteOffDateTime DATETIME,
    SWM_Resumed INTEGER NOT NULL DEFAULT 0,
    SWM_ResumeClerk VARCHAR(30),
    SWM_ResumeRoomNo VARCHAR(20),
    SWM_ResumeDateTime DATETIME,
    SWM_ResumeNote VARCHAR(100),
    SWM_ResumeOperater VARCHAR(30),
    SWM_PassWord VARCHAR(1000),
    SWM_PassDateTime DATETIME,
    SWM_WXUserID VARCHAR(64)
);
CREATE INDEX ix_StoredWineMain_SWM_StoreCardID ON StoredWineMain (SWM_StoreCardID);
CREATE INDEX ix_StoredWineMain_SWM_TelNo ON StoredWineMain (SWM_TelNo);
CREATE INDEX ix_StoredWineMain_SWM_TiaoxingMa ON StoredWineMain (SWM_TiaoxingMa);
CREATE INDEX ix_StoredWineMain_SWM_VIPID ON StoredWineMain (SWM_VIPID);
CREATE INDEX ix_StoredWineMain_SWM_StoreType ON StoredWineMain (SWM_StoreType);
CREATE INDEX ix_StoredWineMain_SWM_IfWriteOff_SWM_Resumed ON StoredWineMain (SWM_IfWriteOff, SWM_Resumed);
CREATE INDEX ix_StoredWineMain_SWM_StoreDate ON StoredWineMain (SWM_StoreDate);
CREATE TABLE StoredWine (
    SW_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SW_No VARCHAR(12) NOT NULL,
    SWM_No VARCHAR(12),
    FD_No VARCHAR(10),
    SW_FoodName VARCHAR(30),
    SW_OpenedFlag INTEGER NOT NULL DEFAULT 0,
    SW_Quantity INTEGER DEFAULT 0,
    SW_SpareQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_StoreDate DATE,
    SW_StoreTime DATETIME,
    SW_EndDate DATE,
    SW_InputClerk VARCHAR(30),
    SW_StoreClerkNo VARCHAR(20),
    SW_StoreClerk VARCHAR(30),
    SW_StoreRoomNo VARCHAR(20),
    SW_StoreMasterID VARCHAR(30),
    SW_StorePrintSetNo VARCHAR(10),
    SW_StoreNote VARCHAR(100),
    SW_ReceiveHintMsgBeforeDays3 INTEGER NOT NULL DEFAULT 0,
    SW_ReceiveHintMsgBeforeDays7 INTEGER NOT NULL DEFAULT 0,
    SW_ReceiveHintBeginTime INTEGER DEFAULT 0,
    SW_ReceiveHintEndTime INTEGER DEFAULT 0,
    SW_ResumeApplyFlag INTEGER NOT NULL DEFAULT 0,
    SW_ModifyClerk VARCHAR(30),
    SW_InputGroupID INTEGER DEFAULT 0,
    SW_TelNo VARCHAR(25),
    SW_FoodImageURL VARCHAR(100),
    SW_BillNo INTEGER DEFAULT 0,
    SW_StoreContinueFlag INTEGER NOT NULL DEFAULT 0,
    SW_Resumed INTEGER NOT NULL DEFAULT 0,
    SW_ResumeDate DATE,
    SW_ResumeTime DATETIME,
    SW_ResumeClerk VARCHAR(30),
    SW_ResumeFlag INTEGER NOT NULL DEFAULT 0,
    SW_ResumeRoomNo VARCHAR(20),
    SW_ResumePrintSetNo VARCHAR(10),
    SW_ResumeNote VARCHAR(100),
    SW_OutputGroupID INTEGER DEFAULT 0,
    SW_ResumeQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_ResumeContinueQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_ResumeExchangeQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_ResumeMasterID VARCHAR(30),
    SW_ResumeOperater VARCHAR(30),
    SW_CanceledFlag INTEGER NOT NULL DEFAULT 0,
    SW_CancelClerk VARCHAR(30),
    SW_CancelDateTime DATETIME,
    SW_TurnedStore INTEGER NOT NULL DEFAULT 0,
    SW_TurnedDate DATE,
    SW_TurnedOperater VARCHAR(30),
    SW_TurnedPrintSetNo VARCHAR(10)
);
CREATE UNIQUE INDEX ux_StoredWine_SW_No ON StoredWine (SW_No);
CREATE INDEX ix_StoredWine_SWM_No ON StoredWine (SWM_No, SW_Resumed);
-- The detail list reads its pages in this order.
CREATE INDEX ix_StoredWine_SWM_No_SW_ID ON StoredWine (SWM_No, SW_ID);
CREATE INDEX ix_StoredWine_SW_StoreDate ON StoredWine (SW_StoreDate);
CREATE INDEX ix_StoredWine_SW_EndDate ON StoredWine (SW_EndDate);
CREATE INDEX ix_StoredWine_SW_ResumeDate ON StoredWine (SW_ResumeDate);
CREATE INDEX ix_StoredWine_SW_TurnedDate ON StoredWine (SW_TurnedDate);
-- the stock dashboard's change check counts the day's cancellations
CREATE INDEX ix_StoredWine_SW_CancelDateTime ON StoredWine (SW_CancelDateTime);
CREATE INDEX ix_StoredWine_SW_InputGroupID ON StoredWine (SW_InputGroupID);
CREATE INDEX ix_StoredWine_SW_OutputGroupID ON StoredWine (SW_OutputGroupID);
CREATE INDEX ix_StoredWine_FD_No ON StoredWine (FD_No);
CREATE INDEX ix_StoredWine_SW_Resumed_SW_CanceledFlag_SW_TurnedStore ON StoredWine (SW_Resumed, SW_CanceledFlag, SW_TurnedStore);
-- The stock dashboard reads only the lines still stored: their expiry dates,
-- and bottles per bar and drink straight from the index.
CREATE INDEX ix_StoredWine_Stored_SW_EndDate ON StoredWine (SW_EndDate) WHERE (SW_Resumed+SW_CanceledFlag+SW_TurnedStore)=0;
CREATE INDEX ix_StoredWine_Stored_Stock ON StoredWine (SW_StorePrintSetNo, FD_No, SW_OpenedFlag, SW_Quantity) WHERE (SW_Resumed+SW_CanceledFlag+SW_TurnedStore)=0;
-- The cards that still hold wine, walked in number order from their lines
-- neither given back, confiscated nor cancelled: a page of them costs a
-- page, not every card the venue ever opened.
CREATE INDEX ix_StoredWine_Held_SWM_No ON StoredWine (SWM_No, SW_EndDate) WHERE SW_Resumed=0 AND SW_TurnedStore=0 AND SW_CanceledFlag=0;
-- A cancelled line left in place still counts until its date passes: the
-- few whose date has not passed, by date.
CREATE INDEX ix_StoredWine_HeldCanceled_SW_EndDate ON StoredWine (SW_EndDate, SWM_No) WHERE SW_Resumed=0 AND SW_TurnedStore=0 AND SW_CanceledFlag=1;
-- Bottles sent to another branch of the chain: the sender's record, which
-- the receiving branch reads and marks through the member centre
-- (SWX_State 0 sent, 1 being received, 2 received, 3 cancelled).
CREATE TABLE StoreWineTransfer (
    SWX_No VARCHAR(20) PRIMARY KEY,
    SWX_FromBranch VARCHAR(10) NOT NULL,
    SWX_ToBranch VARCHAR(10) NOT NULL,
    SWX_ToBranchName VARCHAR(50),
    SWM_No VARCHAR(12) NOT NULL,
    SWM_VIPID VARCHAR(30),
    SWM_VIPCardNo VARCHAR(30),
    SWX_GuestName VARCHAR(30),
    SWX_TelNo VARCHAR(25),
    SWX_State INTEGER NOT NULL DEFAULT 0,
    SWX_SendClerk VARCHAR(30),
    SWX_SendTime DATETIME,
    SWX_ReceiveClerk VARCHAR(30),
    SWX_ReceiveTime DATETIME,
    SWX_ReceivedCardNo VARCHAR(12),
    SWX_CancelClerk VARCHAR(30),
    SWX_CancelTime DATETIME
);
CREATE INDEX ix_StoreWineTransfer_SWX_State ON StoreWineTransfer (SWX_State);
-- The bar's list of the latest transfers reads this many from the newest.
CREATE INDEX ix_StoreWineTransfer_SWX_SendTime ON StoreWineTransfer (SWX_SendTime, SWX_No);
CREATE TABLE StoreWineTransferLine (
    SWX_No VARCHAR(20) NOT NULL,
    SW_ID INTEGER NOT NULL,
    FD_No VARCHAR(10),
    SW_FoodName VARCHAR(30),
    SW_OpenedFlag INTEGER NOT NULL DEFAULT 0,
    SW_Quantity INTEGER DEFAULT 0,
    SW_SpareQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_EndDate DATE,
    PRIMARY KEY (SWX_No, SW_ID)
);
-- Transfers received here, once each: a second receive finds its number.
CREATE TABLE StoreWineTransferIn (
    SWX_No VARCHAR(20) PRIMARY KEY,
    SWX_FromBranch VARCHAR(10) NOT NULL,
    SWM_No VARCHAR(12) NOT NULL,
    SWX_ReceiveClerk VARCHAR(30),
    SWX_ReceiveTime DATETIME
);
CREATE TABLE StoredWine_Tmp (
    SW_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SW_No VARCHAR(12),
    SWM_No VARCHAR(12),
    SW_TelNo VARCHAR(25),
    FD_No VARCHAR(10),
    SW_FoodName VARCHAR(30),
    SW_OpenedFlag INTEGER NOT NULL DEFAULT 0,
    SW_Quantity INTEGER DEFAULT 0,
    SW_SpareQuantity NUMERIC NOT NULL DEFAULT 0,
    SW_StoreDate DATE,
    SW_StoreTime DATETIME,
    SW_StoreClerkNo VARCHAR(20),
    SW_StoreClerk VARCHAR(30),
    SW_StoreRoomNo VARCHAR(20),
    SW_StoreMasterID VARCHAR(30),
    SW_EndDate DATE,
    SW_FoodImageURL VARCHAR(100),
    SW_InputGroupID INTEGER DEFAULT 0,
    SW_ConfirmFlag INTEGER NOT NULL DEFAULT 0,
    SW_ConfrmOperater VARCHAR(30),
    SW_ConfirmStoreClerk VARCHAR(30),
    SW_ConfirmDateTime DATETIME,
    SW_ConfirmBillNo INTEGER DEFAULT 0
);
CREATE INDEX ix_StoredWine_Tmp_SW_ConfirmFlag_SW_StoreDate ON StoredWine_Tmp (SW_ConfirmFlag, SW_StoreDate);
-- the queue's change check reads one day of deposits
CREATE INDEX ix_StoredWine_Tmp_SW_StoreDate_SW_ConfirmFlag ON StoredWine_Tmp (SW_StoreDate, SW_ConfirmFlag);
CREATE INDEX ix_StoredWine_Tmp_SW_InputGroupID ON StoredWine_Tmp (SW_InputGroupID);
CREATE INDEX ix_StoredWine_Tmp_SW_No ON StoredWine_Tmp (SW_No);
CREATE TABLE StoredWineCallFromRoom (
    SWCFR_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWM_No VARCHAR(20),
    SWCFR_RoomNo VARCHAR(20),
    SWCFR_CallClerk VARCHAR(30),
    SWCFR_CallTime DATETIME,
    SWCFR_SysDate DATE,
    SWCFR_ExecutFlag INTEGER NOT NULL DEFAULT 0,
    SWCFR_ExecuteClerk VARCHAR(30),
    SWCFR_ExecutedTime DATETIME,
    SWCFR_IfPrinted INTEGER NOT NULL DEFAULT 0,
    SWCFR_LineID INTEGER,
    SWCFR_Quantity INTEGER
);
CREATE INDEX ix_StoredWineCallFromRoom_SWCFR_SysDate_SWCFR_ExecutFlag ON StoredWineCallFromRoom (SWCFR_SysDate, SWCFR_ExecutFlag);
CREATE TABLE StoredWineChongGong (
    SWC_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWM_No VARCHAR(12),
    SWC_FoodNo VARCHAR(10),
    SWC_Quantity NUMERIC NOT NULL DEFAULT 0,
    SWC_SpareQuantity NUMERIC NOT NULL DEFAULT 0,
    SWC_TheDate DATE,
    SWC_PrintSetNo VARCHAR(10),
    SWC_ClerkNo VARCHAR(20),
    SWC_ClerkName VARCHAR(30)
);
CREATE INDEX ix_StoredWineChongGong_SWC_TheDate ON StoredWineChongGong (SWC_TheDate);

-- Borrowing
CREATE TABLE StoreWineJieJiuLeiBie (
    SWJJLB_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWJJLB_Name VARCHAR(30) NOT NULL
);
CREATE TABLE StoreWineJieJiuSetDetail (
    SWJJSD_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWJJLB_ID INTEGER NOT NULL,
    SWJJSD_FoodNo VARCHAR(10) NOT NULL
);
CREATE INDEX ix_StoreWineJieJiuSetDetail_SWJJLB_ID ON StoreWineJieJiuSetDetail (SWJJLB_ID);
CREATE INDEX ix_StoreWineJieJiuSetDetail_SWJJSD_FoodNo ON StoreWineJieJiuSetDetail (SWJJSD_FoodNo);
CREATE TABLE StoreWineJieJiuRights (
    SWJJR_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWJJR_DangAnID VARCHAR(20) NOT NULL,
    SWJJLB_ID INTEGER NOT NULL,
    SWJJR_DayQuantity INTEGER DEFAULT 0,
    SWJJR_MonthQuantity INTEGER DEFAULT 0
);
CREATE INDEX ix_StoreWineJieJiuRights_SWJJR_DangAnID ON StoreWineJieJiuRights (SWJJR_DangAnID);
CREATE INDEX ix_StoreWineJieJiuRights_SWJJLB_ID ON StoreWineJieJiuRights (SWJJLB_ID);
CREATE TABLE StoreWineJieJiuDetail (
    SWJJD_ID INTEGER PRIMARY KEY AUTOINCREMENT,
    SWJJD_SysDate VARCHAR(10),
    SWJJD_ZhangQi VARCHAR(10),
    SWJJD_DangAnID VARCHAR(20),
    SWJJD_FoodNo VARCHAR(10),
    SWJJD_FoodName VARCHAR(30),
    SWJJD_Price NUMERIC NOT NULL DEFAULT 0,
    SWJJD_Flag INTEGER DEFAULT 0,
    SWJJD_RoomNo VARCHAR(20),
    SWJJD_Quantity_Jie INTEGER DEFAULT 0,
    SWJJD_Quantity_Huan INTEGER DEFAULT 0,
    SWJJD_OverQuantity INTEGER DEFAULT 0,
    SWJJD_MonthOverQuantity INTEGER DEFAULT 0,
    SWJJD_NoCardAuthClerk VARCHAR(30),
    SWJJD_OverAuthClerk VARCHAR(30),
    SWJJD_InputDateTime DATETIME,
    SWJJD_InputClerk VARCHAR(30),
    SWJJD_PrinterSetNo VARCHAR(10),
    SWJJD_JieJiuBillID INTEGER DEFAULT 0,
    SWJJD_JieJiuBillNo INTEGER DEFAULT 0,
    SWJJD_HuanJiuBillID INTEGER DEFAULT 0,
    SWJJD_HuanJiuBillNo INTEGER DEFAULT 0,
    SWJJD_ModifyAuthClerk VARCHAR(30),
    SWJJD_ModifyDateTime DATETIME,
    SWJJD_ModifyClerk VARCHAR(30)
);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_DangAnID_SWJJD_SysDate ON StoreWineJieJiuDetail (SWJJD_DangAnID, SWJJD_SysDate);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_DangAnID_SWJJD_ZhangQi ON StoreWineJieJiuDetail (SWJJD_DangAnID, SWJJD_ZhangQi);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_FoodNo ON StoreWineJieJiuDetail (SWJJD_FoodNo);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_JieJiuBillID ON StoreWineJieJiuDetail (SWJJD_JieJiuBillID);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_HuanJiuBillID ON StoreWineJieJiuDetail (SWJJD_HuanJiuBillID);

-- Reports
CREATE TABLE Sys_ReportDesign (
    RD_No VARCHAR(5) PRIMARY KEY,
    RD_Name VARCHAR(60),
    RD_DesignData BLOB
);
CREATE TABLE Sys_ModuleReports (
    SM_No VARCHAR(10) NOT NULL,
    RD_No VARCHAR(5) NOT NULL,
    PRIMARY KEY (SM_No, RD_No)
);
