#include "COMDRIVER_EarlyListeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace
{
std::mutex Lock;
std::map<quint16, int> Listeners;
}

bool ComDriver_ListenEarly(quint16 Port)
{
    if (Port == 0)
        return false;
    std::lock_guard<std::mutex> Locker(Lock);
    if (Listeners.count(Port) != 0)
        return true;
    int const Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return false;
    int const On = 1;
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On) != 0 ||
        ::bind(Fd, reinterpret_cast<sockaddr const *>(&Address), sizeof Address) != 0 || ::listen(Fd, 50) != 0)
    {
        ::close(Fd);
        return false;
    }
    Listeners[Port] = Fd;
    return true;
}

qintptr ComDriver_TakeEarlyListener(QHostAddress const &Address, quint16 Port)
{
    if (Address != QHostAddress(QHostAddress::LocalHost))
        return -1;
    std::lock_guard<std::mutex> Locker(Lock);
    auto const It = Listeners.find(Port);
    if (It == Listeners.end())
        return -1;
    int const Fd = It->second;
    Listeners.erase(It);
    return Fd;
}

void ComDriver_CloseEarlyListeners()
{
    std::lock_guard<std::mutex> Locker(Lock);
    for (auto const &Entry : Listeners)
        ::close(Entry.second);
    Listeners.clear();
}
