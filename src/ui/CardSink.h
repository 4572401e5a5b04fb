#pragma once
#include <QString>

namespace sw {

// A screen that takes cards from the reader while it is in front. It answers
// whether the reader should beep (it took the card).
class CardSink
{
public:
    virtual ~CardSink() = default;
    virtual bool acceptCard(const QString &cardNo) = 0;
    // Borrowing screens take no card while a supervisor authorization is
    // open, so the manager's card cannot be mistaken for the borrower's.
    virtual bool yieldsToAuthorization() const { return false; }
};

} // namespace sw
