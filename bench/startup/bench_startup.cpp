// Start-up of draxim: time until the end of the initialisers is traced, time
// from process start to the first QVP answer (SYrdy answered at all, then
// SYrdy1) on a fresh session and on a restart with populated banks, and
// resident memory once ready. Ready includes the interface manager's LAN
// settings manager with its three unopened servers.
#include "benchstats.h"
#include "drxdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <vector>

namespace
{
QByteArray InfoText(QString const &Folder)
{
    QStringList const Files = QDir(Folder).entryList({"*_INFO_*.log"}, QDir::Files);
    if (Files.isEmpty())
        return {};
    QFile File(Folder + "/" + Files.first());
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

using DrxTest::FreePort;

// A session with its own free ports and a web server stand-in that ends with
// its parent.
quint16 PrepareSession(QString const &Root)
{
    DrxTest::WriteFile(Root + "/QV_APPS/webapp-bundle/dist/server/server.app.js", DrxTest::IdleWebServer);
    quint16 const Qvp = FreePort();
    QFile Ini(Root + "/settings.ini");
    Ini.open(QIODevice::WriteOnly);
    Ini.write(QString("PORT=%1\nQVJ_EXT_PORT=%2\nQVJ_INT_PORT=%3\nQVP_INT_PORT=%4\n"
                      "QV_TK880_1_PORT=%5\nQV_TK880_2_PORT=%6\nQV_TK880_3_PORT=%7\n")
                  .arg(FreePort())
                  .arg(FreePort())
                  .arg(FreePort())
                  .arg(Qvp)
                  .arg(FreePort())
                  .arg(FreePort())
                  .arg(FreePort())
                  .toLatin1());
    return Qvp;
}

// Sends one line and returns the first answer line starting with Code, or
// an empty array when none comes within TimeoutMs.
QByteArray Ask(QTcpSocket &Socket, QByteArray const &Line, QByteArray const &Code, int TimeoutMs)
{
    Socket.write(Line + "\n");
    Socket.flush();
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        while (Socket.canReadLine())
        {
            QByteArray const Answer = Socket.readLine().trimmed();
            if (Answer.startsWith(Code))
                return Answer;
        }
        Socket.waitForReadyRead(5);
    }
    return {};
}

struct Figures
{
    qint64 FirstAnswerMs = -1;
    qint64 ReadyMs = -1;
    long ResidentKiB = -1;
};

// Starts draxim on Root and measures until SYrdy1; leaves it running, with
// Socket connected, for the caller to shut down.
Figures Measure(QProcess &Draxim, QTcpSocket &Socket, QString const &Root, quint16 Qvp)
{
    Figures Result;
    QElapsedTimer Timer;
    Timer.start();
    Draxim.start(DRX_DRAXIM_EXE, {Root + "/"});
    if (!Draxim.waitForStarted())
        return Result;
    while (Timer.elapsed() < 60000)
    {
        Socket.connectToHost(QHostAddress::LocalHost, Qvp);
        if (Socket.waitForConnected(200))
            break;
        Socket.abort();
        QThread::msleep(2);
    }
    while (Timer.elapsed() < 60000)
    {
        QByteArray const Answer = Ask(Socket, "SYrdy", "SYrdy", 200);
        if (!Answer.isEmpty() && Result.FirstAnswerMs < 0)
            Result.FirstAnswerMs = Timer.elapsed();
        if (Answer == "SYrdy1")
        {
            Result.ReadyMs = Timer.elapsed();
            break;
        }
        if (!Answer.isEmpty())
            QThread::msleep(2);
    }
    Result.ResidentKiB = DrxBench::StatusKiB("VmRSS", Draxim.processId());
    return Result;
}

bool Shutdown(QProcess &Draxim, QTcpSocket &Socket)
{
    Socket.write("2SHsre\n");
    Socket.flush();
    if (Draxim.waitForFinished(60000))
        return Draxim.exitStatus() == QProcess::NormalExit && Draxim.exitCode() == 0;
    Draxim.kill();
    Draxim.waitForFinished();
    return false;
}

void Print(char const *What, int Run, Figures const &F)
{
    std::printf("%s run %d: first SYrdy answer %lld ms, SYrdy1 %lld ms, resident %ld KiB\n", What, Run,
                static_cast<long long>(F.FirstAnswerMs), static_cast<long long>(F.ReadyMs), F.ResidentKiB);
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Runs = 5;
    for (int Run = 0; Run < Runs; ++Run)
    {
        QTemporaryDir Session;
        PrepareSession(Session.path());
        QElapsedTimer Timer;
        Timer.start();
        QProcess Draxim;
        Draxim.start(DRX_DRAXIM_EXE, {Session.path()});
        Draxim.waitForStarted();
        while (!InfoText(Session.filePath("QV_TRACES/draxim")).contains("MAIN INIT ENDED") && Timer.elapsed() < 30000)
            QThread::msleep(2);
        qint64 const Ms = Timer.elapsed();
        long const Rss = DrxBench::StatusKiB("VmRSS", Draxim.processId());
        std::printf("run %d: start-up traced after %lld ms, resident %ld KiB\n", Run + 1, static_cast<long long>(Ms),
                    Rss);
        std::fflush(stdout);
        Draxim.kill();
        Draxim.waitForFinished();
    }

    std::vector<qint64> FreshReady;
    std::vector<qint64> RestartReady;
    for (int Run = 0; Run < Runs; ++Run)
    {
        QTemporaryDir Session;
        quint16 const Qvp = PrepareSession(Session.path());
        {
            QProcess Draxim;
            QTcpSocket Socket;
            Figures const Fresh = Measure(Draxim, Socket, Session.path(), Qvp);
            FreshReady.push_back(Fresh.ReadyMs);
            Print("fresh session", Run + 1, Fresh);
            // Populate the banks with a few persistent values.
            Ask(Socket, "\"BENCH LABEL\"DVlab", "DVlab", 5000);
            if (!Shutdown(Draxim, Socket))
                std::printf("fresh session run %d: shutdown failed\n", Run + 1);
        }
        {
            QProcess Draxim;
            QTcpSocket Socket;
            Figures const Restart = Measure(Draxim, Socket, Session.path(), Qvp);
            QByteArray const Label = Ask(Socket, "DVlab", "DVlab", 5000);
            RestartReady.push_back(Restart.ReadyMs);
            Print("populated restart", Run + 1, Restart);
            if (Label != "DVlab\"BENCH LABEL\"")
                std::printf("populated restart run %d: label not recalled (%s)\n", Run + 1, Label.constData());
            if (!Shutdown(Draxim, Socket))
                std::printf("populated restart run %d: shutdown failed\n", Run + 1);
        }
    }
    std::printf("time to ready with the LAN settings manager and its three servers: median %lld ms fresh, "
                "%lld ms populated restart\n",
                static_cast<long long>(DrxBench::Median(FreshReady)),
                static_cast<long long>(DrxBench::Median(RestartReady)));
    return 0;
}
