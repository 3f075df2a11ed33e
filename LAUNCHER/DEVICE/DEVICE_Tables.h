#ifndef DEVICE_TABLES_H
#define DEVICE_TABLES_H

// The launcher's constant tables, filled once before main runs. A key a table
// does not hold gives 0 (an empty text for the text tables).

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

struct DEVICE_T_DEVICE_CONFIG;

extern const QMap<int, QString> DEVICE_ModelNameTable; // device-type row -> model name
extern const QMap<int, int> DEVICE_DeviceTypeCodeMap; // device-type row -> DEVICE_TYPE
extern const QHash<int, QString> DEVICE_SlotNameTable; // slot -> settings.ini group
extern const QMap<QString, int> DEVICE_ChassisTypeMap; // chassis name -> DEVICE_CHASSIS_TYPE
extern const QMap<int, int> DEVICE_InputCardCodeMap; // input combo index -> card code
extern const QMap<int, int> DEVICE_OutputCardCodeMap; // output combo index -> card code
extern const QMap<int, int> DEVICE_InputOrderingDigitMap; // input combo index -> ordering digit
extern const QMap<int, int> DEVICE_OutputOrderingDigitMap; // output combo index -> ordering digit

// Card choices of the setup form, in combo index order.
extern const QStringList DEVICE_InputCardChoices;
extern const QStringList DEVICE_OutputCardChoices;
extern const QStringList DEVICE_MocCardChoices;

// The first key, in ascending order, whose value is Value; 0 when none.
int DEVICE_ReverseLookup(QMap<int, int> const &Map, int Value);
// The chassis of a device type; a type outside 0-5 builds the last one.
DEVICE_T_DEVICE_CONFIG const &DEVICE_DeviceConfig(int Type);

#endif
