#ifndef DEVICE_TABLESDATA_H
#define DEVICE_TABLESDATA_H

// Rows of the launcher's constant tables, generated at build time from
// catalogue/data/launcher-*.tsv (DEVICE_TablesData.cpp in the build folder).

struct DEVICE_T_KEY_TEXT
{
    int Key;
    char const *Text;
};

struct DEVICE_T_KEY_VALUE
{
    int Key;
    int Value;
};

struct DEVICE_T_TEXT_VALUE
{
    char const *Text;
    int Value;
};

struct DEVICE_T_TEXT_TEXT
{
    char const *Name;
    char const *Value;
};

struct DEVICE_T_ORDERING_MODEL
{
    int Row;
    char const *Prefix;
    int InputCards;
    int OutputSlots;
};

// One slot group of settings.ini, in writing order.
struct DEVICE_T_SETTINGS_GROUP
{
    char const *Group;
    int Slot;
    int CardType;
};

// A card support bit cleared for the versions at most (AtMost 1) or below
// (AtMost 0) Threshold. Array: 0 input, 1 output, 2 multiviewer output.
struct DEVICE_T_VERSION_RULE
{
    int AtMost;
    char const *Threshold;
    int Array;
    int Bit;
};

// The chassis of one device type. Slot masks: bit n-1 for slot n.
struct DEVICE_T_DEVICE_CONFIG
{
    int Type;
    int InputSlots;
    int OutputSlots;
    int SixInputGrid;
    int VpuMin, VpuMax, VpuInitial;
    int IpuMin, IpuMax, IpuInitial;
    int UnitsEditable;
    int HdmiFiberDisabled;
    int InitialInputs[6];
    int InitialOutputs[5];
    int InitialMultiviewer;
    int ChassisType;
};

#define DEVICE_DECLARE_DATA(Type, Name) \
    extern Type const Name[];           \
    extern int const Name##_Count;

DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_ModelNames)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_DeviceTypeCodes)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_SlotNames)
DEVICE_DECLARE_DATA(DEVICE_T_TEXT_VALUE, DEVICE_DATA_ChassisTypes)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_InputCardCodes)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_OutputCardCodes)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_MocCardCodes)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_InputOrderingDigits)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_VALUE, DEVICE_DATA_OutputOrderingDigits)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_InputCardChoices)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_OutputCardChoices)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_MocCardChoices)
DEVICE_DECLARE_DATA(DEVICE_T_ORDERING_MODEL, DEVICE_DATA_OrderingModels)
DEVICE_DECLARE_DATA(DEVICE_T_SETTINGS_GROUP, DEVICE_DATA_SettingsGroups)
DEVICE_DECLARE_DATA(DEVICE_T_VERSION_RULE, DEVICE_DATA_VersionRules)
DEVICE_DECLARE_DATA(DEVICE_T_DEVICE_CONFIG, DEVICE_DATA_DeviceConfigs)
DEVICE_DECLARE_DATA(DEVICE_T_TEXT_TEXT, DEVICE_DATA_Colours)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_TileStyles)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_LedIcons)
DEVICE_DECLARE_DATA(DEVICE_T_KEY_TEXT, DEVICE_DATA_Fonts)
extern int const DEVICE_DATA_MocSecondCode;

#endif
