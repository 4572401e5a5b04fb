#pragma once
// An M1 card on pcscd's virtual reader (vsmartcard's vpcd): vpcd listens on
// a TCP port and the card is present while a client is connected to it and
// answers. Messages both ways are a 2-byte big-endian length and a payload;
// a 1-byte payload is a control (0 off, 1 on, 2 reset, 4 ATR, answered only
// for ATR), anything longer an APDU. The card answers GET DATA (UID) as a
// contactless reader does for MIFARE Classic, anything else "not supported".
#include <QByteArray>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class VirtualM1Card
{
public:
    ~VirtualM1Card() { remove(); }

    // Puts a card with this UID (LSB first, as readers send it) on the
    // reader whose vpcd port is given; false when vpcd is not listening.
    bool insert(quint16 port, const QByteArray &uid)
    {
        remove();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
            remove();
            return false;
        }
        m_uid = uid;
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void remove()
    {
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int apdus() const { return m_apdus; }

private:
    bool readAll(char *to, size_t n)
    {
        while (n > 0) {
            const ssize_t r = ::recv(m_fd, to, n, 0);
            if (r <= 0)
                return false;
            to += r;
            n -= size_t(r);
        }
        return true;
    }

    bool send(const QByteArray &payload)
    {
        QByteArray out(2, '\0');
        out[0] = char(payload.size() >> 8);
        out[1] = char(payload.size() & 0xFF);
        out += payload;
        return ::send(m_fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
    }

    void serve()
    {
        static const QByteArray atr = QByteArray::fromHex("3b8f8001804f0ca000000306030001000000006a");
        for (;;) {
            char head[2];
            if (!readAll(head, 2))
                return;
            const size_t size = size_t(quint8(head[0])) << 8 | quint8(head[1]);
            QByteArray in(qsizetype(size), '\0');
            if (size > 0 && !readAll(in.data(), size))
                return;
            if (size == 1) {
                if (in[0] == 4 && !send(atr))
                    return;
                continue;
            }
            ++m_apdus;
            const bool getUid = in.startsWith(QByteArray::fromHex("ffca0000"));
            if (!send(getUid ? m_uid + QByteArray::fromHex("9000") : QByteArray::fromHex("6a81")))
                return;
        }
    }

    int m_fd = -1;
    QByteArray m_uid;
    std::thread m_thread;
    std::atomic<int> m_apdus{0};
};
