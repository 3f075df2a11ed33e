/*
 * Copies plain row arrays into Qt containers during static initialisation, then answers two kinds
 * of query: a search of a map by value and a direct index into the device rows. Static objects in
 * other source files must not read these containers while initialising, as the order between
 * source files is not fixed.
 */
#include "DEVICE_Tables.h"

#include "DEVICE_TablesData.h"

namespace
{
QMap<int, QString> TextMap(DEVICE_T_KEY_TEXT const *Rows, int Count)
{
    QMap<int, QString> Map;
    // A key that occurs twice keeps the text of its later row, as insert replaces.
    for (int i = 0; i < Count; ++i)
        Map.insert(Rows[i].Key, QString::fromLatin1(Rows[i].Text));
    return Map;
}

QMap<int, int> ValueMap(DEVICE_T_KEY_VALUE const *Rows, int Count)
{
    QMap<int, int> Map;
    for (int i = 0; i < Count; ++i)
        Map.insert(Rows[i].Key, Rows[i].Value);
    return Map;
}

QHash<int, QString> SlotHash()
{
    QHash<int, QString> Hash;
    // Only a capacity hint: more rows than this still fit.
    Hash.reserve(20);
    for (int i = 0; i < DEVICE_DATA_SlotNames_Count; ++i)
        Hash.insert(DEVICE_DATA_SlotNames[i].Key, QString::fromLatin1(DEVICE_DATA_SlotNames[i].Text));
    return Hash;
}

QMap<QString, int> ChassisMap()
{
    QMap<QString, int> Map;
    for (int i = 0; i < DEVICE_DATA_ChassisTypes_Count; ++i)
        Map.insert(QString::fromLatin1(DEVICE_DATA_ChassisTypes[i].Text), DEVICE_DATA_ChassisTypes[i].Value);
    return Map;
}

QStringList Choices(DEVICE_T_KEY_TEXT const *Rows, int Count)
{
    // Values come out in ascending key order, whatever the row order. List index equals key only
    // while keys run from 0 without gaps: keys 0, 1, 3 put the text of 3 at index 2.
    return TextMap(Rows, Count).values();
}
}

#define DEVICE_TEXT_MAP(Name) TextMap(Name, Name##_Count)
#define DEVICE_VALUE_MAP(Name) ValueMap(Name, Name##_Count)

const QMap<int, QString> DEVICE_ModelNameTable = DEVICE_TEXT_MAP(DEVICE_DATA_ModelNames);
const QMap<int, int> DEVICE_DeviceTypeCodeMap = DEVICE_VALUE_MAP(DEVICE_DATA_DeviceTypeCodes);
const QHash<int, QString> DEVICE_SlotNameTable = SlotHash();
const QMap<QString, int> DEVICE_ChassisTypeMap = ChassisMap();
const QMap<int, int> DEVICE_InputCardCodeMap = DEVICE_VALUE_MAP(DEVICE_DATA_InputCardCodes);
const QMap<int, int> DEVICE_OutputCardCodeMap = DEVICE_VALUE_MAP(DEVICE_DATA_OutputCardCodes);
const QMap<int, int> DEVICE_InputOrderingDigitMap = DEVICE_VALUE_MAP(DEVICE_DATA_InputOrderingDigits);
const QMap<int, int> DEVICE_OutputOrderingDigitMap = DEVICE_VALUE_MAP(DEVICE_DATA_OutputOrderingDigits);
const QStringList DEVICE_InputCardChoices = Choices(DEVICE_DATA_InputCardChoices, DEVICE_DATA_InputCardChoices_Count);
const QStringList DEVICE_OutputCardChoices =
    Choices(DEVICE_DATA_OutputCardChoices, DEVICE_DATA_OutputCardChoices_Count);
const QStringList DEVICE_MocCardChoices = Choices(DEVICE_DATA_MocCardChoices, DEVICE_DATA_MocCardChoices_Count);

// Since 0 can also be a real key, a result of 0 does not prove a match: with {0:5, 1:7, 2:7}, 7
// gives 1, while 5 and 9 both give 0.
int DEVICE_ReverseLookup(QMap<int, int> const &Map, int Value)
{
    for (auto It = Map.cbegin(); It != Map.cend(); ++It)
        if (It.value() == Value)
            return It.key();
    return 0;
}

DEVICE_T_DEVICE_CONFIG const &DEVICE_DeviceConfig(int Type)
{
    int const Last = DEVICE_DATA_DeviceConfigs_Count - 1;
    // Rows are picked by position, not by their Type field, so they must stay in type order, with
    // at least one row present.
    return DEVICE_DATA_DeviceConfigs[(Type < 0 || Type > Last) ? Last : Type];
}
