// lanvik: a Save of a new session (the version's resources copied into its
// folder) on a slow disk, the FUSE pass-through of the tests over the
// sessions root (5 ms a write and a change of a name, SYNC ms a sync). It
// prints how long the save took and the window's longest wait: the longest
// gap between two ticks of a 5 ms timer of the window's thread, the time
// a key or a click would wait for an answer. Usage:
//   bench_launcher_save [sync ms...]        (50 and 1000 unless given)
// It runs itself again in a mount namespace of its own (unshare -m as root,
// -Urm otherwise); the built version folders of the build are used.
#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_Helpers.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "drxenv.h"
#include "launcher_gui/GUI_ClassMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
char const Marker[] = "DRX_BENCH_SAVE_NAMESPACE";

bool WaitMounted(QProcess &Disk)
{
    QElapsedTimer Timer;
    Timer.start();
    QByteArray Said;
    while (Timer.elapsed() < 30000 && Disk.state() == QProcess::Running)
    {
        Disk.waitForReadyRead(100);
        Said += Disk.readAllStandardOutput();
        if (Said.contains("slowdisk: mounted"))
            return true;
    }
    return false;
}
}

int main(int argc, char *argv[])
{
#ifndef DRX_SLOWDISK_EXE
    std::fprintf(stderr, "bench_launcher_save: built without the slow disk (libfuse3-dev)\n");
    return 1;
#else
    if (qgetenv(Marker) != "1")
    {
        QStringList Arguments = {::getuid() == 0 ? "-m" : "-Urm", argv[0]};
        for (int i = 1; i < argc; ++i)
            Arguments << argv[i];
        qputenv(Marker, "1");
        return QProcess::execute(QStandardPaths::findExecutable("unshare"), Arguments);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    DrxTest::PrivateEnvironment Private;
    QApplication App(argc, argv);
    App.setApplicationDisplayName("Meridane Simulator");
    App.setApplicationVersion("2.1.2");
    LAUNCHER_SetBoxHook([](LAUNCHER_T_BOX const &Box) { std::printf("box: %s\n", qPrintable(Box.Text)); });
    // The build's version folders beside the program.
    for (QString const &Entry : QDir(LANVIK_VERSIONS_DIR).entryList({"MERIDANE_*"}, QDir::Dirs))
        QFile::link(QString(LANVIK_VERSIONS_DIR) + "/" + Entry, QCoreApplication::applicationDirPath() + "/" + Entry);
    QList<int> Syncs = {50, 1000};
    if (argc > 1)
    {
        Syncs.clear();
        for (int i = 1; i < argc; ++i)
            Syncs << QString(argv[i]).toInt();
    }
    QString const Root = DEVICE_Helprs_SessionsRoot();
    QString const Backing = Private.Path("backing");
    for (int SyncMs : Syncs)
    {
        QDir(Backing).removeRecursively();
        QDir().mkpath(Backing);
        QDir().mkpath(Root);
        QProcess Disk;
        Disk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Disk.start(DRX_SLOWDISK_EXE,
                   {Backing, Root, "--sync-ms", QString::number(SyncMs), "--write-ms", "5", "--name-ms", "5"});
        if (!Disk.waitForStarted(10000) || !WaitMounted(Disk))
        {
            std::fprintf(stderr, "bench_launcher_save: the slow disk did not mount\n");
            return 1;
        }
        {
            auto Window = std::make_unique<CLASS_MAIN_WINDOW>(nullptr);
            auto *BackEnd = new CLASS_MAIN_BACKEND(Window.get(), Window.get());
            Window->resize(1350, 900);
            Window->show();
            BackEnd->CreateSession();
            BackEnd->Sessions().first()->Form->SetPortValue(3000);
            QCoreApplication::processEvents();
            QElapsedTimer Tick;
            qint64 Longest = 0;
            int Ticks = 0;
            QTimer Probe;
            QObject::connect(&Probe, &QTimer::timeout, [&]() {
                Longest = qMax(Longest, Tick.restart());
                ++Ticks;
            });
            Probe.start(5);
            QElapsedTimer Save;
            Save.start();
            Tick.start();
            // As a click: the save runs from the window's event loop.
            bool Saved = false;
            QTimer::singleShot(0, [&]() {
                Saved = BackEnd->SaveSession(0);
                QCoreApplication::exit(0);
            });
            App.exec();
            qint64 const Took = Save.elapsed();
            std::printf("sync %d ms: save %s in %lld ms, the window's longest wait %lld ms (%d ticks of 5 ms)\n",
                        SyncMs, Saved ? "done" : "FAILED", Took, qMax(Longest, Tick.elapsed()), Ticks);
            std::fflush(stdout);
        }
        QProcess::execute("umount", {"-l", Root});
        Disk.terminate();
        Disk.waitForFinished(10000);
    }
    return 0;
#endif
}
