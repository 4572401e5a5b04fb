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
};

} // namespace sw
