// Cost of the machine-configuration managers on the real catalogue: one full
// pass of the signal inputs (32 inputs, 34 writes each), with unchanged values
// and with every input changing its format, and one full layer-status
// refresh (24 screens x 129 layers and 24 auxiliary screens); first the whole
// machine set-up on the launcher's default cards, once.
// Usage: bench_machineconfig [rounds]

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassProcLayerStatus.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassSignalInput.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_Init.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "app/VARSMANAGER_StartUp.h"
#include "benchstats.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>


int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 200;
    QTemporaryDir Session;
    QDir::setCurrent(Session.path());
    VARSMANAGER_StartUp_Init(App);
    VARSMANAGER_Init(App);

    QFile Settings(QStringLiteral("settings.ini"));
    if (Settings.open(QIODevice::WriteOnly))
        Settings.write("[MOC]\nCARD_TYPE=1\nCARD_FEBE_TYPE_0=9\n"
                       "[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n"
                       "[IN_2]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=4\n"
                       "[IN_3]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=2\nCARD_FEBE_TYPE_1=2\n"
                       "[OUT_1]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[OUT_2]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n"
                       "[OUT_3]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[OUT_4]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n"
                       "[OUT_5]\nCARD_TYPE=4\nCARD_FEBE_TYPE_0=7\n[FRAME_1]\nCARD_TYPE=5\n[FRAME_2]\nCARD_TYPE=5\n");
    Settings.close();
    QElapsedTimer SetUp;
    SetUp.start();
    MACHINE_CONFIG_Init(App, Session.path());
    double const SetUpUs = SetUp.nsecsElapsed() / 1e3;
    QCoreApplication::processEvents();
    MACHINE_CONFIG_Del();

    for (int Input = 0; Input < 32; ++Input)
        xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {Input, 0});
    CLASS_SIGNAL_INPUT Signals(nullptr);
    double const Steady = DrxBench::PerCall(Rounds, [&](int) { Signals.SLOT_UpdateAllInputSignals(); });
    // Every input between 1080p (14) and XGA (23): all sizes, rates and names change.
    double const Changing = DrxBench::PerCall(Rounds, [&](int Round) {
        for (int Input = 0; Input < 32; ++Input)
            xIN_CONFIG_HELPER_FORMAT_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Round % 2 ? 14 : 23, Input);
        Signals.SLOT_UpdateAllInputSignals();
    });

    // Every screen layer offers DUAL and shows a 4K input in both presets;
    // every auxiliary screen has 8 layers of DUAL sources.
    xIN_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {0});
    for (int Screen = 0; Screen < 48; ++Screen)
    {
        if (Screen >= 24)
            xSCREEN_STATUS_LAYER_COUNT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 8, {Screen});
        for (int Layer = 0; Layer < 129; ++Layer)
        {
            if (Screen < 24)
                xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {Screen, Layer});
            for (int Preset = 0; Preset < 2; ++Preset)
                xPE_INPUTNUM_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Screen < 24 ? 1 : 3, {Screen, Preset, Layer});
        }
    }
    QCoreApplication::processEvents();
    CLASS_PROC_LAYER_STATUS Layers(nullptr);
    double const Refresh = DrxBench::PerCall(Rounds, [&](int) { Layers.RefreshAllScreen(); });

    std::printf("machine set-up (MACHINE_CONFIG_Init), default cards: %9.1f us\n", SetUpUs);
    std::printf("signal-input pass, unchanged values: %9.1f us\n", Steady);
    std::printf("signal-input pass, every format changing: %9.1f us (formats written included)\n", Changing);
    std::printf("layer-status full refresh: %9.1f us\n", Refresh);
    VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
