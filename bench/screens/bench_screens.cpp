// Time of the status manager's full on-program/on-preview recomputation with
// all 48 screens taking part (18,576 layer sources read, every GPO in tally
// mode), and of a burst of 129 layer source changes, each of which runs one.

#include "SCREEN/SCREEN_ClassStatusManager.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    VarEnum_Init();
    VarDim_Init();
    VarIdx_Init();
    VarPrefExt_Init();
    for (CLASS_VARS *Var : VAR_EXT_Pref_Desc_List)
        Var->InitVar();
    VarExt_Init();
    VarExt_AttachCallbacks(VAR_EXT_Desc_List);
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        Var->InitVar();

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
    return 0;
}
