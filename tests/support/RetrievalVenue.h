/*
 * Fills a test database with one linked set of rows for wine held on a card and rooms that price
 * it differently. Stored wine points to its card by SWM_No and to its article by FD_No, and each
 * Master row points to its room by R_No, so a changed key must change in both places.
 */
#pragma once
#include "support/TestDb.h"

namespace sw::test {

// Card 0000501: 3 bottles of 芝华士 (100 in scheme 1, 120 in scheme 2) and
// an opened 拉菲; room V01 in use (scheme 2, printer place "A"), V02
// settled. Drinks to exchange: 可乐 60, 果盘 121.
inline bool retrievalVenue(TestDb &db)
{
    // The && chain stops at the first step that fails and returns false, leaving the earlier rows
    // in place. The column comes first because the Food rows name FD_Price2; a second call on the
    // same database fails there, as the column already exists. The prices give both an even and an
    // uneven case: in scheme 2 the three bottles make 3 × 120 = 360, exactly six 可乐 at 60, but
    // between two 果盘 (242) and three (363).
    return db.db().exec(QStringLiteral("ALTER TABLE Food ADD FD_Price2 NUMERIC NOT NULL DEFAULT 0"))
        && db.insert(QStringLiteral("StoreWineType"), {{{"SWT_Name", "普通存酒"}}})
        && db.insert(QStringLiteral("Food"),
                     {{{"FD_No", "10001"},
                       {"FD_Name", "芝华士12年"},
                       {"FD_Price1", 100},
                       {"FD_Price2", 120},
                       {"FD_StoreLimitDays", 90}},
                      {{"FD_No", "20002"}, {"FD_Name", "拉菲传奇"}, {"FD_Price1", 80}, {"FD_Price2", 90}},
                      {{"FD_No", "30001"},
                       {"FD_Name", "可乐"},
                       {"FD_InputCode", "KL"},
                       {"FD_Price1", 50},
                       {"FD_Price2", 60},
                       {"FD_ExchangeForStoreWine", 1},
                       {"FD_PrintType", "B"},
                       {"FD_Monad", "瓶"},
                       {"FD_OverTimes", 30}},
                      {{"FD_No", "30002"},
                       {"FD_Name", "果盘"},
                       {"FD_InputCode", "GP"},
                       {"FD_Price1", 121},
                       {"FD_Price2", 121},
                       {"FD_ExchangeForStoreWine", 1},
                       {"FD_PrintType", "C"}}})
        && db.insert(
            QStringLiteral("StoredWineMain"),
            {{{"SWM_No", "0000501"}, {"SWM_GuestName", "孙先生"}, {"SWM_TelNo", "13900000501"}, {"SWM_StoreType", 1}}})
        && db.insert(QStringLiteral("StoredWine"),
                     {{{"SW_No", "A1"},
                       {"SWM_No", "0000501"},
                       {"FD_No", "10001"},
                       {"SW_Quantity", 3},
                       {"SW_EndDate", "2027-01-01"}},
                      {{"SW_No", "A2"},
                       {"SWM_No", "0000501"},
                       {"FD_No", "20002"},
                       {"SW_OpenedFlag", 1},
                       {"SW_SpareQuantity", 0.5},
                       {"SW_EndDate", "2027-01-01"}}})
        && db.insert(QStringLiteral("Ok_Room"),
                     {{{"R_No", "V01"}, {"R_PriceID", "2"}, {"R_PrintLocate", "A"}},
                      {{"R_No", "V02"}, {"R_PriceID", "1"}, {"R_PrintLocate", "B"}}})
        && db.insert(QStringLiteral("Master"),
                     {{{"MT_ID", "M1"}, {"R_No", "V01"}, {"MT_State", "I"}, {"MT_CancelCheckOutTimes", 2}},
                      {{"MT_ID", "M2"}, {"R_No", "V02"}, {"MT_State", "S"}}});
}

} // namespace sw::test
