// The built lanvik (single instance, start-up files) and a session of the
// real draxim started, stopped and rebooted by the launcher.
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "launcher_fixture.h"

#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassMainWindow.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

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
// (bounded for a loaded machine: just after it is ready a device there may
// take seconds to answer)
QByteArray Ask(QByteArray const &Line, QByteArray const &Code, int TimeoutMs = 30000)
{
    QTcpSocket Socket;
    Socket.connectToHost("127.0.0.1", 10500);
    if (!Socket.waitForConnected(5000))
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
// Whether Data holds Text, as Latin-1 or UTF-16 (a bank file's strings).
bool HoldsText(QByteArray const &Data, QByteArray const &Text)
{
    QByteArray Utf16;
    for (char C : Text)
        Utf16 += QByteArray(1, C) + QByteArray(1, '\0');
    return Data.contains(Text) || Data.contains(Utf16);
}

bool BankHolds(QString const &Session, QString const &Prefix, QByteArray const &Text)
{
    QDirIterator It(Session + "/QV_USER_INTERNAL/SaveVarFileBank", {Prefix + "*"}, QDir::Dirs);
    while (It.hasNext())
    {
        QDirIterator Files(It.next(), {"*.json"}, QDir::Files);
        while (Files.hasNext())
            if (HoldsText(ReadFile(Files.next()), Text))
                return true;
    }
    return false;
}

// Whether the main bank's journal holds Text (a batch's record written).
// A frame: "DRXJ", the content's length (little end first), 8 bytes of
// checksum, the content; a record of what changed opens with ffffffff,
// 00000000, "DRXC", how its body is packed (1: qCompress, 2: each byte less
// the one 4 before it, then qCompress) and the body's length, and holds a
// changed text whole in its body.
bool JournalHolds(QString const &Session, QByteArray const &Text)
{
    QByteArray const Journal = ReadFile(Session + "/QV_USER_INTERNAL/SaveVarFileBank/.journal");
    auto const Word = [](QByteArray const &Bytes, int At) {
        quint32 Value = 0;
        for (int I = 3; I >= 0; --I)
            Value = (Value << 8) | uchar(Bytes.at(At + I));
        return Value;
    };
    for (int At = 0; At + 16 <= Journal.size() && Journal.mid(At, 4) == "DRXJ";)
    {
        int const Size = int(Word(Journal, At + 4));
        QByteArray Content = Journal.mid(At + 16, Size);
        At += 16 + Size;
        if (Content.size() >= 20 && Word(Content, 0) == 0xffffffffu && Content.mid(8, 4) == "DRXC")
        {
            quint32 const Packing = Word(Content, 12);
            Content = Content.mid(20, int(Word(Content, 16)));
            if (Packing != 0)
                Content = qUncompress(Content);
            for (int I = 4; Packing == 2 && I < Content.size(); ++I)
                Content[I] = char(uchar(Content.at(I)) + uchar(Content.at(I - 4)));
        }
        if (HoldsText(Content, Text))
            return true;
    }
    return false;
}

// A session's simulator, what holds its control port, and its traces.
QString Diagnostics(CLASS_MAIN_BACKEND::T_SESSION const *Session)
{
    QString Text = QString("state %1 code %2, port 10500: %3")
                       .arg(Session->Process ? Session->Process->state() : -1)
                       .arg(Session->Process ? Session->Process->exitCode() : -1)
                       .arg(PortHolder(10500));
    QDirIterator It(Session->Folder + "/QV_TRACES", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
    {
        QString const Path = It.next();
        Text += "\n" + Path + "\n" + QString::fromUtf8(ReadFile(Path)).right(3000);
    }
    if (Session->Process && Session->Process->state() == QProcess::Running)
        Text += "\ndraxim's threads:\n" + DrxTest::ThreadStacks(Session->Process->processId());
    return Text;
}

QString Diagnostics(Launcher &L)
{
    return Diagnostics(L.Current());
}

// (bounded for a loaded machine: a start there may take well over a minute)
bool WaitReady(int TimeoutMs = 120000)
{
    return WaitFor([] { return Ask("SYrdy", "SYrdy", 1000) == "SYrdy1"; }, TimeoutMs);
}

// lanvik in the test's environment (HOME, XDG folders and TMPDIR are the
// Environment's own), or as Program with Arguments in front (another user).
QProcess *StartLanvik(Environment const &Env,
                      QProcessEnvironment const &Vars = QProcessEnvironment::systemEnvironment(),
                      QStringList const &Before = QStringList(), QString const &WorkFolder = QString())
{
    auto *Process = new QProcess;
    Process->setProcessEnvironment(Vars);
    Process->setWorkingDirectory(WorkFolder.isEmpty() ? Env.Path("work") : WorkFolder);
    if (Before.isEmpty())
        Process->start(LANVIK_EXE, QStringList());
    else
        Process->start(Before.first(), Before.mid(1) + QStringList{LANVIK_EXE});
    Process->waitForStarted(10000);
    return Process;
}

// The ports a session of the launcher always uses.
QList<quint16> const FixedPorts = {10500, 10506, 10606, 10691, 10692, 10693};

// A test on the fixed ports fails when one stays taken: a device of a test
// before may still be leaving (up to 15 s on a loaded machine, said in the
// log with what held the port).
quint16 WaitFixedPortsFree(QString &Seen)
{
    QElapsedTimer Wait;
    Wait.start();
    quint16 Taken = TakenPort(FixedPorts);
    while (Taken != 0 && Wait.elapsed() < 15000)
    {
        if (Seen.isEmpty())
            Seen = PortHolder(Taken);
        QTest::qWait(100);
        Taken = TakenPort(FixedPorts);
    }
    if (Taken == 0 && !Seen.isEmpty())
        qInfo("the fixed ports were free after %lld ms (held by: %s)", Wait.elapsed(), qPrintable(Seen));
    return Taken;
}

#define REQUIRE_FIXED_PORTS_FREE()                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        QString Seen;                                                                                        \
        quint16 const Taken = WaitFixedPortsFree(Seen);                                                      \
        if (Taken != 0)                                                                                      \
            QFAIL(qPrintable(QString("port %1 is taken: a device is already running on it; stop it and run " \
                                     "again (%2)")                                                           \
                                 .arg(Taken)                                                                 \
                                 .arg(PortHolder(Taken))));                                                  \
    } while (0)

// A folder of another user: made under the environment, given to Uid, and
// reachable by it (the folders above get o+x).
QString OtherUserFolder(Environment const &Env, QString const &Name, uid_t Uid)
{
    QString const Folder = Env.Path(Name);
    QDir().mkpath(Folder);
    for (QString Path = Folder; Path.length() > 1; Path = QFileInfo(Path).path())
    {
        struct stat Info;
        if (::stat(QFile::encodeName(Path).constData(), &Info) == 0 && Info.st_uid == ::getuid())
            ::chmod(QFile::encodeName(Path).constData(), (Info.st_mode & 07777) | S_IXOTH);
        if (Path == QDir::rootPath())
            break;
    }
    if (::chown(QFile::encodeName(Folder).constData(), Uid, Uid) != 0)
        return QString();
    ::chmod(QFile::encodeName(Folder).constData(), S_IRWXU);
    return Folder;
}

// Presses Return in the window titled Title (xdotool on the test's display)
// until Process, whose window it is, has ended. The window goes on the
// press: an xdotool that then fails before its release (the window it
// pressed in is gone) leaves Return held on the display, repeating into
// every later window (a box answered before anyone looked at it), so
// Return is let go at the end, and each xdotool is waited for.
bool PressReturnIn(QString const &Title, QProcess &Process, int TimeoutMs = 20000)
{
    bool const Ended = WaitFor(
        [&] {
            if (Process.state() == QProcess::NotRunning)
                return true;
            QProcess Tool;
            Tool.start("xdotool", {"search", "--name", Title, "windowfocus", "--sync", "key", "Return"});
            // (bounded for a loaded machine: the window's focus may be slow)
            if (!Tool.waitForFinished(60000))
            {
                Tool.kill();
                Tool.waitForFinished(5000);
            }
            return Process.waitForFinished(Tool.exitCode() == 0 ? 5000 : 0) || Process.state() == QProcess::NotRunning;
        },
        TimeoutMs);
    QProcess::execute("xdotool", {"keyup", "Return"});
    return Ended;
}

// Names the archive a child of importKilledPartWay imports.
char const ImportChild[] = "DRX_LAUNCHER_IMPORT_CHILD";

// Marks a test run inside a mount and network namespace of its own.
char const DiskNamespace[] = "DRX_LAUNCHER_DISK_NAMESPACE";

// The FUSE slow disk: built here (on Debian's libfuse3-dev), not a tool of
// the machine's.
char const SlowDisk[] = "the slow disk (tests/common/slowdisk.cpp)";

// The Stop button as the window offers it: enabled, visible, saying Stop.
bool StopOffered(QPushButton const *Button)
{
    return Button->isEnabled() && Button->isVisible() && Button->text() == "Stop Session";
}

QString ButtonState(QPushButton const *Button)
{
    return QString("the button: \"%1\", enabled %2, visible %3")
        .arg(Button->text())
        .arg(Button->isEnabled())
        .arg(Button->isVisible());
}

// Runs test case Case of Class again in a mount and network namespace of its
// own (a user namespace too for an ordinary user): its mounts and the fixed
// ports are its alone.
// A new session on a free web port made and saved in the launcher BackEnd
// opened (a failure says the boxes and traces it left).
void SaveANewSession(Environment &Env, std::unique_ptr<CLASS_LAUNCHER_BACKEND> const &BackEnd)
{
    CLASS_MAIN_BACKEND *Sessions = WindowOf(BackEnd)->BackEnd();
    QTest::mouseClick(WindowOf(BackEnd)->MainWindow()->CreateButton(), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Sessions->Sessions().size() == 1; }));
    Sessions->Sessions().first()->Form->SetPortValue(DrxTest::FreePort());
    DRX_VERIFY2(Sessions->SaveSession(0), Env.BoxTexts().join("\n") + "\n" + Traces("ERROR"));
}

#ifdef DRX_SLOWDISK_EXE
// The session's stores (Folder's QV_USER_INTERNAL) moved into a folder
// beside it, to be served back at Store by the slow disk; Hold its hold file.
struct T_STORES_BESIDE
{
    QString Store, Beside, Backing, Hold;
};
void MoveStoresBeside(Environment &Env, QString const &Folder, T_STORES_BESIDE &Out)
{
    Out.Store = Folder + "/QV_USER_INTERNAL";
    Out.Beside = Env.Path("beside");
    Out.Backing = Out.Beside + "/QV_USER_INTERNAL";
    Out.Hold = Env.Path("hold");
    QVERIFY(QDir().mkpath(Out.Beside));
    QVERIFY(QFileInfo::exists(Out.Store) ? QDir().rename(Out.Store, Out.Backing) : QDir().mkpath(Out.Backing));
    QVERIFY(QDir().mkpath(Out.Store));
}

// The FUSE slow disk serving Backing at Mount with Options while it lives;
// then unmounted, its hold file (if any) removed first so that nothing waits.
class SlowDiskMount
{
public:
    SlowDiskMount(QString const &Backing, QString const &Mount, QStringList const &Options, QString Hold = QString())
        : Mount(Mount), Hold(std::move(Hold))
    {
        Disk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Disk.start(DRX_SLOWDISK_EXE, QStringList{Backing, Mount} + Options);
    }
    ~SlowDiskMount()
    {
        if (!Hold.isEmpty())
            QFile::remove(Hold);
        QProcess::execute("umount", {"-l", Mount});
        Disk.terminate();
        if (!Disk.waitForFinished(30000))
            Disk.kill();
    }
    SlowDiskMount(SlowDiskMount const &) = delete;
    SlowDiskMount &operator=(SlowDiskMount const &) = delete;
    // Once it says it serves; false when it ended first.
    bool Mounted()
    {
        if (!Disk.waitForStarted(10000))
            return false;
        QByteArray Said;
        // (bounded for a loaded machine)
        WaitFor(
            [&] {
                Said += Disk.readAllStandardOutput();
                return Said.contains("slowdisk: mounted") || Disk.state() != QProcess::Running;
            },
            30000);
        return Said.contains("slowdisk: mounted") && Disk.state() == QProcess::Running;
    }

private:
    QString const Mount;
    QString const Hold;
    QProcess Disk;
};
#endif

// The key codes held down on the test's display, as "36, 37": a key left
// held repeats into every later window (a box answered before anyone looked
// at it).
QString HeldKeys()
{
    QStringList Held;
    xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(Connection))
    {
        if (xcb_query_keymap_reply_t *Keys = xcb_query_keymap_reply(Connection, xcb_query_keymap(Connection), nullptr))
        {
            for (int Code = 0; Code < 256; ++Code)
                if (Keys->keys[Code / 8] & (1 << (Code % 8)))
                    Held << QString::number(Code);
            std::free(Keys);
        }
    }
    xcb_disconnect(Connection);
    return Held.join(", ");
}

void RunTestInNamespace(char const *Class, QString const &Case)
{
    // A case starts on a display with no key held: one an earlier case's
    // xdotool left held is let go, and said.
    QString Held = HeldKeys();
    if (!Held.isEmpty())
    {
        qWarning("keys held on the test's display before %s (key codes %s): let go", qPrintable(Case),
                 qPrintable(Held));
        QProcess::execute("xdotool", {"keyup", "Return", "ctrl+q"});
        Held = HeldKeys();
    }
    QVERIFY2(Held.isEmpty(), qPrintable("keys still held on the test's display (key codes): " + Held));
    QString const Unshare = QStandardPaths::findExecutable("unshare");
    QString const Ip = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (Unshare.isEmpty() || Ip.isEmpty())
        DRX_MISSING_TOOL("unshare and ip", "the test's disk is mounted in a namespace of the test's own");
    QStringList const Private = ::getuid() == 0 ? QStringList{"--mount", "--net"}
                                                : QStringList{"--user", "--map-root-user", "--mount", "--net"};
    if (QProcess::execute(Unshare, Private + QStringList{"true"}) != 0)
        DRX_MISSING_TOOL("unshare", "the kernel gives no mount and network namespace");
    QProcess Run;
    QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
    Vars.insert(DiskNamespace, "1");
    Run.setProcessEnvironment(Vars);
    Run.setProcessChannelMode(QProcess::ForwardedChannels);
    Run.start(Unshare, Private + QStringList{"sh", "-c", Ip + " link set lo up && exec \"$0\" \"$@\"",
                                             QCoreApplication::applicationFilePath(), "-class", Class, Case});
    QVERIFY(Run.waitForStarted(30000));
    // (bounded for a loaded machine: two starts of the device)
    QVERIFY(Run.waitForFinished(900000));
    QCOMPARE(Run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Run.exitCode(), 0);
}

// A slow-disk case: run again as Case of Class in a namespace of its own
// (where the disk is mounted), unless this is that run.
#define DRX_ON_SLOW_DISK(Class, Case)                                             \
    do                                                                            \
    {                                                                             \
        if (!QFileInfo::exists("/dev/fuse"))                                      \
            DRX_MISSING_TOOL("/dev/fuse", "the slow disk is a FUSE file system"); \
        if (qgetenv(DiskNamespace) != "1")                                        \
        {                                                                         \
            RunTestInNamespace(Class, Case);                                      \
            return;                                                               \
        }                                                                         \
    } while (false)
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
    void realSimulator()
    {
        REQUIRE_FIXED_PORTS_FREE();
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
            DRX_VERIFY2(WaitReady(), Diagnostics(L));
            QByteArray const Written = Ask("\"LANVIK STAGE\"DVlab", "DVlab");
            DRX_VERIFY2(Written == QByteArray("DVlab\"LANVIK STAGE\""), Written + "\n" + Diagnostics(L));
            // Stop: draxim ends through its exit path and keeps the value. The
            // banks' post-start-up rewrite is let through first: on a loaded
            // machine flushing it could outlast the stop's 10 s before kill
            // (bounded like a start there).
            QElapsedTimer Flush;
            Flush.start();
            QVERIFY(WaitFor([&] { return BankHolds(L.Current()->Folder, "xDEV_LABEL__", "LANVIK STAGE"); }, 120000));
            qInfo("label stored after %lld ms", Flush.elapsed());
            Pid = L.Current()->Process->processId();
            L.Click(L.Start()->StartButton());
            QVERIFY(L.Current()->Stopped);
            QVERIFY(!Alive(Pid));
            L.Click(L.Start()->StartButton());
            DRX_VERIFY2(WaitReady(), Diagnostics(L));
            QByteArray const Label = Ask("DVlab", "DVlab");
            DRX_VERIFY2(Label == QByteArray("DVlab\"LANVIK STAGE\""),
                        Label + " bank holds " +
                            QByteArray::number(BankHolds(L.Current()->Folder, "xDEV_LABEL__", "LANVIK STAGE")) + "\n" +
                            Diagnostics(L));

            // A reboot request: draxim exits with 1 and is started again.
            Pid = L.Current()->Process->processId();
            Ask("1SHsre", "SHsre", 1000);
            DRX_VERIFY2(
                WaitFor([&] { return L.Current()->Process != nullptr && L.Current()->Process->processId() != Pid; },
                        120000),
                Diagnostics(L));
            QVERIFY(!L.Current()->Stopped);
            DRX_VERIFY2(WaitReady(), Diagnostics(L));
            Pid = L.Current()->Process->processId();
            QVERIFY(WaitFor([&] { return !Children(Pid).isEmpty(); }, 60000));
            WebServer = Children(Pid);
        }
        // Closing the launcher ends draxim and its web server.
        QVERIFY(!Alive(Pid));
        for (qint64 Child : WebServer)
            QVERIFY(!Alive(Child));

        QString const Archive = Env.Path("exported/Session 1.zip");
        QString Source;
        ExportAfterDuplicate(Env, Archive, Source);
        if (QTest::currentTestFailed())
            return;
        // Imported under another sessions folder (another user's, or this one
        // moved): every link of it leads inside its new folder, the web
        // interface's thumbnails to the session's own pictures.
        Environment Elsewhere;
        Launcher Other;
        Elsewhere.ChosenFile = Archive;
        Other.BackEnd->ImportRequest();
        QCOMPARE(Elsewhere.BoxTexts(), QStringList());
        QCOMPARE(Other.Count(), 1);
        QString const Imported = Other.Session(0)->Folder;
        QCOMPARE(QFileInfo(Imported).path() + "/", Elsewhere.Root());
        QVERIFY(Imported != Source);
        int Links = 0;
        for (QDirIterator It(Imported, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             It.hasNext();)
        {
            QFileInfo const Entry(It.next());
            if (!Entry.isSymLink())
                continue;
            ++Links;
            QVERIFY2(Entry.canonicalFilePath().startsWith(Imported + "/"), qPrintable(Entry.filePath()));
        }
        QVERIFY2(Links > 0, "the imported session holds no link");
        QString const Thumbnail = Imported + "/QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillLibraryThumbnails/1.png";
        QVERIFY(QFileInfo(Thumbnail).isSymLink());
        QCOMPARE(QFileInfo(Thumbnail).canonicalFilePath(), Imported + "/QV_USER_LIB/Frame/NO_FRAME.png");
    }

private:
    // A session that has run (draxim's trace links in its folder) is
    // duplicated: the copy has the device's settings, not its traces. Then
    // the source (Source) is exported to Archive. The test of realSimulator.
    void ExportAfterDuplicate(Environment &Env, QString const &Archive, QString &Source)
    {
        Launcher L;
        QCOMPARE(L.Count(), 1);
        Source = L.Current()->Folder;
        int Links = 0;
        for (QDirIterator It(Source, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             It.hasNext();)
            Links += QFileInfo(It.next()).isSymLink() ? 1 : 0;
        QVERIFY2(Links > 0, "draxim left no link in its session");
        L.Click(L.Window->DuplicateButton());
        DRX_VERIFY2(WaitFor([&] { return L.Count() == 2 && !L.Session(1)->Modified; }, 60000),
                    Env.BoxTexts().join("\n") + Traces("ERROR").right(2000));
        QCOMPARE(Env.BoxTexts(), QStringList());
        QString const Copy = L.Session(1)->Folder;
        QCOMPARE(L.Tile(1)->GetSessionName(), QString("Session 1 (1)"));
        QVERIFY(BankHolds(Copy, "xDEV_LABEL__", "LANVIK STAGE"));
        QVERIFY(!QFileInfo::exists(Copy + "/QV_TRACES"));
        QVERIFY(!QFileInfo::exists(Copy + "/draxim.lock"));
        QCOMPARE(ReadSettings(Copy + "/settings.ini").value("NAME"), QString("Session 1 (1)"));

        // draxim linked its thumbnails relatively (the folder may be moved).
        QByteArray const Thumbnail =
            QFile::encodeName(Source + "/QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillLibraryThumbnails/1.png");
        QByteArray Text(4096, '\0');
        ssize_t const Length = ::readlink(Thumbnail.constData(), Text.data(), size_t(Text.size()));
        QVERIFY2(Length > 0 && Text.at(0) != '/', Text.left(int(qMax<ssize_t>(Length, 0))).constData());

        // The source exported.
        L.Select(0);
        QCOMPARE(L.Current()->Folder, Source);
        QVERIFY(QDir().mkpath(QFileInfo(Archive).path()));
        Env.ChosenDirectory = QFileInfo(Archive).path();
        Env.Boxes.clear();
        L.BackEnd->ExportRequest();
        QCOMPARE(Env.BoxTexts(), QStringList({"The session \"Session 1\" was exported to " + Archive}));
    }

private slots:
    // A device left running by a launcher that ended without stopping it
    // (started here on its own, as a killed launcher leaves it) is found by
    // its session lock: shown running, and Stop ends it and frees its ports.
    void leftDeviceIsFoundAndStopped()
    {
        REQUIRE_FIXED_PORTS_FREE();
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime");
        Environment Env;
        QString Folder;
        QString Program;
        {
            Launcher L;
            L.New();
            L.Form()->SetPortValue(DrxTest::FreePort());
            Settle();
            L.Save();
            Folder = L.Current()->Folder;
            Program = L.BackEnd->SimulatorPath(L.Current()->Config.value(0));
        }
        qint64 Pid = 0;
        QVERIFY(QProcess::startDetached(Program, {Folder + "/"}, Folder, &Pid));
        // Whatever fails below, the device started here does not outlive the test.
        struct T_LEFT
        {
            qint64 Pid;
            ~T_LEFT()
            {
                if (!Alive(Pid))
                    return;
                ::kill(pid_t(Pid), SIGTERM);
                if (!WaitFor([this] { return !Alive(Pid); }, 15000))
                    ::kill(pid_t(Pid), SIGKILL);
            }
        } const Left{Pid};
        QVERIFY(WaitReady());
        QVERIFY(WaitFor([&] { return DEVICE_Helprs_SessionLockHolder(Folder) == Pid; }, 30000));
        Launcher L;
        QCOMPARE(L.Count(), 1);
        QVERIFY(!L.Current()->Stopped);
        QCOMPARE(L.Start()->StartButton()->text(), QString("Stop Session"));
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Current()->Stopped);
        QVERIFY(WaitFor([&] { return !Alive(Pid); }, 30000));
        QCOMPARE(DEVICE_Helprs_SessionLockHolder(Folder), qint64(0));
        QVERIFY(WaitFor([&] { return TakenPort(FixedPorts) == 0; }, 15000));
        // It starts again from this launcher.
        L.Click(L.Start()->StartButton());
        DRX_VERIFY2(WaitReady(), Diagnostics(L));
        L.Click(L.Start()->StartButton());
        QVERIFY(L.Current()->Stopped);
    }

    // Start on a session whose folder was removed behind the launcher: a box
    // names the folder, nothing is started and no part of it is made again.
    void startOnARemovedFolder()
    {
        REQUIRE_FIXED_PORTS_FREE();
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        QString const Folder = L.Current()->Folder;
        QVERIFY(QFileInfo(Folder + "/settings.ini").isFile());
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        {
            RealBoxes const Shown(Env, "launcher-start-removed-folder.png");
            QTest::mouseClick(L.Start()->StartButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }, 60000));
        }
        QVERIFY(L.Current()->Stopped);
        QVERIFY(L.Current()->Process == nullptr);
        QCOMPARE(L.Tile(0)->GetLedIcon(), 2);
        QCOMPARE(L.Start()->StartButton()->text(), QString("Start Session"));
        QCOMPARE(Env.Boxes.size(), 1);
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(Env.Boxes.first().Title, QString("Meridane Simulator"));
        QString const Text = Env.Boxes.first().Text;
        QVERIFY2(Text.startsWith("The session \"Session 1\" cannot be started: its folder " + Folder + " is gone"),
                 qPrintable(Text));
        QVERIFY(!QFileInfo::exists(Folder));
        QCOMPARE(TakenPort(FixedPorts), quint16(0));
    }

    // The window system shows the window's own title, nothing appended.
    void windowTitle()
    {
        Environment Env;
        std::unique_ptr<QProcess> Lanvik(StartLanvik(Env));
        QProcess Search;
        Search.start("xdotool", {"search", "--sync", "--name", "^Meridane Simulator"});
        QVERIFY(Search.waitForFinished(60000));
        QByteArray const Id = Search.readAllStandardOutput().split('\n').value(0);
        QVERIFY(!Id.isEmpty());
        QProcess Name;
        Name.start("xdotool", {"getwindowname", QString::fromLatin1(Id)});
        QVERIFY(Name.waitForFinished(5000));
        QCOMPARE(Name.readAllStandardOutput().trimmed(), QByteArray("Meridane Simulator v2.1.2"));
        Lanvik->terminate();
        QVERIFY(Lanvik->waitForFinished(20000));
        QCOMPARE(Lanvik->exitCode(), 0);
    }

    void singleInstance()
    {
        Environment Env;
        std::unique_ptr<QProcess> First(StartLanvik(Env));
        // Traces in the user's cache folder, the lock in the user's runtime folder.
        QString const Traces = Env.Path("cache/lanvik/QV_TRACES/lanvik");
        QString const Lock = Env.Path(QString("runtime/lanvik-%1.lock").arg(::getuid()));
        QVERIFY(WaitFor([&] { return QFileInfo::exists(Lock); }, 20000));
        QVERIFY(WaitFor([&] { return QFileInfo::exists(Env.Path("work/versionsconfig")); }, 20000));
        QSettings Versions(Env.Path("work/versionsconfig"), QSettings::IniFormat);
        QCOMPARE(Versions.value("LAST_VERSION_CHECKED").toString(), QString("2.1.2"));
        QVERIFY(ReadFile(Env.Path("work/versionsconfig")).contains("[General]"));
        QVERIFY(!QDir(Traces).entryList({"*_INFO_*.log"}).isEmpty());
        QVERIFY(QFileInfo(Traces + "/CURRENT_INFO.lnk").isSymLink());

        // A second launcher on the same temporary folder refuses to run: it
        // says so on its standard error and in a box, and exits with 1 once
        // the box is closed.
        std::unique_ptr<QProcess> Second(StartLanvik(Env));
        QVERIFY(PressReturnIn("^Error", *Second));
        QCOMPARE(Second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(Second->exitCode(), 1);
        QCOMPARE(QString::fromUtf8(Second->readAllStandardError()).section('\n', 0, 0),
                 QString("lanvik: Application already running."));
        QCOMPARE(First->state(), QProcess::Running);

        // Another user's launcher is never blocked by this one: a launcher
        // of its own runtime folder starts beside it (as a real other user
        // when the test may switch users).
        {
            QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
            QStringList Before;
            QString Home = Env.Path("other");
            uid_t const Nobody = 65534;
            if (::getuid() == 0)
            {
                Home = OtherUserFolder(Env, "other", Nobody);
                QVERIFY(!Home.isEmpty());
                Before = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
                // No access to the test's display: the other user's launcher draws off screen.
                Vars.insert("QT_QPA_PLATFORM", "offscreen");
            }
            for (char const *Sub : {"runtime", "cache", "data", "config", "tmp", "work"})
            {
                QDir().mkpath(Home + "/" + Sub);
                if (::getuid() == 0 && ::chown(QFile::encodeName(Home + "/" + Sub).constData(), Nobody, Nobody) != 0)
                    QFAIL("cannot give the other user its folders");
                QFile::setPermissions(Home + "/" + Sub,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            }
            Vars.insert("HOME", Home);
            Vars.insert("XDG_RUNTIME_DIR", Home + "/runtime");
            Vars.insert("XDG_CACHE_HOME", Home + "/cache");
            Vars.insert("XDG_DATA_HOME", Home + "/data");
            Vars.insert("XDG_CONFIG_HOME", Home + "/config");
            Vars.insert("TMPDIR", Home + "/tmp");
            std::unique_ptr<QProcess> Other(StartLanvik(Env, Vars, Before, Home + "/work"));
            uid_t const OtherUid = ::getuid() == 0 ? Nobody : ::getuid();
            QString const OtherLock = Home + QString("/runtime/lanvik-%1.lock").arg(OtherUid);
            QVERIFY2(
                WaitFor([&] { return QFileInfo::exists(OtherLock) || Other->state() == QProcess::NotRunning; }, 20000),
                qPrintable(Other->readAllStandardError()));
            QVERIFY2(Other->state() == QProcess::Running, qPrintable(Other->readAllStandardError()));
            QCOMPARE(First->state(), QProcess::Running);
            // A signal ends it like closing its window: exit code 0.
            ::kill(pid_t(Other->processId()), SIGTERM);
            QVERIFY(Other->waitForFinished(20000));
            QCOMPARE(Other->exitStatus(), QProcess::NormalExit);
            QCOMPARE(Other->exitCode(), 0);
        }

        // After the first is killed without cleaning up, its stale lock is
        // taken over by a new one.
        qint64 const FirstPid = First->processId();
        ::kill(pid_t(FirstPid), SIGKILL);
        QVERIFY(First->waitForFinished(10000));
        QVERIFY(QFileInfo::exists(Lock));
        QVERIFY(ReadFile(Lock).startsWith(QByteArray::number(FirstPid) + "\n"));
        std::unique_ptr<QProcess> Third(StartLanvik(Env));
        QByteArray const Owner = QByteArray::number(Third->processId()) + "\n";
        QVERIFY(
            WaitFor([&] { return ReadFile(Lock).startsWith(Owner) || Third->state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(Third->state(), QProcess::Running);
        // SIGTERM (a logout) ends it like closing its window: exit code 0, lock released.
        Third->terminate();
        QVERIFY(Third->waitForFinished(20000));
        QVERIFY2(Third->exitStatus() == QProcess::NormalExit && Third->exitCode() == 0,
                 qPrintable(QString("status %1 code %2 ").arg(Third->exitStatus()).arg(Third->exitCode()) +
                            Third->readAllStandardError()));
        QVERIFY(!QFileInfo::exists(Lock));
    }
};

// A signal to the launcher does what closing its window does: the running
// session's web server, then its draxim, are stopped and the loop ends with 0.
class TestLauncherSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalStopsTheSession_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalStopsTheSession()
    {
        QFETCH(int, signal);
        REQUIRE_FIXED_PORTS_FREE();
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            QSKIP("no node runtime");
        Environment Env;
        CLASS_QUIT_SIGNALS Quit;
        QVERIFY(Quit.IsValid());
        std::unique_ptr<CLASS_LAUNCHER_BACKEND> BackEnd = OpenLauncher();
        CLASS_MAIN_BACKEND *Sessions = WindowOf(BackEnd)->BackEnd();
        QTest::mouseClick(WindowOf(BackEnd)->MainWindow()->CreateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().size() == 1; }));
        Settle();
        Sessions->Sessions().first()->Form->SetPortValue(DrxTest::FreePort());
        Settle();
        Sessions->SLOT_SaveRequest();
        QVERIFY(WaitFor([&] { return !Sessions->Sessions().first()->Modified; }));
        Sessions->SLOT_StartOrStop(0);
        QVERIFY(Sessions->Sessions().first()->Process != nullptr);
        DRX_VERIFY2(WaitReady(), Diagnostics(Sessions->Sessions().first()));
        qint64 const Pid = Sessions->Sessions().first()->Process->processId();
        QVERIFY(WaitFor([&] { return !Children(Pid).isEmpty(); }, 30000));
        QList<qint64> const WebServer = Children(Pid);

        connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd.get(), &CLASS_LAUNCHER_BACKEND::Close);
        QTimer::singleShot(0, [signal]() { ::raise(signal); });
        QCOMPARE(RunApplication(60000), 0);
        BackEnd.reset();
        QVERIFY(!Alive(Pid));
        for (qint64 Child : WebServer)
            QVERIFY(!Alive(Child));
    }
};

// The real draxim of a session whose disk fills while it runs (a small tmpfs
// over the folder of its stores, in a mount and network namespace of the
// test's own): the launcher shows that it cannot store, and its stop says
// what became of the labels written since: after Stop Session and after
// closing the launcher in a box, after a quit signal on the standard error.
// "kept": the first failure is the fold's (the bank files cannot be
// written, the label's record is in the store's log): the stop loses
// nothing, says so as an information, and the next start has the last
// label. "lost": labels are written on until one's record cannot be put in
// the log either: the stop says they are lost (status 4 after a quit
// signal), and the next start has a label stored before.
class TestLauncherFullDisk : public QObject
{
    Q_OBJECT
private slots:
    void fullDisk_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("lost");
        for (char const *How : {"Stop", "close", "quit signal"})
            for (bool const Lost : {true, false})
                QTest::newRow(qPrintable(QString("%1, %2").arg(How, Lost ? "lost" : "kept"))) << QString(How) << Lost;
    }

    void fullDisk()
    {
        QFETCH(QString, how);
        QFETCH(bool, lost);
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime");
        if (qgetenv(DiskNamespace) != "1")
        {
            RunInNamespace(QString("fullDisk:%1").arg(QTest::currentDataTag()));
            return;
        }
        Environment Env;
        REQUIRE_FIXED_PORTS_FREE();

        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        SaveANewSession(Env, BackEnd);
        if (QTest::currentTestFailed())
            return;
        QString const Folder = Sessions->Sessions().first()->Folder;
        // The disk of the device's own stores alone: what else of the session
        // may write or free (its web server's files) lies elsewhere.
        QString const Store = Folder + "/QV_USER_INTERNAL";
        QVERIFY(!QFileInfo::exists(Store) || QDir().rename(Store, Store + ".saved"));
        QVERIFY(QDir().mkpath(Store));
        QCOMPARE(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=32m,mode=0700", "tmpfs", Store}), 0);
        struct T_UNMOUNT
        {
            QString Path;
            ~T_UNMOUNT() { QProcess::execute("umount", {"-l", Path}); }
        } const Unmount{Store};
        if (QFileInfo::exists(Store + ".saved"))
            QCOMPARE(QProcess::execute("cp", {"-a", Store + ".saved/.", Store + "/"}), 0);
        Sessions->SLOT_StartOrStop(0);
        DRX_VERIFY2(WaitReady(), Diagnostics(Sessions->Sessions().first()));
        QCOMPARE(Ask("\"BEFORE FILL\"DVlab", "DVlab"), QByteArray("DVlab\"BEFORE FILL\""));
        // (bounded for a loaded machine)
        QVERIFY(WaitFor([&] { return BankHolds(Folder, "xDEV_LABEL__", "BEFORE FILL"); }, 120000));
        // (and its log emptied by the fold: the case where a full disk leaves it no page)
        QVERIFY(WaitFor([&] { return QFileInfo(Store + "/SaveVarFileBank/.journal").size() == 0; }, 120000));

        // The disk filled but for one page, labels written until draxim says
        // it cannot store them; the launcher shows it. The page is the log's:
        // a fold empties the log, and its next record needs a page of its own.
        QString const Filler = Store + "/.filler";
        QString const Failing = QString("Session \"Session 1\": cannot store settings in ");
        QByteArray Last;
        int Written = 0;
        DRX_VERIFY2(WaitFor(
                        [&] {
                            if (!FillLeaving(Filler, 4096))
                                return false;
                            if (Main->StatusLine()->text().startsWith(Failing))
                                return true;
                            Last = "AFTER FILL " + QByteArray::number(++Written);
                            return Ask("\"" + Last + "\"DVlab", "DVlab") == "DVlab\"" + Last + "\"" &&
                                   WaitFor([&] { return Main->StatusLine()->text().startsWith(Failing); }, 1000);
                        },
                        90000),
                    Main->StatusLine()->text() +
                        "\nstandard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail) + "\n" +
                        Diagnostics(Sessions->Sessions().first()));
        qInfo("the store failed at label %d", Written);
        QVERIFY(Main->StatusLine()->text().contains("No space left on device"));
        QCOMPARE(Main->GetSessionWidget(0)->GetLedIcon(), 1);
        // A label's record that the log could not take (said in its own
        // words) is what a stop loses; the fold's failure alone loses none.
        QByteArray const LogFailed = "\ndraxim: the store's log in ";
        auto const LogFailedSaid = [&] { return ("\n" + Sessions->Sessions().first()->ErrorTail).contains(LogFailed); };
        if (lost)
        {
            int const First = Written;
            DRX_VERIFY2(WaitFor(
                            [&] {
                                if (!Fill(Filler))
                                    return false;
                                if (LogFailedSaid())
                                    return true;
                                if (Written - First >= 200)
                                    return false;
                                Last = "AFTER FILL " + QByteArray::number(++Written);
                                return Ask("\"" + Last + "\"DVlab", "DVlab") == "DVlab\"" + Last + "\"" &&
                                       WaitFor(LogFailedSaid, 1000);
                            },
                            240000),
                        "labels written: " + QString::number(Written) +
                            "\nstandard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail));
            qInfo("the store's log failed at label %d", Written);
            QVERIFY2(Main->StatusLine()->text().startsWith("Session \"Session 1\": the store's log in "),
                     qPrintable(Main->StatusLine()->text()));
            QVERIFY(Fill(Filler));
        }
        else
        {
            // The failure said is the fold's: the label's record fits in the
            // log's last page.
            DRX_VERIFY2(!LogFailedSaid(),
                        "standard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail));
        }
        Settle();
        QVERIFY(SaveShot(Window, lost ? "launcher-full-disk-lost.png" : "launcher-full-disk-kept.png"));

        QString const Lost = "The simulator stopped, but some of its settings could not be stored: they are lost.";
        QString const Kept = "The simulator stopped; 1 setting is kept in its store's log, the disk being full: the "
                             "next start copies it into the bank files.";
        QRegularExpression const KeptSaid("draxim: 1 setting is kept in the store's log; the next start copies it "
                                          "into the bank files: No space left on device");
        QString const Said = lost ? Lost : Kept;
        char const *const Level = lost ? "ERROR" : "INFO";
        int const Traced = Traces(Level).count(Said);
        if (how == "Stop")
        {
            // The real box, over the launcher's window.
            Window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Window));
            RealBoxes const Shown(Env, lost ? "launcher-full-disk-stop-lost.png" : "launcher-full-disk-stop-kept.png");
            // (bounded for a loaded machine)
            DRX_VERIFY2(WaitFor([&] { return StopOffered(Main->StartWindow()->StartButton()); }, 30000),
                        ButtonState(Main->StartWindow()->StartButton()));
            QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
            DRX_VERIFY2(WaitFor([&] { return !Env.Boxes.isEmpty(); }, 60000),
                        "stopped: " + QString::number(Sessions->Sessions().first()->Stopped) + ", " +
                            ButtonState(Main->StartWindow()->StartButton()) + "\n" + Traces("INFO").right(1500) +
                            "\nstandard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail) +
                            "\nfree: " + Free(Store) + "\n" + Diagnostics(Sessions->Sessions().first()));
            QVERIFY(Sessions->Sessions().first()->Stopped);
            QCOMPARE(Shown.Owners, QList<QWidget *>({Window}));
        }
        else if (how == "close")
        {
            QVERIFY(Window->close());
        }
        else
        {
            // What the quit waits for, then what the stop lost; the status says it.
            T_QUIT const Quit = QuitBySignal(BackEnd.get(), 120000);
            QString const Error = Quit.Error + "\nfree: " + Free(Store) + "\n" +
                                  QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail);
            QVERIFY2(Quit.Status == (lost ? CLASS_MAIN_BACKEND::SettingsLostStatus : 0), qPrintable(Error));
            QVERIFY2(Error.startsWith("lanvik: quitting, stopping the simulator of session \"Session 1\""),
                     qPrintable(Error));
            // (after a loss, what the log kept of the labels before it)
            QVERIFY2(Error.contains(QRegularExpression("\nlanvik: session \"Session 1\": " +
                                                       QRegularExpression::escape(Said) + "[^\n]* \\(draxim: ")),
                     qPrintable(Error));
            if (lost)
                QVERIFY2(Error.contains(" could not be stored in " + Folder), qPrintable(Error));
            else
                QVERIFY2(Error.contains(KeptSaid) && !Error.contains("lost"), qPrintable(Error));
        }
        if (how == "quit signal")
        {
            QVERIFY(Env.Boxes.isEmpty());
        }
        else
        {
            DRX_VERIFY2(Env.Boxes.size() == 1,
                        "standard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail) +
                            "\nfree: " + Free(Store) + "\n" + Diagnostics(Sessions->Sessions().first()));
            QCOMPARE(Env.Boxes.first().Icon, lost ? QMessageBox::Warning : QMessageBox::Information);
            QString const Text = Env.Boxes.first().Text;
            // (after a loss, what the log kept of the labels before it)
            QVERIFY2(Text.startsWith(Said + "\n\n") || (lost && Text.startsWith(Said + " ")), qPrintable(Text));
            if (lost)
                QVERIFY2(Text.contains(QRegularExpression("draxim: \\d+ settings? could not be stored in " +
                                                          QRegularExpression::escape(Folder) +
                                                          ".*: No space left on device")),
                         qPrintable(Text));
            else
                QVERIFY2(Text.contains(KeptSaid) && !Text.contains("lost"), qPrintable(Text));
        }
        QVERIFY(WaitFor([&] { return Traces(Level).count(Said) == Traced + 1; }));
        QVERIFY(Main->StatusLine()->text().isEmpty() || how != "Stop");
        BackEnd.reset();

        // With room again: the label of the log's record that failed was
        // lost, as said, the device has one stored before; the label kept
        // in the log is the one the next start has.
        QVERIFY(QFile::remove(Filler));
        Env.Boxes.clear();
        auto Again = OpenLauncher();
        CLASS_MAIN_BACKEND *Next = WindowOf(Again)->BackEnd();
        QCOMPARE(Next->Sessions().size(), 1);
        Next->SLOT_StartOrStop(0);
        DRX_VERIFY2(WaitReady(), Diagnostics(Next->Sessions().first()));
        QByteArray const Label = Ask("DVlab", "DVlab");
        if (lost)
        {
            QVERIFY2(Label.startsWith("DVlab\"BEFORE FILL\"") || Label.startsWith("DVlab\"AFTER FILL "), Label);
            QVERIFY2(Label != "DVlab\"" + Last + "\"", Label);
        }
        else
        {
            QCOMPARE(Label, "DVlab\"" + Last + "\"");
        }
        Next->SLOT_StartOrStop(0);
        QVERIFY(Next->Sessions().first()->Stopped);
        QVERIFY(Env.Boxes.isEmpty());
    }

    // A Stop on a disk that holds the sync of the bank's journal: the label
    // set over QVP is written in its batch's record, only the record's sync
    // waits, which the stop waits for. The second SIGTERM ends draxim; its
    // box says the setting may not be stored (never that it is lost) with
    // draxim's line, and the next start answers the label. Alt+F4 (the window manager's close) or Ctrl+Q pressed while the
    // Stop holds the window is obeyed once the box is answered; a quit signal
    // then has no box (its words on the standard error) and closes.
    void stopOnAHeldDisk_data()
    {
        QTest::addColumn<QString>("how");
        for (char const *How : {"Stop", "Alt+F4", "Ctrl+Q", "quit signal", "quit signal while it waits"})
            QTest::newRow(How) << QString(How);
    }

    void stopOnAHeldDisk()
    {
        QFETCH(QString, how);
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime");
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "the FUSE slow disk is not built (Debian's libfuse3-dev is missing)");
#else
        if (!QFileInfo::exists("/dev/fuse"))
            DRX_MISSING_TOOL(SlowDisk, "/dev/fuse is missing");
        if (how == "Ctrl+Q" && QStandardPaths::findExecutable("xdotool").isEmpty())
            DRX_MISSING_TOOL("xdotool", "Ctrl+Q is pressed on the test's display");
        if (qgetenv(DiskNamespace) != "1")
        {
            RunInNamespace(QString("stopOnAHeldDisk:%1").arg(how));
            return;
        }
        Environment Env;
        REQUIRE_FIXED_PORTS_FREE();
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        SaveANewSession(Env, BackEnd);
        if (QTest::currentTestFailed())
            return;
        QString const Folder = Sessions->Sessions().first()->Folder;
        // The device's stores on the slow disk, over a folder beside the
        // session's, read there (the disk answers nothing while it holds).
        T_STORES_BESIDE Moved;
        MoveStoresBeside(Env, Folder, Moved);
        if (QTest::currentTestFailed())
            return;
        QString const &Store = Moved.Store, &Beside = Moved.Beside, &Backing = Moved.Backing, &Hold = Moved.Hold;
        SlowDiskMount Disk(
            Backing, Store,
            {"--sync-ms", "5", "--hold", Hold, "--hold-under", "/SaveVarFileBank/.journal", "--hold-what", "files"},
            Hold);
        QVERIFY(Disk.Mounted());

        Sessions->SLOT_StartOrStop(0);
        DRX_VERIFY2(WaitReady(), Diagnostics(Sessions->Sessions().first()));
        // A label in its own file: the bank had nothing else waiting (it
        // files the journal's settings only then).
        QCOMPARE(Ask("\"BEFORE HOLD\"DVlab", "DVlab"), QByteArray("DVlab\"BEFORE HOLD\""));
        // (bounded for a loaded machine)
        QVERIFY(WaitFor([&] { return BankHolds(Beside, "xDEV_LABEL__", "BEFORE HOLD"); }, 120000));
        WriteFile(Hold, "");
        QCOMPARE(Ask("\"HELD SYNC\"DVlab", "DVlab"), QByteArray("DVlab\"HELD SYNC\""));
        // Written in the journal; its sync waits.
        QVERIFY(WaitFor([&] { return JournalHolds(Beside, "HELD SYNC"); }, 120000));

        qint64 const Pid = Sessions->Sessions().first()->Process->processId();
        WId const Id = Window->winId();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));
        // Once draxim has said its words and ended but for the thread the disk
        // holds (its stop ended by the second SIGTERM), the close is asked
        // while the Stop holds the window, then the disk answers.
        // (before the thread: its signal finds the handler however this ends)
        CLASS_QUIT_SIGNALS Quit;
        QVERIFY(Quit.IsValid());
        connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd.get(), &CLASS_LAUNCHER_BACKEND::Close);
        std::atomic<bool> Asked{false};
        std::thread Releaser([&] {
            QElapsedTimer Wait;
            Wait.start();
            while (Alive(Pid) && Wait.elapsed() < 120000)
                ::usleep(20000);
            if (how == "Alt+F4")
                Asked = AskToClose(Id);
            else if (how == "Ctrl+Q")
            {
                Asked = Run({"xdotool", "key", "ctrl+q"});
                // Never left held for the windows after this one.
                Run({"xdotool", "keyup", "ctrl+q"});
            }
            else if (how == "quit signal")
                Asked = ::kill(::getpid(), SIGTERM) == 0;
            QFile::remove(Hold);
        });
        struct T_JOIN
        {
            std::thread &Thread;
            ~T_JOIN() { Thread.join(); }
        } const Join{Releaser};
        CLASS_MAIN_BACKEND::SetStopTimeout(3000);
        struct T_TIMEOUT
        {
            ~T_TIMEOUT() { CLASS_MAIN_BACKEND::SetStopTimeout(10000); }
        } const Timeout;
        QString Text;
        if (how == "quit signal while it waits")
        {
            // The signal comes while the Stop waits for draxim: the launcher
            // says at once what it waits for, draxim still running.
            StandardError Error;
            QString const ErrorFile = DrxTest::TempDir() + "/stderr.txt";
            QString const Waiting =
                "lanvik: quitting, waiting for the simulator of session \"Session 1\" to stop: it stores what it "
                "still holds first\n";
            bool Raised = false;
            int SaidWhileAlive = -1;
            QTimer Poll;
            connect(&Poll, &QTimer::timeout, this, [&]() {
                if (!Raised && Main->StatusLine()->text().startsWith("Stopping the simulator of session"))
                {
                    Raised = true;
                    ::raise(SIGTERM);
                }
                if (SaidWhileAlive < 0 && QString::fromLocal8Bit(ReadFile(ErrorFile)).contains(Waiting))
                    SaidWhileAlive = Alive(Pid) ? 1 : 0;
            });
            Poll.start(20);
            DRX_VERIFY2(WaitFor([&] { return StopOffered(Main->StartWindow()->StartButton()); }, 30000),
                        ButtonState(Main->StartWindow()->StartButton()));
            QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
            // (bounded for a loaded machine: the Stop takes two waits)
            DRX_VERIFY2(WaitFor([&] { return !Window->isVisible(); }, 60000),
                        "standard error: " + QString::fromLocal8Bit(ReadFile(ErrorFile)) +
                            "\ndraxim's: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail));
            QVERIFY(Raised);
            QString const Said = Error.Text();
            QVERIFY2(SaidWhileAlive == 1, qPrintable(Said));
            QVERIFY(Env.Boxes.isEmpty());
            QVERIFY2(Said.startsWith(Waiting), qPrintable(Said));
            QString const Lead = "lanvik: session \"Session 1\": ";
            QVERIFY2(Said.contains(Lead), qPrintable(Said));
            Text = Said.mid(Said.indexOf(Lead) + Lead.size()).replace(" (draxim: stopping", "\n\ndraxim: stopping");
        }
        else if (how == "quit signal")
        {
            StandardError Error;
            // (bounded for a loaded machine)
            DRX_VERIFY2(WaitFor([&] { return StopOffered(Main->StartWindow()->StartButton()); }, 30000),
                        ButtonState(Main->StartWindow()->StartButton()));
            QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
            // (bounded for a loaded machine: the Stop takes two waits)
            DRX_VERIFY2(WaitFor([&] { return !Window->isVisible(); }, 60000),
                        "standard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail));
            QVERIFY(Asked);
            QVERIFY(Env.Boxes.isEmpty());
            QString const Said = Error.Text();
            QString const Lead = "lanvik: session \"Session 1\": ";
            QVERIFY2(Said.contains(Lead), qPrintable(Said));
            Text = Said.mid(Said.indexOf(Lead) + Lead.size()).replace(" (draxim: stopping", "\n\ndraxim: stopping");
        }
        else
        {
            RealBoxes const Shown(Env, QString("launcher-held-disk-stop-%1.png").arg(QString(how).replace('+', '-')));
            // (bounded for a loaded machine)
            DRX_VERIFY2(WaitFor([&] { return StopOffered(Main->StartWindow()->StartButton()); }, 30000),
                        ButtonState(Main->StartWindow()->StartButton()));
            QTest::mouseClick(Main->StartWindow()->StartButton(), Qt::LeftButton);
            DRX_VERIFY2(WaitFor([&] { return !Env.Boxes.isEmpty(); }, 60000),
                        "standard error: " + QString::fromLocal8Bit(Sessions->Sessions().first()->ErrorTail) +
                            "\nstopped: " + QString::number(Sessions->Sessions().first()->Stopped) +
                            ", window shown: " + QString::number(Window->isVisible()) + "\n" + Traces("ERROR") +
                            Traces("INFO").right(3000));
            QCOMPARE(Shown.Owners.size(), 1);
            QCOMPARE(Env.Boxes.size(), 1);
            QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
            Text = Env.Boxes.first().Text;
        }
        QVERIFY(Sessions->Sessions().first()->Stopped);
        QVERIFY2(Text.startsWith("The simulator stopped, but the disk had not confirmed some of its settings: they may "
                                 "not be stored.\n\n"),
                 qPrintable(Text));
        QVERIFY2(Text.contains(QRegularExpression("draxim: 1 setting may not be stored in " +
                                                  QRegularExpression::escape(Store) +
                                                  "/SaveVarFileBank: the disk had not confirmed it")),
                 qPrintable(Text));
        QVERIFY2(!Text.contains("lost") && !Text.contains("could not be stored"), qPrintable(Text));
        if (how == "Stop")
        {
            QVERIFY(Window->isVisible());
        }
        else
        {
            QVERIFY(Asked || how == "quit signal while it waits");
            // Obeyed once the Stop and its box have ended.
            QVERIFY2(WaitFor([&] { return !Window->isVisible(); }), qPrintable(how));
            // A setting the disk had not confirmed is not one lost: the
            // launcher's status says no loss.
            QCOMPARE(Sessions->QuitStatus(), 0);
            return;
        }
        BackEnd.reset();

        // The next start answers the label the box did not call lost.
        auto Again = OpenLauncher();
        CLASS_MAIN_BACKEND *Next = WindowOf(Again)->BackEnd();
        Next->SLOT_StartOrStop(0);
        DRX_VERIFY2(WaitReady(), Diagnostics(Next->Sessions().first()));
        QCOMPARE(Ask("DVlab", "DVlab"), QByteArray("DVlab\"HELD SYNC\""));
        Next->SLOT_StartOrStop(0);
        QVERIFY(Next->Sessions().first()->Stopped);
        QCOMPARE(Env.Boxes.size(), 1);
#endif
    }

    // A session killed while its label's last value ("J new") is only in
    // its bank's journal (the disk holds the sync of the label's file, so
    // the bank file still holds "J old"), then duplicated by the launcher.
    // Its copy gives each file the time it was copied, the journal (first
    // by name) older than the bank files after it. The copy started alone
    // answers the journal's value, and its stop leaves it in the bank file.
    void killedSessionDuplicated()
    {
        if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/MERIDANE_3_1_78/bin/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime");
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "the FUSE slow disk is not built (Debian's libfuse3-dev is missing)");
#else
        if (!QFileInfo::exists("/dev/fuse"))
            DRX_MISSING_TOOL(SlowDisk, "/dev/fuse is missing");
        if (qgetenv(DiskNamespace) != "1")
        {
            RunInNamespace("killedSessionDuplicated");
            return;
        }
        Environment Env;
        REQUIRE_FIXED_PORTS_FREE();
        auto BackEnd = OpenLauncher();
        CLASS_MAIN_BACKEND *Sessions = WindowOf(BackEnd)->BackEnd();
        SaveANewSession(Env, BackEnd);
        if (QTest::currentTestFailed())
            return;
        QString const Folder = Sessions->Sessions().first()->Folder;
        // The device's stores on the slow disk, over a folder beside the
        // session's, put back in the session once the device is killed.
        T_STORES_BESIDE Moved;
        MoveStoresBeside(Env, Folder, Moved);
        if (QTest::currentTestFailed())
            return;
        QString const &Store = Moved.Store, &Beside = Moved.Beside, &Backing = Moved.Backing, &Hold = Moved.Hold;
        {
            SlowDiskMount Disk(Backing, Store,
                               {"--sync-ms", "5", "--hold", Hold, "--hold-under", "/SaveVarFileBank/xDEV_LABEL__",
                                "--hold-what", "files"},
                               Hold);
            QVERIFY(Disk.Mounted());
            Sessions->SLOT_StartOrStop(0);
            DRX_VERIFY2(WaitReady(), Diagnostics(Sessions->Sessions().first()));
            QCOMPARE(Ask("\"J old\"DVlab", "DVlab"), QByteArray("DVlab\"J old\""));
            // Filed, and its record gone from the journal (bounded for a
            // loaded machine).
            QVERIFY(WaitFor(
                [&] { return BankHolds(Beside, "xDEV_LABEL__", "J old") && !JournalHolds(Beside, "J old"); }, 120000));
            WriteFile(Hold, "");
            QCOMPARE(Ask("\"J new\"DVlab", "DVlab"), QByteArray("DVlab\"J new\""));
            // Its record holds what changed from "J old": "new".
            QVERIFY(WaitFor([&] { return JournalHolds(Beside, "new"); }, 120000));
            qint64 const Pid = Sessions->Sessions().first()->Process->processId();
            QCOMPARE(::kill(pid_t(Pid), SIGKILL), 0);
            QFile::remove(Hold);
            QVERIFY(WaitFor([&] { return !Alive(Pid) && Sessions->Sessions().first()->Stopped; }, 60000));
        }
        QVERIFY(QDir().rmdir(Store));
        QVERIFY(QDir().rename(Backing, Store));
        QVERIFY(JournalHolds(Folder, "new"));
        QVERIFY(!BankHolds(Folder, "xDEV_LABEL__", "J new"));
        QVERIFY(BankHolds(Folder, "xDEV_LABEL__", "J old"));
        // The launcher said the device's end.
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        Env.Boxes.clear();

        Sessions->DuplicateSession();
        DRX_VERIFY2(
            WaitFor([&] { return Sessions->Sessions().size() == 2 && !Sessions->Sessions().at(1)->Modified; }, 60000),
            Env.BoxTexts().join("\n") + Traces("ERROR").right(2000));
        QCOMPARE(Env.BoxTexts(), QStringList());
        QString const Copy = Sessions->Sessions().at(1)->Folder;
        QVERIFY(QFileInfo::exists(Copy + "/settings.ini"));
        QVERIFY(JournalHolds(Copy, "new"));
        QVERIFY(!BankHolds(Copy, "xDEV_LABEL__", "J new"));
        // No bank file of the copy is older than its journal (copied after
        // it, within the same tick of the file system's clock or later): a
        // start that ordered by times took the journal's record as filed.
        QString const Bank = Copy + "/QV_USER_INTERNAL/SaveVarFileBank";
        QDateTime const Journal = QFileInfo(Bank + "/.journal").fileTime(QFileDevice::FileModificationTime);
        int Newer = 0;
        for (QDirIterator It(Bank, {"*.json"}, QDir::Files, QDirIterator::Subdirectories); It.hasNext();)
        {
            QVERIFY2(QFileInfo(It.next()).fileTime(QFileDevice::FileModificationTime) >= Journal,
                     qPrintable(It.filePath()));
            ++Newer;
        }
        QVERIFY(Newer > 0);

        // The copy started alone.
        Sessions->SLOT_StartOrStop(1);
        DRX_VERIFY2(WaitReady(), Diagnostics(Sessions->Sessions().at(1)));
        QCOMPARE(Ask("DVlab", "DVlab"), QByteArray("DVlab\"J new\""));
        Sessions->SLOT_StartOrStop(1);
        QVERIFY(Sessions->Sessions().at(1)->Stopped);
        QVERIFY(BankHolds(Copy, "xDEV_LABEL__", "J new"));
        QCOMPARE(Env.BoxTexts(), QStringList());
#endif
    }

private:
    void RunInNamespace(QString const &Case)
    {
        RunTestInNamespace("TestLauncherFullDisk", Case);
    }

    // What a window manager sends on Alt+F4: WM_DELETE_WINDOW to Window.
    static bool AskToClose(WId Window)
    {
        xcb_connection_t *Connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(Connection))
        {
            xcb_disconnect(Connection);
            return false;
        }
        auto const Atom = [Connection](char const *Name) {
            xcb_intern_atom_reply_t *Reply = xcb_intern_atom_reply(
                Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
            xcb_atom_t const Found = Reply != nullptr ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(Reply);
            return Found;
        };
        xcb_client_message_event_t Event = {};
        Event.response_type = XCB_CLIENT_MESSAGE;
        Event.format = 32;
        Event.window = xcb_window_t(Window);
        Event.type = Atom("WM_PROTOCOLS");
        Event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        Event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(Connection, 0, Event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const *>(&Event));
        // A round trip: the server has it once this answers.
        std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
        bool const Sent = Event.type != XCB_ATOM_NONE && !xcb_connection_has_error(Connection);
        xcb_disconnect(Connection);
        return Sent;
    }

    // Runs Command (from any thread) and waits for it: true on status 0.
    static bool Run(std::vector<char const *> Command)
    {
        Command.push_back(nullptr);
        pid_t Child = 0;
        if (::posix_spawnp(&Child, Command.front(), nullptr, nullptr, const_cast<char *const *>(Command.data()),
                           environ) != 0)
            return false;
        int Status = 0;
        while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR)
        {
        }
        return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }

    // What df says of Path's file system, and what lies in it.
    static QString Free(QString const &Path)
    {
        QProcess Df;
        Df.start("sh", {"-c", "df -k \"$0\"; du -ak \"$0\" | sort -n | tail -15", Path});
        Df.waitForFinished(10000);
        return QString::fromLocal8Bit(Df.readAllStandardOutput());
    }

    // Fill, then Bytes given back (the filler cut by them).
    static bool FillLeaving(QString const &Path, qint64 Bytes)
    {
        if (!Fill(Path))
            return false;
        QFileInfo const Info(Path);
        return ::truncate(QFile::encodeName(Path).constData(), off_t(std::max<qint64>(0, Info.size() - Bytes))) == 0;
    }

    // Fills the file system of Path (Path grows); false when the fill did not
    // end with no room left.
    static bool Fill(QString const &Path)
    {
        int const Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (Fd < 0)
            return false;
        QByteArray const Block(1 << 20, '\0');
        bool Full = false;
        for (int Size : {1 << 20, 4096, 1})
        {
            for (;;)
            {
                ssize_t const Written = ::write(Fd, Block.constData(), size_t(Size));
                if (Written < 0)
                {
                    Full = errno == ENOSPC;
                    break;
                }
            }
            if (!Full)
                break;
        }
        ::close(Fd);
        return Full;
    }
};

#ifdef DRX_SLOWDISK_EXE
// The slow disk over the sessions root (what was in Backing beforehand is in
// it), its syncs held while the hold file is there (from the start, unless
// told), until a bound after which the hold ends by itself: a window frozen
// in a held sync could not let the disk go, and the test fails on what it saw.
class HeldSessionsDisk
{
public:
    explicit HeldSessionsDisk(Environment &Env, bool HeldNow = true, QStringList const &Options = QStringList())
        : Backing(Env.Path("backing")), Hold(Env.Path("hold")), Log(Env.Path("slowdisk.log"))
    {
        QDir().mkpath(DEVICE_Helprs_SessionsRoot());
        QDir().mkpath(Backing);
        if (HeldNow)
            WriteFile(Hold, "");
        Disk.reset(new SlowDiskMount(
            Backing, DEVICE_Helprs_SessionsRoot(),
            QStringList{"--sync-ms", "10", "--write-ms", "1", "--name-ms", "1", "--hold", Hold, "--log", Log} +
                Options));
        Watchdog.reset(QThread::create([this]() {
            QDeadlineTimer const Bound(60000);
            while (!Over && !Bound.hasExpired())
                QThread::msleep(20);
            Release();
        }));
        Watchdog->start();
    }
    ~HeldSessionsDisk()
    {
        Over = true;
        Watchdog->wait();
        Disk.reset();
    }
    bool Mounted() { return Disk->Mounted(); }
    void HoldNow() { WriteFile(Hold, ""); }
    void Release() { ::unlink(QFile::encodeName(Hold).constData()); }
    // A sync waits on the disk since the log was Mark bytes long.
    bool SyncWaits(qint64 Mark = 0) const { return ReadFile(Log).mid(int(Mark)).contains(" sync "); }
    qint64 LogSize() const { return QFileInfo(Log).size(); }

    QString const Backing;
    QString const Hold;
    QString const Log;

private:
    std::unique_ptr<SlowDiskMount> Disk;
    std::atomic<bool> Over{false};
    std::unique_ptr<QThread> Watchdog;
};
#endif

// A Save of a new session on a slow disk (the FUSE pass-through over the
// sessions root, every sync held until the test lets the disk go): the
// window answers a key (Alt+H opens the Help menu) while the copy is under
// way, and says how far it is. Then either the disk answers and the session
// is saved whole, or a quit signal comes: the copy is undone (no part of the
// session left) and the launcher ends.
class TestLauncherSlowDisk : public QObject
{
    Q_OBJECT
private slots:
    void saveOnASlowDisk_data()
    {
        QTest::addColumn<QString>("how");
        for (char const *How : {"key", "close", "quit signal"})
            QTest::newRow(How) << QString(How);
    }

    void saveOnASlowDisk()
    {
        QFETCH(QString, how);
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "libfuse3-dev was missing at the build");
#else
        DRX_ON_SLOW_DISK("TestLauncherSlowDisk", QString("saveOnASlowDisk:%1").arg(how));
        Environment Env;
        HeldSessionsDisk Held(Env);
        QVERIFY(Held.Mounted());
        QString const Hold = Held.Hold;
        QString const Log = Held.Log;

        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QTest::mouseClick(Main->CreateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Sessions->Sessions().size() == 1; }));
        Settle();
        Sessions->Sessions().first()->Form->SetPortValue(DrxTest::FreePort());
        Settle();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window));

        // Once the copy waits on the disk (a sync held), a key is pressed.
        bool Answered = false;
        bool SavedThen = true;
        QString StatusThen;
        // Every count the status line gives, of one total.
        QSet<QString> Totals;
        connect(Main, &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this, [&](QString const &Text) {
            QRegularExpressionMatch const Count = QRegularExpression(" of ([0-9,]+) ").match(Text);
            if (Count.hasMatch())
                Totals << Count.captured(1);
        });
        QTimer Poll;
        connect(&Poll, &QTimer::timeout, this, [&]() {
            if (Answered || !ReadFile(Log).contains(" sync "))
                return;
            if (QApplication::activePopupWidget() == nullptr)
                QTest::keyClick(Window, Qt::Key_H, Qt::AltModifier);
            auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (Menu == nullptr || !Menu->isVisible())
                return;
            Answered = true;
            SavedThen = !Sessions->Sessions().first()->Modified;
            StatusThen = Main->StatusLine()->text();
            QVERIFY(QTest::qWaitForWindowExposed(Menu));
            QTest::qWait(50);
            QByteArray Png;
            QBuffer Buffer(&Png);
            if (Buffer.open(QIODevice::WriteOnly) &&
                QGuiApplication::primaryScreen()->grabWindow(0).save(&Buffer, "PNG"))
                WriteFileAtomically(
                    ShotFolder() + "/screen-launcher-save-slow-disk-" + QString(how).replace(' ', '-') + ".png", Png);
            Menu->close();
            // Alt+D and Create while the save runs: refused, saying so.
            if (how == "key")
            {
                QTest::keyClick(Window, Qt::Key_D, Qt::AltModifier);
                QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
                QTest::mouseClick(Main->CreateButton(), Qt::LeftButton);
                QVERIFY(WaitFor([&] { return Env.Boxes.size() == 2; }));
                QString const Running =
                    "Saving the session \"Session 1\" is under way: wait until it has ended, then try again.";
                QCOMPARE(Env.BoxTexts(), QStringList({Running, Running}));
                QCOMPARE(Sessions->Sessions().size(), 1);
                Env.Boxes.clear();
            }
            // The disk answers again (10 ms a sync); after a quit signal
            // once the launcher has been told (the copy is not over by then).
            if (how == "quit signal")
                ::raise(SIGTERM);
            else if (how == "close")
            {
                Window->close();
                StatusThen = Main->StatusLine()->text();
                SaveShot(Window, "launcher-save-slow-disk-closing.png");
            }
            if (how != "quit signal")
                ::unlink(QFile::encodeName(Hold).constData());
        });
        Poll.start(20);

        if (how == "key")
        {
            QTest::mouseClick(Main->StartWindow()->SaveButton(), Qt::LeftButton);
            QVERIFY(WaitFor([&] { return Answered; }, 30000));
            QVERIFY2(!SavedThen, "the window answered only once the save had ended");
            QVERIFY2(StatusThen.startsWith("Saving the session \"Session 1\"..."), qPrintable(StatusThen));
            // (bounded for a loaded machine: some 250 syncs of 10 ms)
            QVERIFY(WaitFor([&] { return !Sessions->Sessions().first()->Modified; }, 120000));
            QString const Folder = Sessions->Sessions().first()->Folder;
            QVERIFY(QFileInfo(Folder + "/settings.ini").isFile());
            QString const Resources = Sessions->VersionResourceFolder(Sessions->Sessions().first()->Config.value(0));
            auto const Files = [](QString const &Under) {
                int Count = 0;
                for (QDirIterator It(Under, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); It.hasNext();
                     It.next())
                    ++Count;
                return Count;
            };
            QCOMPARE(Files(Folder), Files(Resources) + 1);
            QCOMPARE(Totals, QSet<QString>({QString::number(Files(Resources))}));
            QCOMPARE(Env.SessionFolders(), QStringList({QDir(Folder).dirName()}));
            QVERIFY(Main->StatusLine()->text().isEmpty());
            Settle();
            QVERIFY(SaveShot(Window, "launcher-saved-slow-disk.png"));
        }
        else if (how == "close")
        {
            // The close waits for the save's end, then the launcher ends:
            // the session saved whole, no question asked.
            QTimer::singleShot(0, [&]() { QTest::mouseClick(Main->StartWindow()->SaveButton(), Qt::LeftButton); });
            QCOMPARE(RunApplication(120000), 0);
            QVERIFY(Answered);
            QVERIFY2(!SavedThen, "the window answered only once the save had ended");
            // The close said what it waits for.
            QVERIFY2(StatusThen.startsWith("Closing once this has ended: Saving the session \"Session 1\"..."),
                     qPrintable(StatusThen));
            QVERIFY(!Sessions->Sessions().first()->Modified);
            QString const Folder = Sessions->Sessions().first()->Folder;
            QVERIFY(QFileInfo(Folder + "/settings.ini").isFile());
            QCOMPARE(Env.SessionFolders(), QStringList({QDir(Folder).dirName()}));
            QVERIFY(Env.Boxes.isEmpty());
            BackEnd.reset();
        }
        else
        {
            CLASS_QUIT_SIGNALS Quit;
            QVERIFY(Quit.IsValid());
            connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd.get(), &CLASS_LAUNCHER_BACKEND::Close);
            connect(&Quit, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, this,
                    [&]() { ::unlink(QFile::encodeName(Hold).constData()); });
            QTimer::singleShot(0, [&]() { QTest::mouseClick(Main->StartWindow()->SaveButton(), Qt::LeftButton); });
            StandardError Error;
            QCOMPARE(RunApplication(120000), 0);
            QVERIFY(Answered);
            QVERIFY2(!SavedThen, "the window answered only once the save had ended");
            // The quit said what it waits for, on the standard error.
            QString const Said = Error.Text();
            QVERIFY2(Said.startsWith("lanvik: quitting, undoing first: Saving the session \"Session 1\"..."),
                     qPrintable(Said));
            // Nothing of the session: no folder, no private copy.
            QVERIFY2(Env.SessionFolders().isEmpty(),
                     qPrintable(Env.SessionFolders().join(", ") + "\n" + Traces("ERROR") + Traces("INFO")));
            BackEnd.reset();
        }
#endif
    }

    // A launcher killed while it imports (the archive unpacked onto the slow
    // disk, by a launcher of its own process): its unzip dies with it, part
    // of the archive unpacked; the next start removes the unpacked part and
    // nothing is imported.
    void importKilledPartWay()
    {
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "libfuse3-dev was missing at the build");
#else
        DRX_ON_SLOW_DISK("TestLauncherSlowDisk", "importKilledPartWay");
        Environment Env;
        int const Files = 3000;
        QString const Source = Env.Path("source");
        WriteFile(Source + "/S1/settings.ini", "[General]\nVERSION=3_1_78\nDEVICE_TYPE=2\nNAME=S1\n");
        for (int i = 0; i < Files; ++i)
            WriteFile(Source + QString("/S1/QV_USER_INTERNAL/f%1.json").arg(i), QByteArray::number(i));
        QString const Archive = Env.Path("S1.zip");
        QVERIFY(DEVICE_Helprs_CompressArchive(Source, "S1", Archive, QString()));
        // Each name made and each write 2 ms: unzip takes seconds.
        HeldSessionsDisk Disk(Env, false, {"--write-ms", "2", "--name-ms", "2"});
        QVERIFY(Disk.Mounted());
        QProcess Child;
        QProcessEnvironment Vars = QProcessEnvironment::systemEnvironment();
        // The archive, and the data folder whose sessions root the disk is over.
        Vars.insert(ImportChild, Archive + "\n" + qEnvironmentVariable("XDG_DATA_HOME"));
        Child.setProcessEnvironment(Vars);
        Child.setProcessChannelMode(QProcess::ForwardedChannels);
        Child.start(QCoreApplication::applicationFilePath(), {"-class", "TestLauncherImportChild"});
        QVERIFY(Child.waitForStarted(30000));
        auto const Unpacked = [&]() {
            int Count = 0;
            for (QDirIterator It(Disk.Backing, {".import-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
                 It.hasNext();)
                for (QDirIterator In(It.next(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); In.hasNext();
                     In.next())
                    ++Count;
            return Count;
        };
        // (bounded for a loaded machine: the child starts a window)
        DRX_VERIFY2(WaitFor([&] { return Unpacked() >= 5 || Child.state() == QProcess::NotRunning; }, 60000),
                    QString("unpacked %1").arg(Unpacked()));
        QVERIFY(Child.state() == QProcess::Running);
        ::kill(pid_t(Child.processId()), SIGKILL);
        QVERIFY(Child.waitForFinished(30000));
        // Its unzip goes with it, part-way.
        auto const Unzips = []() {
            int Count = 0;
            for (QString const &Pid : QDir("/proc").entryList(QDir::Dirs))
            {
                QByteArray const Line = ReadFile("/proc/" + Pid + "/cmdline");
                QString const Program = QFileInfo(QString::fromLocal8Bit(Line.split('\0').value(0))).fileName();
                Count += Program == "unzip" && Line.contains(".import-") ? 1 : 0;
            }
            return Count;
        };
        DRX_VERIFY2(WaitFor([&] { return Unzips() == 0; }, 30000), QString("unpacked %1").arg(Unpacked()));
        int const Left = Unpacked();
        qInfo("unzip ended with the launcher: %d of %d files unpacked", Left, Files);
        QVERIFY2(Left < Files + 1,
                 qPrintable(QString("unzip unpacked all %1 files after the launcher's end").arg(Left)));
        // The next start: nothing of the import is left, nothing imported.
        Launcher L;
        QCOMPARE(L.Count(), 0);
        QCOMPARE(Env.SessionFolders(), QStringList());
        QCOMPARE(Unzips(), 0);
#endif
    }

    // A Duplicate of "Other" whose copy waits on the disk while "Second" is
    // chosen: the copy is "Other (1)" with Other's content, saved as itself,
    // and Second stays chosen.
    void duplicateWhileAnotherIsChosen()
    {
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "libfuse3-dev was missing at the build");
#else
        DRX_ON_SLOW_DISK("TestLauncherSlowDisk", "duplicateWhileAnotherIsChosen");
        Environment Env;
        HeldSessionsDisk Held(Env, false);
        QByteArray const Settings = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=2\nDEVICE_CHASSIS_TYPE=0\nPORT=3100\n";
        WriteFile(Held.Backing + "/Other/settings.ini", Settings + "NAME=Other\n");
        WriteFile(Held.Backing + "/Other/QV_USER_INTERNAL/label.json", "Other's label");
        WriteFile(Held.Backing + "/Second/settings.ini",
                  QByteArray(Settings).replace("3100", "3200") + "NAME=Second\n");
        QVERIFY(Held.Mounted());
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QCOMPARE(Sessions->Sessions().size(), 2);
        QCOMPARE(Main->GetSessionWidget(0)->GetSessionName(), QString("Other"));
        QTest::mouseClick(Main->GetSessionWidget(0), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Main->GetCurrentSessionIndex() == 0; }));
        Settle();
        // Once the copy waits on the disk, Second is chosen, then the disk answers.
        Held.HoldNow();
        qint64 const Mark = Held.LogSize();
        bool Chosen = false;
        QString StatusThen;
        QTimer Poll;
        connect(&Poll, &QTimer::timeout, this, [&]() {
            if (Chosen || !Held.SyncWaits(Mark))
                return;
            Chosen = true;
            StatusThen = Main->StatusLine()->text();
            QTest::mouseClick(Main->GetSessionWidget(1), Qt::LeftButton);
            WaitFor([&] { return Main->GetCurrentSessionIndex() == 1; });
            Settle();
            SaveShot(Window, "launcher-duplicate-another-chosen.png");
            Held.Release();
        });
        Poll.start(20);
        QTest::mouseClick(Main->DuplicateButton(), Qt::LeftButton);
        // (bounded for a loaded machine)
        DRX_VERIFY2(WaitFor(
                        [&] {
                            return Sessions->Sessions().size() == 3 && !Sessions->Sessions().last()->Modified &&
                                   !Sessions->Working();
                        },
                        120000),
                    Env.BoxTexts().join("\n") + Traces("ERROR").right(2000));
        QVERIFY(Chosen);
        QVERIFY2(StatusThen.startsWith("Copying the session \"Other\"..."), qPrintable(StatusThen));
        QCOMPARE(Env.BoxTexts(), QStringList());
        QCOMPARE(Main->GetSessionWidget(2)->GetSessionName(), QString("Other (1)"));
        QCOMPARE(Main->GetSessionWidget(2)->GetMachineType(), QString("Castrel MV2"));
        QCOMPARE(Main->GetCurrentSessionIndex(), 1);
        QVERIFY(Launcher::FormOf(Sessions->Sessions().at(1))->isVisible());
        QVERIFY(!Launcher::FormOf(Sessions->Sessions().at(2))->isVisible());
        QString const Copy = Sessions->Sessions().last()->Folder;
        QCOMPARE(ReadSettings(Copy + "/settings.ini").value("NAME"), QString("Other (1)"));
        QCOMPARE(ReadSettings(Copy + "/settings.ini").value("PORT"), QString("3100"));
        QCOMPARE(ReadFile(Copy + "/QV_USER_INTERNAL/label.json"), QByteArray("Other's label"));
        QCOMPARE(ReadSettings(Held.Backing + "/Second/settings.ini").value("NAME"), QString("Second"));
        Settle();
        QVERIFY(SaveShot(Window, "launcher-duplicate-copy-saved.png"));
#endif
    }

    // A session of a version the launcher does not offer, its move to the
    // newest version waiting on the disk: the window is drawn and answers
    // (Alt+H opens the Help menu) with the move's progress said, Start is
    // refused with words meanwhile; then the box says the move.
    void oldVersionMovesBesideTheWindow()
    {
#ifndef DRX_SLOWDISK_EXE
        DRX_MISSING_TOOL(SlowDisk, "libfuse3-dev was missing at the build");
#else
        DRX_ON_SLOW_DISK("TestLauncherSlowDisk", "oldVersionMovesBesideTheWindow");
        Environment Env;
        HeldSessionsDisk Held(Env);
        WriteFile(Held.Backing + "/Old/settings.ini",
                  "[General]\nVERSION=2_0_0\nDEVICE_TYPE=2\nDEVICE_CHASSIS_TYPE=0\nPORT=3100\nNAME=Old\n");
        WriteFile(Held.Backing + "/Old/QV_APPS/old-app.js", "old");
        QVERIFY(Held.Mounted());
        auto BackEnd = OpenLauncher();
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_BACKEND *Sessions = Window->BackEnd();
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        // The move waits on the disk while the window answers (the checks
        // run in the window's loop, which the move serves).
        bool Answered = false;
        bool Exposed = false;
        QString Status;
        QStringList Refused;
        bool StoppedThen = false;
        QTimer Poll;
        connect(&Poll, &QTimer::timeout, this, [&]() {
            if (Answered || !Held.SyncWaits() || !Sessions->Working())
                return;
            Exposed = Window->isVisible() && QTest::qWaitForWindowExposed(Window);
            Window->activateWindow();
            if (!QTest::qWaitForWindowActive(Window))
                return;
            Status = Main->StatusLine()->text();
            if (QApplication::activePopupWidget() == nullptr)
                QTest::keyClick(Window, Qt::Key_H, Qt::AltModifier);
            auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (Menu == nullptr || !Menu->isVisible() || !QTest::qWaitForWindowExposed(Menu))
                return;
            Answered = true;
            QTest::qWait(50);
            QByteArray Png;
            QBuffer Buffer(&Png);
            if (Buffer.open(QIODevice::WriteOnly) &&
                QGuiApplication::primaryScreen()->grabWindow(0).save(&Buffer, "PNG"))
                WriteFileAtomically(ShotFolder() + "/screen-launcher-old-version-moving.png", Png);
            Menu->close();
            // Start on it meanwhile: refused, saying why.
            Sessions->SLOT_StartOrStop(0);
            Refused = Env.BoxTexts();
            StoppedThen = Sessions->Sessions().first()->Stopped;
            Env.Boxes.clear();
            Held.Release();
        });
        Poll.start(20);
        // (bounded for a loaded machine)
        DRX_VERIFY2(WaitFor([&] { return Answered && !Env.Boxes.isEmpty(); }, 120000),
                    QString("answered %1, status %2, boxes %3").arg(Answered).arg(Status, Env.BoxTexts().join("; ")));
        QVERIFY(Exposed);
        QVERIFY2(Status.startsWith("Moving the session \"Old\" to version v2.4.27..."), qPrintable(Status));
        QCOMPARE(Refused, QStringList({"Moving the session \"Old\" to version v2.4.27 is under way: wait until it has "
                                       "ended, then try again."}));
        QVERIFY(StoppedThen);
        QCOMPARE(Env.BoxTexts(), QStringList({"The session \"Old\" is of version v2.0.0, which this launcher does not "
                                              "offer: it now uses version v2.4.27."}));
        QString const Folder = Held.Backing + "/Old";
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("VERSION"), QString("2_4_27"));
        QVERIFY(!QFileInfo::exists(Folder + "/QV_APPS/old-app.js"));
        QVERIFY(QFileInfo::exists(Folder + "/QV_APPS/webapp-bundle/dist/server/server.app.js"));
        QCOMPARE(Env.SessionFolders(), QStringList({"Old"}));
        QVERIFY(Main->StatusLine()->text().isEmpty());
#endif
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


// Import, Export and Duplicate on a disk too small for them (a tmpfs of the
// test's own namespace: full, out of inodes, read-only, or filled by another
// writer once an import's room check passed): each is said as
// that in one box, with room needed and free where known, never as a
// damaged archive nor with the unpacker's words; nothing of it is left.
class TestLauncherSmallDisk : public QObject
{
    Q_OBJECT
private slots:
    void smallDisk_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("disk");
        for (char const *Work : {"import", "export", "duplicate", "save", "move"})
            for (char const *Disk : {"full", "no inodes", "read-only"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(Work, Disk))) << QString(Work) << QString(Disk);
        // The room check passes; another writer takes the room before the
        // unpacking starts, so the disk fills during it.
        QTest::newRow("import, fills during") << QString("import") << QString("fills during");
    }

    void smallDisk()
    {
        QFETCH(QString, work);
        QFETCH(QString, disk);
        if (qgetenv(DiskNamespace) != "1")
        {
            RunTestInNamespace("TestLauncherSmallDisk", QString("smallDisk:%1, %2").arg(work, disk));
            return;
        }
        Environment Env;
        QByteArray const Settings = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nPORT=3000\n"
                                    "NAME=Show\n";
        // 2 MiB that do not deflate, in 40 files.
        auto const Fill = [](QString const &Folder) {
            QByteArray Noise(52 * 1024, Qt::Uninitialized);
            for (int i = 0; i < 40; ++i)
            {
                QRandomGenerator(quint32(i)).fillRange(reinterpret_cast<quint32 *>(Noise.data()), Noise.size() / 4);
                WriteFile(Folder + QString("/media/f%1.bin").arg(i), Noise);
            }
        };
        // The small disk at Path: 1 MiB, 8 inodes, or read-only.
        struct T_DISK
        {
            QString Path;
            ~T_DISK()
            {
                if (!Path.isEmpty())
                    QProcess::execute("umount", {"-l", Path});
            }
        } Small;
        auto const Mount = [&](QString const &Path, QString const &Options) {
            QDir().mkpath(Path);
            Small.Path = Path;
            return QProcess::execute("mount", {"-t", "tmpfs", "-o", "mode=0700," + Options, "tmpfs", Path}) == 0;
        };
        // The mount made read-only, not its file system: a user namespace
        // (the unprivileged run) may change only the mount's own flags.
        auto const ReadOnly = [](QString const &Path) {
            return QProcess::execute("mount", {"-o", "remount,bind,ro", Path}) == 0;
        };
        QString const Sized = disk == "full" ? "size=1m" : disk == "no inodes" ? "nr_inodes=8" : "size=8m";
        bool const Fills = disk == "fills during";
        // Takes all but 512 KiB of the disk (a quarter of the archive's).
        struct T_TAKER
        {
            QString Path;
            ~T_TAKER()
            {
                DEVICE_Helprs_SetRoomCheckedHook({});
                if (!Path.isEmpty())
                    QFile::remove(Path);
            }
        } Taker;
        if (Fills)
            DEVICE_Helprs_SetRoomCheckedHook([&Taker](QString const &Folder) {
                struct statvfs Disk;
                if (::statvfs(QFile::encodeName(Folder).constData(), &Disk) != 0)
                    return;
                qint64 const Free = qint64(Disk.f_bavail) * qint64(Disk.f_frsize);
                Taker.Path = Folder + "/.taken";
                QFile Taken(Taker.Path);
                if (Taken.open(QIODevice::WriteOnly))
                    Taken.write(QByteArray(int(qMax<qint64>(Free - 512 * 1024, 0)), 'x'));
            });
        QString const Root = DEVICE_Helprs_SessionsRoot();
        QString const Out = Env.Path("out");
        QString Expected;
        QString Said = disk == "full" || Fills ? "is full: about "
                       : disk == "no inodes"   ? "has no room for more files"
                                               : "is read-only";
        std::unique_ptr<Launcher> L;
        if (work == "import")
        {
            Fill(Env.Path("src/Good"));
            WriteFile(Env.Path("src/Good/settings.ini"), Settings);
            QVERIFY(DEVICE_Helprs_CompressArchive(Env.Path("src"), "Good", Env.Path("Good"), QString()));
            QVERIFY(Mount(Root, Sized + (disk == "read-only" ? ",ro" : "")));
            L.reset(new Launcher);
            Env.ChosenFile = Env.Path("Good.zip");
            L->BackEnd->ImportRequest();
            Expected = "The file " + Env.Path("Good.zip") + " cannot be imported: the disk of " + Root + " ";
        }
        else if (work == "export")
        {
            Fill(MakeSession("S1", Settings));
            QVERIFY(Mount(Out, (disk == "full" ? QString("size=256k") : Sized) + (disk == "read-only" ? ",ro" : "")));
            // Its inodes taken.
            for (int i = 0; disk == "no inodes" && i < 100; ++i)
                if (!QFile(Out + QString("/taken%1").arg(i)).open(QIODevice::WriteOnly))
                    break;
            L.reset(new Launcher);
            Env.ChosenDirectory = Out;
            L->BackEnd->ExportRequest();
            Expected = "The session \"Show\" could not be exported: the disk of " + Out + " ";
        }
        else if (work == "move")
        {
            // A session of a version not offered, moved to the newest at the start.
            QVERIFY(Mount(Root, disk == "full" ? QString("size=1m")
                                               : QString("nr_inodes=%1").arg(disk == "no inodes" ? 16 : 1000)));
            QString const Folder = MakeSession("S1", QByteArray(Settings).replace("3_1_78", "1_0_0"));
            WriteFile(Folder + "/QV_APPS/old.js", "//");
            if (disk == "read-only")
                QVERIFY(ReadOnly(Root));
            L.reset(new Launcher);
            Expected = "The session \"Show\" is of version v1.0.0, which this launcher does not offer, and could not "
                       "be moved to version ";
            Said = "the disk of " + Folder + " " + Said;
        }
        else if (work == "save")
        {
            QVERIFY(Mount(Root, (disk == "full" ? QString("size=64k") : Sized) + (disk == "read-only" ? ",ro" : "")));
            L.reset(new Launcher);
            L->New();
            L->Save();
            Expected = disk == "read-only" ? "The session could not be saved: the disk of " + Root + " "
                                           : "The session \"Session 1\" could not be saved in " + Root;
        }
        else
        {
            QVERIFY(Mount(Root, disk == "full" ? QString("size=3m")
                                               : QString("nr_inodes=%1").arg(disk == "no inodes" ? 48 : 1000)));
            Fill(MakeSession("S1", Settings));
            if (disk == "read-only")
                QVERIFY(ReadOnly(Root));
            L.reset(new Launcher);
            QCOMPARE(L->Count(), 1);
            L->BackEnd->DuplicateSession();
            Expected = "The session \"Show\" could not be duplicated: the disk of " + Root + " ";
        }
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        QCOMPARE(Env.Boxes.size(), 1);
        QString const Text = Env.Boxes.first().Text;
        qInfo("said: %s", qPrintable(Text));
        QVERIFY2(Text.startsWith(Expected), qPrintable(Text + "\nexpected to start with: " + Expected));
        QVERIFY2(Text.contains(Said), qPrintable(Text));
        if (disk == "full" || Fills)
            QVERIFY2(Text.contains(QRegularExpression("needed, [0-9.,]+ (bytes|KiB|MiB) free")), qPrintable(Text));
        if (Fills)
        {
            // It did fill during the unpacking, and what took the room goes.
            QVERIFY(!Taker.Path.isEmpty());
            QVERIFY(QFile::remove(Taker.Path));
            Taker.Path.clear();
        }
        for (char const *Raw : {"Continue?", "(y/n", "damaged", "write error"})
            QVERIFY2(!Text.contains(Raw), qPrintable(Text));
        // Nothing of it is left.
        QCOMPARE(L->Count(), work == "import" ? 0 : 1);
        if (work == "move")
            QVERIFY(QFileInfo::exists(Root + "S1/QV_APPS/old.js"));
        QCOMPARE(QDir(Root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 work == "import" || work == "save" ? QStringList() : QStringList({"S1"}));
        if (work == "export")
            QCOMPARE(QDir(Out).entryList({"*.zip", ".*.zip.part-*"}, QDir::Files | QDir::Hidden), QStringList());
    }
};

DRX_TEST(TestLauncherReal)
DRX_TEST(TestLauncherSignals)
DRX_TEST(TestLauncherFullDisk)
// The launcher importKilledPartWay kills: it imports the archive the
// variable names. Registered only in that test's child, so no other run
// sees it.
class TestLauncherImportChild : public QObject
{
    Q_OBJECT

private slots:
    void importUntilKilled()
    {
        QStringList const Given = qEnvironmentVariable(ImportChild).split('\n');
        QCOMPARE(Given.size(), 2);
        QString const Archive = Given.first();
        qputenv("XDG_DATA_HOME", QFile::encodeName(Given.last()));
        LAUNCHER_SetChooserHook([Archive](LAUNCHER_T_CHOOSER, QString const &) { return Archive; });
        LAUNCHER_SetBoxHook([](LAUNCHER_T_BOX const &Box) { qWarning("box: %s", qPrintable(Box.Text)); });
        Launcher L;
        L.BackEnd->ImportRequest();
        QFAIL("the import ended before it was killed");
    }
};
static int const ImportChildRegistered =
    qEnvironmentVariableIsSet(ImportChild)
        ? DrxTest::Register("TestLauncherImportChild", [] { return new TestLauncherImportChild; })
        : 0;

DRX_TEST(TestLauncherSlowDisk)
DRX_TEST(TestDraximTerm)
DRX_TEST(TestLauncherSmallDisk)
#include "tst_launcher_real.moc"
