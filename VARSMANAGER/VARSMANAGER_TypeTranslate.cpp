#include "VARSMANAGER_TypeTranslate.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"

static char const TranslatePath[] = "VARSMANAGER/VARSMANAGER_TypeTranslate";

// First <= Value <= Last, as one unsigned comparison of the offset.
static bool InConstant(int Value, int First, int Last)
{
    return static_cast<unsigned int>(Value - First) <= static_cast<unsigned int>(Last - First);
}

static bool InDim(CLASS_VARS_DIM const *Dim, int Value)
{
    return Dim != nullptr && Dim->IsInRange(Value);
}

static int EnumMax(CLASS_VARS_ENUM const *Enum)
{
    return Enum != nullptr ? Enum->GetMax() : -1;
}

static int EnumCount(CLASS_VARS_ENUM const *Enum)
{
    return Enum != nullptr ? Enum->GetCount() : 0;
}

int TranslateEnumMtvwSourceIntoInputEnum(int Value)
{
    return InConstant(Value, 73, 104) ? Value - 73 : -1;
}

int TranslateInputEnumIntoMtvwSourceEnum(int Value)
{
    return InDim(DIM_INPUT_Desc, Value) ? Value + 73 : -1;
}

int TranslateEnumOutputSelectIntoEnumOutput(int Value)
{
    return InConstant(Value, 0, 24) ? Value - 1 : -1;
}

int TranslateEnumMtvwSourceIntoScreenEnum(int Value)
{
    if (InConstant(Value, 1, 24))
        return Value - 1;
    if (InConstant(Value, 25, 72))
        return Value - 25;
    return -1;
}

int TranslateEnumScreenAuxIntoAuxSourceEnum(int Value)
{
    return InDim(DIM_SCREENAUX_Desc, Value) ? Value + 25 : -1;
}

int TranslateEnumScreenIntoPreviewSourceEnum(int Value)
{
    return InDim(DIM_SCREEN_Desc, Value) ? Value + 25 : -1;
}

int TranslateEnumScreenIntoProgramSourceEnum(int Value)
{
    return InDim(DIM_SCREEN_Desc, Value) ? Value + 1 : -1;
}

int TranslateEnumStillIntoStillSourceEnum(int Value)
{
    return InDim(DIM_STILL_Desc, Value) ? Value + 109 : -1;
}

int TranslateEnumOutputFormatFramelockRefIntoOutputEnum(int Value)
{
    return Value >= 1 && Value <= EnumMax(ENUM_OUTPUT_FORMAT_FRAMELOCK_REF_Desc) ? Value - 1 : -1;
}

int TranslateOutputEnumIntoEnumOutputFormatFramelockRef(int Value)
{
    return Value >= 0 && Value <= EnumMax(ENUM_OUTPUT_Desc) ? Value + 1 : -1;
}

int TranslateEnumStreamToEnumInput(int Value)
{
    return InConstant(Value, 0, 31) ? Value : EnumCount(ENUM_INPUT_Desc);
}

int TranslateEnumStreamToEnumOutput(int Value)
{
    return InConstant(Value, 32, 55) ? Value - 32 : EnumCount(ENUM_OUTPUT_Desc);
}

int TranslateEnumStreamToEnumMocOutput(int Value)
{
    return InConstant(Value, 56, 57) ? Value - 56 : EnumCount(ENUM_MOC_OUTPUT_Desc);
}

int TranslateEnumOutputToEnumStream(int Value)
{
    return InDim(DIM_OUTPUT_Desc, Value) ? Value + 32 : -1;
}

int TranslateEnumMocOutputToEnumStream(int Value)
{
    return InDim(DIM_MOC_OUTPUT_Desc, Value) ? Value + 56 : -1;
}

int TranslateEnumInputToEnumStream(int Value)
{
    return InDim(DIM_INPUT_Desc, Value) ? Value : -1;
}

int TranslateEnumCustomFormatSlotToEnumOFormatName(int Value)
{
    return Value >= 0 && Value <= EnumMax(ENUM_OUTPUT_CUSTOM_FORMAT_SLOT_Desc) ? Value + 68 : -1;
}

int TranslateEnumOFormatNameToEnumCustomFormatSlot(int Value)
{
    return Value >= 68 && Value <= EnumMax(ENUM_OFORMAT_NAME_Desc) ? Value - 68 : -1;
}

int TranslateEnumScreenAuxSelectToEnumScreenAux(int Value)
{
    CLASS_VARS_ENUM const *Enum = ENUM_SCREENAUX_SELECT_Desc;
    return Enum != nullptr && Value >= Enum->GetMin() && Value <= Enum->GetMax() ? Value - 1 : -1;
}

int TranslateEnumScreenAuxIntoScreenauxSelectEnum(int Value)
{
    return InDim(DIM_SCREENAUX_Desc, Value) ? Value + 1 : 0;
}

int TranslateEnumInputLayerToEnumInput(int Value)
{
    return InConstant(Value, 1, 32) ? Value - 1 : -1;
}

int TranslateEnumInputLayerToEnumStill(int Value)
{
    return InConstant(Value, 33, 80) ? Value - 33 : -1;
}

int TranslateEnumInputLayerToEnumScreen(int Value)
{
    return InConstant(Value, 81, 104) ? Value - 81 : -1;
}

int TranslateEnumInputLayerToEnumNativeSet(int Value)
{
    return InConstant(Value, 105, 112) ? Value - 105 : -1;
}

int TranslateEnumFramelockRefIntoInputEnum(int Value)
{
    return Value >= 1 && Value <= EnumMax(ENUM_FRAMELOCK_REF_Desc) ? Value - 1 : -1;
}

int TranslateEnumStillIntoEnumInputlayer(int Value)
{
    return InDim(DIM_STILL_Desc, Value) ? Value + 33 : -1;
}

int TranslateEnumInputIntoEnumInputlayer(int Value)
{
    return InDim(DIM_INPUT_Desc, Value) ? Value + 1 : -1;
}

int TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(int Value)
{
    switch (Value)
    {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        QvTracesLevelError(QString(TranslatePath) +
                               " TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType() Line " +
                               QString::number(__LINE__) + " Unknow dynamic range mode : " + QString::number(Value),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return 0;
    }
}

int TranslateEnumIntSigColorspaceToEnumSigColorSpace(int Value)
{
    switch (Value)
    {
    case 0:
        return 17;
    case 1:
        return 31;
    case 2:
        return 5;
    case 3:
        return 28;
    default:
        QvTracesLevelError(QString(TranslatePath) + " TranslateEnumIntSigColorspaceToEnumSigColorSpace() Line " +
                               QString::number(__LINE__) + " Unknow processing color : " + QString::number(Value),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return 17;
    }
}
