// Time and memory of the catalogue start-up (foundations and the whole
// external catalogue), then of the variable manager's initialiser.

#include "catalogue/CATALOGUE_External.h"
#include "VARSMANAGER/VARSMANAGER_StartUp.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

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
    VARSMANAGER_StartUp_Init(App);
    qint64 const StartUp = Timer.nsecsElapsed();
    long const AfterStartUp = StatusKiB("VmRSS:");
    Timer.restart();
    VARSMANAGER_Init(App);
    qint64 const Init = Timer.nsecsElapsed();
    long const AfterInit = StatusKiB("VmRSS:");
    std::printf("external variables: %d\n", VAR_EXT_Desc_List.size());
    std::printf("VARSMANAGER_StartUp_Init: %8.3f ms, +%ld KiB resident\n", StartUp / 1e6, AfterStartUp - Before);
    std::printf("VARSMANAGER_Init:         %8.3f ms, +%ld KiB resident\n", Init / 1e6, AfterInit - AfterStartUp);
    std::printf("process: %ld KiB resident, peak %ld KiB\n", AfterInit, StatusKiB("VmHWM:"));
    VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
