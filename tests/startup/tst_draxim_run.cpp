#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <signal.h>

namespace
{
// Stand-in web server: records its arguments and process id, then idles.
const QByteArray StandInServer = QByteArray(DrxTest::WebServerStart) +
                                 "const fs = require('fs');\n"
                                 "fs.writeFileSync('webtavi-args.txt', process.argv.slice(2).join('\\n'));\n"
                                 "fs.writeFileSync('webtavi-pid.txt', String(process.pid));\n"
                                 "setInterval(() => {}, 1000);\n";
// Stand-in web server that notes the SIGTERM it gets and ends a little later
// with 0, as the real one ends once its workers have.
const QByteArray StoppableServer = QByteArray(DrxTest::WebServerStart) +
                                   "const fs = require('fs');\n"
                                   "fs.writeFileSync('webtavi-pid.txt', String(process.pid));\n"
                                   "process.on('SIGTERM', () => {\n"
                                   "  fs.writeFileSync('webtavi-term.txt', 'SIGTERM');\n"
                                   "  setTimeout(() => process.exit(0), 300);\n"
                                   "});\n"
                                   "setInterval(() => {}, 1000);\n";

void WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    File.open(QIODevice::WriteOnly);
    File.write(Data);
}

QByteArray ReadFile(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool WaitFor(std::function<bool()> const &Done, int TimeoutMs)
{
    QElapsedTimer Timer;
    Timer.start();
    while (!Done() && Timer.elapsed() < TimeoutMs)
        QTest::qWait(50);
    return Done();
}

// draxim ready on S with StoppableServer as its web server: the server's
// process id, 0 when either did not start.
qint64 StartWithStoppableServer(DrxTest::Session &S, DrxTest::Device &Device)
{
    WriteFile(S.FilePath("QV_APPS/webapp-bundle/dist/server/server.app.js"), StoppableServer);
    if (!Device.Start(S) || !Device.WaitReady() ||
        !WaitFor([&]() { return !ReadFile(S.FilePath("webtavi-pid.txt")).isEmpty(); }, 20000))
        return 0;
    return ReadFile(S.FilePath("webtavi-pid.txt")).toLongLong();
}

QString InfoFile(QString const &Folder)
{
    QStringList const Files = QDir(Folder).entryList({"*_INFO_*.log"}, QDir::Files);
    return Files.size() == 1 ? Folder + "/" + Files.first() : QString();
}
}

class TestDraximRun : public QObject
{
    Q_OBJECT
private slots:
    void startsTracesAndWebServer()
    {
        if (!QFileInfo::exists(QFileInfo(DRX_DRAXIM_EXE).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        QTemporaryDir Session;
        // Free ports: fixed ones are another run's of this test at the same
        // time, whose servers would answer the checks below.
        quint16 const Http = DrxTest::FreePort();
        quint16 const QvjExt = DrxTest::FreePort();
        quint16 const QvjInt = DrxTest::FreePort();
        quint16 const Qvp = DrxTest::FreePort();
        WriteFile(Session.filePath("settings.ini"),
                  QString("PORT=%1\nQVJ_EXT_PORT=%2\nQVJ_INT_PORT=%3\nQVP_INT_PORT=%4\n"
                          "QV_TK880_1_PORT=1\nQV_TK880_2_PORT=2\nQV_TK880_3_PORT=3\n")
                      .arg(Http)
                      .arg(QvjExt)
                      .arg(QvjInt)
                      .arg(Qvp)
                      .toUtf8());
        WriteFile(Session.filePath("QV_APPS/webapp-bundle/dist/server/server.app.js"), StandInServer);

        QProcess Draxim;
        Draxim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Draxim.start(DRX_DRAXIM_EXE, {Session.path() + "/"});
        QVERIFY(Draxim.waitForStarted(10000));
        QString const Traces = Session.filePath("QV_TRACES");
        QVERIFY(WaitFor([&]() { return ReadFile(InfoFile(Traces + "/draxim")).contains("[MAIN][M]MAIN INIT ENDED"); },
                        20000));
        QVERIFY(WaitFor([&]() { return !ReadFile(Session.filePath("webtavi-pid.txt")).isEmpty(); }, 20000));
        qint64 const ServerPid = ReadFile(Session.filePath("webtavi-pid.txt")).toLongLong();

        QCOMPARE(QString::fromUtf8(ReadFile(Session.filePath("webtavi-args.txt"))).split('\n'),
                 QStringList({QString("--HTTP_PORT=%1").arg(Http), QString("--QVJ_PORT=%1").arg(QvjExt),
                              QString("--BRIDGE_PORT=%1").arg(QvjInt), "--HTTP_FD=3", "--QVJ_EXT_FD=4",
                              "--TK880_1_PORT=1", "--TK880_2_PORT=2", "--TK880_3_PORT=3"}));
        QStringList Folders = QDir(Traces).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        Folders.sort();
        QCOMPARE(Folders, QStringList({"IMX_FRAME_1", "IMX_FRAME_2", "draxim"}));
        for (QString const &Folder : Folders)
        {
            QString const Info = InfoFile(Traces + "/" + Folder);
            QVERIFY2(!Info.isEmpty(), qPrintable(Folder));
            QVERIFY(QFileInfo(Traces + "/" + Folder + "/CURRENT_INFO.lnk").isSymLink());
            QVERIFY(QFileInfo(Info).fileName().startsWith("00000001_INFO_"));
        }
        QByteArray const First = ReadFile(InfoFile(Traces + "/draxim")).split('\n').first();
        QVERIFY2(First.endsWith("[MAIN][M]draxim PROGRAM START"), First.constData());

        // The control servers listen on the ports of settings.ini.
        for (quint16 Port : {Qvp, QvjInt})
        {
            QTcpSocket Socket;
            Socket.connectToHost("127.0.0.1", Port);
            QVERIFY2(Socket.waitForConnected(20000), qPrintable(QString::number(Port)));
        }

        Draxim.kill();
        Draxim.waitForFinished(10000);
        if (ServerPid > 0)
            ::kill(static_cast<pid_t>(ServerPid), SIGKILL);
    }

    // Every stop the device asks for (SIGTERM, a shutdown or a reboot
    // request) ends the web server with SIGTERM and waits for it: the server
    // is gone when draxim exits, its end is one info line and no error line
    // is written; no server is left holding the session's ports.
    void stopEndsTheWebServerWithoutError_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("SIGTERM") << QByteArray() << 0;
        QTest::newRow("shutdown request") << QByteArray("2SHsre") << 0;
        QTest::newRow("reboot request") << QByteArray("1SHsre") << 1;
    }
    void stopEndsTheWebServerWithoutError()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, exitCode);
        if (!QFileInfo::exists(QFileInfo(DRX_DRAXIM_EXE).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session S;
        DrxTest::Device Device;
        qint64 const ServerPid = StartWithStoppableServer(S, Device);
        QVERIFY(ServerPid > 0);
        QString const ServerProc = QString("/proc/%1").arg(ServerPid);
        if (request.isEmpty())
            Device.Process.terminate();
        else
            Device.Send(request);
        QCOMPARE(Device.WaitExit(60000), exitCode);
        // Reaped by draxim before it exited: the server takes a while to end
        // after its SIGTERM, so an exit that did not wait would find it alive.
        bool const Gone = !QFileInfo::exists(ServerProc);
        if (!Gone)
            ::kill(static_cast<pid_t>(ServerPid), SIGKILL);
        QVERIFY(Gone);
        QCOMPARE(ReadFile(S.FilePath("webtavi-term.txt")), QByteArray("SIGTERM"));
        QCOMPARE(S.ErrorTrace().split('\n').filter("UTILS_QvProcess"), QStringList());
        QStringList const Stops = S.InfoTrace().split('\n').filter("Process stopped");
        QCOMPARE(Stops.size(), 1);
        QVERIFY2(
            Stops.first().contains("/node/bin/node QV_APPS/webapp-bundle/dist/server/server.app.js --HTTP_PORT=") &&
                Stops.first().endsWith("(exit code 0)"),
            qPrintable(Stops.first()));
    }

    // A web server that ends by itself while the device runs is an error;
    // the device goes on without it and stops as usual.
    void webServerEndingByItselfIsAnError()
    {
        if (!QFileInfo::exists(QFileInfo(DRX_DRAXIM_EXE).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session S;
        DrxTest::Device Device;
        qint64 const ServerPid = StartWithStoppableServer(S, Device);
        QVERIFY(ServerPid > 0);
        ::kill(static_cast<pid_t>(ServerPid), SIGKILL);
        QVERIFY(WaitFor(
            [&]() { return !S.ErrorTrace().split('\n').filter("Process crashed").filter("server.app.js").isEmpty(); },
            20000));
        QCOMPARE(Device.Ask("SYrdy", "SYrdy"), QByteArray("SYrdy1"));
        QCOMPARE(Device.Shutdown(2), 0);
        QVERIFY(!S.InfoTrace().contains("Process stopped"));
    }

    // A fatal signal writes the thread and its stack to the error output and
    // still ends draxim by that signal.
    void fatalSignalWritesTheStack_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGSEGV") << int(SIGSEGV);
        QTest::newRow("SIGABRT") << int(SIGABRT);
    }

    void fatalSignalWritesTheStack()
    {
        QFETCH(int, signal);
        DrxTest::Session S;
        QProcess Draxim;
        Draxim.start(DRX_DRAXIM_EXE, {S.Path() + "/"});
        QVERIFY(Draxim.waitForStarted(10000));
        // The control port listens once main runs, after the handlers are in.
        QVERIFY(WaitFor(
            [&]() {
                QTcpSocket Socket;
                Socket.connectToHost("127.0.0.1", S.QvpPort);
                return Socket.waitForConnected(500);
            },
            30000));
        ::kill(pid_t(Draxim.processId()), signal);
        QVERIFY(Draxim.waitForFinished(30000));
        QCOMPARE(Draxim.exitStatus(), QProcess::CrashExit);
        QCOMPARE(Draxim.exitCode(), signal);
        QString const Errors = QString::fromUtf8(Draxim.readAllStandardError());
        QVERIFY2(Errors.contains(QString("draxim: fatal signal %1 at address ").arg(signal)), qPrintable(Errors));
        QVERIFY2(Errors.contains(QRegularExpression("\\n\\S*draxim\\(\\S*\\+0x[0-9a-f]+\\)\\[0x[0-9a-f]+\\]")),
                 qPrintable(Errors));
    }

    // No node runtime beside draxim: the start ends with the reason and 255.
    void missingNodeRuntimeEndsTheStart()
    {
        QTemporaryDir Program;
        // Free ports: a session without them would take the launcher's fixed
        // ones, which other tests hold.
        DrxTest::Session Session;
        QString const Copy = Program.filePath("draxim");
        QVERIFY(QFile::copy(DRX_DRAXIM_EXE, Copy));
        QProcess Draxim;
        Draxim.start(Copy, {Session.Path()});
        QVERIFY(Draxim.waitForFinished(40000));
        QCOMPARE(Draxim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Draxim.exitCode(), 255);
        QCOMPARE(QString::fromLocal8Bit(Draxim.readAllStandardError()),
                 "draxim: the web server did not start: " + Program.filePath("node/bin/node") + " cannot be run\n");
        QVERIFY(QDir(Session.FilePath("QV_TRACES/draxim")).exists());
        QVERIFY(Session.ErrorTrace().contains("The web server did not start: "));
    }

    // A SIGTERM that arrives while the failed web-server start ends the
    // program (its threads already stopping) ends it too instead of waiting
    // for one of them for ever: with 255 when the failure came first, 0 when
    // the signal did.
    void termWhileLeavingAfterMissingNode()
    {
        QTemporaryDir Program;
        QString const Copy = Program.filePath("draxim");
        QVERIFY(QFile::copy(DRX_DRAXIM_EXE, Copy));
        for (int Run = 0; Run < 3; ++Run)
        {
            DrxTest::Session S;
            DrxTest::Device Device;
            Device.Program = Copy;
            if (!Device.Start(S))
            {
                // Already gone: the exit beat the connection.
                QCOMPARE(Device.WaitExit(40000), 255);
                continue;
            }
            Device.Ask("SYrdy", "SYrdy", 2000);
            Device.Process.terminate();
            int const Code = Device.WaitExit(40000);
            QVERIFY2(Code == 255 || Code == 0, qPrintable(QString::number(Code)));
        }
    }
};

DRX_TEST(TestDraximRun)
#include "tst_draxim_run.moc"
