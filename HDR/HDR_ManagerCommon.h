#pragma once

// Small helpers and enumeration values shared by the input, output and still
// HDR LUT managers.

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QObject>
#include <QString>

namespace LUT
{
namespace HdrCommon
{
// ENUM_HDR_MODE values.
enum T_MODE
{
    MODE_AUTO = 0,
    MODE_SDR = 1,
    MODE_HDR10 = 2,
    MODE_HLG = 3,
};

// ENUM_HDR_NIT_LEVEL values used here.
enum T_NIT
{
    NIT_AUTO = 0,
    NIT_100 = 1,
    NIT_200 = 2,
    NIT_1000 = 10,
    NIT_UNKNOWN = 24,
};

// Bits of ENUM_LUT_TYPE.
enum T_LUT_TYPE_BIT
{
    TYPE_CONVERTION = 0,
    TYPE_CORRECTION = 1,
    TYPE_KEYER = 2,
    TYPE_INTERNAL = 3,
};

// ENUM_LUT_COLORSPACE values computed by the managers.
int const LutRgbLimited = 0;
int const LutRgb2020Limited = 4;

inline int Signed(CLASS_VARS_SIGNED<int> *var, int index)
{
    return var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, index);
}

inline int Stored(CLASS_VARS_SIGNED<int> *var, int index)
{
    return var->LinearGetVarSignedValue(VAR_EVT_SRC_INTERNAL, index);
}

inline bool Boolean(CLASS_VARS_BOOL *var, int index)
{
    return var->LinearGetBool(VAR_EVT_SRC_INTERNAL, index);
}

inline void SetSigned(CLASS_VARS_SIGNED<int> *var, int value, int index)
{
    var->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, value, index);
}

inline void SetBool(CLASS_VARS_BOOL *var, bool value, int index)
{
    var->LinearSetBool(VAR_EVT_SRC_INTERNAL, value, index);
}

// Queued connection of a variable's changes to a manager's slot.
template <class MANAGER>
void Connect(CLASS_VARS *var, MANAGER *manager,
             void (MANAGER::*slot)(CLASS_VARS *const, T_VAR_EVT_SRC, SDWord, QVariant))
{
    QObject::connect(var, &CLASS_VARS::SIGNAL_NewValueEvent, manager, slot, Qt::QueuedConnection);
}

inline void UnknownTrigger(char const *sourcePath, char const *function, int line, CLASS_VARS *var)
{
    QvTracesLevelError(QString(sourcePath) + " " + function + "() Line " + QString::number(line) +
                           " Unknown variable trigger: " + (var != nullptr ? var->GetVarName() : QString()),
                       0);
}
} // namespace HdrCommon
} // namespace LUT
