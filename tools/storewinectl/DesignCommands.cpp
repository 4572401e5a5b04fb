// The stored report designs.
#include "CommandSet.h"

#include "base/Codecs.h"
#include "reports/DefaultDesigns.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPrinter.h"

#include <QFile>
#include <QRegularExpression>

namespace sw::ctl {

// One function for all four verbs, since export and render share the steps that fetch a design:
// from --file or unpacked from the stored row. An unknown verb passes those steps and is refused
// just before the render part.
int design(const Context &c)
{
    const QString verb = c.args[0];
    if (verb != QLatin1String("list") && c.args.size() < 2)
        return c.fail(QStringLiteral("design %1需要报表编号").arg(verb));
    const QString number = c.args.value(1);
    // Anchored at both ends: 12345 passes, 123456 and 1234a do not.
    static const QRegularExpression reportNo(QRegularExpression::anchoredPattern(QStringLiteral("\\d{5}")));
    if (verb != QLatin1String("list") && !reportNo.match(number).hasMatch())
        return c.fail(QStringLiteral("\"%1\"不是报表编号(5位数字)").arg(number));
    auto opened = openDb(c);
    if (!opened)
        return 1;
    Db &db = *opened;
    QString error;
    if (verb == QLatin1String("list")) {
        QSqlQuery q;
        if (!db.openQuery(q,
                          QStringLiteral("SELECT RD_No, RD_Name, RD_DesignData FROM Sys_ReportDesign ORDER BY RD_No")))
            return c.fail(QStringLiteral("无法读取报表设计"));
        while (q.next())
            c.out << q.value(0).toString() << "  " << q.value(1).toString()
                  << (q.value(2).isNull() ? QStringLiteral("  (无设计)") : QString()) << Qt::endl;
        return 0;
    }
    if (verb == QLatin1String("import")) {
        if (c.args.size() < 3)
            return c.fail(QStringLiteral("design import需要设计文件"));
        QByteArray xml;
        if (!readInput(c, c.args[2], &xml))
            return 1;
        // What cannot print is refused here, not stored to fail at every slip.
        if (xml.size() > 1024 * 1024)
            return c.fail(QStringLiteral("%1超过1 MiB,不是报表设计,未导入").arg(c.args[2]));
        // UTF-16 shows by either byte order mark or, without one, by zero bytes: '<' is stored as
        // 3C 00, and a UTF-8 text file holds no zero byte.
        if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF") || xml.contains('\0'))
            return c.fail(QStringLiteral("%1是UTF-16编码,请另存为UTF-8后再导入").arg(c.args[2]));
        ReportDesign parsed;
        if (!ReportDesign::parse(xml, number, &parsed, &error))
            return c.fail(error);
        // Tried with every variable empty: its queries must run and give the
        // fields the design prints.
        ReportEngine trial;
        // load and prepare run against this venue's own database and must both succeed before
        // storeDesign is reached, so a refused import leaves the stored design as it was.
        if (!trial.load(xml, number, &error) || !trial.prepare(&db, {}, &error))
            return c.fail(QStringLiteral("报表设计未导入: ") + error);
        if (!storeDesign(db, number, parsed.name, xml, &error))
            return c.fail(error);
        c.out << "已保存 " << number << " " << parsed.name << Qt::endl;
        return 0;
    }
    QByteArray xml;
    const QString file = optionValue(c.args, QStringLiteral("--file"));
    if (!file.isEmpty()) {
        if (!readInput(c, file, &xml))
            return 1;
    } else {
        QVariant data;
        const Lookup found
            = db.lookup(&data, QStringLiteral("SELECT RD_DesignData FROM Sys_ReportDesign WHERE RD_No=:no"),
                        {{QStringLiteral("no"), number}});
        // A failed read and an absent design get different messages; a row whose design is NULL
        // counts as absent, just as list marks it.
        if (found == Lookup::Failed)
            return c.fail(db.lastFailure().cause);
        if (found == Lookup::NotFound || data.isNull())
            return c.fail(QStringLiteral("没有报表设计%1").arg(number));
        xml = UnpackDesign(data.toByteArray(), &error);
        // Empty output is the failure signal; if error is empty too, the cause is a CRC that did
        // not match.
        if (xml.isEmpty())
            return c.fail(error.isEmpty() ? QStringLiteral("报表设计%1未通过CRC校验").arg(number) : error);
    }
    const QString out = optionValue(c.args, QStringLiteral("--out"));
    if (verb == QLatin1String("export")) {
        // Without --out the design passes through a text stream; --out writes its bytes unchanged,
        // and comparing the count catches a write that came back short.
        if (out.isEmpty()) {
            c.out << QString::fromUtf8(xml);
            return 0;
        }
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return c.fail(QStringLiteral("无法写入%1").arg(out));
        return 0;
    }
    if (verb != QLatin1String("render"))
        return c.fail(QStringLiteral("未知的design命令\"%1\"").arg(verb));
    // The ending picks the format, in upper or lower case: a.XLS gives a workbook, a.pdf a PDF,
    // and any other ending or none is refused.
    const bool workbook = out.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    if (out.isEmpty() || (!workbook && !out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)))
        return c.fail(QStringLiteral("design render需要 --out 文件.pdf 或 --out 文件.xls"));
    ReportVariables vars;
    for (qsizetype i = 0; i + 1 < c.args.size(); ++i) {
        if (c.args[i] != QLatin1String("--var"))
            continue;
        const QString assignment = c.args[i + 1];
        // The first '=' divides: rmX=a=b sets rmX to a=b, and rmX= sets it to an empty text.
        // Position 0 means no name, -1 no '=' at all; both are refused.
        const qsizetype eq = assignment.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return c.fail(QStringLiteral("--var的格式是 名称=值, 而不是\"%1\"").arg(assignment));
        vars.set(assignment.left(eq), assignment.mid(eq + 1));
    }
    ReportEngine report;
    if (!report.load(xml, number, &error))
        return c.fail(error);
    // A slip printed without its variables comes out blank: refuse instead.
    QStringList missing;
    for (const QString &name : report.usedVariables())
        if (!vars.contains(name))
            missing << name;
    if (!missing.isEmpty())
        return c.fail(QStringLiteral("报表设计%1需要变量%2, 请用 --var %3=值 给出")
                          .arg(number, missing.join(QStringLiteral("、")), missing.first()));
    // Runs with the given variables before saveWorkbook or renderPdf gets the file name, so a
    // failure here leaves no half-written output.
    if (!report.prepare(&db, vars, &error))
        return c.fail(error);
    if (!(workbook ? report.saveWorkbook(out, &error) : report.renderPdf(out, &error)))
        return c.fail(error);
    c.out << "已写入 " << out;
    if (!workbook)
        c.out << " (" << report.pageCount() << "页)";
    c.out << Qt::endl;
    return 0;
}

} // namespace sw::ctl
