#pragma once
#include <QString>

namespace sw {

// Lengths of the columns that typed or received text is compared with or
// stored in. A text box takes no more than its column; a longer value that
// arrives from elsewhere cannot match and is refused before any query (a
// test keeps these in step with the schema files).
namespace column {
constexpr int VCM_ID = 30;
constexpr int VCM_CardNo = 30;
constexpr int VCM_CardID = 64;
constexpr int VCM_GuestName = 30;
constexpr int VCM_MobileNo = 25;
constexpr int C_No = 20;
constexpr int C_CardNo = 30;
constexpr int DA_CardID = 30;
constexpr int DA_XingMingPinYin = 30;
constexpr int DA_YiMingPinYin = 30;
constexpr int SWM_No = 12;
constexpr int SW_No = 12;
constexpr int RD_No = 5;
} // namespace column

// True when text fits a column of that many characters.
inline bool fitsColumn(const QString &text, int size)
{
    return text.size() <= size;
}

} // namespace sw
