#include "COMDRIVER_EarlyListeners.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// Answers a connection gets early at most: they always fit in its socket.
int const MAX_EARLY_ANSWERS = 32;
// Bytes of a connection looked at in one go.
int const PEEK_BYTES = 256;

// One port's early answers, served by a thread of its own until stopped.
class T_ANSWERER
{
public:
    struct T_CLIENT
    {
        int Fd = -1;
        int Answers = 0;
        bool LeftAlone = false;
    };

    T_ANSWERER(int ListenerArg, std::string RequestArg, std::string AnswerArg, int MaxClientsArg)
        : Listener(ListenerArg), Request(std::move(RequestArg)), Answer(std::move(AnswerArg)), MaxClients(MaxClientsArg)
    {
    }
    bool Start()
    {
        if (::pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        try
        {
            Thread = std::thread([this] { Serve(); });
        }
        catch (std::system_error const &)
        {
            ClosePipe();
            return false;
        }
        ::pthread_setname_np(Thread.native_handle(), "QVP_EARLY");
        return true;
    }
    // Ends the answers; the connections taken are then the caller's.
    std::vector<T_CLIENT> Stop()
    {
        char const Byte = 1;
        while (::write(Wake[1], &Byte, 1) < 0 && errno == EINTR)
        {
        }
        Thread.join();
        ClosePipe();
        ::close(Listener);
        return std::move(Clients);
    }

private:
    void ClosePipe()
    {
        ::close(Wake[0]);
        ::close(Wake[1]);
    }
    void Serve()
    {
        std::vector<pollfd> Polled;
        std::vector<size_t> Which;
        for (;;)
        {
            Polled.assign(1, pollfd{Wake[0], POLLIN, 0});
            bool const Accepting = int(Clients.size()) < MaxClients;
            if (Accepting)
                Polled.push_back(pollfd{Listener, POLLIN, 0});
            Which.clear();
            for (size_t I = 0; I < Clients.size(); ++I)
                if (!Clients[I].LeftAlone)
                {
                    Polled.push_back(pollfd{Clients[I].Fd, POLLIN, 0});
                    Which.push_back(I);
                }
            if (::poll(Polled.data(), nfds_t(Polled.size()), -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (Polled[0].revents != 0)
                return;
            size_t const First = Accepting ? 2 : 1;
            // Connections closed with nothing left unread give their place back.
            for (size_t I = Which.size(); I-- > 0;)
                if (Polled[First + I].revents != 0 && !AnswerClient(Clients[Which[I]]))
                {
                    ::close(Clients[Which[I]].Fd);
                    Clients.erase(Clients.begin() + std::ptrdiff_t(Which[I]));
                }
            if (Accepting && Polled[1].revents != 0)
                AcceptClients();
        }
    }
    void AcceptClients()
    {
        while (int(Clients.size()) < MaxClients)
        {
            int const Fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (Fd >= 0)
            {
                int const On = 1;
                ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
                T_CLIENT Client;
                Client.Fd = Fd;
                Clients.push_back(Client);
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // An error that would repeat (no descriptor or memory left) is
            // the server's to meet; the others are the connection's.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM || errno == EBADF ||
                errno == EINVAL || errno == ENOTSOCK)
            {
                MaxClients = int(Clients.size());
                return;
            }
        }
    }
    // Answers what the client sent; false when it has gone with nothing unread.
    bool AnswerClient(T_CLIENT &Client)
    {
        char Buffer[PEEK_BYTES];
        ssize_t const Got = ::recv(Client.Fd, Buffer, sizeof Buffer, MSG_PEEK | MSG_DONTWAIT);
        if (Got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return true;
        if (Got <= 0)
            return false;
        size_t const Size = Request.size();
        size_t Lines = 0;
        while ((Lines + 1) * Size <= size_t(Got) && Client.Answers + int(Lines) < MAX_EARLY_ANSWERS &&
               std::memcmp(Buffer + Lines * Size, Request.data(), Size) == 0)
            ++Lines;
        if (Lines > 0)
        {
            if (::recv(Client.Fd, Buffer, Lines * Size, MSG_DONTWAIT) != ssize_t(Lines * Size))
            {
                Client.LeftAlone = true;
                return true;
            }
            std::string Out;
            for (size_t I = 0; I < Lines; ++I)
                Out += Answer;
            // A peer that has gone is the server's to find.
            (void)::send(Client.Fd, Out.data(), Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            Client.Answers += int(Lines);
        }
        if (size_t(Got) > Lines * Size || Client.Answers >= MAX_EARLY_ANSWERS)
            Client.LeftAlone = true;
        return true;
    }

    // Its own descriptor of the listening socket, which the server may take meanwhile.
    int const Listener;
    std::string const Request;
    std::string const Answer;
    int MaxClients;
    int Wake[2] = {-1, -1};
    std::thread Thread;
    std::vector<T_CLIENT> Clients;
};

using T_ADOPT = std::function<void(QVector<T_COMDRIVER_EARLY_CLIENT> const &)>;

std::mutex Lock;
std::map<quint16, int> Listeners;
// Never destroyed with a thread running: a start that ends early leaves them to the process's end.
std::map<quint16, T_ANSWERER *> Answerers;
std::map<quint16, T_ADOPT> Adopters;
// The connections of answers stopped before the program served its clients.
std::map<quint16, QVector<T_COMDRIVER_EARLY_CLIENT>> Held;

// Stops Port's early answers (under Lock); its connections.
QVector<T_COMDRIVER_EARLY_CLIENT> StopAnswers(quint16 Port)
{
    QVector<T_COMDRIVER_EARLY_CLIENT> Clients;
    auto const It = Answerers.find(Port);
    if (It == Answerers.end())
        return Clients;
    for (T_ANSWERER::T_CLIENT const &Client : It->second->Stop())
        Clients.append(T_COMDRIVER_EARLY_CLIENT{Client.Fd, Client.Answers > 0});
    delete It->second;
    Answerers.erase(It);
    return Clients;
}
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

bool ComDriver_AnswerEarly(quint16 Port, QByteArray const &Request, QByteArray const &Answer, int MaxClients)
{
    if (Request.isEmpty() || Request.size() > PEEK_BYTES || MaxClients <= 0 || Answer.size() * MAX_EARLY_ANSWERS > 4096)
        return false;
    std::lock_guard<std::mutex> Locker(Lock);
    auto const It = Listeners.find(Port);
    if (It == Listeners.end() || Answerers.count(Port) != 0)
        return false;
    int const Listener = ::fcntl(It->second, F_DUPFD_CLOEXEC, 0);
    if (Listener < 0)
        return false;
    auto *Answerer = new T_ANSWERER(Listener, Request.toStdString(), Answer.toStdString(), MaxClients);
    if (!Answerer->Start())
    {
        ::close(Listener);
        delete Answerer;
        return false;
    }
    Answerers[Port] = Answerer;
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
    {
        ComDriver_CloseEarlyClients(StopAnswers(Entry.first));
        ::close(Entry.second);
    }
    Listeners.clear();
}

void ComDriver_StopEarlyAnswers(quint16 Port)
{
    std::lock_guard<std::mutex> Locker(Lock);
    if (Answerers.count(Port) != 0)
        Held[Port] += StopAnswers(Port);
}

void ComDriver_WhenServing(quint16 Port, T_ADOPT Adopt)
{
    {
        std::lock_guard<std::mutex> Locker(Lock);
        if (Answerers.count(Port) != 0 || Held.count(Port) != 0)
        {
            Adopters[Port] = std::move(Adopt);
            return;
        }
    }
    Adopt({});
}

void ComDriver_ServeEarlyClients()
{
    std::vector<std::pair<T_ADOPT, QVector<T_COMDRIVER_EARLY_CLIENT>>> Handed;
    {
        std::lock_guard<std::mutex> Locker(Lock);
        while (!Answerers.empty())
        {
            quint16 const Port = Answerers.begin()->first;
            Held[Port] += StopAnswers(Port);
        }
        for (auto &Entry : Held)
        {
            auto const Adopter = Adopters.find(Entry.first);
            if (Adopter == Adopters.end())
                ComDriver_CloseEarlyClients(Entry.second);
            else
                Handed.emplace_back(std::move(Adopter->second), std::move(Entry.second));
        }
        Held.clear();
        Adopters.clear();
    }
    for (auto const &Entry : Handed)
        Entry.first(Entry.second);
}

void ComDriver_CloseEarlyClients(QVector<T_COMDRIVER_EARLY_CLIENT> const &Clients)
{
    for (T_COMDRIVER_EARLY_CLIENT const &Client : Clients)
        ::close(Client.Fd);
}
