/*
 * Helpers that make side effects checkable: trace lines, leftover processes and file syncs.
 * Traces() runs a function between two marks in the real trace files and cuts out what was written
 * between them; Errors() and Infos() are its one-sided forms, and IsLine() checks a line of the
 * result. FAKE_SYNC replaces the sync call while it lives and records each call, which
 * VerifyRuleSyncs() then judges.
 */
#include "misc_test.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
// The destructor stops the traces before it ends their thread, and both happen before the members
// go: a QThread must not be destroyed while running, and Root deletes the folder.
struct TRACE_SINK
{
    QTemporaryDir Root;
    QThread Thread;
    QString Folder;
    int Marks = 0;
    TRACE_SINK()
    {
        Thread.setObjectName(QStringLiteral("THREAD_TRACES"));
        Thread.start();
        Folder = Root.path() + QStringLiteral("/QV_TRACES/MISCTEST");
        QDir().mkpath(Folder);
        QvTracesInit(QStringLiteral("MISCTEST"), QStringLiteral("label"), QDir(Root.path() + "/QV_TRACES"), &Thread,
                     nullptr, nullptr, 0, nullptr);
        QvTracesStart(false);
    }
    ~TRACE_SINK()
    {
        QvTracesStop();
        Thread.quit();
        Thread.wait();
    }
    QString Text(QString const &Kind) const
    {
        // The link names the current trace file. Until it can be opened the text is empty, which
        // Traces() treats as not yet written.
        QFile File(QFileInfo(Folder + "/CURRENT_" + Kind + ".lnk").symLinkTarget());
        return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
    }
};

// Built at first use and kept to the end of the process, so Marks keeps counting and no mark is
// used twice.
TRACE_SINK &Sink()
{
    static TRACE_SINK S;
    return S;
}

// Messages between two marks; variable lines ("[V]") only when Variables.
QStringList Between(QString const &Text, QString const &Before, QString const &After, bool Variables)
{
    QStringList Lines;
    bool Inside = false;
    for (QString const &Line : Text.split('\n'))
    {
        // The tag is three characters long, so the message starts at At + 3. Lines without a
        // wanted tag give an empty message and are dropped.
        int const At = Line.indexOf(QRegularExpression(Variables ? "\\[[MVT]\\]" : "\\[[MT]\\]"));
        QString const Message = At < 0 ? QString() : Line.mid(At + 3);
        if (Message == Before)
            Inside = true;
        else if (Message == After)
            break;
        else if (Inside && !Message.isEmpty())
            Lines << Message;
    }
    return Lines;
}
}

void MiscTest::Traces(std::function<void()> const &F, QStringList *Errors, QStringList *Infos)
{
    TRACE_SINK &S = Sink();
    QString const Before = "@@mark " + QString::number(S.Marks++);
    QString const After = "@@mark " + QString::number(S.Marks++);
    QvTracesLevelError(Before);
    QvTracesLevelInfo(Before);
    F();
    QvTracesLevelError(After);
    QvTracesLevelInfo(After);
    QElapsedTimer Timer;
    Timer.start();
    // The trace files may lag behind the calls, so this polls until the closing mark is in both.
    // After 5 s it goes on with what is there.
    while ((!S.Text("ERROR").contains(After) || !S.Text("INFO").contains(After)) && Timer.elapsed() < 5000)
        QTest::qWait(5);
    if (Errors != nullptr)
        *Errors = Between(S.Text("ERROR"), Before, After, false);
    if (Infos != nullptr)
        *Infos = Between(S.Text("INFO"), Before, After, true);
}

QStringList MiscTest::Errors(std::function<void()> const &F)
{
    QStringList Lines;
    Traces(F, &Lines, nullptr);
    return Lines;
}

QStringList MiscTest::Infos(std::function<void()> const &F)
{
    QStringList Lines;
    Traces(F, nullptr, &Lines);
    return Lines;
}

bool MiscTest::IsLine(QString const &Line, QString const &Source, QString const &Function, QString const &Message)
{
    QString const Head = Source + " " + Function + "() Line ";
    if (!Line.startsWith(Head))
        return false;
    QString const Rest = Line.mid(Head.size());
    int const Blank = Rest.indexOf(' ');
    bool Ok = false;
    Rest.left(Blank < 0 ? Rest.size() : Blank).toInt(&Ok);
    return Ok && Blank >= 0 && Rest.mid(Blank + 1) == Message;
}

void MiscTest::WriteFile(QString const &Path, QByteArray const &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    File.open(QIODevice::WriteOnly | QIODevice::Truncate);
    File.write(Data);
}

void MiscTest::EndProcessesOf(QString const &SessionPath)
{
    for (QString const &Pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool Ok = false;
        qint64 const Id = Pid.toLongLong(&Ok);
        // Entries of /proc that are not numbers are no processes, and this process may carry the
        // path in its own command line.
        if (!Ok || Id == QCoreApplication::applicationPid())
            continue;
        // Arguments are separated by null bytes here, so the path has to lie within one argument.
        // It matches as a substring, so it must be specific to the session.
        QFile CmdLine("/proc/" + Pid + "/cmdline");
        if (CmdLine.open(QIODevice::ReadOnly) && CmdLine.readAll().contains(SessionPath.toUtf8()))
            ::kill(static_cast<pid_t>(Id), SIGKILL);
    }
}

// Shared with the installed callback, so a sync still running on another thread keeps its lock and
// condition after the FAKE_SYNC is gone.
struct MiscTest::FAKE_SYNC::T_STATE
{
    std::mutex Lock;
    std::condition_variable Released;
    QList<T_CALL> Calls;
    int Error = 0;
    bool Held = false;
};

MiscTest::FAKE_SYNC::FAKE_SYNC(int Error, bool Held) : State(std::make_shared<T_STATE>())
{
    // Needs no lock yet, as the callback is installed only afterwards.
    State->Error = Error;
    State->Held = Held;
    std::shared_ptr<T_STATE> const Kept = State;
    UTILS_SetSyncCallForTests([Kept](int Fd, bool Whole) {
        struct stat Status = {};
        ::fstat(Fd, &Status);
        std::unique_lock<std::mutex> Locker(Kept->Lock);
        // Recorded before the wait, so Calls() shows a held sync while it is still blocked; the
        // wait gives the lock free meanwhile.
        Kept->Calls.append({Whole, Status.st_dev});
        Kept->Released.wait(Locker, [&Kept] { return !Kept->Held; });
        return Kept->Error;
    });
}

MiscTest::FAKE_SYNC::~FAKE_SYNC()
{
    // Held calls are let go first, or their threads would stay blocked with nobody left to release
    // them.
    Release();
    UTILS_SetSyncCallForTests(nullptr);
}

QList<MiscTest::FAKE_SYNC::T_CALL> MiscTest::FAKE_SYNC::Calls() const
{
    std::lock_guard<std::mutex> Locker(State->Lock);
    return State->Calls;
}

void MiscTest::FAKE_SYNC::Release()
{
    {
        std::lock_guard<std::mutex> Locker(State->Lock);
        State->Held = false;
    }
    State->Released.notify_all();
}

// Syncs counts only where whole file systems are synced; with a sync per file, one call or more
// will do. A failed check returns from this helper, not from the calling test.
void MiscTest::VerifyRuleSyncs(FAKE_SYNC const &Sync, int Syncs)
{
    QList<FAKE_SYNC::T_CALL> const Calls = Sync.Calls();
    int const Here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool const EachFile = UTILS_SyncsEachFile(Here);
    ::close(Here);
    struct stat Status = {};
    QVERIFY(::stat(".", &Status) == 0);
    QVERIFY(!Calls.isEmpty());
    for (FAKE_SYNC::T_CALL const &Call : Calls)
    {
        QCOMPARE(Call.WholeFileSystem, !EachFile);
        // The synced files must lie on the file system of the current directory, which also
        // decides the rule.
        QCOMPARE(Call.Device, Status.st_dev);
    }
    if (!EachFile)
        QCOMPARE(Calls.size(), Syncs);
}
