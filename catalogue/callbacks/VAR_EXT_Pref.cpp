#include "VAR_EXT_Pref.h"

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMEMFAT/VARSMEMFAT_ClassVarsMemFatInfoFile.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

CLASS_VARS_BOOL *xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc = nullptr;
CLASS_VARS_BYTE_ARRAY *xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_LAN_V4_ENABLE_DHCP_Desc = nullptr;
CLASS_VARS_BYTE_ARRAY *xPREF_USER_LAN_V4_DEVICE_IP_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_SCREEN_IS_SEAMLESS_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc = nullptr;
CLASS_VARS_BOOL *xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc = nullptr;

namespace
{
QString const VarType = QStringLiteral("VAR_TYPE_EXTERNAL");
QString const GroupCmd = QStringLiteral("PREF_USERS_COMMAND");
QString const GroupStored = QStringLiteral("PREF_USERS");
QString const ExportNone = QStringLiteral("NONE");

struct T_BOOL_ROW
{
    CLASS_VARS_BOOL **Desc;
    char const *Name;
    char const *Code;
    unsigned int VarID;
    unsigned int Flags;
    bool Default;
    bool Stored;
    CLASS_VARS_BOOL::T_SET Set;
};

// A stored preference's level-2 memory description, made on first use.
CLASS_ABSTRACT_VARSMEM_INFO *PrefMemInfo()
{
    return new CLASS_VARSMEMFAT_INFO_FILE(VAR_MEM_FILE_LEVEL_2);
}

CLASS_VARS_BOOL *MakeBool(T_BOOL_ROW const &Row)
{
    QString const Code = QString::fromLatin1(Row.Code);
    return new CLASS_VARS_BOOL(Row.VarID, Row.VarID, VarType, Row.Stored ? GroupStored : GroupCmd, QString(),
                               QString::fromLatin1(Row.Name), Row.Flags, Row.Default, true, nullptr,
                               Row.Stored ? PrefMemInfo() : nullptr, Code, Code, 1, 1, ExportNone, nullptr, Row.Set,
                               nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, QStringLiteral("BOOL"));
}

CLASS_VARS_BYTE_ARRAY *MakeIp(char const *Name, char const *Code, unsigned int VarID, unsigned int Flags, bool Stored,
                              CLASS_VARS_BYTE_ARRAY::T_SET Set, CLASS_VARS_BYTE_ARRAY::T_DEFAULT Def)
{
    unsigned int const Count =
        DIM_IPV4_FIELD_Desc
            ? static_cast<unsigned int>(DIM_IPV4_FIELD_Desc->GetMaxValue() - DIM_IPV4_FIELD_Desc->GetMinValue() + 1)
            : 4u;
    QString const CodeText = QString::fromLatin1(Code);
    return new CLASS_VARS_BYTE_ARRAY(
        VarID, VarID, VarType, Stored ? GroupStored : GroupCmd, QString(), QString::fromLatin1(Name), Flags,
        static_cast<unsigned char>(0), static_cast<unsigned char>(255), static_cast<unsigned char>(0), true, nullptr,
        Stored ? PrefMemInfo() : nullptr, CodeText, CodeText, 1, 1, ExportNone, nullptr, Set, nullptr, nullptr, Def,
        &VAR_EXT_VarsFctDesc, nullptr, Count, QStringLiteral("TAB_BYTE"));
}

QByteArray DefaultDeviceIp()
{
    return QByteArray("\xC0\xA8\x02\x8C", 4);
}
}

void VarPrefExt_Init()
{
    if (!VAR_EXT_Pref_Desc_List.isEmpty())
        return;
    T_BOOL_ROW const Cmd1{&xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc,
                          "xPREF_USER_CMD_LAN_V4_ENABLE_DHCP",
                          "PCedh",
                          11183,
                          0x59B,
                          false,
                          false,
                          nullptr};
    T_BOOL_ROW const BoolRows[] = {
        {&xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc, "xPREF_USER_CMD_SCREEN_IS_SEAMLESS", "PCpis", 11185, 0x59B, false,
         false, nullptr},
        {&xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc, "xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE",
         "PCspc", 11186, 0x59B, false, false, nullptr},
        {&xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc,
         "xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION", "PCtft", 11187, 0x59B, false, false, nullptr},
        {&xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc, "xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS",
         "PCtfc", 11188, 0x59B, false, false, nullptr},
        {&xPREF_USER_LAN_V4_ENABLE_DHCP_Desc, "xPREF_USER_LAN_V4_ENABLE_DHCP", "PUedh", 11131, 0x58F, false, true,
         VAR_EXT_SET_PREF_USER_LAN_V4_ENABLE_DHCP},
    };
    T_BOOL_ROW const StoredRows[] = {
        {&xPREF_USER_SCREEN_IS_SEAMLESS_Desc, "xPREF_USER_SCREEN_IS_SEAMLESS", "PUpis", 11133, 0x58F, true, true,
         VAR_EXT_SET_PREF_USER_SCREEN_IS_SEAMLESS},
        {&xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc, "xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE", "PUspc", 11134,
         0x58F, false, true, VAR_EXT_SET_PREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE},
        {&xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc, "xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION",
         "PUtft", 11135, 0x58F, false, true, VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION},
        {&xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc, "xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS", "PUtfc", 11136,
         0x58F, false, true, VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS},
    };

    // Table order: command rows 1 to 6, then stored rows 7 to 12.
    *Cmd1.Desc = MakeBool(Cmd1);
    xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc = MakeIp("xPREF_USER_CMD_LAN_V4_DEVICE_IP", "PCdip", 11184, 0x159B, false,
                                                  nullptr, VAR_EXT_DEF_PREF_USER_CMD_LAN_V4_DEVICE_IP);
    for (int Row = 0; Row < 4; ++Row)
        *BoolRows[Row].Desc = MakeBool(BoolRows[Row]);
    *BoolRows[4].Desc = MakeBool(BoolRows[4]);
    xPREF_USER_LAN_V4_DEVICE_IP_Desc =
        MakeIp("xPREF_USER_LAN_V4_DEVICE_IP", "PUdip", 11132, 0x158F, true, VAR_EXT_SET_PREF_USER_LAN_V4_DEVICE_IP,
               VAR_EXT_DEF_PREF_USER_LAN_V4_DEVICE_IP);
    for (T_BOOL_ROW const &Row : StoredRows)
        *Row.Desc = MakeBool(Row);

    VAR_EXT_Pref_Desc_List << xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc << xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc
                           << xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc
                           << xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc
                           << xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc
                           << xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc << xPREF_USER_LAN_V4_ENABLE_DHCP_Desc
                           << xPREF_USER_LAN_V4_DEVICE_IP_Desc << xPREF_USER_SCREEN_IS_SEAMLESS_Desc
                           << xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc
                           << xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc
                           << xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc;
}

void VarPrefExt_Release()
{
    qDeleteAll(VAR_EXT_Pref_Desc_List);
    VAR_EXT_Pref_Desc_List.clear();
    xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc = nullptr;
    xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc = nullptr;
    xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc = nullptr;
    xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc = nullptr;
    xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc = nullptr;
    xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc = nullptr;
    xPREF_USER_LAN_V4_ENABLE_DHCP_Desc = nullptr;
    xPREF_USER_LAN_V4_DEVICE_IP_Desc = nullptr;
    xPREF_USER_SCREEN_IS_SEAMLESS_Desc = nullptr;
    xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc = nullptr;
    xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc = nullptr;
    xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc = nullptr;
}

void VAR_EXT_SET_PREF_USER_LAN_V4_ENABLE_DHCP(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                              int LinearIndex)
{
    VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc);
}

void VAR_EXT_SET_PREF_USER_LAN_V4_DEVICE_IP(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources, QByteArray const &New,
                                            QByteArray const &, int LinearIndex)
{
    VarExtCb_MirrorByteArray(Var, Sources, New, LinearIndex, xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc);
}

void VAR_EXT_SET_PREF_USER_SCREEN_IS_SEAMLESS(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                              int LinearIndex)
{
    VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc);
}

void VAR_EXT_SET_PREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                                           int LinearIndex)
{
    VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc);
}

void VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New,
                                                                bool, int LinearIndex)
{
    VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc);
}

void VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool,
                                                           int LinearIndex)
{
    VarExtCb_MirrorBool(Var, Sources, New, LinearIndex, xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc);
}

QByteArray VAR_EXT_DEF_PREF_USER_CMD_LAN_V4_DEVICE_IP(QByteArray const &, int)
{
    return DefaultDeviceIp();
}

QByteArray VAR_EXT_DEF_PREF_USER_LAN_V4_DEVICE_IP(QByteArray const &, int)
{
    return DefaultDeviceIp();
}
