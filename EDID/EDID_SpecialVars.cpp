/*
 * Creates one extra byte-array variable modelled on xEDID_IN_DATA and registers it in
 * VAR_SPECIAL_Desc_List. The global pointer stays null until VarSpec_Init has run.
 */
#include "EDID/EDID_SpecialVars.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"

CLASS_VARS_BYTE_ARRAY *sEDID_IN_DATA_Desc = nullptr;

namespace
{
constexpr unsigned int SpecialId = 5000000;
constexpr unsigned int SpecialRevision = 1;
constexpr unsigned int SpecialVersion = 1;

CLASS_VARSMEMFAT_INFO_FILE *MemLevel1()
{
    // Built on the first call and never deleted here, so a pointer handed out stays usable until
    // the program ends.
    static CLASS_VARSMEMFAT_INFO_FILE *const Info = new CLASS_VARSMEMFAT_INFO_FILE(VAR_MEM_FILE_LEVEL_1);
    return Info;
}
} // namespace

void VarSpec_Init()
{
    CLASS_VARS_BYTE_ARRAY const *Live = xEDID_IN_DATA_Desc;
    // Group, flags, byte limits and index are read from the live variable instead of being
    // repeated, so both keep the same shape when the catalogue changes.
    sEDID_IN_DATA_Desc = new CLASS_VARS_BYTE_ARRAY(
        SpecialId, SpecialId, QStringLiteral("VAR_TYPE_SPECIAL"), Live->GetVarGroup(), Live->GetVarSubGroup(),
        QStringLiteral("sEDID_IN_DATA"), Live->GetFlags(), Live->GetByteMinValue(), Live->GetByteMaxValue(), int(0),
        true, Live->GetIndex(), MemLevel1(), QStringLiteral("EIdat"), QStringLiteral("EIdat"), SpecialRevision,
        SpecialVersion, Live->GetExportCategory(), nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc,
        nullptr, unsigned(DIM_EDID_DATA_Desc->GetNumberOfValues()), QStringLiteral("TAB_BYTE"));
    VAR_SPECIAL_Desc_List.append(sEDID_IN_DATA_Desc);
}
