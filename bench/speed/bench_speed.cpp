// draxim against redis-server on the same machine in the same run: start-up
// to the first answer, QVP round trips unpipelined and with 16 in flight (a
// plain blocking client asking SYrdy against redis's PING, and gets and sets
// of this program's client against the same requests to redis), the fan-out
// of one write to every admitted client, QVJ gets of the whole device-object
// root (against Python's json.dumps of the same document, qvj_vs_python.py)
// and of one leaf, and the configuration export against zip -r of the same
// files (bench_export.cpp). Each figure is printed with its counterpart
// (where there is one), the ratio and its goal.
// Usage: bench_speed [requests] [draxim] [part] (redis-server,
// redis-benchmark and python3 from PATH); the part "qvp" runs the QVP round
// trips only, "startup" the start-up figures only, "fanout" the fan-out
// figures only, "qvj" the QVP and QVJ figures, "leaf" the QVP SYrdy, get and set
// and the QVJ get of one leaf unpipelined only, "export" the configuration
// export only. BENCH_SPEED_CALLGRIND=1 with a draxim run under callgrind
// (--instr-atstart=no) counts each case of the "leaf" part alone: its
// instrumentation is switched on for the case and dumped after it.

#include "bench_export.h"
#include "benchstats.h"
#include "drxdevice.h"
#include "drxloopback.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
QString DraximExe;
int Requests = 50000;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Row(char const *Name, double Ours, double Redis, char const *Unit, char const *Goal)
{
    if (Redis > 0)
        std::printf("%-34s %12.1f %12.1f %8.2f  %s %s\n", Name, Ours, Redis, Ours / Redis, Unit, Goal);
    else
        std::printf("%-34s %12.1f %12s %8s  %s %s\n", Name, Ours, "-", "-", Unit, Goal);
    std::fflush(stdout);
}

bool ConnectRetry(QTcpSocket &Socket, quint16 Port, QElapsedTimer const &Since, int TimeoutMs)
{
    while (Since.elapsed() < TimeoutMs)
    {
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (Socket.waitForConnected(200))
            return true;
        Socket.abort();
        QThread::usleep(500);
    }
    return false;
}

// Sends Request until an answer containing Expected arrives; ms since Since, -1 on time-out.
double FirstAnswer(QTcpSocket &Socket, QByteArray const &Request, QByteArray const &Expected,
                   QElapsedTimer const &Since, int TimeoutMs)
{
    QByteArray Buffer;
    while (Since.elapsed() < TimeoutMs)
    {
        Socket.write(Request);
        Socket.flush();
        QElapsedTimer Wait;
        Wait.start();
        while (Wait.elapsed() < 200)
        {
            if (Socket.waitForReadyRead(5))
                Buffer += Socket.readAll();
            if (Buffer.contains(Expected))
                return Since.nsecsElapsed() / 1e6;
            if (Socket.state() != QAbstractSocket::ConnectedState)
                return -1;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- redis ----

class Redis
{
public:
    ~Redis() { Stop(); }
    // Starts redis-server on a free port; ms from process start to the first PONG.
    double Start()
    {
        Stop();
        Port = DrxTest::FreePort();
        QElapsedTimer Timer;
        Timer.start();
        Process.start("redis-server", {"--bind", "127.0.0.1", "--port", QString::number(Port), "--save", "",
                                       "--appendonly", "no", "--daemonize", "no", "--loglevel", "warning"});
        if (!Process.waitForStarted(10000))
            return -1;
        QTcpSocket Socket;
        if (!ConnectRetry(Socket, Port, Timer, 20000))
            return -1;
        return FirstAnswer(Socket, "PING\r\n", "+PONG", Timer, 20000);
    }
    void Stop()
    {
        if (Process.state() == QProcess::NotRunning)
            return;
        Process.terminate();
        if (!Process.waitForFinished(10000))
        {
            Process.kill();
            Process.waitForFinished();
        }
    }
    // redis-benchmark requests per second of Test ("get" or "set") with one client.
    double Benchmark(char const *Test, int Depth)
    {
        QProcess Tool;
        Tool.start("redis-benchmark", {"-h", "127.0.0.1", "-p", QString::number(Port), "-c", "1", "-n",
                                       QString::number(Requests), "-P", QString::number(Depth), "-t", Test, "--csv"});
        if (!Tool.waitForFinished(300000))
            return -1;
        for (QByteArray const &Line : Tool.readAllStandardOutput().split('\n'))
        {
            QList<QByteArray> const Cells = Line.split(',');
            if (Cells.size() >= 2 && Cells.at(0).contains(QByteArray(Test).toUpper()))
                return QByteArray(Cells.at(1)).replace('"', "").toDouble();
        }
        return -1;
    }
    quint16 Port = 0;
    QProcess Process;
};

// --------------------------------------------------------- round trips ----

// Count requests (Requests when 0) in groups of Depth, each answered by one
// line containing Mark; requests per second, -1 on failure. Other lines
// (pushes) are skipped.
double RoundTrips(quint16 Port, QByteArray const &Request, QByteArray const &Mark, int Depth, int Count = 0,
                  char Terminator = '\n')
{
    if (Count <= 0)
        Count = Requests;
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress::LocalHost, Port);
    if (!Socket.waitForConnected(5000))
        return -1;
    Socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray Batch;
    for (int Position = 0; Position < Depth; ++Position)
        Batch += Request;
    QByteArray Buffer;
    auto Run = [&](int Wanted) {
        int Done = 0;
        while (Done < Wanted)
        {
            Socket.write(Batch);
            int Answers = 0;
            while (Answers < Depth)
            {
                if (!Socket.waitForReadyRead(10000))
                    return false;
                Buffer += Socket.readAll();
                int Start = 0;
                int End;
                while ((End = Buffer.indexOf(Terminator, Start)) >= 0)
                {
                    if (std::search(Buffer.constData() + Start, Buffer.constData() + End, Mark.constData(),
                                    Mark.constData() + Mark.size()) != Buffer.constData() + End)
                        ++Answers;
                    Start = End + 1;
                }
                Buffer.remove(0, Start);
            }
            Done += Depth;
        }
        return true;
    };
    if (!Run(qMin(2000, Count)))
        return -1;
    QElapsedTimer Timer;
    Timer.start();
    if (!Run(Count))
        return -1;
    return Count / (Timer.nsecsElapsed() / 1e9);
}

// Ours and theirs measured in turn, in five blocks each of the requests, so
// that both meet the host's same minutes: each side's rate over all its
// blocks (requests per second), -1 on failure.
std::pair<double, double> Alternated(std::function<double(int)> const &Ours, std::function<double(int)> const &Theirs)
{
    int const Blocks = 5;
    int const Count = qMax(1000, Requests / Blocks);
    double OursSeconds = 0;
    double TheirsSeconds = 0;
    for (int Block = 0; Block < Blocks; ++Block)
    {
        double const OursRate = Ours(Count);
        double const TheirsRate = Theirs(Count);
        if (OursRate <= 0 || TheirsRate <= 0)
            return {-1, -1};
        OursSeconds += Count / OursRate;
        TheirsSeconds += Count / TheirsRate;
    }
    return {Blocks * Count / OursSeconds, Blocks * Count / TheirsSeconds};
}

// A plain blocking client over the system's sockets, as small as a client
// in C can be (the same for both servers): Depth requests in one write, then
// reads until Depth lines holding Mark came back; Count round trips after a
// warm-up of 2000. Requests per second, -1 on failure.
double PlainRoundTrips(quint16 Port, QByteArray const &Request, QByteArray const &Mark, int Depth, int Count,
                       char Terminator = '\n')
{
    int const Fd = DrxTest::ConnectLoopback(Port, 0, true);
    if (Fd < 0)
        return -1;
    QByteArray Batch;
    for (int Position = 0; Position < Depth; ++Position)
        Batch += Request;
    std::vector<char> Buffer(1 << 16);
    size_t Kept = 0;
    auto Run = [&](int Rounds) {
        for (int Round = 0; Round < Rounds; Round += Depth)
        {
            if (::write(Fd, Batch.constData(), size_t(Batch.size())) != Batch.size())
                return false;
            int Answers = 0;
            while (Answers < Depth)
            {
                ssize_t const Got = ::read(Fd, Buffer.data() + Kept, Buffer.size() - Kept);
                if (Got <= 0)
                    return false;
                size_t const End = Kept + size_t(Got);
                size_t Start = 0;
                while (char const *Line =
                           static_cast<char const *>(std::memchr(Buffer.data() + Start, Terminator, End - Start)))
                {
                    size_t const Stop = size_t(Line - Buffer.data());
                    if (std::search(Buffer.data() + Start, Buffer.data() + Stop, Mark.constData(),
                                    Mark.constData() + Mark.size()) != Buffer.data() + Stop)
                        ++Answers;
                    Start = Stop + 1;
                }
                Kept = End - Start;
                std::memmove(Buffer.data(), Buffer.data() + Start, Kept);
                if (Kept == Buffer.size())
                    return false;
            }
        }
        return true;
    };
    double Rate = -1;
    if (Run(qMin(2000, Count)))
    {
        qint64 const Begin = NowNs();
        if (Run(Count))
            Rate = Count / ((NowNs() - Begin) / 1e9);
    }
    ::close(Fd);
    return Rate;
}

// -------------------------------------------------------------- draxim ----

struct StartFigures
{
    double FirstMs = -1;
    // The first answer to a get that needs the device built (DVlab).
    double FirstGetMs = -1;
    double ReadyMs = -1;
};

// Starts draxim on S: ms from process start to the first answer to SYrdy,
// to the answer of a DVlab get sent then, and to SYrdy1.
StartFigures StartDevice(DrxTest::Device &Device, DrxTest::Session const &S)
{
    StartFigures Result;
    Device.Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer Timer;
    Timer.start();
    Device.Process.start(DraximExe, {S.Path() + "/"});
    if (!Device.Process.waitForStarted(10000) || !ConnectRetry(Device.Socket, S.QvpPort, Timer, 60000))
        return Result;
    Result.FirstMs = FirstAnswer(Device.Socket, "SYrdy\n", "SYrdy", Timer, 60000);
    if (Result.FirstMs >= 0)
        Result.FirstGetMs = FirstAnswer(Device.Socket, "DVlab\n", "DVlab", Timer, 60000);
    if (Device.WaitReady())
        Result.ReadyMs = static_cast<double>(Timer.elapsed());
    return Result;
}

int CountBankFolders(QString const &Session, bool WithFile)
{
    int Count = 0;
    QDirIterator It(Session + "/QV_USER_INTERNAL/SaveVarFileBank", QDir::Dirs | QDir::NoDotAndDotDot);
    while (It.hasNext())
    {
        QString const Folder = It.next();
        if (!WithFile || !QDir(Folder).entryList({"*.json"}, QDir::Files).isEmpty())
            ++Count;
    }
    return Count;
}

// Writes a value away from its default into every persistent external
// variable that has a QVP code (first position of indexed ones), from the
// catalogue's table; the number of writes sent.
int PopulateBanks(DrxTest::Device &Device)
{
    QHash<QByteArray, int> DimCount;
    QList<QByteArray> const IndexRows =
        DrxTest::ReadFile(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/indexes.tsv")).split('\n');
    for (QByteArray const &Row : IndexRows)
    {
        QList<QByteArray> const Cells = Row.split('\t');
        if (Cells.size() >= 3)
            DimCount.insert(Cells.at(1), Cells.at(2).split(',').size());
    }
    QList<QByteArray> const Rows =
        DrxTest::ReadFile(QStringLiteral(DRX_SOURCE_DIR "/catalogue/data/external.tsv")).split('\n');
    QList<QByteArray> const Header = Rows.value(0).split('\t');
    int const Code = Header.indexOf("code"), Type = Header.indexOf("class_var_type"), Index = Header.indexOf("index"),
              Min = Header.indexOf("min"), Max = Header.indexOf("max"), Default = Header.indexOf("default"),
              Level = Header.indexOf("mem_level"), StrLen = Header.indexOf("str_len");
    int Sent = 0;
    for (int RowNumber = 1; RowNumber < Rows.size(); ++RowNumber)
    {
        QList<QByteArray> const Cells = Rows.at(RowNumber).split('\t');
        if (Cells.size() < Header.size() || Cells.at(Level).isEmpty() || Cells.at(Code).size() != 5)
            continue;
        QByteArray const Kind = Cells.at(Type);
        QByteArray Value;
        if (Kind == "STRING")
            Value = Cells.at(StrLen).toInt() >= 2 || Cells.at(StrLen).isEmpty() ? "\"b1\"" : "\"b\"";
        else if (Kind == "BOOL")
            Value = Cells.at(Default) == "1" ? "0" : "1";
        else if (Kind == "BYTE" || Kind == "WORD" || Kind == "DWORD" || Kind == "SWORD" || Kind == "SDWORD" ||
                 Kind == "FLOAT")
            Value = Cells.at(Default) == Cells.at(Min) ? Cells.at(Max) : Cells.at(Min);
        if (Value.isEmpty())
            continue;
        QByteArray Position;
        for (int Dim = 0; Dim < DimCount.value(Cells.at(Index), 0); ++Dim)
            Position += "0,";
        Device.Send(Position + Value + Cells.at(Code));
        ++Sent;
        if (Sent % 50 == 0)
            Device.Ask("SYrdy", "SYrdy", 20000);
    }
    Device.Ask("SYrdy", "SYrdy", 20000);
    return Sent;
}

// The first answer has no goal any more: the ports listen once the device
// is built, and a client waits for SYrdy1, a second later.
char const StartUpGoal[] = "";

// ms from process start to the first answer of a plain Python client that
// polls the port (bench/speed/first_answer.py), -1 on failure.
double PolledFirstAnswer(QStringList const &Arguments)
{
    QProcess Client;
    Client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Client.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(DRX_SOURCE_DIR "/bench/speed/first_answer.py")} + Arguments);
    if (!Client.waitForFinished(180000))
    {
        Client.kill();
        Client.waitForFinished();
        return -1;
    }
    bool Ok = false;
    double const Ms = Client.readAllStandardOutput().trimmed().toDouble(&Ok);
    return Ok && Client.exitCode() == 0 ? Ms : -1;
}

// First starts ever with the Python client, redis started and polled the
// same way in turn; each draxim is left to get ready before it is stopped.
void StartUpPolled()
{
    int const Runs = 21;
    std::vector<double> Draxim, RedisMs;
    for (int Run = 0; Run < Runs; ++Run)
    {
        quint16 const RedisPort = DrxTest::FreePort();
        RedisMs.push_back(PolledFirstAnswer({"--port",       QString::number(RedisPort),
                                             "--send",       "PING\\r\\n",
                                             "--expect",     "+PONG",
                                             "--",           "redis-server",
                                             "--bind",       "127.0.0.1",
                                             "--port",       QString::number(RedisPort),
                                             "--save",       "",
                                             "--appendonly", "no",
                                             "--daemonize",  "no",
                                             "--loglevel",   "warning"}));
        DrxTest::Session S;
        Draxim.push_back(
            PolledFirstAnswer({"--port", QString::number(S.QvpPort), "--send", "SYrdy\\n", "--expect", "SYrdy",
                               "--ready", "SYrdy1", "--stop", "2SHsre\\n", "--", DraximExe, S.Path() + "/"}));
    }
    std::printf("\nstart-up, Python client polling, median of %d runs (ms)  draxim   redis    ratio\n", Runs);
    Row("first start ever: first answer", DrxBench::Median(Draxim), DrxBench::Median(RedisMs), "ms", StartUpGoal);
    std::printf("each start to its first answer (ms):\n  first     ");
    for (double Value : Draxim)
        std::printf(" %6.1f", Value);
    std::printf("\n  redis     ");
    for (double Value : RedisMs)
        std::printf(" %6.1f", Value);
    std::printf("\n");
}

// redis starts between draxim's, so that both meet the same load of the
// machine; 0.1 ms resolution.
void StartUp(Redis &R)
{
    // Single starts swing by 2x on a shared machine: the median of 7 moved by
    // 4-5 ms between runs of one tree, that of 21 by 1-2 ms.
    int const Runs = 21;
    std::vector<double> RedisMs;
    auto RedisStart = [&R, &RedisMs] {
        RedisMs.push_back(R.Start());
        R.Stop();
    };
    std::vector<double> FirstEver, FirstEverReady, Fresh, FreshReady, Populated, PopulatedReady;
    std::vector<double> FirstEverGet, FreshGet, PopulatedGet;
    int Folders = 0, FoldersWithFile = 0, Writes = 0;
    for (int Run = 0; Run < Runs; ++Run)
    {
        DrxTest::Session S;
        RedisStart();
        {
            DrxTest::Device Device;
            StartFigures const F = StartDevice(Device, S);
            FirstEver.push_back(F.FirstMs);
            FirstEverGet.push_back(F.FirstGetMs);
            FirstEverReady.push_back(F.ReadyMs);
            Device.Shutdown(2);
        }
        {
            DrxTest::Device Device;
            StartFigures const F = StartDevice(Device, S);
            Fresh.push_back(F.FirstMs);
            FreshGet.push_back(F.FirstGetMs);
            FreshReady.push_back(F.ReadyMs);
            if (Run == 0)
                Writes = PopulateBanks(Device);
            Device.Shutdown(2);
        }
        if (Run > 0)
            continue;
        Folders = CountBankFolders(S.Path(), false);
        FoldersWithFile = CountBankFolders(S.Path(), true);
        // BENCH_SPEED_KEEP=<folder>: a copy of the populated session, for profiling its restarts.
        if (QString const Keep = qEnvironmentVariable("BENCH_SPEED_KEEP"); !Keep.isEmpty())
            QProcess::execute("cp", {"-a", S.Path() + "/.", Keep});
        for (int Restart = 0; Restart < Runs; ++Restart)
        {
            RedisStart();
            DrxTest::Device Device;
            StartFigures const F = StartDevice(Device, S);
            Populated.push_back(F.FirstMs);
            PopulatedGet.push_back(F.FirstGetMs);
            PopulatedReady.push_back(F.ReadyMs);
            Device.Shutdown(2);
        }
    }
    std::printf("\nstart-up, median of %d runs (ms)               draxim        redis    ratio\n", Runs);
    double const RedisMedian = DrxBench::Median(RedisMs);
    Row("first start ever: first answer", DrxBench::Median(FirstEver), RedisMedian, "ms", StartUpGoal);
    Row("fresh session: first answer", DrxBench::Median(Fresh), RedisMedian, "ms", StartUpGoal);
    Row("populated banks: first answer", DrxBench::Median(Populated), RedisMedian, "ms", StartUpGoal);
    Row("first start ever: first get", DrxBench::Median(FirstEverGet), RedisMedian, "ms", "");
    Row("fresh session: first get", DrxBench::Median(FreshGet), RedisMedian, "ms", "");
    Row("populated banks: first get", DrxBench::Median(PopulatedGet), RedisMedian, "ms", "");
    Row("first start ever: SYrdy1", DrxBench::Median(FirstEverReady), 0, "ms", "");
    Row("fresh session: SYrdy1", DrxBench::Median(FreshReady), 0, "ms", "");
    Row("populated banks: SYrdy1", DrxBench::Median(PopulatedReady), 0, "ms", "");
    std::printf("populated session: %d writes, %d bank folders, %d with a stored file\n", Writes, Folders,
                FoldersWithFile);
    // Every start, in the order made: a slow start stands out from a slow run.
    auto Starts = [](char const *Name, std::vector<double> const &Values) {
        std::printf("  %-10s", Name);
        for (double Value : Values)
            std::printf(" %6.1f", Value);
        std::printf("\n");
    };
    std::printf("each start to its first answer (ms):\n");
    Starts("first", FirstEver);
    Starts("fresh", Fresh);
    Starts("populated", Populated);
    Starts("first get", FirstEverGet);
    Starts("fresh get", FreshGet);
    Starts("pop. get", PopulatedGet);
    Starts("redis", RedisMs);
    StartUpPolled();
}

// The plain client's round trips: SYrdy against redis's PING, the same
// client for both.
void PlainQvp(Redis &R, DrxTest::Session const &S)
{
    std::printf("\nQVP, a plain client, %d round trips (per second)  draxim        redis    ratio\n", Requests);
    for (int Depth : {1, 16})
    {
        auto const [Ours, Theirs] =
            Alternated([&](int Count) { return PlainRoundTrips(S.QvpPort, "SYrdy\n", "SYrdy", Depth, Count); },
                       [&](int Count) { return PlainRoundTrips(R.Port, "PING\r\n", "+PONG", Depth, Count); });
        Row(Depth == 1 ? "SYrdy / PING unpipelined" : "SYrdy / PING pipelined 16", Ours, Theirs, "/s",
            Depth == 1 ? "(goal >= 0.9x)" : "(goal >= 0.8x)");
    }
}

// A QVP client that reads and drops everything the device sends it, on a
// thread of its own, while it lives.
class ListeningClient
{
public:
    explicit ListeningClient(quint16 Port) : Fd(DrxTest::ConnectLoopback(Port))
    {
        if (Fd >= 0)
            Thread = std::thread([this] {
                char Buffer[65536];
                pollfd Polled{Fd, POLLIN, 0};
                while (!Stop)
                    if (::poll(&Polled, 1, 50) > 0 && ::recv(Fd, Buffer, sizeof Buffer, 0) <= 0)
                        return;
            });
    }
    ~ListeningClient()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        if (Fd >= 0)
            ::close(Fd);
    }

private:
    int const Fd;
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// One client alone on each server, as redis's figures are; then a set with
// one more client connected, to which the device sends each change.
void Qvp(Redis &R, DrxTest::Session const &S)
{
    struct Case
    {
        char const *Name;
        QByteArray Request;
        QByteArray RedisRequest;
        char const *Test;
        int Depth;
        char const *Goal;
    };
    QList<Case> const Cases{{"get unpipelined", "DVlab\n", "GET bench\r\n", "get", 1, "(goal >= 0.9x)"},
                            {"set unpipelined", "\"bench\"DVlab\n", "SET bench b\r\n", "set", 1, "(goal >= 0.9x)"},
                            {"get pipelined 16", "DVlab\n", "GET bench\r\n", "get", 16, "(goal >= 0.8x)"},
                            {"set pipelined 16", "\"bench\"DVlab\n", "SET bench b\r\n", "set", 16, "(goal >= 0.8x)"}};
    std::printf("\nQVP, one client, %d requests (per second)       draxim        redis    ratio\n", Requests);
    for (Case const &C : Cases)
    {
        QByteArray const RedisMark = C.Test == QByteArray("get") ? "$" : "+OK";
        auto const [Ours, SameClient] =
            Alternated([&](int Count) { return RoundTrips(S.QvpPort, C.Request, "DVlab", C.Depth, Count); },
                       [&](int Count) { return RoundTrips(R.Port, C.RedisRequest, RedisMark, C.Depth, Count); });
        double const Theirs = R.Benchmark(C.Test, C.Depth);
        Row(QByteArray(C.Name).append(", same client").constData(), Ours, SameClient, "/s", C.Goal);
        Row(QByteArray(C.Name).append(" (redis-benchmark)").constData(), Ours, Theirs, "/s", "");
        if (C.Depth == 1 && C.Test == QByteArray("set"))
        {
            ListeningClient Other(S.QvpPort);
            double const Heard = RoundTrips(S.QvpPort, C.Request, "DVlab", C.Depth);
            Row("set unpipelined, a client listening", Heard, SameClient, "/s", "");
        }
    }
}

// ------------------------------------------------------------- fan-out ----

// Clients that note when they see each numbered value "F<n>" of the label.
// One thread serves every client of a group through poll(), as
// redis-benchmark serves its clients from one event loop; a group of one
// client is the thread-per-client load of earlier rounds.
class Receivers
{
public:
    struct T_CLIENT
    {
        T_CLIENT(quint16 Port, bool Json, int Count) : Port(Port), Json(Json), Seen(static_cast<size_t>(Count))
        {
            for (auto &Time : Seen)
                Time = 0;
        }
        quint16 Port;
        bool Json;
        int Fd = -1;
        QByteArray Buffer;
        std::vector<std::atomic<qint64>> Seen;
    };

    Receivers(std::vector<std::pair<quint16, bool>> const &Ends, int Count)
    {
        for (auto const &End : Ends)
            Clients.emplace_back(new T_CLIENT(End.first, End.second, Count));
    }
    ~Receivers() { Finish(); }
    void Start()
    {
        Thread = std::thread([this] { Run(); });
    }
    void Finish()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        for (auto &Client : Clients)
            if (Client->Fd >= 0)
            {
                ::close(Client->Fd);
                Client->Fd = -1;
            }
    }
    std::vector<std::unique_ptr<T_CLIENT>> Clients;
    std::atomic<bool> Connected{false};

private:
    static int Connect(quint16 Port)
    {
        int const Fd = DrxTest::ConnectLoopback(Port);
        if (Fd < 0)
            return -1;
        ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) | O_NONBLOCK);
        return Fd;
    }
    static void Note(T_CLIENT &Client, qint64 Now)
    {
        QByteArray const Mark = Client.Json ? QByteArray("label\",\"value\":\"F") : QByteArray("DVlab\"F");
        char const End = Client.Json ? '\x04' : '\n';
        QByteArray &Buffer = Client.Buffer;
        int Start = 0;
        int Close = 0;
        while ((Close = Buffer.indexOf(End, Start)) >= 0)
        {
            int const At = Buffer.indexOf(Mark, Start);
            if (At >= 0 && At < Close)
            {
                int const Number = Buffer.mid(At + Mark.size(), Close - At - Mark.size()).split('"').value(0).toInt();
                if (Number >= 0 && Number < static_cast<int>(Client.Seen.size()) &&
                    Client.Seen[static_cast<size_t>(Number)] == 0)
                    Client.Seen[static_cast<size_t>(Number)] = Now;
            }
            Start = Close + 1;
        }
        Buffer.remove(0, Start);
    }
    void Run()
    {
        std::vector<pollfd> Polled;
        for (auto &Client : Clients)
        {
            Client->Fd = Connect(Client->Port);
            if (Client->Fd < 0)
                return;
            Polled.push_back({Client->Fd, POLLIN, 0});
        }
        Connected = true;
        char Chunk[65536];
        while (!Stop)
        {
            if (::poll(Polled.data(), Polled.size(), 20) <= 0)
                continue;
            qint64 const Now = NowNs();
            for (size_t Position = 0; Position < Polled.size(); ++Position)
            {
                if ((Polled[Position].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                T_CLIENT &Client = *Clients[Position];
                ssize_t Read;
                while ((Read = ::read(Client.Fd, Chunk, sizeof Chunk)) > 0)
                    Client.Buffer.append(Chunk, static_cast<int>(Read));
                if (Read == 0)
                    Polled[Position].events = 0;
                Note(Client, Now);
            }
        }
    }
    std::atomic<bool> Stop{false};
    std::thread Thread;
};

// OneLoop: the 14 receiving clients share one thread; otherwise each has its own.
void FanOut(DrxTest::Device &Device, DrxTest::Session const &S, bool OneLoop)
{
    int const Single = 1000;
    int const SustainedSeconds = 10;
    int const Sustained = 1000 * SustainedSeconds;
    int const Count = Single + Sustained;
    std::vector<std::pair<quint16, bool>> Ends;
    for (int Qvp = 0; Qvp < 4; ++Qvp)
        Ends.emplace_back(S.QvpPort, false);
    for (int Qvj = 0; Qvj < 10; ++Qvj)
        Ends.emplace_back(S.QvjPort, true);
    std::vector<std::unique_ptr<Receivers>> Groups;
    if (OneLoop)
        Groups.emplace_back(new Receivers(Ends, Count));
    else
        for (auto const &End : Ends)
            Groups.emplace_back(new Receivers({End}, Count));
    std::vector<Receivers::T_CLIENT *> Clients;
    for (auto &Group : Groups)
    {
        for (auto &Client : Group->Clients)
            Clients.push_back(Client.get());
        Group->Start();
    }
    DrxTest::WaitFor(
        [&] {
            return std::all_of(Groups.begin(), Groups.end(),
                               [](std::unique_ptr<Receivers> const &G) { return G->Connected.load(); });
        },
        20000);
    QThread::msleep(500);
    Device.Pending();
    std::vector<qint64> Written(static_cast<size_t>(Count), 0);
    auto AllSeen = [&](int Number) {
        for (auto &Client : Clients)
            if (Client->Seen[static_cast<size_t>(Number)] == 0)
                return false;
        return true;
    };
    auto Latency = [&](int Number) {
        qint64 Last = 0;
        for (auto &Client : Clients)
            Last = qMax<qint64>(Last, Client->Seen[static_cast<size_t>(Number)]);
        return (Last - Written[static_cast<size_t>(Number)]) / 1e6;
    };
    // One write at a time, the next after every client has it.
    std::vector<double> Single_;
    int Lost = 0;
    for (int Number = 0; Number < Single; ++Number)
    {
        Written[static_cast<size_t>(Number)] = NowNs();
        Device.Socket.write("\"F" + QByteArray::number(Number) + "\"DVlab\n");
        Device.Socket.flush();
        QElapsedTimer Wait;
        Wait.start();
        while (!AllSeen(Number) && Wait.elapsed() < 5000)
        {
            Device.Socket.waitForReadyRead(0);
            Device.Socket.readAll();
            std::this_thread::yield();
        }
        if (!AllSeen(Number))
            ++Lost;
        else
            Single_.push_back(Latency(Number));
        QThread::usleep(500);
    }
    std::printf("\nfan-out of one write to 5 QVP and 10 QVJ clients (writer's echo not counted), %s\n",
                OneLoop ? "the receiving clients on one event loop" : "a thread per receiving client");
    Row("one write: p50 to the last client", DrxBench::Percentile(Single_, 0.5), 0, "ms", "");
    Row("one write: p99 to the last client", DrxBench::Percentile(Single_, 0.99), 0, "ms", "(goal < 2 ms)");
    if (Lost > 0)
        std::printf("one write: %d of %d never reached every client\n", Lost, Single);

    // 1000 changes a second on a fixed schedule.
    qint64 const RssBefore = Device.MemoryKb("VmRSS");
    qint64 RssHalf = -1;
    qint64 const Begin = NowNs();
    for (int Step = 0; Step < Sustained; ++Step)
    {
        int const Number = Single + Step;
        qint64 const Due = Begin + static_cast<qint64>(Step) * 1000000;
        while (NowNs() < Due)
        {
            Device.Socket.waitForReadyRead(0);
            Device.Socket.readAll();
            if (Due - NowNs() > 200000)
                QThread::usleep(100);
        }
        Written[static_cast<size_t>(Number)] = NowNs();
        Device.Socket.write("\"F" + QByteArray::number(Number) + "\"DVlab\n");
        Device.Socket.flush();
        if (Step == Sustained / 2)
            RssHalf = Device.MemoryKb("VmRSS");
    }
    qint64 const SentNs = NowNs() - Begin;
    QElapsedTimer Drain;
    Drain.start();
    while (!AllSeen(Count - 1) && Drain.elapsed() < 20000)
    {
        Device.Socket.waitForReadyRead(10);
        Device.Socket.readAll();
    }
    qint64 const DoneNs = NowNs() - Begin;
    std::vector<double> Under;
    int Missing = 0;
    // BENCH_FANOUT_DUMP=<file>: each write's time since the first and its latency, for finding what delays them.
    QFile Dump(qEnvironmentVariable("BENCH_FANOUT_DUMP"));
    if (!Dump.fileName().isEmpty())
        Dump.open(QIODevice::WriteOnly);
    for (int Step = 0; Step < Sustained; ++Step)
        if (AllSeen(Single + Step))
        {
            Under.push_back(Latency(Single + Step));
            if (Dump.isOpen())
                Dump.write(QByteArray::number((Written[static_cast<size_t>(Single + Step)] - Begin) / 1e6, 'f', 3) +
                           " " + QByteArray::number(Under.back(), 'f', 3) + "\n");
        }
        else
            ++Missing;
    qint64 const RssAfter = Device.MemoryKb("VmRSS");
    for (auto &Group : Groups)
        Group->Finish();
    std::printf("sustained: %d changes sent in %.2f s, all received after %.2f s, %d not received by every "
                "client\n",
                Sustained, SentNs / 1e9, DoneNs / 1e9, Missing);
    Row("sustained 1000/s: p50 to the last client", DrxBench::Percentile(Under, 0.5), 0, "ms", "");
    Row("sustained 1000/s: p99 to the last client", DrxBench::Percentile(Under, 0.99), 0, "ms", "(goal < 2 ms)");
    std::printf("sustained: resident %lld KiB before, %lld KiB half-way, %lld KiB after (goal: no growth)\n", RssBefore,
                RssHalf, RssAfter);
}

// ----------------------------------------------------------------- QVJ ----

// Reads SYrdy every 10 ms on QVP and keeps the longest wait.
class Pinger
{
public:
    explicit Pinger(quint16 Port) : Thread([this, Port] { Run(Port); }) {}
    ~Pinger() { Finish(); }
    qint64 Finish()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        return LongestMs;
    }
    std::atomic<bool> Started{false};

private:
    void Run(quint16 Port)
    {
        QTcpSocket Socket;
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        if (!Socket.waitForConnected(5000))
            return;
        Started = true;
        QByteArray Buffer;
        while (!Stop)
        {
            QElapsedTimer Timer;
            Timer.start();
            Socket.write("SYrdy\n");
            Socket.flush();
            while (!Buffer.contains("SYrdy") && Socket.waitForReadyRead(60000))
                Buffer += Socket.readAll();
            Buffer.clear();
            LongestMs = qMax<qint64>(LongestMs, Timer.elapsed());
            QThread::msleep(10);
        }
    }
    std::atomic<bool> Stop{false};
    std::atomic<qint64> LongestMs{0};
    std::thread Thread;
};

// A plain blocking client's get of the whole device-object tree while the
// Pinger reads SYrdy every 10 ms: ms to the answer's last byte, its bytes,
// the other client's longest wait; -1 ms on failure.
struct WholeTreeFigures
{
    double LastByteMs = -1;
    qint64 Bytes = 0;
    qint64 LongestWaitMs = -1;
};

WholeTreeFigures WholeTreeGet(DrxTest::Session const &S)
{
    WholeTreeFigures Result;
    Pinger Other(S.QvpPort);
    DrxTest::WaitFor([&] { return Other.Started.load(); }, 10000);
    int const Fd = DrxTest::ConnectLoopback(S.QvjPort);
    if (Fd < 0)
        return Result;
    QThread::msleep(300);
    std::vector<char> Chunk(4 * 1024 * 1024);
    // Pushes may come first: the answer starts with the root's path.
    QByteArray const Opening = "{\"path\":\"DeviceObject\"";
    QByteArray const Request = "{\"op\":\"get\",\"path\":\"DeviceObject\"}\x04";
    qint64 const Begin = NowNs();
    bool Done = ::write(Fd, Request.constData(), size_t(Request.size())) != Request.size();
    QByteArray Head;
    bool InAnswer = false;
    while (!Done)
    {
        ssize_t const Got = ::read(Fd, Chunk.data(), Chunk.size());
        if (Got <= 0)
            break;
        char const *From = Chunk.data();
        size_t Size = size_t(Got);
        if (!InAnswer)
        {
            Head.append(From, int(Size));
            int const At = Head.indexOf(Opening);
            if (At < 0)
            {
                Head = Head.right(Opening.size());
                continue;
            }
            InAnswer = true;
            int const End = Head.indexOf('\x04', At);
            Result.Bytes += (End >= 0 ? End + 1 : Head.size()) - At;
            Done = End >= 0;
            if (Done)
                Result.LastByteMs = (NowNs() - Begin) / 1e6;
            continue;
        }
        void const *End = std::memchr(From, '\x04', Size);
        if (End != nullptr)
        {
            Result.Bytes += static_cast<char const *>(End) - From + 1;
            Result.LastByteMs = (NowNs() - Begin) / 1e6;
            Done = true;
        }
        else
            Result.Bytes += qint64(Size);
    }
    ::close(Fd);
    Result.LongestWaitMs = Other.Finish();
    return Result;
}

// A Python client's get of the whole tree, and Python's json.dumps of the
// same document (qvj_vs_python.py): its "name value" lines.
QHash<QByteArray, QByteArray> PythonWholeTree(quint16 QvjPort)
{
    QHash<QByteArray, QByteArray> Figures;
    QProcess Python;
    Python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Python.start("python3", {QStringLiteral(DRX_SOURCE_DIR "/bench/speed/qvj_vs_python.py"), QString::number(QvjPort)});
    if (!Python.waitForFinished(600000))
    {
        Python.kill();
        Python.waitForFinished();
        return Figures;
    }
    for (QByteArray const &Line : Python.readAllStandardOutput().split('\n'))
    {
        QList<QByteArray> const Cells = Line.split(' ');
        if (Cells.size() == 2)
            Figures.insert(Cells.at(0), Cells.at(1));
    }
    return Figures;
}

void Qvj(DrxTest::Session const &S)
{
    std::printf("\nQVJ get of the whole tree (ms)                  draxim       python    ratio\n");
    // Three gets, as Python's dumps is timed three times: the median's last
    // byte, the longest of the other client's waits.
    std::vector<double> LastBytes;
    WholeTreeFigures Tree;
    for (int Get = 0; Get < 3; ++Get)
    {
        WholeTreeFigures const One = WholeTreeGet(S);
        LastBytes.push_back(One.LastByteMs);
        Tree.Bytes = One.Bytes;
        Tree.LongestWaitMs = qMax(Tree.LongestWaitMs, One.LongestWaitMs);
    }
    Tree.LastByteMs = DrxBench::Minimum(LastBytes) < 0 ? -1 : DrxBench::Median(LastBytes);
    QHash<QByteArray, QByteArray> const Python = PythonWholeTree(S.QvjPort);
    double const Dumps = Python.value("dumps_ms", "-1").toDouble();
    std::printf("gets' last bytes: %.1f, %.1f, %.1f ms\n", LastBytes[0], LastBytes[1], LastBytes[2]);
    std::printf("answer: %lld bytes; Python's json.dumps of it: median %s ms, best %s ms of 3, the same bytes: %s\n",
                Tree.Bytes, Python.value("dumps_ms", "-").constData(), Python.value("dumps_best_ms", "-").constData(),
                Python.value("same_bytes", "-").constData());
    Row("last byte, median of 3", Tree.LastByteMs, 0, "ms", "(goal <= 250 ms)");
    Row("last byte / Python's json.dumps", Tree.LastByteMs, Dumps, "ms", "(goal <= 0.1x)");
    Row("Python client / Python's json.dumps", Python.value("client_ms", "-1").toDouble(), Dumps, "ms",
        "(goal <= 0.1x)");
    Row("other client's longest wait", double(Tree.LongestWaitMs), 0, "ms", "(goal <= 20 ms)");
    // The QVP get measured again, in turn with the QVJ one.
    auto const [Leaf, QvpGet] = Alternated(
        [&](int Count) {
            return RoundTrips(S.QvjPort, "{\"op\":\"get\",\"path\":\"DeviceObject/system/@props/label\"}\x04",
                              "label\",\"value\"", 1, Count, '\x04');
        },
        [&](int Count) { return RoundTrips(S.QvpPort, "DVlab\n", "DVlab", 1, Count); });
    Row("QVJ get of one leaf vs QVP get unpipelined", Leaf, QvpGet, "/s", "(goal >= 0.9x)");
}
// Runs Case; under BENCH_SPEED_CALLGRIND the device's instructions over it
// are counted and dumped as Name.
double Counted(qint64 Pid, char const *Name, std::function<double()> const &Case)
{
    bool const Count = qEnvironmentVariableIsSet("BENCH_SPEED_CALLGRIND");
    auto Control = [Pid](QStringList Arguments) {
        QProcess Tool;
        Tool.setStandardOutputFile(QProcess::nullDevice());
        Tool.start("callgrind_control", Arguments << QString::number(Pid));
        Tool.waitForFinished(60000);
    };
    if (Count)
    {
        Control({"-z"});
        Control({"-i", "on"});
    }
    double const Rate = Case();
    if (Count)
    {
        Control({"-d", Name});
        Control({"-i", "off"});
    }
    return Rate;
}

// The request path alone: a QVP SYrdy and get, the QVJ get of one leaf, a QVP set
// (its change pushed to the bench's other client) unpipelined and 16 in
// flight.
void Leaf(DrxTest::Session const &S, qint64 Pid)
{
    std::printf("\nrequest path, %d round trips + %d of warm-up (per second)\n", Requests, qMin(2000, Requests));
    double const Ready = Counted(Pid, "qvp-syrdy", [&] { return RoundTrips(S.QvpPort, "SYrdy\n", "SYrdy", 1); });
    double const Get = Counted(Pid, "qvp-get", [&] { return RoundTrips(S.QvpPort, "DVlab\n", "DVlab", 1); });
    double const Leaf = Counted(Pid, "qvj-leaf", [&] {
        return RoundTrips(S.QvjPort, "{\"op\":\"get\",\"path\":\"DeviceObject/system/@props/label\"}\x04",
                          "label\",\"value\"", 1, 0, '\x04');
    });
    double const Set = Counted(Pid, "qvp-set", [&] { return RoundTrips(S.QvpPort, "\"bench\"DVlab\n", "DVlab", 1); });
    double const SetPipelined =
        Counted(Pid, "qvp-set-16", [&] { return RoundTrips(S.QvpPort, "\"bench\"DVlab\n", "DVlab", 16); });
    Row("QVP SYrdy", Ready, 0, "/s", "");
    Row("QVP get", Get, 0, "/s", "");
    Row("QVP set", Set, 0, "/s", "");
    Row("QVP set pipelined 16", SetPipelined, 0, "/s", "");
    Row("QVJ get of one leaf vs QVP get", Leaf, Get, "/s", "(goal >= 0.9x)");
    // The same two in ten alternating blocks of the plain client: both meet
    // the same load.
    double GetSeconds = 0;
    double LeafSeconds = 0;
    int const Block = qMax(1000, Requests / 10);
    for (int Round = 0; Round < 10; ++Round)
    {
        GetSeconds += Block / PlainRoundTrips(S.QvpPort, "DVlab\n", "DVlab", 1, Block);
        LeafSeconds +=
            Block / PlainRoundTrips(S.QvjPort, "{\"op\":\"get\",\"path\":\"DeviceObject/system/@props/label\"}\x04",
                                    "label\",\"value\"", 1, Block, '\x04');
    }
    Row("the same, alternating plain clients", 10 * Block / LeafSeconds, 10 * Block / GetSeconds, "/s",
        "(goal >= 0.9x)");
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    if (argc > 1)
        Requests = qMax(1000, QByteArray(argv[1]).toInt());
    DraximExe = argc > 2 ? QString::fromLocal8Bit(argv[2]) : DrxTest::DraximPath();
    if (argc > 3 && QByteArray(argv[3]) == "export")
        return BenchExport(DraximExe) ? 0 : 1;
    if (QStandardPaths::findExecutable("redis-server").isEmpty() ||
        QStandardPaths::findExecutable("redis-benchmark").isEmpty())
    {
        std::printf("redis-server and redis-benchmark are needed (Debian redis-server, redis-tools)\n");
        return 1;
    }
    bool const QvpOnly = argc > 3 && QByteArray(argv[3]) == "qvp";
    bool const StartUpOnly = argc > 3 && QByteArray(argv[3]) == "startup";
    bool const FanOutOnly = argc > 3 && QByteArray(argv[3]) == "fanout";
    bool const QvjOnly = argc > 3 && QByteArray(argv[3]) == "qvj";
    bool const LeafOnly = argc > 3 && QByteArray(argv[3]) == "leaf";
    std::printf("draxim: %s\n", qPrintable(DraximExe));
    Redis R;
    if (!QvpOnly && !FanOutOnly && !QvjOnly && !LeafOnly)
        StartUp(R);
    if (StartUpOnly)
        return 0;
    if (R.Start() < 0)
    {
        std::printf("redis-server did not start\n");
        return 1;
    }
    DrxTest::Session S;
    DrxTest::Device Device;
    if (StartDevice(Device, S).ReadyMs < 0)
    {
        std::printf("draxim did not get ready\n");
        return 1;
    }
    QThread::msleep(1000);
    Device.Pending();
    if (LeafOnly)
    {
        Leaf(S, Device.Process.processId());
        return Device.Shutdown(2) == 0 ? 0 : 1;
    }
    if (!FanOutOnly)
    {
        // The round trips meet one client alone, as redis's do.
        Device.Socket.abort();
        PlainQvp(R, S);
        Qvp(R, S);
        if (!Device.Connect(S))
        {
            std::printf("draxim's QVP port did not take the bench's client back\n");
            return 1;
        }
    }
    if (!QvpOnly && !QvjOnly)
    {
        FanOut(Device, S, true);
        FanOut(Device, S, false);
    }
    if (!QvpOnly && !FanOutOnly)
        Qvj(S);
    std::printf("resident memory of draxim at the end: %lld KiB\n", Device.MemoryKb("VmRSS"));
    bool const Stopped = Device.Shutdown(2) == 0;
    bool const Exported = QvpOnly || FanOutOnly || QvjOnly || BenchExport(DraximExe);
    return Stopped && Exported ? 0 : 1;
}
