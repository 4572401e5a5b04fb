#include "devices/PcscM1Driver.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
// The platform's own smart-card service. Qt builds with UNICODE; reader
// names are kept as bytes, so the narrow functions are named.
#include <windows.h>
#include <winscard.h>
#define SCardListReaders SCardListReadersA
#define SCardConnect SCardConnectA
#else
#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>
#endif

#include <QByteArray>

namespace sw {

namespace {

// The daemon went away (stopped, restarted) or took the reader with it: the
// context and the reader's name are stale and must be looked up again.
bool contextLost(LONG rc)
{
    return rc == LONG(SCARD_E_NO_SERVICE) || rc == LONG(SCARD_E_SERVICE_STOPPED) || rc == LONG(SCARD_E_INVALID_HANDLE)
        || rc == LONG(SCARD_E_UNKNOWN_READER) || rc == LONG(SCARD_E_READER_UNAVAILABLE)
        || rc == LONG(SCARD_E_NO_READERS_AVAILABLE);
}

} // namespace

struct PcscM1Driver::Context
{
    SCARDCONTEXT context = 0;
    bool established = false;
    QByteArray reader; // the first reader found
};

PcscM1Driver::PcscM1Driver()
    : m_ctx(new Context)
{
}

PcscM1Driver::~PcscM1Driver()
{
    dropContext();
    delete m_ctx;
}

void PcscM1Driver::dropContext()
{
    if (m_ctx->established)
        SCardReleaseContext(m_ctx->context);
    m_ctx->established = false;
    m_ctx->reader.clear();
}

qint32 PcscM1Driver::open_reader(qint16, qint32)
{
    if (!m_ctx->established) {
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_ctx->context) != SCARD_S_SUCCESS)
            return -1;
        m_ctx->established = true;
    }
    DWORD size = 0;
    LONG rc = SCardListReaders(m_ctx->context, nullptr, nullptr, &size);
    if (rc != SCARD_S_SUCCESS || size < 2) {
        if (contextLost(rc))
            dropContext();
        return -1;
    }
    QByteArray names(int(size), '\0');
    rc = SCardListReaders(m_ctx->context, nullptr, names.data(), &size);
    if (rc != SCARD_S_SUCCESS) {
        if (contextLost(rc))
            dropContext();
        return -1;
    }
    m_ctx->reader = QByteArray(names.constData()); // up to the first terminator
    return m_ctx->reader.isEmpty() ? -1 : 1;
}

qint16 PcscM1Driver::check_card(qint32 handle, quint8, quint32 *serial)
{
    if (handle <= 0)
        return 1;
    // The desk opens the reader once a session, so a lost daemon is found
    // again here rather than leaving the reader dead until the next login.
    if (m_ctx->reader.isEmpty() && open_reader(0, 0) <= 0)
        return 1;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG connected = SCardConnect(m_ctx->context, m_ctx->reader.constData(), SCARD_SHARE_SHARED,
                                        SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
    if (connected != SCARD_S_SUCCESS) {
        if (contextLost(connected))
            dropContext();
        return 1; // no card
    }
    const unsigned char getUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
    unsigned char answer[64];
    DWORD answerSize = sizeof answer;
    const SCARD_IO_REQUEST *pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG rc = SCardTransmit(card, pci, getUid, sizeof getUid, nullptr, answer, &answerSize);
    SCardDisconnect(card, SCARD_LEAVE_CARD);
    if (rc != SCARD_S_SUCCESS) {
        if (contextLost(rc))
            dropContext();
        return 1;
    }
    return serialFromUid(QByteArray(reinterpret_cast<const char *>(answer), int(answerSize)), serial) ? 0 : 1;
}

qint16 PcscM1Driver::cmd_beep(qint32 handle, quint16, quint8)
{
    return handle > 0 ? 0 : 1;
}

bool PcscM1Driver::serialFromUid(const QByteArray &answer, quint32 *serial)
{
    if (answer.size() < 6 || quint8(answer[answer.size() - 2]) != 0x90 || answer[answer.size() - 1] != 0)
        return false;
    *serial = quint32(quint8(answer[0])) | quint32(quint8(answer[1])) << 8 | quint32(quint8(answer[2])) << 16
        | quint32(quint8(answer[3])) << 24;
    return true;
}

} // namespace sw
