#include "SERIALIZER_Helpers_Compat.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QVersionNumber>

#include <algorithm>
#include <iterator>

#define HELPERS_LOCATION(Function) \
    (QStringLiteral("DEVICE_SERIALIZER/SERIALIZER_Helpers " Function "() Line ") + QString::number(__LINE__) + " ")

namespace
{
// Widgets per multiviewer output, and per preset-bank slot, in versions up to 1.1.
int const OLD_WIDGETS = 24;
int const CAPABILITY_4K = 2;
int const FORMAT_UHDTV_2160P = 17;
int const OSD_OFF = 0;
int const OSD_DETAILED = 2;
int const STILL_MODE_IMAGE = 1;
int const RESCALE_TO_CAPABILITY = 1;

enum : int
{
    MODULE_INPUT = 3,
    MODULE_OUTPUT = 5,
    MODULE_STILL = 7,
    MODULE_MTVW_BANK = 11,
};

unsigned int const ID_AOI_MODE = 10160;
unsigned int const ID_AOI_LAST = 10165;
unsigned int const ID_AOI_LAST_SIGNED = 10161;
unsigned int const ID_STILL_SOURCE = 10994;
unsigned int const ID_WIDGET_ENABLE = 11104;
unsigned int const ID_WIDGET_SHOW_OSD = 11105;
unsigned int const ID_WIDGET_SIZEV = 11110;
unsigned int const ID_BANK_SHOW_OSD = 11120;
unsigned int const ID_RESCALE_MODE = 11250;

bool Selected(QBitArray const *Modules, int Bit)
{
    return Modules == nullptr || (Bit < Modules->size() && Modules->testBit(Bit));
}

// The live area-of-interest variable of an identifier 10160 to 10165.
CLASS_VARS *AoiVar(unsigned int Id)
{
    CLASS_VARS *const Vars[] = {xOUT_SLICE_AOI_MODE_Desc,           xOUT_SLICE_AOI_OVERSCAN_COMP_Desc,
                                xOUT_SLICE_AOI_CUSTOM_WIDTH_H_Desc, xOUT_SLICE_AOI_CUSTOM_WIDTH_V_Desc,
                                xOUT_SLICE_AOI_CUSTOM_POS_H_Desc,   xOUT_SLICE_AOI_CUSTOM_POS_V_Desc};
    return Vars[Id - ID_AOI_MODE];
}

// The live multiviewer widget command of an identifier 11104 to 11110.
CLASS_VARS *WidgetCommand(unsigned int Id)
{
    CLASS_VARS *const Vars[] = {xMTVW_WIDGET_ENABLE_Desc, xMTVW_WIDGET_SHOW_OSD_Desc, xMTVW_WIDGET_SOURCE_Desc,
                                xMTVW_WIDGET_POSH_Desc,   xMTVW_WIDGET_POSV_Desc,     xMTVW_WIDGET_SIZEH_Desc,
                                xMTVW_WIDGET_SIZEV_Desc};
    return Vars[Id - ID_WIDGET_ENABLE];
}

// True when the stored widget command has the positions of the live index.
bool HasWidgetPositions(CLASS_VARS const *Stored)
{
    return Stored->GetIndex() != nullptr && xMTVW_WIDGET_ENABLE_Desc->GetIndex() != nullptr &&
           Stored->GetIndex()->GetNumberOfItems() == xMTVW_WIDGET_ENABLE_Desc->GetIndex()->GetNumberOfItems();
}

// Writes the stored booleans as OSD modes (true: detailed) into Live.
void WriteShowOsd(CLASS_VARS *Stored, CLASS_VARS_SIGNED<int> *Live)
{
    for (int I = 0; I < Stored->GetItemCount(); ++I)
        Live->LinearSetVarSigned(
            VAR_EVT_SRC_INTERNAL,
            Stored->LinearGetValue(VAR_EVT_SRC_INTERNAL, I, QString()).toBool() ? OSD_DETAILED : OSD_OFF, I);
}

// Whether Var holds its one default at every position and its internal
// copies are quiet: moving its positions then does nothing at all (what a
// first start, with no stored bank, finds).
bool HoldsItsDefaultOnly(CLASS_VARS *Var)
{
    QList<int> Away;
    return VarsCallBackExtern_PositionsAwayFromDefault(Var, Away) && Away.isEmpty();
}

void TranslateMultiviewerPresetBank()
{
    CLASS_VARS_SIGNED<int> *const Signed[] = {xMTVW_BANK_WIDGET_SHOW_OSD_Desc, xMTVW_BANK_WIDGET_SOURCE_Desc,
                                              xMTVW_BANK_WIDGET_POSH_Desc,     xMTVW_BANK_WIDGET_POSV_Desc,
                                              xMTVW_BANK_WIDGET_SIZEH_Desc,    xMTVW_BANK_WIDGET_SIZEV_Desc};
    if (HoldsItsDefaultOnly(xMTVW_BANK_WIDGET_ENABLE_Desc) &&
        std::all_of(std::begin(Signed), std::end(Signed), HoldsItsDefaultOnly))
        return;
    int const Slots = DIM_MONITORING_BANK_SLOT_Desc->GetMaxValue() - DIM_MONITORING_BANK_SLOT_Desc->GetMinValue() + 1;
    int Old = Slots * OLD_WIDGETS - 1;
    int const FirstWidget = DIM_MTVW_WIDGET_Desc->GetMinValue();
    for (int Slot = DIM_MONITORING_BANK_SLOT_Desc->GetMaxValue(); Slot > DIM_MONITORING_BANK_SLOT_Desc->GetMinValue();
         --Slot)
    {
        if (FirstWidget > OLD_WIDGETS - 1)
            continue;
        for (int Widget = OLD_WIDGETS - 1; Widget >= FirstWidget; --Widget, --Old)
        {
            bool Ok = false;
            int const New = IDX_MTVW_BANK_WIDGET_Desc->GetLinearIndex({Slot, Widget}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(HELPERS_LOCATION("TranslateMultiviewerPresetBank") + "Conversion error", 0);
                continue;
            }
            xMTVW_BANK_WIDGET_ENABLE_Desc->LinearSetBool(
                VAR_EVT_SRC_INTERNAL, xMTVW_BANK_WIDGET_ENABLE_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, Old), New);
            for (CLASS_VARS_SIGNED<int> *Var : Signed)
                Var->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Old), New);
            xMTVW_BANK_WIDGET_ENABLE_Desc->LinearResetIndex(VAR_EVT_SRC_INTERNAL, Old);
            for (CLASS_VARS_SIGNED<int> *Var : Signed)
                Var->LinearResetIndex(VAR_EVT_SRC_INTERNAL, Old);
        }
    }
}

// Capability 4K gives both helper formats of the position UHDTV 2160p.
void Fill4KHelpers(CLASS_VARS_INDEX const *Index, CLASS_VARS_DIM const *Dim, CLASS_VARS_SIGNED<int> *Capability,
                   CLASS_VARS_SIGNED<int> *Config, CLASS_VARS_SIGNED<int> *Preconfig)
{
    for (int Value : Index->GetDimInList(Dim))
    {
        if (Capability->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Value}) != CAPABILITY_4K)
            continue;
        Config->SetVarSigned(VAR_EVT_SRC_INTERNAL, FORMAT_UHDTV_2160P, {Value});
        Preconfig->SetVarSigned(VAR_EVT_SRC_INTERNAL, FORMAT_UHDTV_2160P, {Value});
    }
}

void TranslateFormatHelpers(QBitArray const *Modules)
{
    if (Selected(Modules, MODULE_INPUT))
        Fill4KHelpers(IDX_INPUT_Desc, DIM_INPUT_Desc, xIN_CONFIG_CAPABILITY_Desc, xIN_CONFIG_HELPER_FORMAT_Desc,
                      xIN_PRECONFIG_HELPER_FORMAT_Desc);
    if (Selected(Modules, MODULE_OUTPUT))
        for (int Output : IDX_OUTPUT_Desc->GetDimInList(DIM_OUTPUT_Desc))
        {
            bool Ok = false;
            int const P = IDX_OUTPUT_Desc->GetLinearIndex({Output}, &Ok);
            if (!Ok)
                continue;
            auto const Copy = [P](CLASS_VARS_SIGNED<int> *From, CLASS_VARS_SIGNED<int> *Config,
                                  CLASS_VARS_SIGNED<int> *Preconfig) {
                int const Value = From->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, P);
                Config->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, P);
                Preconfig->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Value, P);
            };
            Copy(xOUT_CMD_FORMAT_MODE_Desc, xCONFIGOUTPUT_HELPER_FORMAT_MODE_Desc, xPREOUTPUT_HELPER_FORMAT_MODE_Desc);
            bool const Master = xOUT_CMD_FORMAT_MODE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, P) != 0;
            Copy(Master ? xOUT_CMD_MASTER_FORMAT_Desc : xOUT_CMD_INTERNAL_FORMAT_Desc, xCONFIGOUTPUT_HELPER_FORMAT_Desc,
                 xPREOUTPUT_HELPER_FORMAT_Desc);
            Copy(xOUT_CMD_MASTER_RATE_Desc, xCONFIGOUTPUT_HELPER_RATE_Desc, xPREOUTPUT_HELPER_RATE_Desc);
        }
    if (Selected(Modules, MODULE_STILL))
        Fill4KHelpers(IDX_STILL_Desc, DIM_STILL_Desc, xSTILL_SLOT_CONFIG_CAPABILITY_Desc,
                      xSTILL_SLOT_CONFIG_HELPER_FORMAT_Desc, xSTILL_SLOT_PRECONFIG_HELPER_FORMAT_Desc);
}

void TranslateStillSlotRescaleMode()
{
    CLASS_VARS_SIGNED<int> *const Var = xSTILL_SLOT_RESCALE_MODE_Desc;
    int const Count = Var->GetItemCount();
    for (int I = 0; I < Count; ++I)
        if (Var->InternalGetValue(VAR_EVT_SRC_INTERNAL, I, QString()) != Var->LinearGetVarSignedDefaultValue(I))
            return;
    for (int I = 0; I < Count; ++I)
        Var->LinearSetVarSigned(VAR_EVT_SRC_EXTERN, RESCALE_TO_CAPABILITY, I);
}

void CheckCompat(QString const &Version, QBitArray const *Modules)
{
    if (Version.isEmpty())
    {
        QvTracesLevelError(HELPERS_LOCATION("SERIALIZER_Helpers_CheckCompatBetweenVersion") +
                               "Unable to do compatibility check because the extracted version is empty",
                           0);
        return;
    }
    QVersionNumber const Number = QVersionNumber::fromString(Version);
    if (Number.segmentCount() == 0 || Number.majorVersion() != 1 || Number.minorVersion() > 2)
        return;
    if (Number.minorVersion() <= 1 && Selected(Modules, MODULE_MTVW_BANK))
        TranslateMultiviewerPresetBank();
    TranslateFormatHelpers(Modules);
    if (Selected(Modules, MODULE_STILL))
        TranslateStillSlotRescaleMode();
}
}

void SERIALIZER_Helpers_CheckCompatBetweenVersion(QString const &Version)
{
    CheckCompat(Version, nullptr);
}

void SERIALIZER_Helpers_CheckCompatBetweenVersionForModules(QString const &Version, QBitArray const &Modules)
{
    CheckCompat(Version, &Modules);
}

void TranslateMultiviewerWidgetsCommandForVar(CLASS_VARS *Stored, CLASS_VARS *Current)
{
    QList<int> const Outputs = IDX_MTVW_OUTPUT_WIDGET_Desc->GetDimInList(DIM_MOC_OUTPUT_Desc);
    int const FirstWidget = DIM_MTVW_WIDGET_Desc->GetMinValue();
    int const LastWidget = DIM_MTVW_WIDGET_Desc->GetMaxValue();
    int Old = int(Outputs.size()) * OLD_WIDGETS - 1;
    for (int Output = DIM_MOC_OUTPUT_Desc->GetMaxValue(); Output > DIM_MOC_OUTPUT_Desc->GetMinValue(); --Output)
    {
        if (FirstWidget > OLD_WIDGETS - 1)
            continue;
        for (int Widget = OLD_WIDGETS - 1; Widget >= FirstWidget; --Widget, --Old)
        {
            bool Ok = false;
            int const New = IDX_MTVW_OUTPUT_WIDGET_Desc->GetLinearIndex({Output, Widget}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(HELPERS_LOCATION("TranslateMultiviewerWidgetsCommandForVar") + "Conversion error",
                                   0);
                continue;
            }
            Stored->LinearSet(VAR_EVT_SRC_INTERNAL, Stored->LinearGetValue(VAR_EVT_SRC_INTERNAL, Old, QString()), New,
                              QString());
            Stored->LinearSet(VAR_EVT_SRC_INTERNAL, Current->LinearGetDefaultValue(Old), Old, QString());
        }
    }
    for (int Output : Outputs)
    {
        // The first output's widgets 24 to 47 got their defaults from the move.
        int const First = Output == Outputs.first() ? int(Outputs.size()) * OLD_WIDGETS : OLD_WIDGETS;
        for (int Widget = First; Widget <= LastWidget; ++Widget)
        {
            bool Ok = false;
            int const P = IDX_MTVW_OUTPUT_WIDGET_Desc->GetLinearIndex({Output, Widget}, &Ok);
            if (!Ok)
            {
                QvTracesLevelError(HELPERS_LOCATION("TranslateMultiviewerWidgetsCommandForVar") + "Conversion error",
                                   0);
                continue;
            }
            Stored->LinearSet(VAR_EVT_SRC_INTERNAL, Current->LinearGetDefaultValue(P), P, QString());
        }
    }
}

void SERIALIZER_Helpers_RecallVarsCallback(CLASS_VARS *Stored, QList<CLASS_VARS *> &Changed)
{
    if (Stored == nullptr)
        return;
    unsigned int const Id = Stored->GetVarID();
    bool const Known = (Id >= ID_AOI_MODE && Id <= ID_AOI_LAST) || Id == ID_STILL_SOURCE ||
                       (Id >= ID_WIDGET_ENABLE && Id <= ID_WIDGET_SIZEV) || Id == ID_BANK_SHOW_OSD ||
                       Id == ID_RESCALE_MODE;
    if (!Known || Stored->GetVerVar() != 1)
        return;
    auto const Value = [Stored](int I) { return Stored->LinearGetValue(VAR_EVT_SRC_INTERNAL, I, QString()); };

    if (Id >= ID_AOI_MODE && Id <= ID_AOI_LAST)
    {
        CLASS_VARS *const Live = AoiVar(Id);
        for (int I = 0; I < Stored->GetItemCount(); ++I)
        {
            bool Ok = false;
            if (Id <= ID_AOI_LAST_SIGNED)
            {
                int const Number = Value(I).toInt(&Ok);
                if (Ok)
                    static_cast<CLASS_VARS_SIGNED<int> *>(Live)->SetVarSigned(VAR_EVT_SRC_FACTORY, Number, {I, 0});
            }
            else
            {
                unsigned int const Number = Value(I).toUInt(&Ok);
                if (Ok)
                    static_cast<CLASS_VARS_UNSIGNED<unsigned int> *>(Live)->SetVarUnsigned(VAR_EVT_SRC_FACTORY, Number,
                                                                                           {I, 0});
            }
        }
        for (unsigned int Aoi = ID_AOI_MODE; Aoi <= ID_AOI_LAST; ++Aoi)
            Changed.append(AoiVar(Aoi));
        return;
    }
    if (Id == ID_STILL_SOURCE)
    {
        for (int I = 0; I < Stored->GetItemCount(); ++I)
        {
            bool Ok = false;
            int const Source = Value(I).toInt(&Ok);
            if (!Ok || Source == 0)
                continue;
            xSTILL_SLOT_SOURCE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, Source, I);
            xSTILL_SLOT_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, STILL_MODE_IMAGE, I);
        }
        Changed << xSTILL_SLOT_SOURCE_Desc << xSTILL_SLOT_MODE_Desc;
        return;
    }
    if (Id == ID_WIDGET_SHOW_OSD)
    {
        WriteShowOsd(Stored, xMTVW_WIDGET_SHOW_OSD_Desc);
        if (HasWidgetPositions(Stored))
            TranslateMultiviewerWidgetsCommandForVar(Stored, xMTVW_WIDGET_SHOW_OSD_Desc);
        Changed.append(xMTVW_WIDGET_SHOW_OSD_Desc);
        return;
    }
    if (Id >= ID_WIDGET_ENABLE && Id <= ID_WIDGET_SIZEV)
    {
        if (!HasWidgetPositions(Stored))
            return;
        TranslateMultiviewerWidgetsCommandForVar(Stored, WidgetCommand(Id));
        Changed.append(WidgetCommand(Id));
        return;
    }
    if (Id == ID_BANK_SHOW_OSD)
    {
        WriteShowOsd(Stored, xMTVW_BANK_WIDGET_SHOW_OSD_Desc);
        Changed.append(xMTVW_BANK_WIDGET_SHOW_OSD_Desc);
        return;
    }
    for (int I = 0; I < Stored->GetItemCount(); ++I)
    {
        bool Ok = false;
        int const Mode = Value(I).toInt(&Ok);
        if (Ok)
            xSTILL_SLOT_RESCALE_MODE_Desc->LinearSetVarSigned(VAR_EVT_SRC_FACTORY, Mode, I);
    }
    Changed.append(xSTILL_SLOT_RESCALE_MODE_Desc);
}
