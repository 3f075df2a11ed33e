// The built lanvik (single instance, start-up files) and a session of the
// real draxim started, stopped and rebooted by the launcher.
#include "drxdevice.h"
#include "drxtool.h"
#include "drxtest.h"
#include "launcher_fixture.h"

#include <QDirIterator>
#include <QProcess>
#include <QTcpSocket>

#include <csignal>

using namespace LauncherTest;

namespace
{
bool Alive(qint64 Pid)
{
    return Pid > 0 && ::kill(pid_t(Pid), 0) == 0 &&
           !QString::fromUtf8(ReadFile(QString("/proc/%1/stat").arg(Pid))).section(')', 1).trimmed().startsWith('Z');
}

QList<qint64> Children(qint64 Pid)
{
    QProcess Pgrep;
    Pgrep.start("pgrep", {"-P", QString::number(Pid)});
    Pgrep.waitForFinished(10000);
    QList<qint64> Result;
    for (QByteArray const &Line : Pgrep.readAllStandardOutput().split('\n'))
        if (!Line.isEmpty())
            Result << Line.toLongLong();
    return Result;
}

// One QVP exchange on the fixed internal port: the first answer line with Code.
QByteArray Ask(QByteArray const &Line, QByteArray const &Code, int TimeoutMs = 3000)
{
    QTcpSocket Socket;
    Socket.connectToHost("127.0.0.1", 10500);
    if (!Socket.waitForConnected(1000))
        return QByteArray();
    Socket.write(Line + "\n");
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < TimeoutMs)
    {
        if (!Socket.canReadLine() && !Socket.waitForReadyRead(100))
            continue;
        while (Socket.canReadLine())
        {
            QByteArray const Answer = Socket.readLine().trimmed();
            if (Answer.startsWith(Code))
                return Answer;
        }
    }
    return QByteArray();
}

// A bank file of the variable whose folder starts with Prefix holds Text.
bool BankHolds(QString const &Session, QString const &Prefix, QByteArray const &Text)
{
    QDirIterator It(Session + "/QV_USER_INTERNAL/SaveVarFileBank", {Prefix + "*"}, QDir::Dirs);
    while (It.hasNext())
    {
        QDirIterator Files(It.next(), {"*.json"}, QDir::Files);
        while (Files.hasNext())
        {
            QByteArray const Data = ReadFile(Files.next());
            QByteArray Utf16;
            for (char C : Text)
                Utf16 += QByteArray(1, C) + QByteArray(1, '\0');
            if (Data.contains(Text) || Data.contains(Utf16))
                return true;
        }
    }
    return false;
}

QString Diagnostics(Launcher &L)
{
    QString Text = QString("state %1 code %2 ").arg(L.Current()->Process ? L.Current()->Process->state() : -1)
                       .arg(L.Current()->Process ? L.Current()->Process->exitCode() : -1);
    QDirIterator It(L.Current()->Folder + "/QV_TRACES", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Text += "\n" + It.next() + "\n" + QString::fromUtf8(ReadFile(It.filePath())).right(3000);
    return Text;
}

// (bounded for a loaded machine: a start there may take well over a minute)
bool WaitReady(int TimeoutMs = 120000)
{
    return WaitFor([] { return Ask("SYrdy", "SYrdy", 1000) == "SYrdy1"; }, TimeoutMs);
}

QProcess *StartLanvik(Environment const &Env)
{
    auto *Process = new QProcess;
    QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
    Vars.insert("TMPDIR", Env.Path("tmp"));
    Vars.insert("XDG_DATA_HOME", Env.Path("data"));
    Process->setProcessEnvironment(Vars);
    Process->setWorkingDirectory(Env.Path("work"));
    Process->start(LANVIK_EXE, QStringList());
    Process->waitForStarted(10000);
    return Process;
}

// Presses Return in the window titled Title (xdotool on the test's display)
// until Owner, the program that shows it, has ended: xdotool may report a
// failure once the window it pressed in is gone.
bool PressReturnIn(QString const &Title, QProcess &Owner, int TimeoutMs = 20000)
{
    return WaitFor(
        [&] {
            if (Owner.state() == QProcess::NotRunning)
                return true;
            QProcess Tool;
            Tool.start("xdotool", {"search", "--name", Title, "windowfocus", "--sync", "key", "Return"});
            Tool.waitForFinished(5000);
            return Owner.waitForFinished(Tool.exitCode() == 0 ? 5000 : 0) || Owner.state() == QProcess::NotRunning;
        },
        TimeoutMs);
}
}

// The names of the windows on the test's display and the state of Process.
QString WindowNames(QProcess &Process)
{
    QProcess Tool;
    Tool.start("xdotool", {"search", "--name", "."});
    Tool.waitForFinished(5000);
    QString Names;
    for (QByteArray const &Id : Tool.readAllStandardOutput().split('\n'))
    {
        if (Id.isEmpty())
            continue;
        QProcess Name;
        Name.start("xdotool", {"getwindowname", QString::fromLatin1(Id)});
        Name.waitForFinished(5000);
        Names += "[" + QString::fromUtf8(Name.readAllStandardOutput().trimmed()) + "]";
    }
    return QString("windows %1; second launcher state %2 exit %3: %4")
        .arg(Names)
        .arg(Process.state())
        .arg(Process.exitCode())
        .arg(QString::fromUtf8(Process.readAllStandardError().right(2000)));
}

class TestLauncherReal : public QObject
{
    Q_OBJECT
private slots:
    void singleInstance()
    {
        Environment Env;
        std::unique_ptr<QProcess> First(StartLanvik(Env));
        QString const Traces = Env.Path("tmp/lanvik/QV_TRACES/lanvik");
        QVERIFY(WaitFor([&] { return QFileInfo::exists(Env.Path("work/versionsconfig")); }, 20000));
        QSettings Versions(Env.Path("work/versionsconfig"), QSettings::IniFormat);
        QCOMPARE(Versions.value("LAST_VERSION_CHECKED").toString(), QString("2.1.2"));
        QVERIFY(ReadFile(Env.Path("work/versionsconfig")).contains("[General]"));
        QVERIFY(!QDir(Traces).entryList({"*_INFO_*.log"}).isEmpty());
        QVERIFY(QFileInfo(Traces + "/CURRENT_INFO.lnk").isSymLink());

        // A second launcher on the same temporary folder refuses to run.
        std::unique_ptr<QProcess> Second(StartLanvik(Env));
        QVERIFY2(PressReturnIn("^Error", *Second), qPrintable(WindowNames(*Second)));
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);
        QCOMPARE(First->state(), QProcess::Running);

        // After the first is killed without cleaning up, a new one starts.
        ::kill(pid_t(First->processId()), SIGKILL);
        QVERIFY(First->waitForFinished(10000));
        std::unique_ptr<QProcess> Third(StartLanvik(Env));
        QVERIFY(!Third->waitForFinished(3000));
        QCOMPARE(Third->state(), QProcess::Running);
        Third->terminate();
        QVERIFY(Third->waitForFinished(10000));
    }

    void realSimulator()
    {
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime");
        Environment Env;
        qint64 Pid = 0;
        QList<qint64> WebServer;
        {
            Launcher L;
            L.New();
            // The web port is the session's own; a free one avoids other servers.
            L.Form()->SetPortValue(DrxTest::FreePort());
            Settle();
            L.Save();
            // The session has the whole assembled web application, pictures included.
            for (char const *File : {"server/server.app.js", "server/assets/media/snapshots/inputs/IN_1.png"})
                QVERIFY2(QFileInfo::exists(L.Current()->Folder + "/QV_APPS/webapp-bundle/dist/" + File), File);
            QVERIFY(L.StartEnabled());
            L.Click(L.Start()->StartButton());
            QVERIFY(L.Current()->Process != nullptr);
            QVERIFY2(WaitReady(), qPrintable(Diagnostics(L)));
            QCOMPARE(Ask("\"LANVIK STAGE\"DVlab", "DVlab"), QByteArray("DVlab\"LANVIK STAGE\""));
            // Stop: draxim ends through its exit path and keeps the value. The
            // banks' post-start-up rewrite is let through first: on a loaded
            // machine flushing it could outlast the stop's 10 s before kill.
            QVERIFY(WaitFor([&] { return BankHolds(L.Current()->Folder, "xDEV_LABEL__", "LANVIK STAGE"); }, 30000));
            Pid = L.Current()->Process->processId();
            L.Click(L.Start()->StartButton());
            QVERIFY(L.Current()->Stopped);
            QVERIFY(!Alive(Pid));
            L.Click(L.Start()->StartButton());
            QVERIFY2(WaitReady(), qPrintable(Diagnostics(L)));
            QByteArray const Label = Ask("DVlab", "DVlab");
            QVERIFY2(Label == QByteArray("DVlab\"LANVIK STAGE\""),
                     qPrintable(Label + " bank holds " + QByteArray::number(BankHolds(L.Current()->Folder, "xDEV_LABEL__", "LANVIK STAGE")) + "\n" + Diagnostics(L)));

            // A reboot request: draxim exits with 1 and is started again.
            Pid = L.Current()->Process->processId();
            Ask("1SHsre", "SHsre", 1000);
            QVERIFY2(WaitFor([&] { return L.Current()->Process != nullptr && L.Current()->Process->processId() != Pid; },
                             60000),
                     qPrintable(Diagnostics(L)));
            QVERIFY(!L.Current()->Stopped);
            QVERIFY2(WaitReady(), qPrintable(Diagnostics(L)));
            Pid = L.Current()->Process->processId();
            QVERIFY(WaitFor([&] { return !Children(Pid).isEmpty(); }, 30000));
            WebServer = Children(Pid);
        }
        // Closing the launcher ends draxim and its web server.
        QVERIFY(!Alive(Pid));
        for (qint64 Child : WebServer)
            QVERIFY(!Alive(Child));
    }
};

// SIGTERM ends draxim through its exit path: the last write is on disk.
class TestDraximTerm : public QObject
{
    Q_OBJECT
private slots:
    void termKeepsTheLastWrite()
    {
        if (!QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session Session(DrxTest::Session::NO_CARDS);
        {
            DrxTest::Device First;
            QVERIFY(First.Start(Session));
            QVERIFY(First.WaitReady());
            QCOMPARE(First.Ask("\"AFTER TERM\"DVlab", "DVlab"), QByteArray("DVlab\"AFTER TERM\""));
            First.Process.terminate();
            // The exit path gives the trace writer 250 ms, so the line that
            // records the request may be lost on a loaded machine; the stored
            // label below is what matters.
            QCOMPARE(First.WaitExit(), 0);
        }
        DrxTest::Device Second;
        QVERIFY(Second.Start(Session));
        QVERIFY(Second.WaitReady());
        QCOMPARE(Second.Ask("DVlab", "DVlab"), QByteArray("DVlab\"AFTER TERM\""));
        QCOMPARE(Second.Shutdown(2), 0);
    }
};

DRX_TEST(TestLauncherReal)
DRX_TEST(TestDraximTerm)
#include "tst_launcher_real.moc"
