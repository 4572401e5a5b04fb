/*
 * Tests the codecs for checksums, operator passwords, card numbers, packed report designs and
 * stored database passwords. Fixed vectors pin down the stored formats, round trips show that
 * encoding and decoding match, and damaged input shows how each decoder reports failure. A
 * function ending in _data fills a table, and Qt Test runs the function of the same name once per
 * row, which reads its values with QFETCH. The tests share no state, so each can run alone.
 */
#include "base/Codecs.h"

#include <QTest>

using namespace sw;

class TestCodecs : public QObject
{
    Q_OBJECT

private slots:
    void crc16_data();
    void crc16();
    void passwordRoundTrip_data();
    void passwordRoundTrip();
    void passwordDiffersEachMillisecond();
    void passwordTooLong();
    void passwordNeedsTheSameKeys();
    void damagedPasswordDecodesEmpty_data();
    void damagedPasswordDecodesEmpty();
    void cardScramble();
    void cardUnscrambleBadInput_data();
    void cardUnscrambleBadInput();
    void designPlainPassesUnchanged();
    void designRoundTrip();
    void designWrongCrcIsEmpty();
    void designDamaged_data();
    void designDamaged();
    void designBombIsRefused();
    void dbPasswordKnownVector();
    void dbPasswordRoundTrip_data();
    void dbPasswordRoundTrip();
    void dbPasswordBadInput_data();
    void dbPasswordBadInput();
};

void TestCodecs::crc16_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // 0xBB3D is the well-known check value of CRC-16/ARC for these nine characters.
    QTest::newRow("check value") << QByteArray("123456789") << 0xBB3D;
    QTest::newRow("one byte") << QByteArray("A") << 0x30C0;
    QTest::newRow("nothing") << QByteArray() << 0;
}

void TestCodecs::crc16()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(Crc16(data.constData(), data.size(), 0), quint16(crc));
    // Running CRC: two halves give the same as the whole.
    const qsizetype half = data.size() / 2;
    // Nine bytes split into 4 and 5, the first result seeding the second call. For one byte the
    // first half is empty, so that call must hand back its seed of 0.
    QCOMPARE(Crc16(data.constData() + half, data.size() - half, Crc16(data.constData(), half, 0)), quint16(crc));
}

void TestCodecs::passwordRoundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QDateTime>("when");
    const QDateTime lowMs(QDate(2026, 5, 1), QTime(21, 5, 33, 17));
    const QDateTime highMs(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("empty") << QString() << lowMs;
    QTest::newRow("digits") << QStringLiteral("1234") << highMs;
    QTest::newRow("chinese") << QStringLiteral("存酒密码") << lowMs;
    // The longest password accepted; passwordTooLong tries 256.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('x')) << highMs;
    QTest::newRow("control and high bytes") << QStringLiteral("a\tb\u00e9") << lowMs;
    QTest::newRow("last supported year") << QStringLiteral("pw")
                                         << QDateTime(QDate(2118, 12, 31), QTime(23, 0, 0, 999));
}

void TestCodecs::passwordRoundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QDateTime, when);
    const QString cipher = EncodePassword(plain, {}, when);
    QVERIFY(!cipher.isEmpty());
    for (QChar c : cipher)
        QVERIFY(c.isDigit());
    // The cipher is a header of 39 digits, then a body in groups of three. An empty password has
    // no body and leaves exactly 39.
    QCOMPARE((cipher.size() - 39) % 3, 0);
    QCOMPARE(DecodePassword(cipher), plain);
    if (plain.isEmpty())
        QCOMPARE(cipher.size(), 39);
}

void TestCodecs::passwordDiffersEachMillisecond()
{
    const QDateTime t(QDate(2026, 3, 7), QTime(20, 0, 0, 400));
    const QString a = EncodePassword(QStringLiteral("888"), {}, t);
    const QString b = EncodePassword(QStringLiteral("888"), {}, t.addMSecs(1));
    // A single millisecond must show in the header. Decoding is given no time, so both ciphers
    // still have to yield the same password.
    QVERIFY(a.left(39) != b.left(39));
    QCOMPARE(DecodePassword(a), DecodePassword(b));
}

void TestCodecs::passwordTooLong()
{
    QString error;
    // One character past the limit: the result is empty and the reason goes to error.
    QVERIFY(EncodePassword(QString(256, QLatin1Char('x')), {}, QDateTime::currentDateTime(), &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestCodecs::passwordNeedsTheSameKeys()
{
    CodecKeys other;
    // One key differs by one. The cast is there because adding 1 to a quint16 gives an int.
    other.k0 = quint16(other.k0 + 1);
    const QString cipher = EncodePassword(QStringLiteral("secret"), {});
    // Wrong keys may give an empty result or other text; the test only demands that the real
    // password does not come out.
    QVERIFY(DecodePassword(cipher, other) != QStringLiteral("secret"));
    QCOMPARE(DecodePassword(EncodePassword(QStringLiteral("secret"), other), other), QStringLiteral("secret"));
}

void TestCodecs::damagedPasswordDecodesEmpty_data()
{
    QTest::addColumn<QString>("cipher");
    const QString good = EncodePassword(QStringLiteral("abc"), {}, QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3, 456)));
    QTest::newRow("shorter than the header") << QStringLiteral("12345678901234567890");
    QTest::newRow("letters") << QString(good).replace(4, 1, QLatin1Char('x'));
    // Each group of three digits stands for one byte, and 999 does not fit.
    QTest::newRow("byte above 255") << QStringLiteral("999") + good.mid(3);
    QTest::newRow("body not in threes") << good + QLatin1Char('1');
    // 45 is 39 + 6 and the 42 below is 39 + 3: both lengths are valid, so the content itself must
    // be refused.
    QTest::newRow("header garbage") << QString(45, QLatin1Char('0'));
    QTest::newRow("blanks") << QString(42, QLatin1Char(' '));
}

void TestCodecs::damagedPasswordDecodesEmpty()
{
    QFETCH(QString, cipher);
    QCOMPARE(DecodePassword(cipher), QString());
    QString plain = QStringLiteral("unchanged");
    // DecodePassword returns an empty string for damage as well as for an empty password; the
    // result of TryDecodePassword tells the two apart.
    QVERIFY(!TryDecodePassword(cipher, {}, &plain));
}

// Every character becomes two hex digits, so ten give twenty. The final 7 is 0x37, and 0x37 XOR
// 0x6A is 0x5D, the last pair.
void TestCodecs::cardScramble()
{
    const QString key = CodecKeys().cardKey;
    const QString id = ScrambleCardId(QStringLiteral("0001234567"), key);
    // The key's GBK bytes XOR to 0x6A, so '0' (0x30) becomes 0x5A.
    QCOMPARE(id, QStringLiteral("5A5A5A5B58595E5F5C5D"));
    bool ok = false;
    QCOMPARE(UnscrambleCardId(id, key, &ok), QStringLiteral("0001234567"));
    QVERIFY(ok);
    // Decoding must take lower-case hex too, though encoding writes capitals.
    QCOMPARE(UnscrambleCardId(id.toLower(), key, &ok), QStringLiteral("0001234567"));
}

void TestCodecs::cardUnscrambleBadInput_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("ok");
    // Nineteen digits: an odd length gives an empty number and still counts as parsed.
    QTest::newRow("odd length is empty, not an error") << QStringLiteral("5A5A5A5B58595E5F5C5") << true;
    QTest::newRow("not hex") << QStringLiteral("5A5G") << false;
    // A number parser such as QString::toInt would take " 5" or "+5" as 5, so this row and the
    // next demand that both characters of a pair are hex digits.
    QTest::newRow("blank inside a pair") << QStringLiteral("5A 5") << false;
    QTest::newRow("sign") << QStringLiteral("+5A5") << false;
}

void TestCodecs::cardUnscrambleBadInput()
{
    QFETCH(QString, hex);
    QFETCH(bool, ok);
    // Starts as the opposite of what is expected, so a decoder that never sets it fails the row.
    bool parsed = !ok;
    QCOMPARE(UnscrambleCardId(hex, CodecKeys().cardKey, &parsed), QString());
    QCOMPARE(parsed, ok);
}

void TestCodecs::designPlainPassesUnchanged()
{
    const QByteArray plain = QByteArray("\x01\x02ReportMachine design body", 26);
    QString error;
    QCOMPARE(UnpackDesign(plain, &error), plain);
    QVERIFY(error.isEmpty());
}

void TestCodecs::designRoundTrip()
{
    QByteArray design = "<design>";
    for (int i = 0; i < 5000; ++i)
        design += "<text>存酒登记卡 " + QByteArray::number(i) + "</text>";
    const QByteArray packed = PackDesign(design);
    QVERIFY(packed.size() > 70000 || packed.size() < 65536); // either side of the 16-bit count
    QString error;
    QCOMPARE(UnpackDesign(packed, &error), design);
    QVERIFY(error.isEmpty());
    // A tiny design as well, unpacked without the optional error argument.
    const QByteArray small = PackDesign("<design/>");
    QCOMPARE(UnpackDesign(small), QByteArray("<design/>"));
}

void TestCodecs::designWrongCrcIsEmpty()
{
    QByteArray packed = PackDesign("<design><text>slip</text></design>");
    // The last byte belongs to the stored CRC; XOR with a value other than zero is sure to change
    // it.
    packed[packed.size() - 1] = char(packed[packed.size() - 1] ^ 0x55);
    QString error;
    QVERIFY(UnpackDesign(packed, &error).isEmpty());
    // A CRC that does not match gives an empty design without an error text, unlike the damage in
    // designDamaged, which must name a reason.
    QVERIFY(error.isEmpty());
}

void TestCodecs::designDamaged_data()
{
    QTest::addColumn<QByteArray>("blob");
    const QByteArray packed = PackDesign("<design><text>slip</text></design>");
    QTest::newRow("shorter than 15 bytes") << QByteArray("short");
    QByteArray longer = packed;
    // Bytes 1 to 4 hold the length, low byte first, so this claims at least 255 bytes.
    longer[1] = char(0xFF);
    QTest::newRow("length beyond the blob") << longer;
    QByteArray tiny = packed;
    // Claims 3 bytes in all, fewer than the 15 a packed design needs.
    tiny[1] = 3;
    tiny[2] = tiny[3] = tiny[4] = 0;
    QTest::newRow("length below the header") << tiny;
    // A stream cut short but with a correct CRC over what is there.
    QByteArray cut = packed.left(14);
    // The length counts the two CRC bytes to come: 14 + 2 = 16, stored as 10 00 00 00. It has to
    // be written before the CRC is taken, which covers it.
    const quint32 len = quint32(cut.size() + 2);
    for (int i = 0; i < 4; ++i)
        cut[1 + i] = char((len >> (8 * i)) & 0xFF);
    const quint16 crc = Crc16(cut.constData(), cut.size(), 0);
    // The CRC is stored low byte first. As it is correct here, the failure must come from
    // unpacking the stream.
    cut.append(char(crc & 0xFF)).append(char(crc >> 8));
    QTest::newRow("truncated zlib stream") << cut;
}

void TestCodecs::designDamaged()
{
    QFETCH(QByteArray, blob);
    QString error;
    QVERIFY(UnpackDesign(blob, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestCodecs::designBombIsRefused()
{
    const QByteArray zeros(100 * 1024 * 1024, '\0');
    const QByteArray packed = PackDesign(zeros);
    // 100 MiB of zeros pack into less than 1 MiB, so the refusal below has to come from the
    // unpacked size, not from the size of the blob.
    QVERIFY(packed.size() < 1024 * 1024);
    QString error;
    QVERIFY(UnpackDesign(packed, &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("解压后超过")));
}

void TestCodecs::dbPasswordKnownVector()
{
    // AES-128 of "secret" zero-padded, key "9D4C7F" zero-padded, made with openssl.
    const QString hex = QStringLiteral("0600000000000000A617881B1340338D1C1D789EAD62218C");
    QString error;
    const QByteArray plain = DecryptStoredPassword(hex, QStringLiteral("9D4C7F"), 0, &error);
    QVERIFY(error.isEmpty());
    // Decryption returns the whole block: 6 bytes of password and 10 of zero padding, which the
    // caller has to strip.
    QCOMPARE(plain, QByteArray("secret") + QByteArray(10, '\0'));
    QCOMPARE(EncryptStoredPassword("secret", QStringLiteral("9D4C7F"), 0), hex);
}

void TestCodecs::dbPasswordRoundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("keySize");
    // The last column picks the key length: 0 for 128 bits, 1 for 192, 2 for 256.
    QTest::newRow("128") << QByteArray("sa-password") << 0;
    // Sixteen bytes fill one block exactly and need no padding.
    QTest::newRow("192") << QByteArray("exactly16bytes!!") << 1;
    QTest::newRow("256 with user") << QByteArray("p@ss\rventure") << 2;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestCodecs::dbPasswordRoundTrip()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, keySize);
    const QString hex = EncryptStoredPassword(plain, QStringLiteral("9D4C7F"), keySize);
    QString error;
    QByteArray back = DecryptStoredPassword(hex, QStringLiteral("9D4C7F"), keySize, &error);
    QVERIFY(error.isEmpty());
    // Strips the padding. It would also eat zero bytes at the end of a password, so no row may end
    // in one.
    while (back.endsWith('\0'))
        back.chop(1);
    QCOMPARE(back, plain);
}

void TestCodecs::dbPasswordBadInput_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty: read error") << QString() << QStringLiteral("read error");
    // Four bytes where the length field takes eight.
    QTest::newRow("length field short") << QStringLiteral("06000000") << QStringLiteral("read error");
    // The length is complete, but only 4 of a block's 16 bytes follow.
    QTest::newRow("part of a block") << QStringLiteral("0600000000000000A617881B")
                                     << QStringLiteral("Invalid buffer size for decryption");
    // Sixteen characters are enough for the length field, so only the two letters are wrong.
    QTest::newRow("not hex") << QStringLiteral("06000000000000ZZ") << QStringLiteral("hexadecimal");
}

void TestCodecs::dbPasswordBadInput()
{
    QFETCH(QString, hex);
    QFETCH(QString, error);
    QString why;
    QVERIFY(DecryptStoredPassword(hex, QStringLiteral("9D4C7F"), 0, &why).isEmpty());
    // Looks for the expected words anywhere in the message and ignores case; on failure the
    // message itself is printed.
    QVERIFY2(why.contains(error, Qt::CaseInsensitive), qPrintable(why));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_codecs.moc"
