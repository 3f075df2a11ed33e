#include "EDID/EDID_ClassInManager.h"

#include "EDID/EDID_SpecialVars.h"

#include "QT_EDID/EDID_Class.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#define IN_LOCATION TRACE_LOCATION("EDID/EDID_ClassInManager")

namespace
{
constexpr int NoEdid = -1;
constexpr int UnknownType = -2;
constexpr int HdmiDefaultSlot = 101; // DEFAULT_HDMI_2_0
constexpr int DpDefaultSlot = 102; // DEFAULT_DP_4K60_RB

// Default bank slot per ENUM_IN_PLUG_TYPE value: DISPLAY_PORT, HDMI, SDI,
// SFP, OPTIC, SDVOE, NDI.
constexpr int DefaultSlots[] = {DpDefaultSlot,   HdmiDefaultSlot, NoEdid, NoEdid,
                                HdmiDefaultSlot, HdmiDefaultSlot, NoEdid};
constexpr int PlugTypeCount = sizeof(DefaultSlots) / sizeof(DefaultSlots[0]);
constexpr int Plug = 0;

QStringList const &Int()
{
    return VAR_EVT_SRC_INTERNAL;
}

QStringList const &ComIntern()
{
    return VAR_EVT_SRC_COM_INTERN;
}
} // namespace

int EdidIn_DefaultBankSlot(int PlugType)
{
    return (PlugType >= 0 && PlugType < PlugTypeCount) ? DefaultSlots[PlugType] : UnknownType;
}

CLASS_EDID_IN_MANAGER::CLASS_EDID_IN_MANAGER(QObject *Parent) : QObject(Parent)
{
    qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*");
    qRegisterMetaType<T_VAR_EVT_SRC>("T_VAR_EVT_SRC");
    qRegisterMetaType<SDWord>("SDWord");
    connect(xEDID_IN_STORE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_EDID_IN_MANAGER::SLOT_NewEdidValueStored, Qt::QueuedConnection);
}

void CLASS_EDID_IN_MANAGER::InitEdidIn()
{
    QBitArray const AllSizes = ENUM_EDID_DATA_SIZE_Desc->GetAllTrueBitArray();
    for (int Input = ENUM_INPUT_Desc->GetMin(); Input <= ENUM_INPUT_Desc->GetMax(); ++Input)
    {
        bool Ok = false;
        int const L = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input, Plug}, &Ok);
        if (!Ok || !xIN_PLUG_AVAILABLE_Desc->LinearGetBoolValue(Int(), L))
            continue;
        int const Type = xIN_PLUG_TYPE_Desc->LinearGetVarSignedValue(Int(), L);
        int const Slot = EdidIn_DefaultBankSlot(Type);
        if (Slot >= 0)
        {
            xEDID_IN_DATA_SIZE_VALIDITY_Desc->LinearSetBoolArray(ComIntern(), AllSizes, L);
            QByteArray Default;
            xEDID_BANK_DATA_Desc->LinearGetByteArrayValue(Int(), Slot, Default);
            CreateEdidInput(Input, Default);
        }
        else if (Slot == UnknownType)
            QvTracesLevelError(IN_LOCATION + "This plug type isn't supported : " + QString::number(Type), 0);

        QByteArray Stored;
        sEDID_IN_DATA_Desc->LinearGetByteArrayValue(Int(), L, Stored);
        if (Stored != xEDID_IN_DATA_Desc->LinearGetByteArrayDefaultValue(L))
            CreateEdidInput(Input, Stored);
    }
}

void CLASS_EDID_IN_MANAGER::CreateEdidInput(int Input, QByteArray const &Edid)
{
    bool Ok = false;
    int const L = IDX_INPUT_PLUG_Desc->GetLinearIndex({Input, Plug}, &Ok);
    if (!Ok)
        return;
    xEDID_IN_DATA_SIZE_Desc->LinearSetVarSigned(ComIntern(), CLASS_EDID::GetExtensionsExpectedCount(Edid), L);
    xEDID_IN_DATA_Desc->LinearSetByteArray(ComIntern(), Edid, L);
    xEDID_IN_AVAILABLE_Desc->LinearSetBool(VAR_EVT_SRC_FACTORY, true, L);
}

void CLASS_EDID_IN_MANAGER::SLOT_NewEdidValueStored(CLASS_VARS *, QStringList const &, int LinearIndex,
                                                    QVariant const &)
{
    int const SizeCode = xEDID_IN_DATA_STORE_SIZE_Desc->LinearGetVarSignedValue(Int(), LinearIndex);
    QBitArray Accepted;
    xEDID_IN_DATA_SIZE_VALIDITY_Desc->LinearGetBoolArrayValue(Int(), LinearIndex, Accepted);
    if (SizeCode < 0 || SizeCode >= Accepted.size() || !Accepted.testBit(SizeCode))
        return;
    xEDID_IN_DATA_SIZE_Desc->LinearSetVarSigned(ComIntern(), SizeCode, LinearIndex);
    QByteArray Data;
    xEDID_IN_DATA_STORE_Desc->LinearGetByteArrayValue(Int(), LinearIndex, Data);
    xEDID_IN_DATA_Desc->LinearSetByteArray(ComIntern(), Data, LinearIndex);
    xEDID_IN_DATA_STORE_Desc->LinearGetByteArrayValue(Int(), LinearIndex, Data);
    sEDID_IN_DATA_Desc->LinearSetByteArray(ComIntern(), Data, LinearIndex);
}
