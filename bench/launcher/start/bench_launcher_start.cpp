// lanvik's start with many saved sessions: from the process's start to the
// launcher window's first paint, and until its queued work has run out; then
// how many sessions the close question would name (none were changed).
// Each run is a process of its own on the same session folders (a mix of the
// seven device types, as lanvik saves them). Usage, on a display:
//   bench_launcher_start [session counts...]     RUNS=5 bench_launcher_start 32 52
// With --old MIB [FILES]: one session of a version the launcher does not
// offer, MIB of real data in FILES files (800 by default) in its web
// application folder, made again before each run; besides the first paint,
// when the box of its move comes and the longest the window's loop went
// unserved from the start until then (a 5 ms timer's longest gap).
//   RUNS=5 bench_launcher_start --old 800 51200
#include "benchstats.h"
#include "drxenv.h"
#include "launcher_sessions.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"
#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "launcher_gui/GUI_ClassGlobalSetup.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"
#include "launcher_gui/GUI_ClassMainWindow.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace
{
// The change tracking of loaded sessions starts within this time.
int const TrackingMs = 2500;

// Catches the first paint of the launcher window.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Painted && Event->type() == QEvent::Paint && qobject_cast<CLASS_LAUNCHER_WINDOW *>(Watched))
        {
            Painted = true;
            At = Clock.elapsed();
        }
        return false;
    }
    QElapsedTimer Clock;
    bool Painted = false;
    qint64 At = 0;
};

// One start: "ms to the first paint, ms until idle, sessions named unsaved,
// sessions, ms to the first box, longest unserved ms until then".
int RunOnce()
{
    FirstPaint Paint;
    Paint.Clock.start();
    int Argc = 1;
    char Name[] = "bench_launcher_start";
    char *Argv[] = {Name, nullptr};
    QApplication App(Argc, Argv);
    qint64 BoxAt = -1;
    LAUNCHER_SetBoxHook([&](LAUNCHER_T_BOX const &Box) {
        if (BoxAt < 0)
            BoxAt = Paint.Clock.elapsed();
        std::fprintf(stderr, "box: %s\n", qPrintable(Box.Text));
    });
    // The window's loop: its longest gap between two ticks until the first box.
    qint64 LastTick = 0;
    qint64 LongestGap = 0;
    QTimer Tick;
    QObject::connect(&Tick, &QTimer::timeout, [&]() {
        qint64 const Now = Paint.Clock.elapsed();
        if (BoxAt < 0)
            LongestGap = qMax(LongestGap, Now - LastTick);
        LastTick = Now;
    });
    Tick.start(5);
    App.installEventFilter(&Paint);
    CLASS_LAUNCHER_BACKEND::SetWindowMaker([]() -> QWidget * { return new CLASS_LAUNCHER_WINDOW(nullptr); });
    CLASS_LAUNCHER_BACKEND Launcher(nullptr);
    Launcher.Init();
    qint64 const Built = Paint.Clock.elapsed();
    // The window's making held the loop too.
    LongestGap = qMax(LongestGap, Built);
    while (!Paint.Painted && Paint.Clock.elapsed() < 60000)
        App.processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Idle: nothing was left to do for 100 ms.
    QElapsedTimer Quiet;
    Quiet.start();
    qint64 Idle = Paint.Clock.elapsed();
    while (Quiet.elapsed() < 100 && Paint.Clock.elapsed() < 60000)
    {
        if (App.eventDispatcher()->processEvents(QEventLoop::AllEvents))
        {
            Quiet.restart();
            Idle = Paint.Clock.elapsed();
        }
        App.sendPostedEvents();
    }
    QElapsedTimer Track;
    Track.start();
    while (Track.elapsed() < TrackingMs)
        App.processEvents(QEventLoop::AllEvents, 50);
    auto *Window = qobject_cast<CLASS_LAUNCHER_WINDOW *>(Launcher.Window());
    int const Unsaved = Window != nullptr ? Window->BackEnd()->UnsavedSessions().size() : -1;
    // A move under way ends first.
    while (qEnvironmentVariableIsSet("BENCH_WAIT_BOX") && BoxAt < 0 && Paint.Clock.elapsed() < 600000)
        App.processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::printf("%lld %lld %lld %d %d %lld %lld\n", Built, Paint.At, Idle, Unsaved,
                Window != nullptr ? int(Window->BackEnd()->Sessions().size()) : -1, BoxAt, LongestGap);
    return 0;
}

// A session of version 2.0.0 (not offered) with Mib MiB in Files files in
// its web application folder, 100 files a folder.
void MakeOldSession(int Mib, int Files)
{
    QString const Folder = DEVICE_Helprs_SessionsRoot() + "Old";
    QDir(Folder).removeRecursively();
    QDir().mkpath(Folder + "/QV_APPS/node_modules");
    QFile Settings(Folder + "/settings.ini");
    if (Settings.open(QIODevice::WriteOnly))
        Settings.write("[General]\nVERSION=2_0_0\nDEVICE_TYPE=2\nDEVICE_CHASSIS_TYPE=0\nPORT=3100\nNAME=Old\n");
    QByteArray Block(int(qint64(Mib) * (1 << 20) / qMax(1, Files)), Qt::Uninitialized);
    for (int i = 0; i < Block.size(); ++i)
        Block[i] = char((i * 7919) >> 3);
    for (int i = 0; i < Files; ++i)
    {
        QString const Sub = QString("%1/QV_APPS/node_modules/m%2").arg(Folder).arg(i / 100);
        if (i % 100 == 0)
            QDir().mkpath(Sub);
        QFile File(QString("%1/part-%2.js").arg(Sub).arg(i));
        if (File.open(QIODevice::WriteOnly))
            File.write(Block);
    }
}

int RunOld(QString const &Program, int Mib, int Files, int Runs)
{
    DrxTest::PrivateEnvironment Private;
    QTemporaryDir Work;
    qputenv("BENCH_WAIT_BOX", "1");
    // The build's version folders beside the program: the move copies one.
    for (QString const &Entry : QDir(LANVIK_VERSIONS_DIR).entryList({"MERIDANE_*"}, QDir::Dirs))
        QFile::link(QString(LANVIK_VERSIONS_DIR) + "/" + Entry, QFileInfo(Program).path() + "/" + Entry);
    std::printf("platform %s, %d runs, an old session with %d MiB in %d files\n",
                qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData() : "default", Runs,
                Mib, Files);
    QList<qint64> Painted, Moved, Gaps;
    for (int Run = 0; Run < Runs; ++Run)
    {
        MakeOldSession(Mib, Files);
        QProcess One;
        One.setWorkingDirectory(Work.path());
        One.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        One.start(Program, {"--one"});
        if (!One.waitForFinished(600000) || One.exitCode() != 0)
        {
            std::printf("run %d: FAILED\n", Run + 1);
            continue;
        }
        QList<QByteArray> const Fields = One.readAllStandardOutput().trimmed().split(' ');
        Painted << Fields.value(1).toLongLong();
        Moved << Fields.value(5).toLongLong();
        Gaps << Fields.value(6).toLongLong();
        std::printf("run %d: first paint %s ms, the move's box %s ms, the window unserved at most %s ms\n", Run + 1,
                    Fields.value(1).constData(), Fields.value(5).constData(), Fields.value(6).constData());
        std::fflush(stdout);
    }
    std::printf("first paint median %lld ms (max %lld), the move's box median %lld ms, the window unserved at most "
                "%lld ms (median of the runs' longest %lld ms)\n",
                DrxBench::Median(Painted), DrxBench::Maximum(Painted), DrxBench::Median(Moved), DrxBench::Maximum(Gaps),
                DrxBench::Median(Gaps));
    return 0;
}

}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--one") == 0)
        return RunOnce();
    int const Runs0 = qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 5;
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--old") == 0)
        return RunOld(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath(), QString(argv[2]).toInt(),
                      argc == 4 ? QString(argv[3]).toInt() : 800, Runs0);

    QList<int> Counts = {32, 52};
    if (argc > 1)
    {
        Counts.clear();
        for (int i = 1; i < argc; ++i)
            Counts << QString(argv[i]).toInt();
    }
    QString const Program = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    int const Runs = qEnvironmentVariableIntValue("RUNS") > 0 ? qEnvironmentVariableIntValue("RUNS") : 5;
    // HOME, the XDG folders and the temporary folder of the run's own; the
    // runs inherit them.
    DrxTest::PrivateEnvironment Private;
    QString const Root = DEVICE_Helprs_SessionsRoot();
    QList<QByteArray> Files;
    {
        int Argc = 3;
        char Name[] = "bench_launcher_start";
        char Option[] = "-platform";
        char Platform[] = "offscreen";
        char *Argv[] = {Name, Option, Platform, nullptr};
        QApplication App(Argc, Argv);
        QTemporaryDir Scratch;
        QDir::setCurrent(Scratch.path());
        LAUNCHER_SetBoxHook([](LAUNCHER_T_BOX const &) {});
        Files = LauncherSessions::SettingsOfEachType();
        QDir::setCurrent(QDir::homePath());
    }
    QTemporaryDir Work;
    std::printf("platform %s, %d runs a count\n",
                qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData() : "default",
                Runs);
    for (int Count : Counts)
    {
        QDir(Root).removeRecursively();
        LauncherSessions::MakeSessions(Count, Files);
        QList<qint64> Built, Painted, Idle;
        QList<int> Unsaved;
        for (int Run = 0; Run < Runs; ++Run)
        {
            QProcess One;
            One.setWorkingDirectory(Work.path());
            One.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            One.start(Program, {"--one"});
            if (!One.waitForFinished(120000) || One.exitCode() != 0)
            {
                std::printf("%d sessions, run %d: FAILED\n", Count, Run + 1);
                continue;
            }
            QList<QByteArray> const Fields = One.readAllStandardOutput().trimmed().split(' ');
            Built << Fields.value(0).toLongLong();
            Painted << Fields.value(1).toLongLong();
            Idle << Fields.value(2).toLongLong();
            Unsaved << Fields.value(3).toInt();
            std::printf("%d sessions, run %d: window built and shown %s ms, first paint %s ms, idle %s ms, "
                        "named unsaved %s of %s\n",
                        Count, Run + 1, Fields.value(0).constData(), Fields.value(1).constData(),
                        Fields.value(2).constData(), Fields.value(3).constData(), Fields.value(4).constData());
            std::fflush(stdout);
        }
        std::printf("%d sessions: first paint median %lld ms (min %lld, max %lld), idle median %lld ms, "
                    "named unsaved at most %d\n",
                    Count, DrxBench::Median(Painted), DrxBench::Minimum(Painted), DrxBench::Maximum(Painted),
                    DrxBench::Median(Idle), Unsaved.isEmpty() ? -1 : DrxBench::Maximum(Unsaved));
        std::fflush(stdout);
    }
    return 0;
}
