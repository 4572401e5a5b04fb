/*
 * Saves a visible card and sees it through to the guest: validation, save, print, the operator's
 * confirmation and the SMS. The serial read at the first print stays in m_serial, so repeats go to
 * the same card without reading it again. After a successful save *saved and *cardNo are set, and
 * a later try updates that card instead of creating a second one.
 */
#include "storedwine/CardHandOut.h"

#include "app/Sysset.h"
#include "base/Prompter.h"
#include "reports/ReportPrinter.h"

namespace sw {

bool CardHandOut::print(const CardFace::Card &card, bool first)
{
    QString error;
    // With setting 0 a paper slip is printed. A failed slip is reported but still returns true, so
    // the confirmation question follows and offers another print.
    if (m_sys.visibleCardPrinter == 0) {
        if (PrintDepositCardSlip(m_sys, card.cardNo, &error) == ReportPrinter::Outcome::Failed)
            ShowMsg(m_sys.prompter(), error);
        return true;
    }
    if (m_sys.visibleCardPrinter != 1)
        return true;
    CardPrinterDriver *printer = m_sys.cardPrinter();
    if (!printer) {
        ShowMsg(m_sys.prompter(), QStringLiteral("串口打开失败!"));
        return false;
    }
    const CardPrinterSetup setup = CardPrinterSetupOf(m_sys);
    if (first || m_serial.isEmpty()) {
        m_serial = ReadCardSerial(*printer, setup, &error);
        if (!error.isEmpty()) {
            ShowMsg(m_sys.prompter(), error);
            return false;
        }
        if (m_serial.isEmpty()) {
            ShowMsg(m_sys.prompter(), QStringLiteral("卡号为空,请换张卡!"));
            return false;
        }
        // A repeat that found no serial had to read one, so it counts as a first print and the
        // serial is written to the card's row below.
        first = true;
    }
    CardFace::Card face = card;
    face.serial = m_serial;
    const int result = CardFace(m_sys.acZuVor(), *printer, setup).print(face);
    if (result > 0) {
        const QString message = CardFace::message(result);
        if (!message.isEmpty())
            ShowMsg(m_sys.prompter(), message);
        return false;
    }
    Failure failure;
    // The serial is stored after the face was printed, so a failed print leaves the row without
    // it.
    if (first && !VisibleCardDeposit(m_sys.acZuVor(), m_sys.clock()).setCardId(card.cardNo, m_serial, &failure)) {
        ShowMsg(m_sys.prompter(), failure.text());
        return false;
    }
    return true;
}

bool CardHandOut::confirm(const CardFace::Card &card)
{
    while (ShowMsg(m_sys.prompter(), QStringLiteral("打印是否正确,正确选择'是',不正确选择'否'!"), MsgYesNo)
           != AnswerYes)
        if (!print(card, false))
            return false;
    return true;
}

CardHandOut::Outcome CardHandOut::saveAndHandOut(VisibleCardDeposit &service, VisibleCard card,
                                                 const QList<VisibleLine> &lines, QString *cardNo, bool *saved)
{
    const bool typed = m_sys.params.cardNoAutoMode == 0;
    // On a repeated try the number from the first save replaces whatever the caller passed.
    if (*saved)
        card.no = *cardNo;
    const QString problem
        = service.saveProblem(card, typed, *saved, m_sys.params.depositNeedsStaffCard > 0, int(lines.size()));
    if (!problem.isEmpty()) {
        ShowMsg(m_sys.prompter(), problem);
        // The outcome depends on the exact message text: it must stay identical to the one
        // saveProblem returns.
        return problem == QStringLiteral("你输入的存酒卡号重复!") ? Outcome::NumberRefused : Outcome::Refused;
    }
    // In automatic mode the number is cleared before the first save, and the one save returns is
    // used from there on.
    if (!typed && !*saved)
        card.no.clear();
    Failure failure;
    const QString no = service.save(m_sys.session(), card, lines, *saved, &failure);
    if (no.isEmpty()) {
        ShowMsg(m_sys.prompter(), failure.text());
        return Outcome::Refused;
    }
    *cardNo = no;
    *saved = true;
    const CardFace::Card face{no, card.guest, card.phone, card.oldNo, QString(), card.room};
    if (!print(face, true) || !confirm(face))
        return Outcome::Stopped;
    // A failed SMS is shown, but the card is already handed out, so the outcome stays Done.
    if (!service.queueSms(card, lines, {m_sys.params.depositSmsEnabled, m_sys.params.depositSmsTemplate}, &failure))
        ShowMsg(m_sys.prompter(), failure.text());
    return Outcome::Done;
}

} // namespace sw
