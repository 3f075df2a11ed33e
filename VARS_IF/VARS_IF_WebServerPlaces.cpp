#include "VARS_IF_WebServerPlaces.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <atomic>

#include <unistd.h>

int VARS_IF_WebServerWorkers()
{
    bool Ok = false;
    int const Workers = qEnvironmentVariable("DRX_WEB_WORKERS").toInt(&Ok);
    return Ok && Workers >= 1 && Workers <= 4 ? Workers : 1;
}

QByteArray VARS_IF_WebServerToken()
{
    static QByteArray const Token = [] {
        quint32 Words[8];
        QRandomGenerator::system()->fillRange(Words);
        return QByteArray(reinterpret_cast<char const *>(Words), int(sizeof(Words))).toHex();
    }();
    return Token;
}

QByteArray VARS_IF_WebServerPass()
{
    return "{\"op\":\"token\",\"value\":\"" + VARS_IF_WebServerToken() + "\"}\x04";
}

QByteArray VARS_IF_WebServerInput()
{
    return VARS_IF_WebServerToken() + "\n";
}

QList<QByteArray> VARS_IF_WebServerEnvironment()
{
    return {"DRX_WEB_WORKERS=" + QByteArray::number(VARS_IF_WebServerWorkers())};
}

namespace
{
// "0100007F:1F90": how /proc/net/tcp writes 127.0.0.1 and a port (the
// address's bytes in network order, read as a number of this machine).
QByteArray TableAddress(QHostAddress const &Address, quint16 Port)
{
    return QByteArray::number(qToBigEndian(Address.toIPv4Address()), 16).toUpper().rightJustified(8, '0') + ":" +
           QByteArray::number(Port, 16).toUpper().rightJustified(4, '0');
}

// The inode of the socket from From:FromPort to To:ToPort; empty when
// there is none (or either end is no IPv4 address).
QByteArray SocketInode(QHostAddress const &From, quint16 FromPort, QHostAddress const &To, quint16 ToPort)
{
    bool FromV4 = false;
    bool ToV4 = false;
    From.toIPv4Address(&FromV4);
    To.toIPv4Address(&ToV4);
    QFile Table("/proc/net/tcp");
    if (!FromV4 || !ToV4 || !Table.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray const Local = TableAddress(From, FromPort);
    QByteArray const Remote = TableAddress(To, ToPort);
    // Lines: "sl local_address rem_address st ... uid timeout inode ...".
    for (QByteArray const &Line : Table.readAll().split('\n'))
    {
        QList<QByteArray> const Fields = Line.simplified().split(' ');
        if (Fields.size() > 9 && Fields.at(1) == Local && Fields.at(2) == Remote)
            return Fields.at(9);
    }
    return QByteArray();
}

// Root and every process below it, from the parents /proc names.
QList<pid_t> ProcessesBelow(pid_t Root)
{
    QHash<pid_t, QList<pid_t>> Children;
    for (QString const &Entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool Number = false;
        pid_t const Pid = pid_t(Entry.toInt(&Number));
        if (!Number)
            continue;
        QFile Stat("/proc/" + Entry + "/stat");
        if (!Stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        QByteArray const Text = Stat.readAll();
        QList<QByteArray> const Fields = Text.mid(Text.lastIndexOf(')') + 2).split(' ');
        if (Fields.size() > 1)
            Children[pid_t(Fields.at(1).toInt())].append(Pid);
    }
    QList<pid_t> Found{Root};
    for (int N = 0; N < Found.size(); ++N)
        Found += Children.value(Found.at(N));
    return Found;
}
}

namespace
{
// Whether Pid holds a descriptor that links to Target.
bool Holds(pid_t Pid, QByteArray const &Target)
{
    char Link[64];
    QString const Folder = "/proc/" + QString::number(Pid) + "/fd/";
    for (QString const &Fd : QDir(Folder).entryList(QDir::System | QDir::NoDotAndDotDot))
    {
        ssize_t const Got = ::readlink(QFile::encodeName(Folder + Fd).constData(), Link, sizeof(Link));
        if (Got == Target.size() && Target == QByteArray::fromRawData(Link, int(Got)))
            return true;
    }
    return false;
}

std::atomic<qint64> WebServer{0};
}

bool VARS_IF_PeerHeldBelow(pid_t Root, QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local,
                           quint16 LocalPort)
{
    if (Root <= 0)
        return false;
    QByteArray const Inode = SocketInode(Peer, PeerPort, Local, LocalPort);
    if (Inode.isEmpty() || Inode == "0")
        return false;
    QByteArray const Target = "socket:[" + Inode + "]";
    // Root's own sockets are the ones it forwards for others.
    if (Holds(Root, Target))
        return false;
    for (pid_t Pid : ProcessesBelow(Root).mid(1))
        if (Holds(Pid, Target))
            return true;
    return false;
}

void VARS_IF_SetWebServerProcess(qint64 Pid)
{
    WebServer = Pid;
}

bool VARS_IF_IsWebServerPeer(QHostAddress const &Peer, quint16 PeerPort, QHostAddress const &Local, quint16 LocalPort)
{
    return VARS_IF_PeerHeldBelow(pid_t(WebServer.load()), Peer, PeerPort, Local, LocalPort);
}
