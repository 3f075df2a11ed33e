// Time and memory of the catalogue start-up (foundations, preference bank and
// the whole external catalogue) on a first start, then of the variable
// manager's initialiser. With --catalogue-only: the registrations alone.

#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

// CPU time of the process in milliseconds (wall time suffers on a loaded machine).
static double CpuMs()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

static long StatusKiB(char const *Key)
{
    QFile Status("/proc/self/status");
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const &Line : Status.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(int(qstrlen(Key))).trimmed().split(' ').first().toLong();
    return -1;
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Session; // an empty session folder: first start
    QDir::setCurrent(Session.path());
    long const Before = StatusKiB("VmRSS:");
    QElapsedTimer Timer;
    Timer.start();
    double const Cpu0 = CpuMs();
    if (argc > 1 && qstrcmp(argv[1], "--catalogue-only") == 0)
    {
        // The registrations alone, without the banks.
        VarEnum_Init();
        VarDim_Init();
        VarIdx_Init();
        qint64 const Foundations = Timer.nsecsElapsed();
        double const Cpu1 = CpuMs();
        VarExt_Init();
        qint64 const External = Timer.nsecsElapsed() - Foundations;
        std::printf("foundations: %8.3f ms (cpu %7.3f); VarExt_Init: %8.3f ms (cpu %7.3f); +%ld KiB resident\n",
                    Foundations / 1e6, Cpu1 - Cpu0, External / 1e6, CpuMs() - Cpu1, StatusKiB("VmRSS:") - Before);
        return 0;
    }
    VARSMANAGER_StartUp_Init(App);
    qint64 const StartUp = Timer.nsecsElapsed();
    double const CpuStartUp = CpuMs() - Cpu0;
    long const AfterStartUp = StatusKiB("VmRSS:");
    Timer.restart();
    VARSMANAGER_Init(App);
    qint64 const Init = Timer.nsecsElapsed();
    long const AfterInit = StatusKiB("VmRSS:");
    std::printf("external variables: %d\n", VAR_EXT_Desc_List.size());
    std::printf("VARSMANAGER_StartUp_Init: %8.3f ms (cpu %7.3f), +%ld KiB resident\n", StartUp / 1e6, CpuStartUp,
                AfterStartUp - Before);
    std::printf("VARSMANAGER_Init:         %8.3f ms, +%ld KiB resident\n", Init / 1e6, AfterInit - AfterStartUp);
    std::printf("process: %ld KiB resident, peak %ld KiB\n", AfterInit, StatusKiB("VmHWM:"));
    VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
