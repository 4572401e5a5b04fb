#pragma once
#include "base/CodecKeys.h"
#include "base/IniFile.h"
#include "db/Db.h"

#include <QStringList>
#include <QTextStream>

#include <memory>

// What every storewinectl command shares, and the commands, one file per
// subject (database, demo, codecs, devices, designs); Commands.cpp
// dispatches to them.
namespace sw::ctl {

// A design never comes near this; a bigger input is a mistake, not a design.
constexpr qint64 kMaxInputFile = 64 * 1024 * 1024;

struct Context
{
    QStringList args;
    QString configPath;
    QTextStream &out;
    QTextStream &err;

    IniFile ini() const
    {
        IniFile f;
        f.load(configPath); // a missing file means every default
        return f;
    }
    CodecKeys keys() const { return CodecKeys::fromIni(ini()); }
    int fail(const QString &message) const
    {
        err << "storewinectl: " << message << Qt::endl;
        return 1;
    }
};

bool readInput(const Context &c, const QString &name, QByteArray *data);
// A venue parameter of OK_SysPara, trimmed; empty when missing.
QString parameter(Db &db, const QString &name);
// The venue database, opened; null after a message. Only init-db may make a
// new SQLite file.
std::unique_ptr<Db> openDb(const Context &c, bool create = false);
QString optionValue(const QStringList &args, const QString &name);

// Database
int initDb(const Context &c);
int upgradeDb(const Context &c);
int worker(const Context &c);
int check(const Context &c);
int remind(const Context &c);
int guestLink(const Context &c);
int history(const Context &c);
// Chain
int chain(const Context &c);
// Transfers half done between the branches of the centre db, each named;
// -1 when they cannot be read; *isCentre: branches have joined db.
qint64 checkChain(Db &db, QTextStream &out, bool *isCentre);
int sqlServerScript(const Context &c);
int genData(const Context &c);
// Demo
int demo(const Context &c);
int submitDeposit(const Context &c);
// Codecs
int encodePassword(const Context &c);
int decodePassword(const Context &c);
int scrambleCard(const Context &c);
int unscrambleCard(const Context &c);
int crc16(const Context &c);
int unpackDesign(const Context &c);
int encryptDbPassword(const Context &c);
int decryptDbPassword(const Context &c);
// Devices
int swipe(const Context &c);
int card(const Context &c);
// Designs
int design(const Context &c);

} // namespace sw::ctl
