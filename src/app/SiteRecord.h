#pragma once
#include <QByteArray>
#include <QString>

namespace sw {

// The site record the main server sends as "STREAM_CLIENTINFO": 4211 bytes of
// fixed 601-byte text areas in the GBK code page, each ending at its first
// zero byte.
class SiteRecord
{
public:
    static constexpr int kSize = 4211;
    static constexpr int kFieldSize = 601;
    enum Offset : int {
        UserName = 0, // an encoded text, shown decoded
        Title = 601, // the venue title
        Field3 = 1202,
        Field4 = 1803,
        Field5 = 2404,
        Options = 3005, // character 41 is the card reader kind
        DbPassword = 3610 // hex cipher of the database password
    };

    SiteRecord();

    // Before the request: the option text becomes fifty "1" characters, so a
    // short reply leaves reader kind 1.
    void presetOptions();
    // Copies the reply over the record; a shorter reply leaves the rest.
    void apply(const QByteArray &reply);

    QString text(Offset at) const;
    // For the server side: the text in GBK, cut to fit its area.
    void setText(Offset at, const QString &text);
    int readerKind() const;
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace sw
