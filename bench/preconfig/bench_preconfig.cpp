// Time of one pending pass of the output pre-configuration with 24 available
// outputs in MASTER mode: 84 format and 17 rate validity checks plus the
// output's own capacity per output, the spans, the clone pairs and the
// publication of the statuses.

#include "PRECONFIG/PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG/PRECONFIG_OutputFormatCapacity.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    qRegisterMetaType<int>("SDWord");
    qRegisterMetaType<bool>("Bool");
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

    // Six cards: HDMI, DisplayPort, SDI, SFP, OPTIC and SDVOE plugs.
    QStringList const &Init = VAR_EVT_SRC_INIT;
    for (int Output = 0; Output < 24; ++Output)
    {
        xOUT_PLUG_TYPE_Desc->SetVarSigned(Init, (Output / 4 + 1) % 6, {Output, 0});
        xOUT_STATUS_AVAILABLE_Desc->SetBool(Init, true, {Output});
        xPREOUTPUT_HELPER_FORMAT_MODE_Desc->SetVarSigned(Init, 1, {Output});
    }
    QCoreApplication::sendPostedEvents();
    CLASS_OUT_PRECONFIG Outputs(nullptr);
    QCoreApplication::sendPostedEvents();

    int const Runs = 50;
    QElapsedTimer Timer;
    qint64 Update = 0;
    qint64 Pass = 0;
    for (int i = 0; i < Runs; ++i)
    {
        Timer.restart();
        Outputs.PreConfigUpdate();
        Update += Timer.nsecsElapsed();
        Timer.restart();
        Outputs.OutputProcess();
        Pass += Timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("pending pass, 24 outputs x (84 + 17 + 1) capacity checks: %8.3f ms\n", Pass / 1e6 / Runs);
    std::printf("pending update (re-read of 24 x 15 commands):             %8.3f ms\n", Update / 1e6 / Runs);

    int const Checks = 24 * 101 * 20;
    Timer.restart();
    int Usable = 0;
    for (int i = 0; i < Checks; ++i)
        Usable += OutputFormatCapacity(i % 84, i % 17, 0, 0, 4, i % 6, 60000, false) == 1;
    std::printf("one capacity check:                                        %8.3f us (%d usable of %d)\n",
                Timer.nsecsElapsed() / 1e3 / Checks, Usable, Checks);
    return 0;
}
