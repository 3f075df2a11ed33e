// Time per call of the format helpers and of a custom-format check, on the
// real catalogue: every output format name at every field-rate name with and
// without the CEA-861 preference (two custom slots set), and the check of the
// editing area in full custom and in CVT mode. Then one change of the
// internal frame rate seen by the output format modes: the master format
// lists and the framelock lists of the 24 outputs (2,016 + 2,016
// resolutions) and the 24 framelock applies, through the event loop.
// Usage: bench_formats [rounds]

#include "benchstats.h"
#include "drxcatalogue.h"

#include "FORMATS/FORMATS_ClassCustomFormatsMonitor.h"
#include "FORMATS/FORMATS_Helpers.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace
{
void BuildCatalogue()
{
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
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

// Internal-rate changes between 60 and 50 Hz on outputs of capability 2: the
// time from the rate write to the last list written (the first apply of the
// framelock mode follows it), to the last apply, and the CPU time of a change.
void RateChanges(int Rounds)
{
    for (int Output = 0; Output < 24; ++Output)
        xOUT_AOI_STATUS_CAPABILITY_Desc->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, 2, Output);
    CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
    CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
    QCoreApplication::processEvents();
    QElapsedTimer Timer;
    qint64 ListsDone = -1;
    qint64 LastApply = 0;
    QObject::connect(
        xOUT_CMD_CONFIG_IN_PROGRESS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, &Vir,
        [&](CLASS_VARS *, QStringList const &, int Output, QVariant const &Value) {
            if (ListsDone < 0 && Output == 0 && Value.toBool())
                ListsDone = Timer.nsecsElapsed();
            LastApply = Timer.nsecsElapsed();
        },
        Qt::DirectConnection);
    qint64 ListsTotal = 0;
    qint64 AppliedTotal = 0;
    double CpuTotal = 0;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        ListsDone = -1;
        double const Cpu = DrxBench::CpuMs();
        Timer.start();
        xINT_FRM_RATE_STATUS_RATE_Desc->LinearSetVarUnsigned(VAR_EVT_SRC_COM_INTERN, Round % 2 == 0 ? 50000 : 60000, 0);
        for (int Pass = 0; Pass < 4; ++Pass)
            QCoreApplication::sendPostedEvents();
        CpuTotal += DrxBench::CpuMs() - Cpu;
        ListsTotal += ListsDone;
        AppliedTotal += LastApply;
    }
    std::printf("internal-rate change, lists written        %10d rounds %10.2f ms\n", Rounds,
                double(ListsTotal) / Rounds / 1e6);
    std::printf("internal-rate change, 24 outputs applied   %10d rounds %10.2f ms\n", Rounds,
                double(AppliedTotal) / Rounds / 1e6);
    std::printf("internal-rate change, CPU time             %10d rounds %10.2f ms\n", Rounds, CpuTotal / Rounds);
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
    RateChanges(qMax(4, Rounds / 10));
    std::printf("checksum %llu\n", static_cast<unsigned long long>(Sum));
    return 0;
}
