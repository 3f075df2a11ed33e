// The preset file import over the input as a preset file: the streamed
// parse with its checks of every preset, then an apply of the first two
// rows, each preset read back from the file, into bank slots 1 and 2.

#include "fuzz_harness.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ClassImportPresetMonitor.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QCoreApplication>

DRX_FUZZ_TARGET
{
    static CLASS_IMPORT_PRESET_MONITOR *const Monitor = [] {
        DrxFuzz::Catalogue();
        for (int Row = 1; Row <= 2; ++Row)
            xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc->SetVarSigned(VAR_EVT_SRC_EXTERN, Row, {Row});
        return new CLASS_IMPORT_PRESET_MONITOR;
    }();
    QString const Path = DrxFuzz::InputFile("Preset.json", Data, Size);
    if (Path.isEmpty())
        return 0;
    if (Monitor->IsFileCompatibleWithPresetFile(Path))
    {
        Monitor->SLOT_PresetApplyRequest(xPEMEM_IMPORT_APPLY_Desc, VAR_EVT_SRC_EXTERN, 0, true);
        while (Monitor->IsBusy())
            QCoreApplication::processEvents();
    }
    return 0;
}
