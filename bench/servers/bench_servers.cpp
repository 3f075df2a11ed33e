// QVP tools server round trips over loopback: one client, reads and writes,
// unpipelined and pipelined. Prints one "name value" line per figure
// (round trips per second).

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

namespace
{
// Sends Count requests in groups of Depth and waits for every answer line.
double RoundTrips(quint16 Port, QByteArray const &Request, int Count, int Depth)
{
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress(QHostAddress::LocalHost), Port);
    if (!Socket.waitForConnected(5000))
        return -1;
    Socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray Batch;
    for (int Position = 0; Position < Depth; ++Position)
        Batch.append(Request);
    QElapsedTimer Timer;
    Timer.start();
    int Done = 0;
    QByteArray Buffer;
    while (Done < Count)
    {
        Socket.write(Batch);
        int Lines = 0;
        while (Lines < Depth)
        {
            if (!Socket.waitForReadyRead(5000))
                return -1;
            Buffer.append(Socket.readAll());
            int End;
            while ((End = Buffer.indexOf('\n')) >= 0)
            {
                Buffer.remove(0, End + 1);
                ++Lines;
            }
        }
        Done += Depth;
    }
    double Seconds = Timer.nsecsElapsed() / 1e9;
    Socket.disconnectFromHost();
    return Done / Seconds;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int Count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    CLASS_VARS_SIGNED<int> Level(101, 101, "VAR_TYPE_EXTERNAL", "G", "S", "xLEVEL", 0x1E, -100000000, 100000000, 0,
                                 true, nullptr, nullptr, "LVval", "LVval", 0, 0, "", nullptr, nullptr, nullptr,
                                 nullptr, nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
    QList<CLASS_VARS *> External{&Level};
    VARS_IF_Catalogue.ExternalList = &External;
    CLASS_VARS_IF_SERVER_TOOLS Server(nullptr);
    Server.Configure(QHostAddress(QHostAddress::LocalHost), 0);
    if (!Server.Connect())
        return 1;
    quint16 Port = static_cast<CLASS_UNIVERSALPORT_TCP_SERVER *>(Server.GetTalUniversalPort()->GetUniversalPort())
                       ->GetListeningPort();

    struct Case
    {
        char const *Name;
        QByteArray Request;
        int Depth;
    };
    QList<Case> const Cases{{"qvp_get_unpipelined", "LVval\n", 1},
                            {"qvp_set_unpipelined", "5LVval\n", 1},
                            {"qvp_get_pipelined16", "LVval\n", 16},
                            {"qvp_set_pipelined16", "5LVval\n", 16}};
    std::atomic<bool> Finished{false};
    QList<double> Results;
    std::thread ClientThread([&] {
        for (Case const &C : Cases)
            Results.append(RoundTrips(Port, C.Request, Count, C.Depth));
        Finished = true;
    });
    while (!Finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    ClientThread.join();
    for (int Position = 0; Position < Cases.size(); ++Position)
        std::printf("%s %.0f\n", Cases.at(Position).Name, Results.at(Position));
    return 0;
}
