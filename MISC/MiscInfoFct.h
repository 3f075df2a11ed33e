#ifndef MISCINFOFCT_H
#define MISCINFOFCT_H

// Who the device is and which software it runs. Relative paths are relative
// to the current folder (the session folder). Main thread, start-up.

#include <QString>

// The top-level VERSION of "settings.ini" with "_" read as "."; "0.0.0" when
// it cannot be read.
QString MiscInfoFct_UpdaterVersionGet();
// SYSTEM_VERSION of the system's "system.ini"; "UNKNOW" when it cannot be
// read. Before MiscInfoInit (the simulator never runs it) the file is the
// session's, and a session without one runs the system of this program: the
// programs' version.
QString MiscInfoFct_SystemVersionGet();
// Lowercase hexadecimal sum of the first eight hexadecimal digits of every
// "QV_APPS/*.md5" file.
QString MiscInfoFct_SystemVersionCalculate();
// "version" of the web bundle's "bundle.json"; empty when it cannot be read.
QString MiscInfoFct_WebAppVersionGet();
// The system folder followed by "system.ini".
QString MiscInfoFct_GetSystemIniFilePath();
// Leaves Name as it came: no board name is read on this platform.
void MiscInfoFct_GetCxpModuleName(QString &Name);
// Module type (ENUM_DEVICE_CXP_MODULE) of a board name, 0 when unknown.
int MiscInfoFct_ConvertCxpModuleNameToCxpModuleType(QString const &Name);
// xDEV is one of the three video-wall models.
bool MiscInfoFct_IsVideoWallPlatform();
// Boot partition from "proc/cmdline", its "system.ini", the disk inventory.
void MiscInfoInit();

#endif
