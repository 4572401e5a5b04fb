-- Venue database, SQL Server. Text columns are Unicode; date columns are
-- datetime holding midnight, as the suite's other programs expect.

-- Parameters and site
CREATE TABLE OK_SysPara (
    SP_Name NVARCHAR(50) NOT NULL,
    SP_Value NVARCHAR(500)
);
CREATE INDEX ix_OK_SysPara_SP_Name ON OK_SysPara (SP_Name);
CREATE TABLE Sys_SysInfo (
    SI_BranchNo NVARCHAR(20),
    SI_BranchName NVARCHAR(60),
    SI_CenterServer NVARCHAR(100),
    SI_CenterDB NVARCHAR(60),
    SI_SaPassWord NVARCHAR(700),
    SI_VIPWithCenter INT NOT NULL DEFAULT 0,
    SI_VIPID NVARCHAR(30),
    SI_VIP_ChangSuoJianCheng NVARCHAR(30),
    SI_CS_ID NVARCHAR(50),
    SI_CS_Name NVARCHAR(60)
);

-- Staff
CREATE TABLE RS_BuMen (
    BM_No NVARCHAR(20) PRIMARY KEY,
    BM_Name NVARCHAR(50),
    BM_DengJi INT DEFAULT 1
);
CREATE TABLE RS_DangAn (
    DA_ID NVARCHAR(20) PRIMARY KEY,
    DA_XingMing NVARCHAR(30),
    DA_YiMing NVARCHAR(30),
    DA_XingMingPinYin NVARCHAR(30),
    DA_YiMingPinYin NVARCHAR(30),
    DA_BuMenBianHao NVARCHAR(20),
    DA_CardID NVARCHAR(30),
    DA_RenShiZhuangTai INT DEFAULT 0,
    DA_YuanGongFenLei INT DEFAULT 0,
    DA_LianXiDianHua NVARCHAR(25)
);
CREATE INDEX ix_RS_DangAn_DA_CardID ON RS_DangAn (DA_CardID);
CREATE INDEX ix_RS_DangAn_DA_BuMenBianHao ON RS_DangAn (DA_BuMenBianHao);
CREATE TABLE Clerk (
    C_No NVARCHAR(20) PRIMARY KEY,
    C_Name NVARCHAR(30),
    C_CardNo NVARCHAR(30),
    C_PassWord NVARCHAR(1000),
    C_TruncMaxMoney INT DEFAULT 0,
    C_HasRights_CancelOpenRoom INT NOT NULL DEFAULT 0,
    C_HasRights_RepeatOpenRoom INT NOT NULL DEFAULT 0,
    C_HasRights_ARPay INT NOT NULL DEFAULT 0,
    C_HasRights_CompanyPay INT NOT NULL DEFAULT 0,
    C_HasRights_ReturnFood INT NOT NULL DEFAULT 0,
    C_HasRights_ImmediaReturnMoney INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyLowRoomPrice INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyReserveClerk INT NOT NULL DEFAULT 0,
    C_HasRights_TruncAuthorize INT NOT NULL DEFAULT 0,
    C_HasRights_DelMans INT NOT NULL DEFAULT 0,
    C_HasRights_TurntoSmallRoom INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyPayWay INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyPrice INT NOT NULL DEFAULT 0,
    C_HasRights_SelectVipSettle INT NOT NULL DEFAULT 0,
    C_HasRights_CancelCheckOut INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyStoreWineEndDate INT NOT NULL DEFAULT 0,
    C_HasRights_FreeMinutes INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyTimePrice INT NOT NULL DEFAULT 0,
    C_HasRights_ExchangeStoreWine INT NOT NULL DEFAULT 0,
    C_HasRights_CancelGongGuanPay INT NOT NULL DEFAULT 0,
    C_HasRights_GongGuanCancelFine INT NOT NULL DEFAULT 0,
    C_HasRights_GongGuanCancelShangTai INT NOT NULL DEFAULT 0,
    C_HasRights_ReturnGongGuanTicket INT NOT NULL DEFAULT 0,
    C_HasRights_GongGuanMianTaiPiao INT NOT NULL DEFAULT 0,
    C_HasRights_ReturnBalance INT NOT NULL DEFAULT 0,
    C_HasRights_JieJiu INT NOT NULL DEFAULT 0,
    C_HasRights_ResumeWineNoCard INT NOT NULL DEFAULT 0,
    C_HasRights_ModifyInRoomMobileNo INT NOT NULL DEFAULT 0,
    C_HasRights_ResumeWineNoPass INT NOT NULL DEFAULT 0
);
CREATE INDEX ix_Clerk_C_CardNo ON Clerk (C_CardNo);
CREATE TABLE StoreWineOperater (
    SWO_No NVARCHAR(20) PRIMARY KEY,
    SWO_Name NVARCHAR(30),
    SWO_PassWord NVARCHAR(1000),
    SWO_IfUsed INT DEFAULT 1,
    SWO_Right01 INT NOT NULL DEFAULT 0,
    SWO_Right02 INT NOT NULL DEFAULT 0,
    SWO_Right03 INT NOT NULL DEFAULT 0,
    SWO_Right04 INT NOT NULL DEFAULT 0,
    SWO_Right05 INT NOT NULL DEFAULT 0,
    SWO_Right06 INT NOT NULL DEFAULT 0,
    SWO_Right07 INT NOT NULL DEFAULT 0,
    SWO_Right08 INT NOT NULL DEFAULT 0,
    SWO_Right09 INT NOT NULL DEFAULT 0,
    SWO_Right10 INT NOT NULL DEFAULT 0,
    SWO_Right11 INT NOT NULL DEFAULT 0,
    SWO_Right12 INT NOT NULL DEFAULT 0
);
CREATE TABLE AuthorizeLog (
    AL_ID INT IDENTITY(1,1) PRIMARY KEY,
    AL_SysDate NVARCHAR(10),
    AL_DateTime DATETIME,
    AL_OperateType NVARCHAR(60),
    AL_OperaterClerkNo NVARCHAR(20),
    AL_OperaterClerkName NVARCHAR(30),
    AL_AuthorizeClerkNo NVARCHAR(20),
    AL_AuthorizeClerkName NVARCHAR(30),
    AL_MasterID NVARCHAR(30),
    AL_RoomNo NVARCHAR(20),
    AL_PcName NVARCHAR(60),
    AL_Description NVARCHAR(1000)
);
CREATE INDEX ix_AuthorizeLog_AL_SysDate ON AuthorizeLog (AL_SysDate);

-- Menu and bars
CREATE TABLE FoodType (
    FT_No NVARCHAR(10) PRIMARY KEY,
    FT_Name NVARCHAR(30)
);
CREATE TABLE Food (
    FD_No NVARCHAR(10) PRIMARY KEY,
    FD_Name NVARCHAR(30),
    FT_No NVARCHAR(10),
    FD_InputCode NVARCHAR(20),
    FD_Monad NVARCHAR(10),
    FD_Price NUMERIC(18,2) NOT NULL DEFAULT 0,
    FD_Price1 NUMERIC(18,2) NOT NULL DEFAULT 0,
    FD_JieJiuJia NUMERIC(18,2) NOT NULL DEFAULT 0,
    FD_PrintType NVARCHAR(10),
    FD_OverTimes INT DEFAULT 0,
    FD_IfUsed INT DEFAULT 1,
    FD_CanStore INT NOT NULL DEFAULT 0,
    FD_StoreLimitDays INT DEFAULT 0,
    FD_StoreLimitDaysOfOpened INT DEFAULT 0,
    FD_CanResumeDefferentPrintNo INT NOT NULL DEFAULT 0,
    FD_ExchangeForStoreWine INT NOT NULL DEFAULT 0
);
CREATE INDEX ix_Food_FT_No ON Food (FT_No);
CREATE INDEX ix_Food_FD_InputCode ON Food (FD_InputCode);
CREATE TABLE PrintFoodSet (
    PFS_No NVARCHAR(10) PRIMARY KEY,
    PFS_Name NVARCHAR(30),
    PFS_CanStoreWine INT NOT NULL DEFAULT 0,
    PFS_StoreWinePcName NVARCHAR(60)
);
CREATE TABLE StoreWineMonad (
    SWM_Monad NVARCHAR(10),
    SWM_IfWhole INT DEFAULT 1
);

-- Rooms and bills
CREATE TABLE Ok_Room (
    R_No NVARCHAR(20) PRIMARY KEY,
    R_LimitToVod INT NOT NULL DEFAULT 0,
    R_PriceID NVARCHAR(10),
    R_PrintLocate NVARCHAR(10)
);
CREATE TABLE Master (
    MT_ID NVARCHAR(30) PRIMARY KEY,
    R_No NVARCHAR(20),
    MT_State NVARCHAR(1),
    MT_Date NVARCHAR(10),
    MT_CheckInDateTime DATETIME,
    MT_ReserveClerk NVARCHAR(30),
    MT_ReserveClerkNo NVARCHAR(20),
    MT_CancelCheckOutFlag INT NOT NULL DEFAULT 0,
    MT_CancelCheckOutTimes INT DEFAULT 0
);
CREATE INDEX ix_Master_R_No_MT_State ON Master (R_No, MT_State);
CREATE TABLE Folio (
    F_ID INT IDENTITY(1,1) PRIMARY KEY,
    MT_ID NVARCHAR(30),
    FD_No NVARCHAR(10),
    F_FoodName NVARCHAR(30),
    F_AddsName1 NVARCHAR(30),
    F_AddsName2 NVARCHAR(30),
    F_Flag NVARCHAR(10),
    F_Price NUMERIC(18,2) NOT NULL DEFAULT 0,
    F_Quantity INT DEFAULT 0,
    F_CanDiscount INT NOT NULL DEFAULT 0,
    F_DisRate NUMERIC(9,4) NOT NULL DEFAULT 1,
    F_LimitDisRate NUMERIC(9,4) NOT NULL DEFAULT 1,
    F_Monad NVARCHAR(10),
    F_IfLowLimitRoomPrice INT NOT NULL DEFAULT 0,
    F_IfPack INT NOT NULL DEFAULT 0,
    F_IfPackChild INT NOT NULL DEFAULT 0,
    F_InputTime DATETIME,
    F_InputClerk NVARCHAR(30),
    F_InputClerkNo NVARCHAR(20),
    F_InputLocate NVARCHAR(20),
    F_PrinterNo NVARCHAR(10),
    F_IfPrinted INT NOT NULL DEFAULT 0,
    F_IfTransed INT NOT NULL DEFAULT 0,
    F_OverTime DATETIME,
    F_IfOverTime INT NOT NULL DEFAULT 0,
    F_RoomReceiveFlag INT DEFAULT 0,
    F_SettleFlag INT DEFAULT 0,
    F_AutoFreed INT DEFAULT 0,
    F_AutoFreeCount INT DEFAULT 0,
    F_ConsumeType INT DEFAULT 0,
    F_VipSpecialPrice INT DEFAULT 0,
    F_Note NVARCHAR(100),
    F_ParentFoodNo NVARCHAR(10),
    F_InputGroupID NVARCHAR(20),
    F_BanCi INT DEFAULT 0,
    F_CancelCheckOutTimes INT DEFAULT 0,
    F_SWM_No NVARCHAR(12)
);
CREATE INDEX ix_Folio_MT_ID ON Folio (MT_ID);

-- Members
CREATE TABLE VipCardType (
    VCT_No NVARCHAR(10) PRIMARY KEY,
    VCT_Name NVARCHAR(30),
    VCT_CunJiuYanQiYueShu INT DEFAULT 0,
    VCT_CunJiuYanQiTianShu INT DEFAULT 0
);
CREATE TABLE VIPCardMaster (
    VCM_ID NVARCHAR(30) PRIMARY KEY,
    VCM_CardNo NVARCHAR(30),
    VCM_CardID NVARCHAR(64),
    VCM_GuestName NVARCHAR(30),
    VCM_MobileNo NVARCHAR(25),
    VCM_EndDate DATETIME,
    VCM_IfWriteOff INT NOT NULL DEFAULT 0,
    VCT_No NVARCHAR(10)
);
CREATE INDEX ix_VIPCardMaster_VCM_CardNo ON VIPCardMaster (VCM_CardNo);
CREATE INDEX ix_VIPCardMaster_VCM_CardID ON VIPCardMaster (VCM_CardID);
CREATE INDEX ix_VIPCardMaster_VCM_MobileNo ON VIPCardMaster (VCM_MobileNo);

-- Messaging
CREATE TABLE MobileMsgSet (
    MMS_No NVARCHAR(10),
    MMS_UsedFlag INT NOT NULL DEFAULT 0,
    MMS_Msgs NVARCHAR(500)
);
CREATE TABLE MobileMsgs (
    MM_ID INT IDENTITY(1,1) PRIMARY KEY,
    MM_Msg NVARCHAR(500),
    MM_MobileNo NVARCHAR(25),
    MM_ReceiveOrSendFlag NVARCHAR(1),
    MM_DateTime DATETIME,
    MM_IfSended INT NOT NULL DEFAULT 0,
    MM_IfSuccess INT NOT NULL DEFAULT 0,
    MM_SendBeginTime NVARCHAR(20),
    MM_SendEndTime NVARCHAR(20),
    MM_DA_ID NVARCHAR(20)
);
CREATE INDEX ix_MobileMsgs_MM_IfSended ON MobileMsgs (MM_IfSended);
-- Expiry reminders queued, one per line and reminder (7 or 3 days ahead):
-- the unique key keeps two PCs from queueing the same one.
-- The version of what the desk adds to the suite's database (one row);
-- storewinectl upgrade-db brings an older database up to it.
CREATE TABLE StoreWineSchemaVersion (
    SV_Version INT NOT NULL
);
CREATE TABLE StoredWineReminder (
    SWR_ID INT IDENTITY(1,1) PRIMARY KEY,
    SW_ID INT NOT NULL,
    SWR_Days INT NOT NULL,
    SWR_DateTime DATETIME,
    SWR_MobileNo NVARCHAR(25)
);
CREATE UNIQUE INDEX ux_StoredWineReminder ON StoredWineReminder (SW_ID, SWR_Days);
-- Every movement of a line, chained by SHA-256 (each row's hash covers its
-- content and the previous row's hash); the head row serializes appends.
CREATE TABLE StoredWineHistory (
    SWH_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWH_Seq BIGINT NOT NULL,
    SW_ID BIGINT,
    SW_No NVARCHAR(12),
    SWH_Kind NVARCHAR(10),
    SWH_Operator NVARCHAR(30),
    SWH_PC NVARCHAR(64),
    SWH_Time NVARCHAR(23),
    SWH_Before NVARCHAR(MAX),
    SWH_After NVARCHAR(MAX),
    SWH_PrevHash NVARCHAR(64),
    SWH_Hash NVARCHAR(64)
);
CREATE UNIQUE INDEX ux_StoredWineHistory_SWH_Seq ON StoredWineHistory (SWH_Seq);
CREATE INDEX ix_StoredWineHistory_SW_ID ON StoredWineHistory (SW_ID);
CREATE TABLE StoredWineHistoryHead (
    SWHH_ID INT PRIMARY KEY,
    SWHH_Seq BIGINT NOT NULL DEFAULT 0,
    SWHH_Hash NVARCHAR(64)
);
CREATE TABLE WX_MsgTemplate (
    WMT_ID NVARCHAR(20),
    WMT_TemplateID NVARCHAR(100),
    WMT_CallBack NVARCHAR(200),
    WMT_TemplateType NVARCHAR(20)
);
CREATE TABLE WX_Msg (
    WM_ID INT IDENTITY(1,1) PRIMARY KEY,
    CS_ID NVARCHAR(50),
    WM_WXUserID NVARCHAR(64),
    WMT_ID NVARCHAR(20),
    WM_Msg NVARCHAR(MAX),
    WM_DateTime DATETIME
);

-- Numbering
CREATE TABLE AutoSerialNo (
    ASN_TYPE NVARCHAR(60) PRIMARY KEY,
    ASN_NO INT DEFAULT 0
);
CREATE TABLE AutoSerialNo_BillNo (
    ASN_TYPE NVARCHAR(60) NOT NULL,
    ASN_SysDate NVARCHAR(10) NOT NULL,
    ASN_NO INT DEFAULT 0,
    PRIMARY KEY (ASN_TYPE, ASN_SysDate)
);

-- Stored wine
CREATE TABLE StoreWineType (
    SWT_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWT_Name NVARCHAR(30)
);
CREATE TABLE StoredWineMain (
    SWM_No NVARCHAR(12) PRIMARY KEY,
    SWM_GuestName NVARCHAR(30),
    SWM_TelNo NVARCHAR(25),
    SWM_YWTelNo NVARCHAR(25),
    SWM_VIPID NVARCHAR(30),
    SWM_VIPCardNo NVARCHAR(30),
    SWM_StoreType INT,
    SWM_StoreCardID NVARCHAR(30),
    SWM_StoreCardNo NVARCHAR(25),
    SWM_StoreNote NVARCHAR(30),
    SWM_InputDate DATETIME,
    SWM_InputClerk NVARCHAR(30),
    SWM_ModifyDate DATETIME,
    SWM_ModifyClerk NVARCHAR(30),
    SWM_StoreClerk NVARCHAR(30),
    SWM_StoreDate DATETIME,
    SWM_StoreRoomNo NVARCHAR(20),
    SWM_StorePrintSetName NVARCHAR(30),
    SWM_ReceiveHintMsgBeforeDays3 INT NOT NULL DEFAULT 0,
    SWM_ReceiveHintMsgBeforeDays7 INT NOT NULL DEFAULT 0,
    SWM_ReceiveHintBeginTime INT DEFAULT 0,
    SWM_ReceiveHintEndTime INT DEFAULT 0,
    SWM_StoreWineDetails NVARCHAR(2000),
    SWM_TiaoxingMa NVARCHAR(8),
    SWM_OldNo NVARCHAR(12),
    SWM_IfWriteOff INT NOT NULL DEFAULT 0,
    SWM_WriteOffClerk NVARCHAR(30),
    SWM_WriteOffDateTime DATETIME,
    SWM_Resumed INT NOT NULL DEFAULT 0,
    SWM_ResumeClerk NVARCHAR(30),
    SWM_ResumeRoomNo NVARCHAR(20),
    SWM_ResumeDateTime DATETIME,
    SWM_ResumeNote NVARCHAR(100),
    SWM_ResumeOperater NVARCHAR(30),
    SWM_PassWord NVARCHAR(1000),
    SWM_PassDateTime DATETIME,
    SWM_WXUserID NVARCHAR(64)
);
CREATE INDEX ix_StoredWineMain_SWM_StoreCardID ON StoredWineMain (SWM_StoreCardID);
CREATE INDEX ix_StoredWineMain_SWM_TelNo ON StoredWineMain (SWM_TelNo);
CREATE INDEX ix_StoredWineMain_SWM_TiaoxingMa ON StoredWineMain (SWM_TiaoxingMa);
CREATE INDEX ix_StoredWineMain_SWM_VIPID ON StoredWineMain (SWM_VIPID);
CREATE INDEX ix_StoredWineMain_SWM_StoreType ON StoredWineMain (SWM_StoreType);
CREATE INDEX ix_StoredWineMain_SWM_IfWriteOff_SWM_Resumed ON StoredWineMain (SWM_IfWriteOff, SWM_Resumed);
CREATE INDEX ix_StoredWineMain_SWM_StoreDate ON StoredWineMain (SWM_StoreDate);
CREATE TABLE StoredWine (
    SW_ID INT IDENTITY(1,1) PRIMARY KEY,
    SW_No NVARCHAR(12) NOT NULL,
    SWM_No NVARCHAR(12),
    FD_No NVARCHAR(10),
    SW_FoodName NVARCHAR(30),
    SW_OpenedFlag INT NOT NULL DEFAULT 0,
    SW_Quantity INT DEFAULT 0,
    SW_SpareQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_StoreDate DATETIME,
    SW_StoreTime DATETIME,
    SW_EndDate DATETIME,
    SW_InputClerk NVARCHAR(30),
    SW_StoreClerkNo NVARCHAR(20),
    SW_StoreClerk NVARCHAR(30),
    SW_StoreRoomNo NVARCHAR(20),
    SW_StoreMasterID NVARCHAR(30),
    SW_StorePrintSetNo NVARCHAR(10),
    SW_StoreNote NVARCHAR(100),
    SW_ReceiveHintMsgBeforeDays3 INT NOT NULL DEFAULT 0,
    SW_ReceiveHintMsgBeforeDays7 INT NOT NULL DEFAULT 0,
    SW_ReceiveHintBeginTime INT DEFAULT 0,
    SW_ReceiveHintEndTime INT DEFAULT 0,
    SW_ResumeApplyFlag INT NOT NULL DEFAULT 0,
    SW_ModifyClerk NVARCHAR(30),
    SW_InputGroupID INT DEFAULT 0,
    SW_TelNo NVARCHAR(25),
    SW_FoodImageURL NVARCHAR(100),
    SW_BillNo INT DEFAULT 0,
    SW_StoreContinueFlag INT NOT NULL DEFAULT 0,
    SW_Resumed INT NOT NULL DEFAULT 0,
    SW_ResumeDate DATETIME,
    SW_ResumeTime DATETIME,
    SW_ResumeClerk NVARCHAR(30),
    SW_ResumeFlag INT NOT NULL DEFAULT 0,
    SW_ResumeRoomNo NVARCHAR(20),
    SW_ResumePrintSetNo NVARCHAR(10),
    SW_ResumeNote NVARCHAR(100),
    SW_OutputGroupID INT DEFAULT 0,
    SW_ResumeQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_ResumeContinueQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_ResumeExchangeQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_ResumeMasterID NVARCHAR(30),
    SW_ResumeOperater NVARCHAR(30),
    SW_CanceledFlag INT NOT NULL DEFAULT 0,
    SW_CancelClerk NVARCHAR(30),
    SW_CancelDateTime DATETIME,
    SW_TurnedStore INT NOT NULL DEFAULT 0,
    SW_TurnedDate DATETIME,
    SW_TurnedOperater NVARCHAR(30),
    SW_TurnedPrintSetNo NVARCHAR(10)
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
CREATE INDEX ix_StoredWine_Stored_SW_EndDate ON StoredWine (SW_EndDate) WHERE SW_Resumed = 0 AND SW_CanceledFlag = 0 AND SW_TurnedStore = 0;
CREATE INDEX ix_StoredWine_Stored_Stock ON StoredWine (SW_StorePrintSetNo, FD_No, SW_OpenedFlag, SW_Quantity) WHERE SW_Resumed = 0 AND SW_CanceledFlag = 0 AND SW_TurnedStore = 0;
-- The cards that still hold wine, walked in number order from their lines
-- neither given back, confiscated nor cancelled: a page of them costs a
-- page, not every card the venue ever opened.
CREATE INDEX ix_StoredWine_Held_SWM_No ON StoredWine (SWM_No, SW_EndDate) WHERE SW_Resumed = 0 AND SW_TurnedStore = 0 AND SW_CanceledFlag = 0;
-- A cancelled line left in place still counts until its date passes: the
-- few whose date has not passed, by date.
CREATE INDEX ix_StoredWine_HeldCanceled_SW_EndDate ON StoredWine (SW_EndDate, SWM_No) WHERE SW_Resumed = 0 AND SW_TurnedStore = 0 AND SW_CanceledFlag = 1;
-- Bottles sent to another branch of the chain: the sender's record, which
-- the receiving branch reads and marks through the member centre
-- (SWX_State 0 sent, 1 being received, 2 received, 3 cancelled).
CREATE TABLE StoreWineTransfer (
    SWX_No NVARCHAR(20) PRIMARY KEY,
    SWX_FromBranch NVARCHAR(10) NOT NULL,
    SWX_ToBranch NVARCHAR(10) NOT NULL,
    SWX_ToBranchName NVARCHAR(50),
    SWM_No NVARCHAR(12) NOT NULL,
    SWM_VIPID NVARCHAR(30),
    SWM_VIPCardNo NVARCHAR(30),
    SWX_GuestName NVARCHAR(30),
    SWX_TelNo NVARCHAR(25),
    SWX_State INT NOT NULL DEFAULT 0,
    SWX_SendClerk NVARCHAR(30),
    SWX_SendTime DATETIME,
    SWX_ReceiveClerk NVARCHAR(30),
    SWX_ReceiveTime DATETIME,
    SWX_ReceivedCardNo NVARCHAR(12),
    SWX_CancelClerk NVARCHAR(30),
    SWX_CancelTime DATETIME
);
CREATE INDEX ix_StoreWineTransfer_SWX_State ON StoreWineTransfer (SWX_State);
-- The bar's list of the latest transfers reads this many from the newest.
CREATE INDEX ix_StoreWineTransfer_SWX_SendTime ON StoreWineTransfer (SWX_SendTime, SWX_No);
CREATE TABLE StoreWineTransferLine (
    SWX_No NVARCHAR(20) NOT NULL,
    SW_ID INT NOT NULL,
    FD_No NVARCHAR(10),
    SW_FoodName NVARCHAR(30),
    SW_OpenedFlag INT NOT NULL DEFAULT 0,
    SW_Quantity INT DEFAULT 0,
    SW_SpareQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_EndDate DATE,
    PRIMARY KEY (SWX_No, SW_ID)
);
-- Transfers received here, once each: a second receive finds its number.
CREATE TABLE StoreWineTransferIn (
    SWX_No NVARCHAR(20) PRIMARY KEY,
    SWX_FromBranch NVARCHAR(10) NOT NULL,
    SWM_No NVARCHAR(12) NOT NULL,
    SWX_ReceiveClerk NVARCHAR(30),
    SWX_ReceiveTime DATETIME
);
CREATE TABLE StoredWine_Tmp (
    SW_ID INT IDENTITY(1,1) PRIMARY KEY,
    SW_No NVARCHAR(12),
    SWM_No NVARCHAR(12),
    SW_TelNo NVARCHAR(25),
    FD_No NVARCHAR(10),
    SW_FoodName NVARCHAR(30),
    SW_OpenedFlag INT NOT NULL DEFAULT 0,
    SW_Quantity INT DEFAULT 0,
    SW_SpareQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SW_StoreDate DATETIME,
    SW_StoreTime DATETIME,
    SW_StoreClerkNo NVARCHAR(20),
    SW_StoreClerk NVARCHAR(30),
    SW_StoreRoomNo NVARCHAR(20),
    SW_StoreMasterID NVARCHAR(30),
    SW_EndDate DATETIME,
    SW_FoodImageURL NVARCHAR(100),
    SW_InputGroupID INT DEFAULT 0,
    SW_ConfirmFlag INT NOT NULL DEFAULT 0,
    SW_ConfrmOperater NVARCHAR(30),
    SW_ConfirmStoreClerk NVARCHAR(30),
    SW_ConfirmDateTime DATETIME,
    SW_ConfirmBillNo INT DEFAULT 0
);
CREATE INDEX ix_StoredWine_Tmp_SW_ConfirmFlag_SW_StoreDate ON StoredWine_Tmp (SW_ConfirmFlag, SW_StoreDate);
-- the queue's change check reads one day of deposits
CREATE INDEX ix_StoredWine_Tmp_SW_StoreDate_SW_ConfirmFlag ON StoredWine_Tmp (SW_StoreDate, SW_ConfirmFlag);
CREATE INDEX ix_StoredWine_Tmp_SW_InputGroupID ON StoredWine_Tmp (SW_InputGroupID);
CREATE INDEX ix_StoredWine_Tmp_SW_No ON StoredWine_Tmp (SW_No);
CREATE TABLE StoredWineCallFromRoom (
    SWCFR_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWM_No NVARCHAR(20),
    SWCFR_RoomNo NVARCHAR(20),
    SWCFR_CallClerk NVARCHAR(30),
    SWCFR_CallTime DATETIME,
    SWCFR_SysDate DATETIME,
    SWCFR_ExecutFlag INT NOT NULL DEFAULT 0,
    SWCFR_ExecuteClerk NVARCHAR(30),
    SWCFR_ExecutedTime DATETIME,
    SWCFR_IfPrinted INT NOT NULL DEFAULT 0,
    SWCFR_LineID BIGINT,
    SWCFR_Quantity INT
);
CREATE INDEX ix_StoredWineCallFromRoom_SWCFR_SysDate_SWCFR_ExecutFlag ON StoredWineCallFromRoom (SWCFR_SysDate, SWCFR_ExecutFlag);
CREATE TABLE StoredWineChongGong (
    SWC_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWM_No NVARCHAR(12),
    SWC_FoodNo NVARCHAR(10),
    SWC_Quantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SWC_SpareQuantity NUMERIC(18,2) NOT NULL DEFAULT 0,
    SWC_TheDate DATETIME,
    SWC_PrintSetNo NVARCHAR(10),
    SWC_ClerkNo NVARCHAR(20),
    SWC_ClerkName NVARCHAR(30)
);
CREATE INDEX ix_StoredWineChongGong_SWC_TheDate ON StoredWineChongGong (SWC_TheDate);

-- Borrowing
CREATE TABLE StoreWineJieJiuLeiBie (
    SWJJLB_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWJJLB_Name NVARCHAR(30) NOT NULL
);
CREATE TABLE StoreWineJieJiuSetDetail (
    SWJJSD_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWJJLB_ID INT NOT NULL,
    SWJJSD_FoodNo NVARCHAR(10) NOT NULL
);
CREATE INDEX ix_StoreWineJieJiuSetDetail_SWJJLB_ID ON StoreWineJieJiuSetDetail (SWJJLB_ID);
CREATE INDEX ix_StoreWineJieJiuSetDetail_SWJJSD_FoodNo ON StoreWineJieJiuSetDetail (SWJJSD_FoodNo);
CREATE TABLE StoreWineJieJiuRights (
    SWJJR_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWJJR_DangAnID NVARCHAR(20) NOT NULL,
    SWJJLB_ID INT NOT NULL,
    SWJJR_DayQuantity INT DEFAULT 0,
    SWJJR_MonthQuantity INT DEFAULT 0
);
CREATE INDEX ix_StoreWineJieJiuRights_SWJJR_DangAnID ON StoreWineJieJiuRights (SWJJR_DangAnID);
CREATE INDEX ix_StoreWineJieJiuRights_SWJJLB_ID ON StoreWineJieJiuRights (SWJJLB_ID);
CREATE TABLE StoreWineJieJiuDetail (
    SWJJD_ID INT IDENTITY(1,1) PRIMARY KEY,
    SWJJD_SysDate NVARCHAR(10),
    SWJJD_ZhangQi NVARCHAR(10),
    SWJJD_DangAnID NVARCHAR(20),
    SWJJD_FoodNo NVARCHAR(10),
    SWJJD_FoodName NVARCHAR(30),
    SWJJD_Price NUMERIC(18,2) NOT NULL DEFAULT 0,
    SWJJD_Flag INT DEFAULT 0,
    SWJJD_RoomNo NVARCHAR(20),
    SWJJD_Quantity_Jie INT DEFAULT 0,
    SWJJD_Quantity_Huan INT DEFAULT 0,
    SWJJD_OverQuantity INT DEFAULT 0,
    SWJJD_MonthOverQuantity INT DEFAULT 0,
    SWJJD_NoCardAuthClerk NVARCHAR(30),
    SWJJD_OverAuthClerk NVARCHAR(30),
    SWJJD_InputDateTime DATETIME,
    SWJJD_InputClerk NVARCHAR(30),
    SWJJD_PrinterSetNo NVARCHAR(10),
    SWJJD_JieJiuBillID INT DEFAULT 0,
    SWJJD_JieJiuBillNo INT DEFAULT 0,
    SWJJD_HuanJiuBillID INT DEFAULT 0,
    SWJJD_HuanJiuBillNo INT DEFAULT 0,
    SWJJD_ModifyAuthClerk NVARCHAR(30),
    SWJJD_ModifyDateTime DATETIME,
    SWJJD_ModifyClerk NVARCHAR(30)
);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_DangAnID_SWJJD_SysDate ON StoreWineJieJiuDetail (SWJJD_DangAnID, SWJJD_SysDate);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_DangAnID_SWJJD_ZhangQi ON StoreWineJieJiuDetail (SWJJD_DangAnID, SWJJD_ZhangQi);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_FoodNo ON StoreWineJieJiuDetail (SWJJD_FoodNo);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_JieJiuBillID ON StoreWineJieJiuDetail (SWJJD_JieJiuBillID);
CREATE INDEX ix_StoreWineJieJiuDetail_SWJJD_HuanJiuBillID ON StoreWineJieJiuDetail (SWJJD_HuanJiuBillID);

-- Reports
CREATE TABLE Sys_ReportDesign (
    RD_No NVARCHAR(5) PRIMARY KEY,
    RD_Name NVARCHAR(60),
    RD_DesignData VARBINARY(MAX)
);
CREATE TABLE Sys_ModuleReports (
    SM_No NVARCHAR(10) NOT NULL,
    RD_No NVARCHAR(5) NOT NULL,
    PRIMARY KEY (SM_No, RD_No)
);
