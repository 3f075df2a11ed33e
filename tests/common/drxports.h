#ifndef DRXPORTS_H
#define DRXPORTS_H

// Ports for the servers a test starts. A port the system hands out (listen
// on port 0) comes from the ephemeral range, where any outgoing connection, or
// another test asking the same, may take it before the server under test
// listens: ports come from below that range, from a block chosen by the
// process id, from a random place in it. Between the check that a port is
// free and the moment the server listens on it another test process may pick
// the same port: each port handed out is also claimed, for the life of the
// process, under a name of the abstract socket namespace that every test
// process of the machine checks (the web tests' harness does the same).

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QSet>

#include <cstddef>
#include <cstdio>

#ifdef __linux__
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace DrxTest
{
// The first port of the system's ephemeral range (32768 unless told).
inline int EphemeralStart()
{
    QFile File(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!File.open(QIODevice::ReadOnly))
        return 32768;
    QList<QByteArray> const Range = File.readAll().simplified().split(' ');
    bool Ok = false;
    int const First = Range.value(0).toInt(&Ok);
    return Ok ? First : 32768;
}

// Claims Port among the test processes until this process ends; false when
// another (or this one) holds it. Where the claim cannot be made at all the
// port counts as free.
inline bool ClaimPort(quint16 Port)
{
#ifdef __linux__
    int const Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return true;
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    int const Length =
        std::snprintf(Address.sun_path + 1, sizeof(Address.sun_path) - 1, "drx-test-port-%u", unsigned(Port));
    socklen_t const Size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(Length));
    if (::bind(Fd, reinterpret_cast<sockaddr *>(&Address), Size) != 0)
    {
        ::close(Fd);
        return false;
    }
    // The descriptor stays open: the claim lasts as long as the process.
#else
    Q_UNUSED(Port)
#endif
    return true;
}

// A port below the ephemeral range that CanUse finds free, claimed, each given
// once per process; 0 when there is none.
template <typename CAN_USE> quint16 PortBelowEphemeral(CAN_USE CanUse)
{
    static QSet<quint16> Given;
    static int const First = 20000;
    static int const Count = qMax(0, EphemeralStart() - First);
    static int const Block = 192;
    static int Next = Count >= Block ? int(QCoreApplication::applicationPid() % (Count / Block)) * Block +
                                           QRandomGenerator::global()->bounded(Block)
                                     : 0;
    for (int Tried = 0; Tried < Count; ++Tried)
    {
        quint16 const Port = quint16(First + Next);
        Next = (Next + 1) % Count;
        if (!Given.contains(Port) && CanUse(Port) && ClaimPort(Port))
        {
            Given.insert(Port);
            return Port;
        }
    }
    return 0;
}
} // namespace DrxTest

#endif
