// Cost of the input managers on the real catalogue: a pending evaluation of
// the pre-configuration of 32 available inputs (84 format candidates, 17 rate
// candidates and the configuration itself each: 3,264 format resolutions), a
// best-match search over 200 valid setting memories (ending in a load), and
// the name guess of a computer signal that every step searches and of an
// HDTV signal.
// Usage: bench_inputs [rounds]

#include "benchstats.h"
#include "input_signal_info.h"

#include "INPUT/INPUT_ClassInputName.h"
#include "INPUT/INPUT_ClassInputPreConfig.h"
#include "INPUT/INPUT_ClassInputSetting.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFat.h"
#include "app/VARSMANAGER_StartUp.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QDir>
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
    QStringList const &S = VAR_EVT_SRC_FACTORY;

    // Pending evaluation: every input available, a 2X2 group in every block of four.
    for (int Input = 0; Input < 32; ++Input)
    {
        xIN_AVAILABLE_Desc->LinearSetBool(S, true, Input);
        xIN_PLUG_TYPE_Desc->LinearSetVarSigned(S, 1, Input);
        xIN_PRECONFIG_GROUP_Desc->LinearSetVarSigned(S, Input % 4 == 0 ? 3 : 0, Input);
    }
    QCoreApplication::processEvents();
    CLASS_INPUT_PRECONFIG PreConfig(nullptr);
    double const Pending = DrxBench::PerCall(Rounds, [&](int) {
        PreConfig.SLOT_PreConfigUpdate(nullptr, S, 0, true);
        PreConfig.EvaluationTimer().stop();
        PreConfig.TimerEvent();
    });

    // Memory search: 200 valid memories made on input 0 for 1080p at 60 Hz,
    // all but the last a little off in field rate.
    _FORMAT_PARAMETERS const Hd = *SMPTEGetFormatParameters(SMPTE_FORMAT_33);
    xSIG_SCAN_VALID_Desc->LinearSetBool(S, true, 0);
    xSIG_FREQ_FIELD_Desc->LinearSetVarUnsigned(S, Hd.VERTICAL_FREQ, 0);
    xSIG_FREQ_LINE_Desc->LinearSetVarUnsigned(S, Hd.HORIZONTAL_FREQ, 0);
    xSIG_VSYNC_SIZE_Desc->LinearSetVarSigned(S, Hd.V_SYNC, 0);
    xSIG_VPOL_Desc->LinearSetBool(S, true, 0);
    xSIG_HPOL_Desc->LinearSetBool(S, true, 0);
    for (int Memory = 1; Memory <= 200; ++Memory)
    {
        std::vector<int> const Index{Memory};
        xSETMEM_ID_FREQ_FIELD_Desc->SetVarUnsigned(S, Hd.VERTICAL_FREQ + (Memory == 200 ? 0 : 100), Index);
        xSETMEM_ID_FREQ_LINE_Desc->SetVarUnsigned(S, Hd.HORIZONTAL_FREQ, Index);
        xSETMEM_ID_VSYNC_SIZE_Desc->SetVarSigned(S, Hd.V_SYNC, Index);
        xSETMEM_ID_VPOL_Desc->SetBool(S, true, Index);
        xSETMEM_ID_CREATOR_PLUG_TYPE_Desc->SetVarSigned(S, 1, Index);
        xSETMEM_ID_HPOL_Desc->SetBool(S, true, Index);
        xSETMEM_BRIGHTNESS_Desc->SetVarSigned(S, 100 + Memory % 50, Index);
        xSETMEM_IS_VALID_Desc->SetBool(S, true, Index);
    }
    QCoreApplication::processEvents();
    CLASS_INPUT_SETTING Settings(nullptr);
    double const Search = DrxBench::PerCall(Rounds, [&](int) { Settings.FindSlotForInput(0); });
    int const Found = xSIG_SLOTNUMBER_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0);

    // Name guesses: a CVT computer signal (custom, DMT, common, CEA-861, CVT
    // and GTF steps) and an HDTV signal (SMPTE, common, CEA-861).
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = 1600;
    Config.V_ACTIVE = 1000;
    Config.RATE = 60000;
    Config.EXACT_RATE = 1;
    _FORMAT_PARAMETERS Cvt;
    CVTGetFormatParameters(&Config, &Cvt);
    CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const Computer = InputFixture_Info(Cvt, 4);
    CLASS_INPUT_NAME::T_INPUT_SIGNAL_INFO const Hdtv = InputFixture_Info(Hd, 2);
    QString Name;
    double const GuessComputer = DrxBench::PerCall(Rounds, [&](int) { Name = CLASS_INPUT_NAME::Guess(Computer).name; });
    QString const ComputerName = Name;
    double const GuessHdtv = DrxBench::PerCall(Rounds, [&](int) { Name = CLASS_INPUT_NAME::Guess(Hdtv).name; });

    std::printf("pending evaluation, 32 inputs (3,264 format resolutions): %9.1f us\n", Pending);
    std::printf("memory search over 200 valid memories, with the load: %9.1f us (memory %d)\n", Search, Found);
    std::printf("name guess, computer signal, every step: %9.1f us (%s)\n", GuessComputer, qPrintable(ComputerName));
    std::printf("name guess, HDTV signal: %9.1f us (%s)\n", GuessHdtv, qPrintable(Name));
    VarsMemFatObj->FlushAndStopBanks();
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
