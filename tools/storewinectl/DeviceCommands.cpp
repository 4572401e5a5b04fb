// The desk's simulated reader and card printer.
#include "CommandSet.h"

#include "devices/SimulatedCardPrinter.h"
#include "devices/SimulatedM1Driver.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace sw::ctl {

// Parses the argument before anything is sent, so a wrong card number fails without touching the
// reader. It reads args[0] unchecked: the caller must pass at least one argument.
int swipe(const Context &c)
{
    const IniFile ini = c.ini();
    const QString socket
        = ini.value(QStringLiteral("Devices"), QStringLiteral("ReaderSocket"), QStringLiteral("storewine-reader"));
    QByteArray command;
    QString done;
    if (c.args[0] == QLatin1String("--remove")) {
        command = "remove";
        done = QStringLiteral("已从模拟读卡器上取走卡");
    } else {
        quint32 serial = 0;
        if (!serialOf(c.args[0], &serial))
            return c.fail(QStringLiteral("\"%1\"不是卡号(最多10位数字,不大于4294967295)").arg(c.args[0]));
        // Going through the 32-bit serial and back gives the reader the same full form however the
        // number was typed.
        const QString number = cardNumberOf(serial);
        command = "put " + number.toLatin1();
        // A short number is a card's number with its zeros: say which.
        done = QStringLiteral("已把卡%1放在模拟读卡器上(取走: swipe --remove)").arg(number);
    }
    QString answer;
    if (!SimulatedM1Driver::send(socket, command, &answer))
        return c.fail(answer);
    c.out << done << Qt::endl;
    return 0;
}

// Each verb is matched together with its argument count, so "insert" without a serial number falls
// through to the usage text at the end.
int card(const Context &c)
{
    const QString socket = c.ini().value(QStringLiteral("Devices"), QStringLiteral("CardPrinterSocket"),
                                         QStringLiteral("storewine-cardprinter"));
    const QString verb = c.args[0];
    QStringList rest = c.args.mid(1);
    QString answer;
    // Reports a failure itself, so callers only return 1. Every call reuses the same answer.
    auto send = [&](const QByteArray &command) {
        if (!SimulatedCardPrinter::send(socket, command, &answer)) {
            c.fail(answer);
            return false;
        }
        return true;
    };
    if (verb == QLatin1String("insert") && rest.size() == 1)
        return send("insert " + rest[0].toUtf8()) ? 0 : 1;
    if (verb == QLatin1String("eject") && rest.isEmpty())
        return send("eject") ? 0 : 1;
    if (verb == QLatin1String("show")) {
        QString png;
        // The option and its value are cut out wherever they stand, leaving at most a serial
        // number: "--png a.png 123" leaves "123".
        if (const qsizetype at = rest.indexOf(QStringLiteral("--png")); at >= 0) {
            if (at + 1 >= rest.size())
                return c.fail(QStringLiteral("--png 需要文件名"));
            // The path goes over the socket to a receiver whose working directory may differ, so
            // it is sent absolute.
            png = QFileInfo(rest[at + 1]).absoluteFilePath();
            rest.remove(at, 2);
        }
        // Spaces separate the words of the command. The absolute path is tested, so a space in the
        // current directory is refused too.
        if (rest.size() > 1 || png.contains(QLatin1Char(' ')) || png.contains(QLatin1Char('\n')))
            return c.fail(QStringLiteral("用法: card show [序列号] [--png 文件(不含空格)]"));
        // Carries its own leading space, so it can be appended to either command and adds nothing
        // when no serial was given.
        const QByteArray serial = rest.isEmpty() ? QByteArray() : " " + rest[0].toUtf8();
        if (!send("show" + serial))
            return 1;
        // Must be read before the png command below, which overwrites the answer. Missing keys
        // read as empty text and false.
        const QJsonObject shown = QJsonDocument::fromJson(answer.toUtf8()).object();
        c.out << QStringLiteral("序列号: %1%2\n")
                     .arg(shown.value(QStringLiteral("serial")).toString(),
                          shown.value(QStringLiteral("inside")).toBool() ? QStringLiteral(" (在打印机内)") : QString())
              << shown.value(QStringLiteral("face")).toString() << '\n';
        if (!png.isEmpty()) {
            if (!send("png " + png.toUtf8() + serial))
                return 1;
            c.out << png << '\n';
        }
        return 0;
    }
    return c.fail(QStringLiteral("用法: card insert 序列号 | card show [序列号] [--png 文件] | card eject"));
}

} // namespace sw::ctl
