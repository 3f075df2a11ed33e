#include "EDID/EDID_ClassBankManager.h"

#include "EDID/EDID_Helpers.h"
#include "EDID/EDID_StatusDecoding.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QFile>

#define BANK_LOCATION TRACE_LOCATION("EDID/EDID_ClassBankManager")

QString const EdidBank_FactoryFolder = QStringLiteral("media/QV_EDID/");

namespace
{
constexpr unsigned int FirstFactorySlot = 100;
constexpr int BlockSize = 128;
constexpr int DataSize = 512;
// A read one byte past the largest EDID tells an oversized file without loading it.
constexpr int ReadLimit = DataSize + 1;
constexpr char Padding = char(0xFF);

// Factory files of slots 100 to 121, in slot order.
char const *const FactoryFiles[] = {
    "TRV_EDID_DISPLAYPORT_4K60.bin",
    "TRV_EDID_HDMI_4K60.bin",
    "TRV_EDID_DISPLAYPORT_4K60_RB.bin",
    "TRV_EDID_HDMI_4K60_RB.bin",
    "TRV_EDID_DISPLAYPORT_1080p60.bin",
    "TRV_EDID_HDMI_1080p60.bin",
    "TRV_EDID_DISPLAYPORT_4K50.bin",
    "TRV_EDID_HDMI_4K50.bin",
    "TRV_EDID_DISPLAYPORT_4K50_RB.bin",
    "TRV_EDID_HDMI_4K50_RB.bin",
    "TRV_EDID_DISPLAYPORT_1080p50.bin",
    "TRV_EDID_HDMI_1080p50.bin",
    "TRV_EDID_DISPLAYPORT_4K60_HDR.bin",
    "TRV_EDID_HDMI_4K60_HDR.bin",
    "TRV_EDID_DISPLAYPORT_4096x2160p50.bin",
    "TRV_EDID_HDMI_4096x2160p50.bin",
    "TRV_EDID_DISPLAYPORT_4096x2160p60.bin",
    "TRV_EDID_HDMI_4096x2160p60.bin",
    "TRV_EDID_DISPLAYPORT_4096x2160p60_HDR.bin",
    "TRV_EDID_HDMI_4096x2160p60_HDR.bin",
    "TRV_EDID_HDMI_1080p120.bin",
    "TRV_EDID_DISPLAYPORT_1080p120.bin",
};
constexpr unsigned int FactoryFileCount = sizeof(FactoryFiles) / sizeof(FactoryFiles[0]);

QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

T_EDID_STATUS_GROUP BankGroup()
{
    T_EDID_STATUS_GROUP G;
    G.HolderIndex = IDX_EDID_BANK_SLOT_Desc;
    G.BlockIndex = IDX_EDID_BANK_SLOT_EDID_EXT_BLOCK_Desc;
    G.PrefFormatName = xEDID_BANK_PREF_FORMAT_NAME_Desc;
    G.HashCode = xEDID_BANK_HASHCODE_Desc;
    G.ProductName = xEDID_BANK_PRODUCT_NAME_Desc;
    G.Hid = xEDID_BANK_HID_Desc;
    G.SerialNum = xEDID_BANK_SERIALNUM_Desc;
    G.ExtensionAvailable = xEDID_BANK_EXTENSION_AVAILABLE_Desc;
    G.ExtensionValidity = xEDID_BANK_EXTENSION_VALIDITY_Desc;
    G.ExtensionType = xEDID_BANK_EXTENSION_TYPE_Desc;
    G.ExtPrefFormatName = xEDID_BANK_EXT_PREF_FORMAT_NAME_Desc;
    G.IsHdmiCompat = xEDID_BANK_IS_HDMI_COMPAT_Desc;
    G.IsAudioCompat = xEDID_BANK_IS_AUDIO_COMPAT_Desc;
    G.IsHdrCompat = xEDID_BANK_IS_HDR_COMPAT_Desc;
    G.WasSetted = xEDID_BANK_WAS_SETTED_Desc;
    G.Label = xEDID_BANK_LABEL_Desc;
    return G;
}

int FirstSlot()
{
    return ENUM_EDID_BANK_SLOT_Desc->GetMin();
}

int LastSlot()
{
    return DIM_EDID_BANK_SLOT_Desc->GetMaxValue();
}
} // namespace

QString EdidBank_FactoryFileName(unsigned int Slot)
{
    if (Slot < FirstFactorySlot || Slot - FirstFactorySlot >= FactoryFileCount)
        return QString();
    return QString::fromLatin1(FactoryFiles[Slot - FirstFactorySlot]);
}

void EdidBank_ClearSlot(unsigned int Slot)
{
    int const L = int(Slot) - DIM_EDID_BANK_SLOT_Desc->GetMinValue();
    xEDID_BANK_WAS_SETTED_Desc->LinearSetBool(Int(), false, L);
    xEDID_BANK_DATA_Desc->LinearResetIndex(Int(), L);
    xEDID_BANK_LABEL_Desc->LinearResetIndex(Int(), L);
}

void EdidBank_UpdateSlotInfo(QByteArray const &Data, int Slot, int SizeCode)
{
    EdidStatus_Decode(BankGroup(), Data, {Slot}, SizeCode);
}

CLASS_EDID_BANK_MANAGER::CLASS_EDID_BANK_MANAGER(QObject *Parent) : QObject(Parent)
{
    typedef CLASS_EDID_BANK_MANAGER M;
    connect(xEDID_BANK_DELETE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &M::DeleteRequest, Qt::QueuedConnection);
    connect(xEDID_BANK_DELETE_ALL_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &M::DeleteAllRequest,
            Qt::QueuedConnection);
    connect(xEDID_BANK_DATA_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this, &M::NewEdidSavedRequest,
            Qt::QueuedConnection);
}

void CLASS_EDID_BANK_MANAGER::Refresh()
{
    for (int Slot = FirstSlot(); Slot <= LastSlot(); ++Slot)
    {
        if (!EdidFct_IsProtectedBank(unsigned(Slot)))
            continue;
        xEDID_BANK_PROTECTED_Desc->LinearSetBool(Int(), true, Slot);
        QString const Name = EdidBank_FactoryFileName(unsigned(Slot));
        if (Name.isEmpty())
        {
            QvTracesLevelError(BANK_LOCATION + "Edid slot " + QString::number(Slot) +
                                   " is protected but no edid was defined for it",
                               0);
            continue;
        }
        QString const Path = EdidBank_FactoryFolder + Name;
        QFile File(Path);
        if (!File.open(QIODevice::ReadOnly))
        {
            QvTracesLevelError(BANK_LOCATION + "Failed to open protected edid file: " + Path, 0);
            continue;
        }
        QByteArray Data = File.read(ReadLimit);
        int const Length = Data.size();
        if (Length == 0 || Length % BlockSize != 0 || Length > DataSize)
        {
            QvTracesLevelError(BANK_LOCATION + "Unknow Edid data size", 0);
            QvTracesLevelError(BANK_LOCATION + "Invalid Edid data file size for file: " + Path, 0);
            continue;
        }
        Data.append(QByteArray(DataSize - Length, Padding));
        xEDID_BANK_DATA_Desc->LinearSetByteArray(Int(), Data, Slot);
        xEDID_BANK_DATA_SIZE_Desc->LinearSetVarSigned(Int(), Length / BlockSize - 1, Slot);
    }
    for (int Slot : xEDID_BANK_DATA_Desc->GetDimInList(DIM_EDID_BANK_SLOT_Desc))
    {
        QByteArray Data;
        xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(Int(), Slot, Data);
        int const SizeCode = xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), Slot);
        EdidBank_UpdateSlotInfo(Data, Slot, SizeCode);
    }
}

void CLASS_EDID_BANK_MANAGER::NewEdidSavedRequest(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                  QVariant const &Value)
{
    QList<int> Values;
    xEDID_BANK_DATA_Desc->GetIndexInList(LinearIndex, Values);
    if (Values.isEmpty())
        return;
    int const SizeCode = xEDID_BANK_DATA_SIZE_Desc->LinearGetVarSignedValue(Int(), LinearIndex);
    EdidBank_UpdateSlotInfo(Value.toByteArray(), Values.first(), SizeCode);
}

void CLASS_EDID_BANK_MANAGER::DeleteRequest(CLASS_VARS *, QStringList const &, int LinearIndex, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    QList<int> Values;
    xEDID_BANK_DELETE_Desc->GetIndexInList(LinearIndex, Values);
    if (Values.isEmpty() || EdidFct_IsProtectedBank(unsigned(Values.first())))
        return;
    EdidBank_ClearSlot(unsigned(Values.first()));
}

void CLASS_EDID_BANK_MANAGER::DeleteAllRequest(CLASS_VARS *, QStringList const &, int, QVariant const &Value)
{
    if (!Value.toBool())
        return;
    for (int Slot = DIM_EDID_BANK_SLOT_Desc->GetMinValue(); Slot <= LastSlot(); ++Slot)
        if (!EdidFct_IsProtectedBank(unsigned(Slot)))
            EdidBank_ClearSlot(unsigned(Slot));
}
