// Output and monitoring-output format commands: a recalled command is also
// applied to its live twin.

#include "VAR_EXT_CallbackHelpers.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

// Hands the value, its sources and the live descriptor to VarExtCb_MirrorSigned, which does the
// storing and mirroring for output and monitoring commands alike. LIVE is evaluated inside the
// body, so the global is read at each call.
#define VAR_EXT_DEFINE_MIRROR(FN, LIVE)                                                       \
    void FN(CLASS_VARS_SIGNED<int> *Var, QStringList *Sources, int New, int, int LinearIndex) \
    {                                                                                         \
        VarExtCb_MirrorSigned(Var, Sources, New, LinearIndex, LIVE);                          \
    }

// Each command is paired with the live variable of the same name without CMD. All have the same
// type, so a swapped pair would still compile.
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_OUT_CMD_FORMAT_MODE, xOUT_FORMAT_MODE_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_OUT_CMD_MASTER_FORMAT, xOUT_MASTER_FORMAT_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_OUT_CMD_MASTER_RATE, xOUT_MASTER_RATE_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_OUT_CMD_INTERNAL_FORMAT, xOUT_INTERNAL_FORMAT_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_MONITORING_CMD_FORMAT_MODE, xMONITORING_FORMAT_MODE_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_MONITORING_CMD_MASTER_FORMAT, xMONITORING_MASTER_FORMAT_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_MONITORING_CMD_MASTER_RATE, xMONITORING_MASTER_RATE_Desc)
VAR_EXT_DEFINE_MIRROR(VAR_EXT_SET_MONITORING_CMD_INTERNAL_FORMAT, xMONITORING_INTERNAL_FORMAT_Desc)
