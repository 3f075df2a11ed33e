// Time of one pending pass of the output pre-configuration with 24 available
// outputs in MASTER mode: 84 format and 17 rate validity checks plus the
// output's own capacity per output, the spans, the clone pairs and the
// publication of the statuses. Then the screen passes: a pending pass over
// 24 FREESTYLE screens (the fit, the probe fits of the spare capacity and
// the pending publication) and an applied pass (the applied publication,
// some 30k variable writes).

#include "drxcatalogue.h"

#include "PRECONFIG/PRECONFIG_Class2DAlgo.h"
#include "PRECONFIG/PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassScreenPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "PRECONFIG/PRECONFIG_OutputFormatCapacity.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
// Counts the requests that reach the allocation, then lets the real
// algorithm answer them.
class CLASS_COUNTING_ALGO : public CLASS_ABSTRACT_2D_ALGO
{
public:
    bool NewRequest(TPreData) override
    {
        ++Count;
        return false;
    }
    int Count = 0;
};
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
    PRECONFIG_ClockSetManual(true);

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

    // Screens: every output on its own FREESTYLE screen (HDMI outputs in
    // FRAMELOCK mode), the first 8 screens with two DUAL layers, the four
    // processing cells present.
    for (int Output = 0; Output < 24; ++Output)
    {
        xPREOUTPUT_HELPER_FORMAT_MODE_Desc->SetVarSigned(Init, 0, {Output});
        xOUT_PLUG_TYPE_Desc->SetVarSigned(Init, 1, {Output, 0});
        xPREOUTPUT_SCREENAUX_SELECT_Desc->SetVarSigned(Init, Output + 1, {Output});
    }
    QBitArray Area0(24);
    Area0.setBit(0);
    for (int Screen = 0; Screen < 24; ++Screen)
    {
        xPRESCREEN_MODE_Desc->SetVarSigned(Init, 1, {Screen});
        xPRESCREEN_AREA_SELECTION_Desc->SetBoolArray(Init, Area0, {Screen});
        for (int Layer = 1; Layer <= (Screen < 8 ? 2 : 0); ++Layer)
        {
            xPRESCREEN_LAYER_CAPABILITIES_Desc->SetVarSigned(Init, 1, {Screen, Layer});
            xPRESCREEN_LAYER_AREA_SELECT_Desc->SetBoolArray(Init, Area0, {Screen, Layer});
        }
    }
    for (int Card = 5; Card <= 8; ++Card)
        xCARD_STATUS_Desc->SetBool(Init, true, {Card});
    QCoreApplication::sendPostedEvents();
    CLASS_SCREEN_PRECONFIG Screens(&Outputs, nullptr);
    auto *Counter = new CLASS_COUNTING_ALGO;
    Screens.AlgoList.prepend(Counter);
    QCoreApplication::sendPostedEvents();
    Outputs.PreConfigUpdate();
    Outputs.OutputProcess();

    int const ScreenRuns = 10;
    qint64 PendingPass = 0;
    for (int i = 0; i < ScreenRuns; ++i)
    {
        Counter->Count = 0;
        Screens.PreConfigUpdate();
        Timer.restart();
        Screens.ScreenProcess();
        PendingPass += Timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("screen pending pass, 24 screens, %d fits (%s):         %8.3f ms\n", Counter->Count,
                Screens.IsPreconfigInError() ? "not fitting" : "fitting", PendingPass / 1e6 / ScreenRuns);

    // Apply: the apply slots, then the applied updates they request.
    xPRECONFIG_APPLY_Desc->SetBool(Init, true, {});
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::sendPostedEvents();
    Outputs.OutputProcess();
    qint64 AppliedPass = 0;
    for (int i = 0; i < ScreenRuns; ++i)
    {
        Screens.SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        Timer.restart();
        Screens.ScreenProcess();
        AppliedPass += Timer.nsecsElapsed();
        QCoreApplication::sendPostedEvents();
    }
    std::printf("screen applied pass, 24 screens (%s):                 %8.3f ms\n",
                Screens.IsConfigInError() ? "not fitting" : "fitting", AppliedPass / 1e6 / ScreenRuns);
    return 0;
}
