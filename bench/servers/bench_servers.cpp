// QVP tools server round trips over loopback: one client, reads and writes,
// unpipelined and pipelined. Prints one "name value" line per figure
// (round trips per second).
// "bench_servers nonreading": a TCP server port with 15 clients that never
// read, pushed 1 KiB messages until every client is let go; prints the
// process's resident memory (KiB) before, at its peak and after.
// "bench_servers places [connections]": a port of the internal QVJ port's
// places (10, 2 kept for a pass) held by 2 clients with the pass and 6 that
// speak, while connections that send nothing come one after the other (20
// open at a time) and a client that speaks connects and asks, every tenth
// one; prints the asking client's answer times, the port's count and its
// unplaced connections once the idle ones are closed, and the resident
// memory before and after.
// "bench_servers longline [runs]": one client sends N reads on one line (N =
// 1,000, 5,000, 20,000; then the same 20,000 as separate lines) while a second
// client asks one read after the other; prints the second client's longest
// wait, the first client's time to its last answer, and the transcoder's time
// to decode the line alone (medians of the runs, and the longest wait of all).

#include "benchstats.h"

#include "QT_COMDRIVER/PortTCP/COMDRIVER_ClassUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TAL/UniversalPort/VARSMANAGER_ClassTalUniversalPortTcpServer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassServerTools.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

// A loopback connection with a small receive window, never read.
int Sleeper(quint16 Port)
{
    int const Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int const Window = 4096;
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Window, sizeof(Window));
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Fd, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) != 0)
    {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

int NonReading()
{
    int const Clients = 15;
    CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "BENCH_NONREADING", nullptr);
    Port.SetConfiguration(
        CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER(Clients, QHostAddress(QHostAddress::LocalHost), 0, false, true, false));
    if (!Port.Open())
        return 1;
    QList<int> Sleepers;
    for (int Client = 0; Client < Clients; ++Client)
        Sleepers.append(Sleeper(Port.GetListeningPort()));
    QElapsedTimer Timer;
    Timer.start();
    while (Port.GetConnectionCount() < DWord(Clients) && Timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    long const Before = DrxBench::StatusKiB("VmRSS");
    QByteArray const Push(1024, 'p');
    qint64 Pushes = 0;
    long Peak = Before;
    Timer.restart();
    while (Port.GetConnectionCount() > 0 && Timer.elapsed() < 120000)
    {
        Port.SendData(Push);
        if (++Pushes % 256 == 0)
        {
            QCoreApplication::processEvents();
            Peak = qMax(Peak, DrxBench::StatusKiB("VmRSS"));
        }
    }
    double const Seconds = Timer.nsecsElapsed() / 1e9;
    int const Left = int(Port.GetConnectionCount());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    std::printf("nonreading_output_bound_bytes %lld\n",
                static_cast<long long>(CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER::DefaultMaxClientOutput()));
    std::printf("nonreading_rss_before_kib %ld\n", Before);
    std::printf("nonreading_rss_peak_kib %ld\n", qMax(Peak, DrxBench::StatusKiB("VmHWM")));
    std::printf("nonreading_rss_after_kib %ld\n", DrxBench::StatusKiB("VmRSS"));
    std::printf("nonreading_pushes %lld\n", static_cast<long long>(Pushes));
    std::printf("nonreading_clients_not_let_go %d\n", Left);
    std::printf("nonreading_seconds %.2f\n", Seconds);
    for (int Fd : Sleepers)
        ::close(Fd);
    return 0;
}
// A loopback connection that sends Bytes (nothing when empty) and, when
// Answer is set, waits for a reply; -1 when it was refused or let go.
int Speaker(quint16 Port, QByteArray const &Bytes, bool Answer)
{
    int const Fd = Sleeper(Port);
    if (Fd < 0 || Bytes.isEmpty())
        return Fd;
    char Reply[16];
    timeval const Wait{10, 0};
    ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &Wait, sizeof(Wait));
    if (::send(Fd, Bytes.constData(), size_t(Bytes.size()), MSG_NOSIGNAL) != Bytes.size() ||
        (Answer && ::recv(Fd, Reply, sizeof(Reply), 0) <= 0))
    {
        ::close(Fd);
        return -1;
    }
    return Fd;
}

int Places(int Connections)
{
    CLASS_UNIVERSALPORT_TCP_SERVER Port(true, "BENCH_PLACES", nullptr);
    CLASS_UNIVERSALPORT_SETTINGS_TCP_SERVER Settings(10, QHostAddress(QHostAddress::LocalHost), 0, false, true, false);
    Settings.SetReservedPlaces(2, "PASS");
    Port.SetConfiguration(Settings);
    if (!Port.Open())
        return 1;
    QObject::connect(&Port, &CLASS_UNIVERSALPORT::SIGNAL_NewDataAvailable,
                     [&Port](QByteArray, QString Key) { Port.SendData("pong\n", Key); });
    quint16 const Number = Port.GetListeningPort();
    std::atomic<bool> Finished{false};
    std::atomic<bool> Release{false};
    QList<qint64> AnswerUs;
    int Refused = 0;
    long Before = 0;
    std::thread Clients([&] {
        QList<int> Held;
        for (int Client = 0; Client < 8; ++Client)
            Held << Speaker(Number, Client < 2 ? QByteArray("PASSping") : QByteArray("ping"), true);
        Before = DrxBench::StatusKiB("VmRSS");
        QList<int> Idle;
        for (int Connection = 0; Connection < Connections; ++Connection)
        {
            Idle << Sleeper(Number);
            if (Idle.size() > 20)
                ::close(Idle.takeFirst());
            if (Connection % 10 != 9)
                continue;
            QElapsedTimer Asked;
            Asked.start();
            int const Fd = Speaker(Number, "ping", true);
            if (Fd < 0)
                ++Refused;
            else
                ::close(Fd);
            AnswerUs << Asked.nsecsElapsed() / 1000;
        }
        for (int Fd : Idle)
            ::close(Fd);
        Finished = true;
        // The held clients stay until the port's count is read.
        while (!Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int Fd : Held)
            if (Fd >= 0)
                ::close(Fd);
    });
    QElapsedTimer Timer;
    Timer.start();
    while (!Finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    double const Seconds = Timer.nsecsElapsed() / 1e9;
    QElapsedTimer Settle;
    Settle.start();
    while ((Port.GetConnectionCount() != 8 || Port.GetUnplacedCount() != 0) && Settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int const Count = int(Port.GetConnectionCount());
    int const Unplaced = Port.GetUnplacedCount();
    long const After = DrxBench::StatusKiB("VmRSS");
    Release = true;
    Clients.join();
    std::printf("places_idle_connections %d\n", Connections);
    std::printf("places_seconds %.2f\n", Seconds);
    std::printf("places_asks %d\n", int(AnswerUs.size()));
    std::printf("places_asks_refused %d\n", Refused);
    std::printf("places_answer_p50_us %lld\n", static_cast<long long>(DrxBench::Percentile(AnswerUs, 0.5)));
    std::printf("places_answer_p99_us %lld\n", static_cast<long long>(DrxBench::Percentile(AnswerUs, 0.99)));
    std::printf("places_answer_max_us %lld\n", static_cast<long long>(DrxBench::Maximum(AnswerUs)));
    std::printf("places_clients_after %d\n", Count);
    std::printf("places_unplaced_after %d\n", Unplaced);
    std::printf("places_rss_before_kib %ld\n", Before);
    std::printf("places_rss_after_kib %ld\n", After);
    return 0;
}

// What Fd holds now, up to Count whole lines; the number of lines read.
// Bytes after the last whole line stay in Rest.
int ReadLines(int Fd, QByteArray &Rest, int Count)
{
    int Lines = 0;
    char Chunk[65536];
    ssize_t const Got = ::recv(Fd, Chunk, sizeof(Chunk), MSG_DONTWAIT);
    if (Got <= 0)
        return 0;
    Rest.append(Chunk, int(Got));
    int From = 0;
    int End;
    while (Lines < Count && (End = Rest.indexOf('\n', From)) >= 0)
    {
        ++Lines;
        From = End + 1;
    }
    Rest.remove(0, From);
    return Lines;
}

struct T_LONG_LINE
{
    qint64 WaitMaxUs = 0;
    qint64 LastAnswerUs = 0;
    int Asks = 0;
};

// A sends Batch (Answers read answers) while B asks one read at a time;
// B's longest round trip and A's time to its last answer.
T_LONG_LINE LongLine(quint16 Port, QByteArray const &Batch, int Answers)
{
    T_LONG_LINE Result;
    int const A = Sleeper(Port);
    int const B = Sleeper(Port);
    int const Big = 4 * 1024 * 1024;
    ::setsockopt(A, SOL_SOCKET, SO_RCVBUF, &Big, sizeof(Big));
    // Both known to the server before the batch.
    QByteArray RestA, RestB;
    for (int Fd : {A, B})
    {
        ::send(Fd, "LVval\n", 6, MSG_NOSIGNAL);
        pollfd Watched{Fd, POLLIN, 0};
        QByteArray &Rest = Fd == A ? RestA : RestB;
        while (::poll(&Watched, 1, 5000) > 0 && ReadLines(Fd, Rest, 1) == 0)
        {
        }
    }
    QElapsedTimer Timer;
    Timer.start();
    qint64 Written = 0;
    int AnswersA = 0;
    qint64 Asked = -1;
    // Until A has every answer and B the answer to its last ask.
    while ((AnswersA < Answers || Asked >= 0) && Timer.elapsed() < 60000)
    {
        if (Written < Batch.size())
        {
            ssize_t const Sent =
                ::send(A, Batch.constData() + Written, size_t(Batch.size() - Written), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (Sent > 0)
                Written += Sent;
        }
        if (Asked < 0 && AnswersA < Answers)
        {
            ::send(B, "LVval\n", 6, MSG_NOSIGNAL);
            Asked = Timer.nsecsElapsed() / 1000;
        }
        pollfd Watched[2] = {{A, POLLIN, 0}, {B, POLLIN, 0}};
        ::poll(Watched, 2, 10);
        if ((Watched[0].revents & POLLIN) && AnswersA < Answers)
        {
            AnswersA += ReadLines(A, RestA, Answers - AnswersA);
            if (AnswersA == Answers)
                Result.LastAnswerUs = Timer.nsecsElapsed() / 1000;
        }
        if ((Watched[1].revents & POLLIN) && ReadLines(B, RestB, 1) > 0)
        {
            Result.WaitMaxUs = qMax(Result.WaitMaxUs, Timer.nsecsElapsed() / 1000 - Asked);
            ++Result.Asks;
            Asked = -1;
        }
    }
    if (AnswersA < Answers)
        Result.LastAnswerUs = -1;
    ::close(A);
    ::close(B);
    return Result;
}

// The transcoder's time to decode Batch into events, alone.
qint64 DecodeUs(QList<CLASS_VARS *> const &Vars, QByteArray const &Batch)
{
    CLASS_QVP_TRANSCODER_DEVICE Codec({&Vars}, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                      true, false, false);
    Codec.RegisterBufferKey("a");
    QByteArray Answer;
    QList<CLASS_VARS_TRANSCODER::T_EVT_INFO> Events;
    QElapsedTimer Timer;
    Timer.start();
    // In readings of 64 KiB at most, as the port hands them on.
    for (int From = 0; From < Batch.size(); From += 65536)
    {
        Codec.NewDataReceived(Batch.mid(From, 65536), Answer, "a");
        while (Codec.Decode(Events, Answer, "a"))
        {
        }
    }
    return Timer.nsecsElapsed() / 1000;
}

struct T_LONG_CASE
{
    QByteArray Name;
    QByteArray Batch;
    int Commands;
};

QList<T_LONG_CASE> LongCases()
{
    QList<T_LONG_CASE> Cases;
    for (int Commands : {1000, 5000, 20000})
        Cases.append({"line" + QByteArray::number(Commands), QByteArray("LVval").repeated(Commands) + '\n', Commands});
    Cases.append({"lines20000", QByteArray("LVval\n").repeated(20000), 20000});
    return Cases;
}

// The socket figures of every case (run in a thread of their own while the
// server's thread serves).
QList<QByteArray> LongLineFigures(quint16 Port, int Runs)
{
    QList<QByteArray> Out;
    for (T_LONG_CASE const &C : LongCases())
    {
        QList<qint64> Waits, Lasts;
        qint64 WaitMax = 0;
        for (int Run = 0; Run < Runs; ++Run)
        {
            T_LONG_LINE const R = LongLine(Port, C.Batch, C.Commands);
            Waits << R.WaitMaxUs;
            Lasts << R.LastAnswerUs;
            WaitMax = qMax(WaitMax, R.WaitMaxUs);
        }
        Out << "longline_" + C.Name + "_other_wait_median_us " + QByteArray::number(DrxBench::Median(Waits));
        Out << "longline_" + C.Name + "_other_wait_max_us " + QByteArray::number(WaitMax);
        Out << "longline_" + C.Name + "_last_answer_median_us " + QByteArray::number(DrxBench::Median(Lasts));
    }
    return Out;
}

// The decoding alone of every case.
QList<QByteArray> DecodeFigures(QList<CLASS_VARS *> const &Vars, int Runs)
{
    QList<QByteArray> Out;
    for (T_LONG_CASE const &C : LongCases())
    {
        QList<qint64> Decodes;
        for (int Run = 0; Run < Runs; ++Run)
            Decodes << DecodeUs(Vars, C.Batch);
        Out << "longline_" + C.Name + "_decode_median_us " + QByteArray::number(DrxBench::Median(Decodes));
    }
    return Out;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "nonreading")
        return NonReading();
    if (argc > 1 && QByteArray(argv[1]) == "places")
        return Places(argc > 2 ? QByteArray(argv[2]).toInt() : 100000);
    int Count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    unsigned int const ReadWrite =
        VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    CLASS_VARS_SIGNED<int> Level(101, 101, "VAR_TYPE_EXTERNAL", "G", "S", "xLEVEL", ReadWrite, -100000000, 100000000, 0,
                                 true, nullptr, nullptr, "LVval", "LVval", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &VAR_EXT_VarsFctDesc, nullptr, "SDWORD");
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
    if (argc > 1 && QByteArray(argv[1]) == "longline")
    {
        int const Runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
        std::atomic<bool> Done{false};
        QList<QByteArray> Figures;
        std::thread Clients([&] {
            Figures = LongLineFigures(Port, Runs);
            Done = true;
        });
        while (!Done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        Clients.join();
        Figures << DecodeFigures(External, Runs);
        for (QByteArray const &Line : Figures)
            std::printf("%s\n", Line.constData());
        return 0;
    }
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
