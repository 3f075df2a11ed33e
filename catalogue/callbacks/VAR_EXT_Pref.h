#ifndef VAR_EXT_PREF_H
#define VAR_EXT_PREF_H

// The preference variables: six command variables written by the clients and
// six stored twins kept in the preference bank, created before the external
// catalogue so that its default callbacks can read the stored ones.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "catalogue/external/CATALOGUE_ExternalLists.h"

class CLASS_VARS;
class CLASS_VARS_BOOL;
class CLASS_VARS_BYTE_ARRAY;

// Name of the bank that keeps the stored preferences.
inline constexpr char const VAR_EXT_PREF_BANK_NAME[] = "FILE_PREF_BANK";

extern CLASS_VARS_BOOL *xPREF_USER_CMD_LAN_V4_ENABLE_DHCP_Desc;
extern CLASS_VARS_BYTE_ARRAY *xPREF_USER_CMD_LAN_V4_DEVICE_IP_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_CMD_SCREEN_IS_SEAMLESS_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_CMD_SCREENAUXGROUP_PRESET_COPY_MODE_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_CMD_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_LAN_V4_ENABLE_DHCP_Desc;
extern CLASS_VARS_BYTE_ARRAY *xPREF_USER_LAN_V4_DEVICE_IP_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_SCREEN_IS_SEAMLESS_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION_Desc;
extern CLASS_VARS_BOOL *xPREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS_Desc;

// Creates the 12 preference variables and fills VAR_EXT_Pref_Desc_List; the
// dimensions must exist. A second call does nothing.
void VarPrefExt_Init();
// Deletes the preference variables and empties the list (tests and exit).
void VarPrefExt_Release();

void VAR_EXT_SET_PREF_USER_LAN_V4_ENABLE_DHCP(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool Old,
                                              int LinearIndex);
void VAR_EXT_SET_PREF_USER_LAN_V4_DEVICE_IP(CLASS_VARS_BYTE_ARRAY *Var, QStringList *Sources, QByteArray const &New,
                                            QByteArray const &Old, int LinearIndex);
void VAR_EXT_SET_PREF_USER_SCREEN_IS_SEAMLESS(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New, bool Old,
                                              int LinearIndex);
void VAR_EXT_SET_PREF_USER_SCREENAUXGROUP_PRESET_COPY_MODE(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New,
                                                           bool Old, int LinearIndex);
void VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_TRANSITION(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New,
                                                                bool Old, int LinearIndex);
void VAR_EXT_SET_PREF_USER_PE_TRANSITION_FLAGS_FORCE_CROSS(CLASS_VARS_BOOL *Var, QStringList *Sources, bool New,
                                                           bool Old, int LinearIndex);
QByteArray VAR_EXT_DEF_PREF_USER_CMD_LAN_V4_DEVICE_IP(QByteArray const &Default, int LinearIndex);
QByteArray VAR_EXT_DEF_PREF_USER_LAN_V4_DEVICE_IP(QByteArray const &Default, int LinearIndex);

#endif
