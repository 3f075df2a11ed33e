// Configuration archive export speed.
// 1. A full outside export of every module through the archive manager (data
//    set, hardware file, listing, the archive written in one pass) with a
//    still library of incompressible pictures, timed stage by stage from the
//    progress values, wall and CPU time (children included).
// 2. The in-process cipher alone on a file of the same size, both ways.
// Usage: bench_archives [rounds] [still MiB]

#include "benchstats.h"
#include "benchstills.h"
#include "drxcatalogue.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace
{

// Adds user and system time of this process and of its children; the system counts a child only
// once it has ended and been waited for. Seconds and microseconds are summed apart: 1 s of user
// time with 250000 µs in each field gives 1.5. Callers use the difference of two readings.
double CpuSeconds()
{
    double Total = 0;
    for (int Who : {RUSAGE_SELF, RUSAGE_CHILDREN})
    {
        rusage Usage{};
        getrusage(Who, &Usage);
        Total +=
            Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec + (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
    }
    return Total;
}


bool FullExport(int Rounds, int StillMiB)
{
    // Whole stills only, and at least one: if a still were 4 MiB, 64 would give 16 stills and 2
    // would give 1. The printed figures use this count, not the requested size.
    int const Stills = qMax(1, StillMiB / DrxBench::STILL_MIB);
    if (!DrxBench::PutStills(Stills))
        return false;
    QDir().mkpath("QV_APPS/webapp-bundle");
    CLASS_DEVICE_CONFIG Config;
    QBitArray const All(19, true);
    QMap<int, QList<double>> Stages;
    QList<double> Walls, Cpus;
    qint64 ArchiveSize = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        QElapsedTimer Clock;
        QMap<int, double> At;
        // Receiver of the connection, made anew each round. Declared after Clock and At, it is
        // destroyed before them, which disconnects the lambda while the two variables it refers to
        // still exist.
        QObject Context;
        QObject::connect(xCFG_EXPORT_REQUEST_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, &Context,
                         [&](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant Value) {
                             // A progress value reported twice keeps its later time, in
                             // milliseconds since the request.
                             At.insert(Value.toInt(), Clock.nsecsElapsed() / 1e6);
                         });
        // The CPU time is read before the clock starts and again after the wall time is taken, so
        // neither reading counts as wall time.
        double const Cpu = CpuSeconds();
        Clock.start();
        Config.SLOT_ExportRequest(xCFG_EXPORT_REQUEST_Desc, VAR_EVT_SRC_COM_INTERN, 0, QVariant(All));
        Walls << Clock.nsecsElapsed() / 1e6;
        Cpus << (CpuSeconds() - Cpu) * 1000;
        // Only status 2 counts as a finished export; anything else ends the benchmark without
        // figures.
        if (xCFG_EXPORT_REQUEST_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 2)
            return false;
        QString const Archive =
            "QV_APPS/webapp-bundle/" + xCFG_EXPORT_EXPORTED_NAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
        // The size is taken before the archive is removed, and the one printed is the last
        // round's. Removal keeps archives from piling up over the rounds.
        ArchiveSize = QFileInfo(Archive).size();
        QFile::remove(Archive);
        // gather: request to package file; hardware file, size check and listing; the archive written.
        Stages[0] << At.value(40);
        // Each stage is the gap between two progress times: 40 at 120 ms, 60 at 150 ms and 95 at
        // 400 ms give 120, 30 and 250 ms. What follows 95 is in the wall time alone.
        Stages[1] << At.value(60) - At.value(40);
        Stages[2] << At.value(95) - At.value(60);
    }
    std::printf("full outside export, %d stills of %d MiB, archive %.1f MiB:\n", Stills, DrxBench::STILL_MIB,
                ArchiveSize / 1048576.0);
    std::printf("  wall median %.1f ms (%.2f ms/MiB of stills), CPU (with children) median %.1f ms over %d runs\n",
                DrxBench::Median(Walls), DrxBench::Median(Walls) / (Stills * DrxBench::STILL_MIB),
                DrxBench::Median(Cpus), Rounds);
    std::printf("  gather %.1f ms, hardware file and listing %.1f ms, archive written %.1f ms\n",
                DrxBench::Median(Stages[0]), DrxBench::Median(Stages[1]), DrxBench::Median(Stages[2]));
    return true;
}

bool Cipher(int Rounds, int MiB)
{
    QFile File("clear");
    if (!File.open(QIODevice::WriteOnly))
        return false;
    // Written in blocks of 1 MiB, each from its own seed, so the whole file is never held in
    // memory.
    for (int Part = 0; Part < MiB; ++Part)
        File.write(DrxBench::Noise(1 << 20, quint32(1000 + Part)));
    File.close();
    QList<double> Encrypt, Decrypt;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        QElapsedTimer Clock;
        Clock.start();
        // The first name is the clear side in both directions: true reads "clear" and writes
        // "encrypted", false reads "encrypted" and writes "back".
        if (!SERIALIZER_CommonFct_EncryptArchive("clear", "encrypted", true))
            return false;
        Encrypt << Clock.nsecsElapsed() / 1e6;
        Clock.restart();
        if (!SERIALIZER_CommonFct_EncryptArchive("back", "encrypted", false))
            return false;
        Decrypt << Clock.nsecsElapsed() / 1e6;
    }
    // The rate is MiB times 1000 over the median: 64 MiB in 200 ms is 320 MiB/s. A median below 1
    // ms counts as 1 ms, which rules out a division by zero.
    std::printf("cipher on %d MiB: encryption median %.1f ms (%.0f MiB/s), decryption median %.1f ms\n", MiB,
                DrxBench::Median(Encrypt), MiB * 1000.0 / qMax(1.0, DrxBench::Median(Encrypt)),
                DrxBench::Median(Decrypt));
    // The round trip is judged by file size; the contents are not compared.
    return QFileInfo("back").size() == QFileInfo("clear").size();
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    // Text that is not a number reads as 0 and is raised to the minimum, 1 round or 2 MiB.
    int const Rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    int const StillMiB = argc > 2 ? qMax(2, atoi(argv[2])) : 64;
    QTemporaryDir Session;
    // The measurements use relative names such as "clear", so the current folder must be the
    // session before they run.
    QDir::setCurrent(Session.path());
    DrxBench::ToolPath(Session.filePath("bin"), {"zip", "zipnote", "sync", "grep"});
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External);

    bool const Ok = FullExport(Rounds, StillMiB) && Cipher(Rounds, StillMiB);
    if (!Ok)
        std::printf("benchmark failed\n");
    // Leaves the session folder before the destructor of QTemporaryDir removes it at the end of
    // main.
    QDir::setCurrent(QDir::tempPath());
    return Ok ? 0 : 1;
}
