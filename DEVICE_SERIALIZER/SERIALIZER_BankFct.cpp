/*
 * Rebuilds the slot variables from what lies on disk. For each value of the slot dimension, the
 * first file in the slot's folder supplies its archive comment, which is parsed as a JSON package
 * and checked against the supported export standard before its other fields are published. The
 * slots do not depend on each other, and one with no folder or no file keeps the variables it
 * already had.
 */
#include "SERIALIZER_BankFct.h"

#include "SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "SERIALIZER_Helpers.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBitArray>
#include <QDir>
#include <QFileInfo>

namespace
{
// Both a value of the module enumeration and a bit number in the mask. ModuleMask recognises this
// module by the enumeration's literal and the others through DEV_CFG_ModuleNames.
int const LUT_MODULE = 16;

QString Text(QJsonObject const &Package, char const *Group, char const *Key)
{
    return SERIALIZER_Helpers_GetInfoFromJsonObject(Package, Group, Key).toString();
}

// Module names of an archive: the table's names, and the enumeration's
// literal of the LUT module, which the export writes.
QBitArray ModuleMask(QVariantList const &Names)
{
    QBitArray Mask(ENUM_DEVICE_MODULE_Desc->GetCount());
    for (QVariant const &Name : Names)
    {
        QString const Text = Name.toString();
        // A name the table does not know gives unsigned(-1), which becomes -1 as an int and fails
        // the range test below, so it is skipped without disturbing the other bits.
        int const Module = Text == ENUM_DEVICE_MODULE_Desc->GetLiteralValue(LUT_MODULE)
                               ? LUT_MODULE
                               : int(DEV_CFG_ModuleNames.key(Text, unsigned(-1)));
        if (Module >= 0 && Module < Mask.size())
            Mask.setBit(Module);
    }
    return Mask;
}

void ReadSlot(int Slot)
{
    QString const Folder = SERIALIZER_BankFct_SlotFolder(Slot);
    if (!QFileInfo(Folder).isDir())
        return;
    // Hidden files are not listed, so an archive still under its dot name is not taken for the
    // slot's content.
    QFileInfoList const Files = QDir(Folder).entryInfoList(QDir::Files, QDir::NoSort);
    if (Files.isEmpty())
        return;
    QJsonObject const Package = SERIALIZER_CommonFct_GetJsonObjectFromMetadata(
        SERIALIZER_CommonFct_GetArchiveComment(Files.first().absoluteFilePath()));
    if (Package.isEmpty() ||
        !SERIALIZER_Helpers_CompareVersions(SERIALIZER_EXPORT_STANDARD, Text(Package, "General", "ExportStandard")) ||
        !SERIALIZER_Helpers_CompareVersions(SERIALIZER_EXPORT_STANDARD, Text(Package, "Platform", "VersionExport")))
    {
        // One failed check is enough to come here, and the slot's other variables are then left
        // unwritten.
        xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, SERIALIZER_BANK_INVALID, {Slot});
        return;
    }
    QString const Version = Text(Package, "DeviceItem", "Version");
    // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
    int const VerVar = SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "DeviceItem", "VerVar").toLongLong() & 0xFFFF;
    xCFG_BANK_UPDATER_VERSION_Desc->SetString(VAR_EVT_SRC_INTERNAL, Version, {Slot});
    xCFG_BANK_VERVAR_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, VerVar, {Slot});
    xCFG_BANK_TIMESTAMP_Desc->SetString(VAR_EVT_SRC_INTERNAL, Text(Package, "DeviceItem", "Timestamp"), {Slot});
    xCFG_BANK_LABEL_Desc->SetString(VAR_EVT_SRC_INTERNAL, Text(Package, "DeviceItem", "Label"), {Slot});
    xCFG_BANK_MODULE_LIST_Desc->SetBoolArray(
        VAR_EVT_SRC_INTERNAL,
        ModuleMask(SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "Modules", "ModulesList").toList()), {Slot});
    // Both the updater version and VerVar must equal the device's own; a difference in either one
    // gives VALID_WARNING, with the fields above published all the same.
    bool const Current = Version == xVER_UPDATER_Desc->GetString(VAR_EVT_SRC_INTERNAL, {}) &&
                         VerVar == xVER_VAR_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {});
    xCFG_BANK_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL,
                                        Current ? SERIALIZER_BANK_VALID : SERIALIZER_BANK_VALID_WARNING, {Slot});
}
}

QString SERIALIZER_BankFct_SlotFolder(int Slot)
{
    return QStringLiteral("QV_USER_LIB/CONFIG_BANK/SLOT_") + QString::number(Slot) + "/";
}

void SERIALIZER_BankFct_InitializeBankSlots()
{
    for (int Slot = DIM_DEV_CFG_BANK_SLOT_Desc->GetMinValue(); Slot <= DIM_DEV_CFG_BANK_SLOT_Desc->GetMaxValue();
         ++Slot)
        ReadSlot(Slot);
}
