// Time per call of the format helpers and of a custom-format check, on the
// real catalogue: every output format name at every field-rate name with and
// without the CEA-861 preference (two custom slots set), and the check of the
// editing area in full custom and in CVT mode.
// Usage: bench_formats [rounds]

#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"
#include "FORMATS/FORMATS_Helpers.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
void BuildCatalogue()
{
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
    for (int Slot : {0, 7})
    {
        xCUSTOM_FORMAT_HTOTAL_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 2200, Slot);
        xCUSTOM_FORMAT_VTOTAL_Desc->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, 1125, Slot);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, Slot);
    }
}

void Report(char const *What, qint64 Nanoseconds, long Calls)
{
    std::printf("%-44s %10ld calls %10.1f ns/call\n", What, Calls, double(Nanoseconds) / double(Calls));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    int const Rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 200;
    BuildCatalogue();

    QElapsedTimer Timer;
    quint64 Sum = 0;
    long Calls = 0;
    Timer.start();
    for (int Round = 0; Round < Rounds; ++Round)
        for (int Name = 0; Name < 84; ++Name)
            for (int Rate = 0; Rate < 17; ++Rate)
                for (bool Cea : {false, true})
                {
                    T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
                    Sum += FormatHlp_GetOutputFormatParameter(Name, Rate, Cea, &Source, false).PIXEL_CLK + Source;
                    ++Calls;
                }
    Report("FormatHlp_GetOutputFormatParameter", Timer.nsecsElapsed(), Calls);

    Calls = 0;
    Timer.restart();
    for (int Round = 0; Round < Rounds; ++Round)
        for (int Name = 0; Name < 84; ++Name)
            for (int Rate = 0; Rate < 17; ++Rate)
                for (bool Cea : {false, true})
                {
                    Sum += quint64(FormatHlp_GetFormatInfo(Name, Rate, Cea).first);
                    ++Calls;
                }
    Report("FormatHlp_GetFormatInfo", Timer.nsecsElapsed(), Calls);

    _FORMAT_PARAMETERS const Uhd = FormatHlp_GetOutputFormatParameter(17, 9, false, nullptr, false);
    Calls = 0;
    Timer.restart();
    for (int Round = 0; Round < Rounds * 100; ++Round)
    {
        Sum += quint64(FormatHlp_CalculateFormatCapacity(Uhd, 60000, 1 + Round % 4, 1 + Round % 2));
        ++Calls;
    }
    Report("FormatHlp_CalculateFormatCapacity", Timer.nsecsElapsed(), Calls);

    CLASS_CUSTOMFORMATS_MONITOR Monitor;
    for (int Mode : {1, 0})
    {
        xCUSTOM_COMP_GENE_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, Mode, 0);
        Calls = 0;
        Timer.restart();
        for (int Round = 0; Round < Rounds * 10; ++Round)
        {
            Monitor.CustomFormatRequest(xCUSTOM_COMP_CHECK_REQUEST_Desc, VAR_EVT_SRC_EXTERN, 0, QVariant(true));
            ++Calls;
        }
        Sum += quint64(xCUSTOM_COMP_CHECK_RESULT_Desc->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, 0));
        Report(Mode == 1 ? "custom check, full custom" : "custom check, CVT", Timer.nsecsElapsed(), Calls);
    }
    std::printf("checksum %llu\n", static_cast<unsigned long long>(Sum));
    return 0;
}
