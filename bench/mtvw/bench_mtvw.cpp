// Time of the full native pass after an apply (24 screens x 8 native sets x
// 24 outputs evaluated, then the 32 inputs parsed), with every output on a
// screen and inputs and stills native of outputs, in a steady state (no
// value changes) and with every entry flipping. Then one multiviewer
// placement run of all 157 sources, each shown on both monitoring outputs.

#include "drxcatalogue.h"

#include "MTVW/MTVW_ClassMtvwMocInfo.h"
#include "PRECONFIG/PRECONFIG_ClassBackgroundsPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassTimer.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
    PRECONFIG_ClockSetManual(true);

    QStringList const &Init = VAR_EVT_SRC_INIT;
    for (int Output = 0; Output < 24; ++Output)
    {
        xCONFIGOUTPUT_STATUS_GLOBAL_Desc->SetVarSigned(Init, 2, {Output});
        xCONFIGOUTPUT_CAPABILITY_Desc->SetVarSigned(Init, Output % 2 == 0 ? 1 : 2, {Output});
        xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->SetVarSigned(Init, Output + 1, {Output});
    }
    for (int Input = 0; Input < 32; ++Input)
        xIN_NATIVE_OF_Desc->SetVarSigned(Init, Input % 24 + 1, {Input});
    for (int Still = 0; Still < 48; ++Still)
        xSTILL_SLOT_NATIVE_OF_Desc->SetVarSigned(Init, Still % 24 + 1, {Still});
    // Every native set of a screen names a live input, a still or a colour.
    int const Sources[] = {1, 17, 33, 60, 113, 0, 81, 105};
    for (int Screen = 0; Screen < 24; ++Screen)
        for (int Set = 0; Set < 8; ++Set)
            xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc->SetVarSigned(Init, Sources[Set], {Screen, Set, Screen});
    QCoreApplication::sendPostedEvents();

    QElapsedTimer Timer;
    Timer.start();
    CLASS_BACKGROUNDS_PRECONFIG Native(nullptr);
    std::printf("construction (inputs, stills, 4608 entries):            %8.3f ms\n", Timer.nsecsElapsed() / 1e6);

    int const Runs = 20;
    qint64 Steady = 0;
    for (int i = 0; i < Runs; ++i)
    {
        Timer.restart();
        Native.SLOT_PreconfigChangedInput(xPRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        Steady += Timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("native pass after an apply, nothing changes:           %8.3f ms\n", Steady / 1e6 / Runs);

    // Outputs move between two screens: every entry of those screens flips.
    qint64 Flipping = 0;
    for (int i = 0; i < Runs; ++i)
    {
        for (int Output = 0; Output < 24; ++Output)
            xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->SetVarSigned(Init, i % 2 == 0 ? 24 - Output : Output + 1, {Output});
        QCoreApplication::sendPostedEvents();
        Timer.restart();
        Native.SLOT_PreconfigChangedInput(xPRECONFIG_APPLY_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        Flipping += Timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("native pass after an apply, outputs change screens:    %8.3f ms\n", Flipping / 1e6 / Runs);

    CLASS_MTVW_MOC_INFO Info(nullptr);
    for (int Source = 1; Source < 157; ++Source)
        for (int Output : {0, 1})
        {
            emit Info.SIGNAL_EnableSource(Source, Output, true);
            nMTVW_SOURCE_SIZE_H_Desc->SetVarSigned(VAR_EVT_SRC_MTVW, 400 + 200 * Output + Source, {Output, Source});
        }
    QCoreApplication::sendPostedEvents();
    qint64 Placement = 0;
    for (int i = 0; i < Runs; ++i)
    {
        xMONITORING_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(Init, i % 2 == 0 ? 2 : 1, {1});
        QCoreApplication::sendPostedEvents();
        Timer.restart();
        Info.RequestsTimerEvent();
        Placement += Timer.nsecsElapsed();
    }
    std::printf("multiviewer placement of 157 sources:                  %8.3f ms\n", Placement / 1e6 / Runs);
    return 0;
}
