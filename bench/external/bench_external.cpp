// Time and memory of the catalogue start-up (foundations, preference bank and
// the whole external catalogue) on a first start, then of the variable
// manager's initialiser. With --catalogue-only: the registrations alone.

#include "benchstats.h"
#include "drxcatalogue.h"

#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Session; // an empty session folder: first start
    QDir::setCurrent(Session.path());
    long const Before = DrxBench::StatusKiB("VmRSS");
    QElapsedTimer Timer;
    Timer.start();
    double const Cpu0 = DrxBench::CpuMs();
    if (argc > 1 && qstrcmp(argv[1], "--catalogue-only") == 0)
    {
        // The registrations alone, without the banks.
        DrxCatalogue::Build(DrxCatalogue::Foundations);
        qint64 const Foundations = Timer.nsecsElapsed();
        double const Cpu1 = DrxBench::CpuMs();
        DrxCatalogue::Build(DrxCatalogue::External);
        qint64 const External = Timer.nsecsElapsed() - Foundations;
        std::printf("foundations: %8.3f ms (cpu %7.3f); VarExt_Init: %8.3f ms (cpu %7.3f); +%ld KiB resident\n",
                    Foundations / 1e6, Cpu1 - Cpu0, External / 1e6, DrxBench::CpuMs() - Cpu1,
                    DrxBench::StatusKiB("VmRSS") - Before);
        return 0;
    }
    VARSMANAGER_StartUp_Init(App);
    qint64 const StartUp = Timer.nsecsElapsed();
    double const CpuStartUp = DrxBench::CpuMs() - Cpu0;
    long const AfterStartUp = DrxBench::StatusKiB("VmRSS");
    Timer.restart();
    VARSMANAGER_Init(App);
    qint64 const Init = Timer.nsecsElapsed();
    long const AfterInit = DrxBench::StatusKiB("VmRSS");
    std::printf("external variables: %d\n", VAR_EXT_Desc_List.size());
    std::printf("VARSMANAGER_StartUp_Init: %8.3f ms (cpu %7.3f), +%ld KiB resident\n", StartUp / 1e6, CpuStartUp,
                AfterStartUp - Before);
    std::printf("VARSMANAGER_Init:         %8.3f ms, +%ld KiB resident\n", Init / 1e6, AfterInit - AfterStartUp);
    std::printf("process: %ld KiB resident, peak %ld KiB\n", AfterInit, DrxBench::StatusKiB("VmHWM"));
    VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
