#ifndef MACHINE_CONFIG_CLASSHDRSUPPORT_H
#define MACHINE_CONFIG_CLASSHDRSUPPORT_H

// HDR signalling and default mastering metadata of every output and input,
// from its dynamic-range configuration (SDR, HDR10 or HLG) and nit level.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QObject>
#include <QVariant>

class CLASS_VARS;

class CLASS_MACHINE_CONFIG_HDR_SUPPORT : public QObject
{
    Q_OBJECT
public:
    // Static metadata descriptor of the dynamic range and mastering infoframe:
    // chromaticities in 0.00002 units, luminances in cd/m2 (minimum in 0.0001).
    struct T_HDR_META_TYPE_INFO
    {
        quint16 DisplayPrimariesX0 = 0;
        quint16 DisplayPrimariesY0 = 0;
        quint16 DisplayPrimariesX1 = 0;
        quint16 DisplayPrimariesY1 = 0;
        quint16 DisplayPrimariesX2 = 0;
        quint16 DisplayPrimariesY2 = 0;
        quint16 WhitePointX = 0;
        quint16 WhitePointY = 0;
        quint16 MaxDisplayMasteringLuminance = 0;
        quint16 MinDisplayMasteringLuminance = 0;
        quint16 MaxContentLightLevel = 0;
        quint16 MaxFrameAverageLightLevel = 0;
    };

    explicit CLASS_MACHINE_CONFIG_HDR_SUPPORT(QObject *Parent = nullptr);

    void CFGHasChanged();
    void OutputCFGChanged(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int OutputPlugIndex, QVariant const &Value);
    void InputCFGChanged(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int InputPlugIndex, QVariant const &Value);

    void UpdateOutput(int Index);
    void UpdateInput(int Index);
    static void SetDefaultColorGamut(int ColorSpace, T_HDR_META_TYPE_INFO *Info);
    static void SetDefaultLumaValues(int EotfType, int MinLuminance, int MaxLuminance, T_HDR_META_TYPE_INFO *Info);
    void WriteOutputVars(T_HDR_META_TYPE_INFO Info, int Index);
    void WriteInputVars(T_HDR_META_TYPE_INFO Info, int Index);

    // Nits of an ENUM_DYNAMIC_RANGE_NIT code, 0 for AUTO, UNKNOWN and any other code.
    static int NitLevelToNits(int Code);
};

#endif
