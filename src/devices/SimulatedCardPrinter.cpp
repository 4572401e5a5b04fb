/*
 * Plays a card printer in memory: driver calls buffer texts and print them as the face of the card
 * inside, while socket commands put cards in, take them out and show them.
 * PrintCharacterDataSetting adds to m_buffer, and ErasePrintDischarge stores the buffer in m_faces
 * and m_layout under the serial in m_inside. Those two maps are not cleared by an eject, so a card
 * put in again still has its face and an ejected one can still be shown. Commands and driver calls
 * share m_inside, so an eject between two driver calls makes the next one that needs a card fail.
 */
#include "devices/SimulatedCardPrinter.h"

#include "base/Gbk.h"

#include "devices/CommandSocket.h"
#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>

#include <QLocalServer>
#include <QPainter>

namespace sw {

namespace {

// Every successful open gives this same handle, so several opens share one card and one buffer.
constexpr qint32 kHandle = 1;
constexpr qint32 kFailed = 0;
// A card of 85.6 × 54 mm at 300 dots per inch; offsets count in dots.
constexpr int kCardWidth = 1011, kCardHeight = 638;

} // namespace

SimulatedCardPrinter::SimulatedCardPrinter(const QString &socketName, QObject *parent)
    : QObject(parent)
    , m_socketName(socketName)
{
}

SimulatedCardPrinter::~SimulatedCardPrinter() = default;

bool SimulatedCardPrinter::listen()
{
    // A failed attempt leaves m_server null, so the next listen() or CommOpen tries again; after a
    // success the same server is kept.
    if (!m_server)
        m_server = ListenForCommands(m_socketName, 4096, this,
                                     [this](const QByteArray &line) { return handleCommand(line); });
    return m_server != nullptr;
}

// A given serial wins, then the card inside, then the last one ejected. The result is empty only
// when no serial is given and no card has been in yet.
QString SimulatedCardPrinter::serialOrCurrent(const QString &serial) const
{
    if (!serial.isEmpty())
        return serial;
    return m_inside.isEmpty() ? m_lastOut : m_inside;
}

// A verb with the wrong number of words falls through to the end: "insert" alone and "insert A B"
// both answer "error: unknown command". send() recognises these error texts by their beginnings,
// so a change of wording here needs the same change there.
QByteArray SimulatedCardPrinter::handleCommand(const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray verb = words.value(0);
    if (verb == "insert" && words.size() == 2) {
        const QString serial = QString::fromUtf8(words[1]);
        // insertCard would simply replace the card inside, so an occupied printer has to be
        // refused here.
        if (!m_inside.isEmpty())
            return "error: a card is already in the printer: " + m_inside.toUtf8();
        if (!insertCard(serial))
            return "error: a serial number is 1 to 32 letters, digits, - or _";
        return "ok";
    }
    if (verb == "eject" && words.size() == 1) {
        if (m_inside.isEmpty())
            return "error: no card in the printer";
        ejectCard();
        return "ok";
    }
    if (verb == "show" && words.size() <= 2) {
        const QString serial = serialOrCurrent(QString::fromUtf8(words.value(1)));
        if (serial.isEmpty())
            return "error: no card has been in the printer";
        // Compact JSON escapes line breaks inside strings, so a face of several lines still fits
        // the one-line answer.
        const QJsonObject card{{QStringLiteral("serial"), serial},
                               {QStringLiteral("inside"), serial == m_inside},
                               {QStringLiteral("face"), face(serial)}};
        return "ok " + QJsonDocument(card).toJson(QJsonDocument::Compact);
    }
    if (verb == "png" && (words.size() == 2 || words.size() == 3)) {
        const QString serial = serialOrCurrent(QString::fromUtf8(words.value(2)));
        if (serial.isEmpty())
            return "error: no card has been in the printer";
        // The image is written by the process that holds the printer, so a relative path counts
        // from its working directory, not from that of the client.
        if (!faceImage(serial).save(QString::fromUtf8(words[1]), "PNG"))
            return "error: cannot write " + words[1];
        return "ok";
    }
    return "error: unknown command";
}

bool SimulatedCardPrinter::insertCard(const QString &serial)
{
    // The ASCII test is needed because isLetterOrNumber alone also accepts letters such as 中.
    // FirstTrackRead relies on it to store one byte per character, and a space would split the
    // command into more words.
    if (serial.isEmpty() || serial.size() > 32 || !std::all_of(serial.cbegin(), serial.cend(), [](QChar c) {
            return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-' || c == u'_');
        }))
        return false;
    m_inside = serial;
    return true;
}

void SimulatedCardPrinter::ejectCard()
{
    if (m_inside.isEmpty())
        return;
    m_lastOut = m_inside;
    m_inside.clear();
}

QString SimulatedCardPrinter::face(const QString &serial) const
{
    // An unknown serial gives an empty text. Both the breaks between texts and those within a text
    // may be CR LF, and both become a single LF.
    QString text = m_faces.value(serialOrCurrent(serial));
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QImage SimulatedCardPrinter::faceImage(const QString &serial) const
{
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter p(&card);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawRoundedRect(card.rect().adjusted(2, 2, -3, -3), 36, 36);
    for (const Text &t : m_layout.value(serialOrCurrent(serial))) {
        const QStringList lines = QString(t.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
        // As many lines as the card holds below the top offset, at most 44 dots high.
        const int top = 40 + t.top, left = 50 + t.left;
        // With t.top 0 there are 638 - 40 - 30 = 568 dots: 3 lines would get 189 each and are held
        // to 44, while 20 lines get 28 each and a font of 22 pixels.
        const int lineHeight = std::min(44, (kCardHeight - top - 30) / std::max<int>(1, int(lines.size())));
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(std::max(8, lineHeight * 4 / 5));
        p.setFont(font);
        p.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRect(left, top + i * lineHeight, kCardWidth - left - 30, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    return card;
}

qint32 SimulatedCardPrinter::CommOpen(qint32, qint32)
{
    if (!listen())
        return 0;
    ++m_opened;
    return kHandle;
}

void SimulatedCardPrinter::CommClose(qint32 handle)
{
    // The count never goes below zero, and closing neither ejects the card nor stops the socket.
    if (handle == kHandle && m_opened > 0)
        --m_opened;
}

qint32 SimulatedCardPrinter::FirstTrackRead(qint32 handle, char *buffer, qint32 size, qint32)
{
    const QByteArray serial = m_inside.toLatin1();
    // The buffer needs one byte more than the serial for the terminator: a serial of 32 characters
    // needs a size of at least 33.
    if (handle != kHandle || m_inside.isEmpty() || size <= serial.size())
        return kFailed;
    std::copy(serial.cbegin(), serial.cend(), buffer);
    buffer[serial.size()] = 0;
    return kDone;
}

qint32 SimulatedCardPrinter::CardInOver(qint32 handle, qint32)
{
    return handle == kHandle && !m_inside.isEmpty() ? kDone : kFailed;
}

qint32 SimulatedCardPrinter::PrintBufferClear(qint32 handle, qint32)
{
    if (handle != kHandle)
        return kFailed;
    m_buffer.clear();
    return kDone;
}

qint32 SimulatedCardPrinter::PrintCharacterDataSetting(qint32 handle, qint32, qint32 left, qint32 top, const char *text,
                                                       qint32 length, qint32)
{
    // Looking one byte past length catches a length that is too short as well as one too long: for
    // "abc" 3 passes, while 2 finds a third byte and 5 finds the terminator early.
    if (handle != kHandle || m_inside.isEmpty() || !text || length < 0 || qstrnlen(text, length + 1) != uint(length))
        return kFailed; // the length must be the text's own, in bytes
    m_buffer << Text{left, top, fromGbk(QByteArray(text, length))};
    return kDone;
}

qint32 SimulatedCardPrinter::ErasePrintDischarge(qint32 handle, qint32 erase, qint32 print, qint32 discharge, qint32)
{
    if (handle != kHandle || m_inside.isEmpty())
        return kFailed;
    if (erase) {
        m_faces.remove(m_inside);
        m_layout.remove(m_inside);
    }
    // Printing replaces the stored face even without an erase, and uses up the buffer. An erase
    // alone leaves the buffer as it is.
    if (print) {
        QStringList texts;
        for (const Text &t : std::as_const(m_buffer))
            texts << t.text;
        m_faces[m_inside] = texts.join(QLatin1String("\r\n"));
        m_layout[m_inside] = m_buffer;
        m_buffer.clear();
    }
    // The discharge comes last because ejectCard empties m_inside, the key under which the face is
    // erased and stored.
    if (discharge)
        ejectCard();
    return kDone;
}

qint32 SimulatedCardPrinter::Dischange(qint32 handle, qint32, qint32)
{
    if (handle != kHandle || m_inside.isEmpty())
        return kFailed;
    ejectCard();
    return kDone;
}

bool SimulatedCardPrinter::send(const QString &socketName, const QByteArray &command, QString *answer)
{
    if (!SendCommand(socketName, command,
                     QStringLiteral("模拟可视卡打印机\"%1\"没有在监听(存酒程序是否已运行?)").arg(socketName),
                     QStringLiteral("可视卡打印机"), answer))
        return false;
    // "ok {...}" becomes "{...}"; for a bare "ok" the position 3 lies past the end and mid gives
    // an empty string.
    if (*answer == QLatin1String("ok") || answer->startsWith(QLatin1String("ok "))) {
        *answer = answer->mid(3);
        return true;
    }
    // The protocol's words, said to the person at the command line in theirs.
    static const QList<std::pair<QLatin1String, QString>> spoken{
        {QLatin1String("error: no card in the printer"), QStringLiteral("模拟可视卡打印机里没有卡")},
        {QLatin1String("error: no card has been in the printer"), QStringLiteral("模拟可视卡打印机里还没有放过卡")},
        {QLatin1String("error: a card is already in the printer: "), QStringLiteral("模拟可视卡打印机里已经有卡: ")},
        {QLatin1String("error: a serial number is 1 to 32 letters, digits, - or _"),
         QStringLiteral("序列号须为1到32个字母、数字、-或_")},
        {QLatin1String("error: cannot write "), QStringLiteral("无法写入")},
        {QLatin1String("error: unknown command"), QStringLiteral("模拟可视卡打印机不认识这条命令")},
    };
    // Only the known beginning is replaced and the rest is kept, so the serial or path at the end
    // of an error still reaches the user. An unknown error stays as received.
    for (const auto &[words, text] : spoken)
        if (answer->startsWith(words)) {
            *answer = text + answer->mid(words.size());
            break;
        }
    return false;
}

} // namespace sw
