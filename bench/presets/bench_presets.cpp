// Screen presets at full size: a save and a recall of all 129 layers and 69
// per-layer variables (into an empty slot, then over unchanged values), a
// master preset saved in a shadow mode from 48 screens with the memory one
// full shadow slot takes, 50 full slots exported to a preset file and parsed
// back, erase all over 1,000 set slots, and the whole bank of 1,000 full
// slots exported, parsed and applied (time and peak extra RSS of each).

#include "benchstats.h"
#include "drxcatalogue.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ClassExportPresetMonitor.h"
#include "PRESET/IMPORT_EXPORT/PRESET_ClassImportPresetMonitor.h"
#include "PRESET/PRESET_ClassMasterPresetMonitor.h"
#include "PRESET/PRESET_ClassPresetMonitor.h"
#include "PRESET/PRESET_Init.h"
#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// Every family of every layer of live preset Preset of Screen to a value
// other than its default, and every layer's capability to 8K.
void FillScreen(int Screen, int Preset)
{
    QStringList const &Init = VAR_EVT_SRC_INIT;
    for (int Layer = 0; Layer <= 128; ++Layer)
    {
        for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        {
            CLASS_VARS *Live = PresetModel_FamilyVars()[Family].Live;
            bool Ok = false;
            int const Linear = Live->GetLinearIndex({Screen, Preset, Layer}, &Ok);
            QVariant Value = Live->LinearGetDefaultValue(Linear);
            switch (Live->GetItemType())
            {
            case CLASS_VARS::BOOL_ARRAY:
            {
                QBitArray Bits = Value.toBitArray();
                Bits.toggleBit(2);
                Value = Bits;
                break;
            }
            case CLASS_VARS::FLOAT:
                Value = Value.toFloat() + 1.5f;
                break;
            case CLASS_VARS::UNSIGNED:
                Value = Value.toUInt() + 1;
                break;
            default:
                Value = Value.toInt() < Live->GetMaxValue().toInt() ? Value.toInt() + 1 : Value.toInt() - 1;
            }
            Live->LinearSet(Init, Value, Linear);
        }
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(Init, 8, {Screen, Layer});
    }
}

int Stored(QList<CLASS_VARS *> const &Vars)
{
    int Count = 0;
    for (CLASS_VARS *Var : Vars)
        Count += Var->GetAllLinearIndexDifferentsFromDefault(QString()).size();
    return Count;
}

double Ms(QElapsedTimer const &Timer)
{
    return Timer.nsecsElapsed() / 1e6;
}

// Starts a new peak: VmHWM falls back to the current RSS.
void ResetPeak()
{
    QFile Refs("/proc/self/clear_refs");
    if (Refs.open(QIODevice::WriteOnly))
        Refs.write("5");
}

// Runs the event loop until Done holds (a monitor that works in slices
// finishes in later turns; one that works in its slot call is done at once).
template <typename F> void RunUntil(F const &Done)
{
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

struct T_PHASE
{
    double Ms;
    long ExtraKiB;
};

template <typename F> T_PHASE Phase(F const &Run)
{
    QCoreApplication::sendPostedEvents();
    ResetPeak();
    long const Before = DrxBench::StatusKiB("VmRSS");
    QElapsedTimer Timer;
    Timer.start();
    Run();
    return {Ms(Timer), DrxBench::StatusKiB("VmHWM") - Before};
}

bool Busy(QObject const &Monitor)
{
    return Monitor.property("busy").toBool();
}
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks);
    PRESETMEMORY_Init(App);
    CLASS_PRESET_MONITOR *Presets = MasterPresetMonitorObj->GetPresetMonitor();

    QList<CLASS_VARS *> Bank;
    QList<CLASS_VARS *> Shadow;
    for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
    {
        Bank << PresetModel_FamilyVars()[Family].Bank;
        Shadow << PresetModel_FamilyVars()[Family].Shadow;
    }
    Bank << xPEMEM_BANK_LAYER_CAPABILITY_Desc;
    Shadow << xPEMEM_SHADOW_BANK_LAYER_CAPABILITY_Desc;

    QBitArray const Categories(13, true);
    QBitArray const Layers(129, true);
    FillScreen(0, 0);
    for (int Layer = 0; Layer <= 128; ++Layer)
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INIT, 8, {1, Layer});
    QCoreApplication::sendPostedEvents();

    QElapsedTimer Timer;
    Timer.start();
    Presets->SavePresetToBank(0, 0, 1, Categories, Layers);
    double const FirstSave = Ms(Timer);
    Timer.restart();
    Presets->SavePresetToBank(0, 0, 1, Categories, Layers);
    double const SameSave = Ms(Timer);
    std::printf("full save (129 x 69): into an empty slot %8.3f ms, over the same values %8.3f ms (%d stored)\n",
                FirstSave, SameSave, Stored(Bank));
    QCoreApplication::sendPostedEvents();

    Timer.restart();
    Presets->RecallPresetFromBank(1, 0, 1, Categories, Layers, false);
    double const FirstRecall = Ms(Timer);
    Timer.restart();
    Presets->RecallPresetFromBank(1, 0, 1, Categories, Layers, false);
    double const SameRecall = Ms(Timer);
    std::printf("full recall (129 x 68): onto a default live preset %8.3f ms, onto the same values %8.3f ms\n",
                FirstRecall, SameRecall);
    QCoreApplication::sendPostedEvents();

    // Master preset 10 in SAVE_FROM_PGM_SHADOW from the 48 screens.
    for (int Screen = 1; Screen < 48; ++Screen)
        FillScreen(Screen, 0);
    QCoreApplication::sendPostedEvents();
    xMASTERMEM_SAVE_MODE_Desc->SetVarSigned(VAR_EVT_SRC_INIT, 3, {});
    int const ShadowBefore = Stored(Shadow);
    long RssBefore = DrxBench::StatusKiB("VmRSS");
    Timer.restart();
    MasterPresetMonitorObj->Slot_SaveMasterPresetRequest(xMASTERMEM_SAVE_Desc, VAR_EVT_SRC_EXTERN, 9, true);
    double const MasterSave = Ms(Timer);
    long const RssAfter = DrxBench::StatusKiB("VmRSS");
    int const ShadowEntries = Stored(Shadow) - ShadowBefore;
    std::printf("shadow master save of 48 screens: %8.3f ms, %d entries stored, %.1f KiB per full shadow slot "
                "(RSS +%ld KiB)\n",
                MasterSave, ShadowEntries, (RssAfter - RssBefore) / 48.0, RssAfter - RssBefore);
    QCoreApplication::sendPostedEvents();

    // 50 full slots (129 layers x 69 values) into a preset file and back.
    for (int Slot = 1; Slot <= 50; ++Slot)
        Presets->SavePresetToBank(Slot % 48, 0, Slot, Categories, Layers);
    QCoreApplication::sendPostedEvents();
    QBitArray Selection(1000);
    Selection.fill(true, 0, 50);
    long const PeakBefore = DrxBench::StatusKiB("VmHWM");
    QTemporaryDir Folder;
    CLASS_EXPORT_PRESET_MONITOR Export;
    CLASS_IMPORT_PRESET_MONITOR Import;
    xPEMEM_EXPORT_LIST_Desc->SetBoolArray(VAR_EVT_SRC_INIT, Selection, {});
    xPEMEM_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_INIT, Folder.path(), {});
    Timer.restart();
    Export.SLOT_ExportRequest(xPEMEM_EXPORT_REQ_Desc, VAR_EVT_SRC_EXTERN, 0, true);
    RunUntil([] { return xPEMEM_EXPORT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 1; });
    double const Exported = Ms(Timer);
    xPEMEM_IMPORT_PATH_Desc->SetString(VAR_EVT_SRC_INIT, Folder.filePath("Preset.json"), {});
    Timer.restart();
    Import.SLOT_ParseRequest(xPEMEM_IMPORT_PARSE_REQ_Desc, VAR_EVT_SRC_EXTERN, 0, true);
    RunUntil([] { return xPEMEM_IMPORT_PARSE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}) != 1; });
    double const Parsed = Ms(Timer);
    for (int Row = 1; Row <= 50; ++Row)
        xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->SetVarSigned(VAR_EVT_SRC_INIT, 50 + Row, {Row});
    Timer.restart();
    Import.SLOT_PresetApplyRequest(xPEMEM_IMPORT_APPLY_Desc, VAR_EVT_SRC_EXTERN, 0, true);
    RunUntil([&] { return !Busy(Import); });
    double const Applied = Ms(Timer);
    std::printf("preset file of 50 full slots: %.1f MiB; export with write %8.1f ms (status %d), parse %8.1f ms "
                "(status %d), apply into 50 slots %8.1f ms; peak RSS %ld KiB (+%ld KiB)\n",
                QFileInfo(Folder.filePath("Preset.json")).size() / 1048576.0, Exported,
                xPEMEM_EXPORT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), Parsed,
                xPEMEM_IMPORT_PARSE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}), Applied,
                DrxBench::StatusKiB("VmHWM"), DrxBench::StatusKiB("VmHWM") - PeakBefore);
    QCoreApplication::sendPostedEvents();

    // 1,000 set slots, each holding the native layer in full.
    QBitArray const NativeOnly = [] {
        QBitArray Bits(129);
        Bits.setBit(0);
        return Bits;
    }();
    for (int Slot = 1; Slot <= 1000; ++Slot)
        Presets->SavePresetToBank(Slot % 48, 0, Slot, Categories, NativeOnly);
    QCoreApplication::sendPostedEvents();
    int const BankEntries = Stored(Bank);
    Timer.restart();
    Presets->Slot_DeleteAllScreenPresetRequest(xPEMEM_BANK_ERASE_ALL_Desc, VAR_EVT_SRC_EXTERN, 0, true);
    double const EraseAll = Ms(Timer);
    QCoreApplication::sendPostedEvents();
    Timer.restart();
    Presets->Slot_DeleteAllScreenPresetRequest(xPEMEM_BANK_ERASE_ALL_Desc, VAR_EVT_SRC_EXTERN, 0, true);
    double const EraseEmpty = Ms(Timer);
    std::printf("erase all: 1,000 set slots (%d layer entries) %8.3f ms, empty bank %8.3f ms (%d left)\n", BankEntries,
                EraseAll, EraseEmpty, Stored(Bank));

    // The whole bank: 1,000 full slots exported, parsed and applied back
    // into the same slots.
    for (int Slot = 1; Slot <= 1000; ++Slot)
    {
        Presets->SavePresetToBank(Slot % 48, 0, Slot, Categories, Layers);
        if (Slot % 50 == 0)
            QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::sendPostedEvents();
    QTemporaryDir Whole;
    Selection.fill(true);
    xPEMEM_EXPORT_LIST_Desc->SetBoolArray(VAR_EVT_SRC_INIT, Selection, {});
    xPEMEM_EXPORT_PATH_Desc->SetString(VAR_EVT_SRC_INIT, Whole.path(), {});
    auto ExportStatus = [] { return xPEMEM_EXPORT_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}); };
    auto ImportStatus = [] { return xPEMEM_IMPORT_PARSE_STATUS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {}); };
    T_PHASE const WholeExport = Phase([&] {
        Export.SLOT_ExportRequest(xPEMEM_EXPORT_REQ_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        RunUntil([&] { return ExportStatus() != 1; });
    });
    int const Exported1000 = ExportStatus();
    qint64 const WholeSize = QFileInfo(Whole.filePath("Preset.json")).size();
    xPEMEM_IMPORT_PATH_Desc->SetString(VAR_EVT_SRC_INIT, Whole.filePath("Preset.json"), {});
    T_PHASE const WholeParse = Phase([&] {
        Import.SLOT_ParseRequest(xPEMEM_IMPORT_PARSE_REQ_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        RunUntil([&] { return ImportStatus() != 1; });
    });
    int const Parsed1000 = ImportStatus();
    for (int Row = 1; Row <= 1000; ++Row)
        xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->SetVarSigned(VAR_EVT_SRC_INIT, Row, {Row});
    T_PHASE const WholeApply = Phase([&] {
        Import.SLOT_PresetApplyRequest(xPEMEM_IMPORT_APPLY_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        QCoreApplication::processEvents();
        RunUntil([&] { return !Busy(Import); });
    });
    std::printf("whole bank of 1,000 full slots: file %.1f MiB; export %8.1f ms (status %d, peak extra RSS %ld KiB), "
                "parse %8.1f ms (status %d, peak extra RSS %ld KiB), apply %8.1f ms (peak extra RSS %ld KiB)\n",
                WholeSize / 1048576.0, WholeExport.Ms, Exported1000, WholeExport.ExtraKiB, WholeParse.Ms, Parsed1000,
                WholeParse.ExtraKiB, WholeApply.Ms, WholeApply.ExtraKiB);
    return 0;
}
