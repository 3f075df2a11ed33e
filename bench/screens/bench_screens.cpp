// Time of the status manager's full on-program/on-preview recomputation with
// all 48 screens taking part (18,576 layer sources read, every GPO in tally
// mode), and of a burst of 129 layer source changes, each of which runs one.
// Then the screen manager: one screen canvas of an 8 x 8 grid holding 24
// outputs (with the slice configuration of every output), and the first
// update pass after the start-up synchronisation (48 screens, 24 outputs).

#include "drxcatalogue.h"

#include "SCREEN/SCREEN_ClassScreenManager.h"
#include "SCREEN/SCREEN_ClassStatusManager.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks);

    QStringList const &Init = VAR_EVT_SRC_INIT;
    // Every screen takes part; its program buffer 0 holds inputs, its preview
    // buffer 1 stills, on every layer.
    QBitArray Tally(32);
    Tally.setBit(31);
    for (int Screen = 0; Screen < 48; ++Screen)
    {
        xSCREENAUXGROUP_STATUS_IS_USED_Desc->SetBool(Init, true, {Screen});
        xSCREEN_STATUS_LAYER_COUNT_Desc->SetVarSigned(Init, 64, {Screen});
        for (int Layer = 0; Layer <= 128; ++Layer)
        {
            xPE_INPUTNUM_Desc->SetVarSigned(Init, 1 + (Screen + Layer) % 32, {Screen, 0, Layer});
            xPE_INPUTNUM_Desc->SetVarSigned(Init, 33 + (Screen + Layer) % 48, {Screen, 1, Layer});
        }
        for (int Gpo = 0; Gpo < 8; ++Gpo)
            xGPIO_OUT_TALLY_INPUT_Desc->SetBoolArray(Init, Tally, {Gpo, Screen});
    }
    for (int Gpo = 0; Gpo < 8; ++Gpo)
        xGPIO_OUT_MODE_Desc->SetVarSigned(Init, 1, {Gpo});
    QCoreApplication::sendPostedEvents();

    CLASS_STATUS_MANAGER Manager(nullptr);
    QCoreApplication::sendPostedEvents();

    int const Runs = 20;
    QElapsedTimer Timer;
    Timer.start();
    for (int i = 0; i < Runs; ++i)
        Manager.SLOT_IsOnProgramOrPreview();
    double const Full = Timer.nsecsElapsed() / 1e6 / Runs;
    std::printf("full recomputation (48 screens x 3 buffers x 129 layers, 8 tally GPOs): %8.3f ms\n", Full);

    // A client rewrites the 129 layer sources of one preview buffer.
    Timer.restart();
    for (int Layer = 0; Layer <= 128; ++Layer)
        xPE_INPUTNUM_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, 81 + Layer % 24, {5, 1, Layer});
    qint64 const Writes = Timer.nsecsElapsed();
    QCoreApplication::sendPostedEvents();
    double const Burst = Timer.nsecsElapsed() / 1e6;
    std::printf("burst of 129 layer source changes: %8.3f ms (writes %.3f ms, recomputations %.3f ms)\n", Burst,
                Writes / 1e6, Burst - Writes / 1e6);
    std::printf("inputs on program: %d, stills on preview: %d\n",
                xIN_IS_ON_PROGRAM_Desc->GetAllLinearIndexDifferentsFromDefault(QString()).size(),
                xSTILL_SLOT_IS_ON_PREVIEW_Desc->GetAllLinearIndexDifferentsFromDefault(QString()).size());

    // Screen S1: an 8 x 8 grid with covering spacings, 24 outputs of 1920 x
    // 1080 in its first three rows, every third one a "2X2" group.
    xSCREEN_CANVAS_MODE_Desc->SetVarSigned(Init, 0, {0});
    xSCREEN_GRID_SIZE_H_Desc->SetVarSigned(Init, 7, {0});
    xSCREEN_GRID_SIZE_V_Desc->SetVarSigned(Init, 7, {0});
    for (int k = 0; k < 9; ++k)
    {
        xSCREEN_GRID_SPACING_H_Desc->SetVarSigned(Init, -32, {0, k});
        xSCREEN_GRID_SPACING_V_Desc->SetVarSigned(Init, -16, {0, k});
    }
    {
        CLASS_SCREEN_MANAGER Screens(nullptr);
        for (int Output = 0; Output < 24; ++Output)
        {
            xOUT_AOI_STATUS_SCREENAUX_SELECT_Desc->SetVarSigned(Init, 1, {Output});
            xSCREEN_GRID_OUT_POS_H_Desc->SetVarSigned(Init, Output % 8, {0, Output});
            xSCREEN_GRID_OUT_POS_V_Desc->SetVarSigned(Init, Output / 8, {0, Output});
            if (Output % 3 == 0)
            {
                xOUT_AOI_STATUS_GROUP_Desc->SetVarSigned(Init, 3, {Output});
                xOUT_AOI_STATUS_MAX_SIZE_H_Desc->SetVarSigned(Init, 3840, {Output});
                xOUT_AOI_STATUS_MAX_SIZE_V_Desc->SetVarSigned(Init, 2160, {Output});
                for (int Slice = 0; Slice < 4; ++Slice)
                {
                    xOUT_SLICE_GRID_OUT_POS_H_Desc->SetVarSigned(Init, Slice % 2, {Output, Slice});
                    xOUT_SLICE_GRID_OUT_POS_V_Desc->SetVarSigned(Init, Slice / 2, {Output, Slice});
                }
            }
        }
        QCoreApplication::sendPostedEvents();
        Timer.restart();
        Screens.ComputeScreenAux(0);
        double const FirstGrid = Timer.nsecsElapsed() / 1e6;
        QCoreApplication::sendPostedEvents();
        int const GridRuns = 50;
        Timer.restart();
        for (int i = 0; i < GridRuns; ++i)
            Screens.ComputeScreenAux(0);
        double const Grid = Timer.nsecsElapsed() / 1e6 / GridRuns;
        std::printf("grid canvas 8 x 8 with 24 outputs: first %8.3f ms, unchanged %8.3f ms (screen %d x %d)\n",
                    FirstGrid, Grid, xSCREEN_SIZE_CUSTOM_H_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0}),
                    xSCREEN_SIZE_CUSTOM_V_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {0}));
        QCoreApplication::sendPostedEvents();
    }

    // The first pass of a new manager once the synchronisation has ended.
    SynchroFinishedObj = new CLASS_SIGNAL_SYNCHRO_MOC_FINISH(nullptr);
    SynchroFinishedObj->SetSyncroStatut(true);
    QCoreApplication::sendPostedEvents();
    int const PassRuns = 5;
    double Pass = 0;
    for (int i = 0; i < PassRuns; ++i)
    {
        std::unique_ptr<CLASS_SCREEN_MANAGER> Screens(new CLASS_SCREEN_MANAGER(nullptr));
        QCoreApplication::sendPostedEvents();
        Timer.restart();
        Screens->UpdateEvent();
        Pass += Timer.nsecsElapsed() / 1e6;
        Screens.reset();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("first update pass after the synchronisation (48 screens, 24 outputs): %8.3f ms\n", Pass / PassRuns);
    return 0;
}
