// A plain blocking TCP connection to a port of the loopback address, for
// tests and benchmarks that speak to a server below Qt's sockets.
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace DrxTest
{
// The connection's descriptor, -1 on failure. ReceiveBuffer > 0 sets the
// socket's receive buffer (a small window a client then never reads);
// NoDelay turns Nagle's delay off.
inline int ConnectLoopback(quint16 Port, int ReceiveBuffer = 0, bool NoDelay = false)
{
    int const Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    if (ReceiveBuffer > 0)
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    if (NoDelay)
    {
        int const One = 1;
        ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
    }
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr const *>(&Address), sizeof Address) != 0)
    {
        ::close(Fd);
        return -1;
    }
    return Fd;
}
} // namespace DrxTest
