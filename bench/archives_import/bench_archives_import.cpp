// Configuration archive import speed, on a full export of every module with
// a still library: the extraction (package checks, listing and unpacking,
// decryption, rebuild of the archive's variables) timed step by step, then
// the load into the device without its pauses, with the number of imported
// variables (each costs a 10 ms pause on the device, reported as the floor).
// Usage: bench_archives_import [rounds] [still MiB]

#include "benchstats.h"
#include "benchstills.h"
#include "drxcatalogue.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "QT_TRACES/TRACES_Interface.h"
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

#include <cstdio>

namespace
{


bool Run(int Rounds, int StillMiB)
{
    int const Stills = qMax(1, StillMiB / DrxBench::STILL_MIB);
    if (!DrxBench::PutStills(Stills))
        return false;
    QDir().mkpath("QV_APPS/webapp-bundle");
    QDir().mkpath("QV_INTERNAL/DeviceCounter");
    int Pauses = 0;
    SERIALIZER_ImportEnvironment().Sleep = [&Pauses](unsigned long Ms) {
        if (Ms == 10)
            ++Pauses;
    };
    CLASS_DEVICE_CONFIG Config;
    QBitArray const All(19, true);
    QMap<int, QList<double>> Steps;
    QList<double> Extractions, Loads;
    qint64 ArchiveSize = 0;
    int Variables = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        Config.SLOT_ExportRequest(xCFG_EXPORT_REQUEST_Desc, VAR_EVT_SRC_COM_INTERN, 0, QVariant(All));
        if (xCFG_EXPORT_REQUEST_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 2)
            return false;
        QString const Name = xCFG_EXPORT_EXPORTED_NAME_Desc->GetString(VAR_EVT_SRC_INTERNAL, {});
        ArchiveSize = QFileInfo("QV_APPS/webapp-bundle/" + Name).size();
        xCFG_IMPORT_SOURCE_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 0, {});
        xCFG_IMPORT_PATH_Desc->SetString(VAR_EVT_SRC_EXTERN, Name, {});

        QElapsedTimer Clock;
        Clock.start();
        Config.SLOT_ImportExtractRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, true);
        for (int Step = 0; Config.ExtractPending() && Step < 20; ++Step)
        {
            qint64 const Before = Clock.nsecsElapsed();
            Config.ExtractProcess();
            Steps[Step] << (Clock.nsecsElapsed() - Before) / 1e6;
        }
        Extractions << Clock.nsecsElapsed() / 1e6;
        if (xCFG_IMPORT_EXTRACT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 2)
            return false;

        Pauses = 0;
        Clock.restart();
        Config.SLOT_ImportRequest(nullptr, VAR_EVT_SRC_EXTERN, 0, QVariant(All));
        Loads << Clock.nsecsElapsed() / 1e6;
        Variables = Pauses;
        if (xCFG_IMPORT_LOAD_TO_DEVICE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 2)
            return false;
        // The load copied the stills in again under fresh names: drop them for the next round.
        FrameLibMonitorObj->RemoveAll();
        if (!DrxBench::WriteStills(Stills))
            return false;
    }
    std::printf("import of a full export, %d stills of %d MiB, archive %.1f MiB, %d rounds:\n", Stills,
                DrxBench::STILL_MIB, ArchiveSize / 1048576.0, Rounds);
    std::printf("  extraction median %.1f ms (%.2f ms/MiB of stills, without the 200 ms timer periods):",
                DrxBench::Median(Extractions), DrxBench::Median(Extractions) / (Stills * DrxBench::STILL_MIB));
    char const *Names[] = {"idle", "start", "locate", "metadata", "free space", "unpack", "package", "content"};
    for (auto It = Steps.cbegin(); It != Steps.cend(); ++It)
        std::printf(" %s %.1f", It.key() < 8 ? Names[It.key()] : "?", DrxBench::Median(It.value()));
    std::printf("\n  load median %.1f ms without pauses, %d imported variables (%.1f s of 10 ms pauses on the "
                "device, plus 5 s before the reboot)\n",
                DrxBench::Median(Loads), Variables, Variables * 0.01);
    return true;
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    int const StillMiB = argc > 2 ? qMax(2, atoi(argv[2])) : 64;
    QTemporaryDir Session;
    QDir::setCurrent(Session.path());
    DrxBench::ToolPath(Session.filePath("bin"), {"zip", "zipnote", "unzip", "sync", "grep"});
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External);
    bool const Ok = Run(Rounds, StillMiB);
    if (!Ok)
        std::printf("benchmark failed\n");
    QDir::setCurrent(QDir::tempPath());
    return Ok ? 0 : 1;
}
