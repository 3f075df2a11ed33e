#include "MACHINE_CONFIG_ClassAudioManager.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

int MACHINE_CONFIG_AUDIO_MANAGER::AudioModeToStatus(int Mode)
{
    switch (Mode)
    {
    case 0:
        return 1; // DISABLE: DISABLE_BY_USER
    case 3:
        return 7; // 4_CHANNELS
    case 4:
        return 8; // 6_CHANNELS
    case 5:
        return 9; // 8_CHANNELS
    default:
        return 6; // AUTO, 2_CHANNELS and anything else: 2_CHANNELS
    }
}

MACHINE_CONFIG_AUDIO_MANAGER::MACHINE_CONFIG_AUDIO_MANAGER(QObject *Parent) : QObject(Parent)
{
    xAUDIO_DANTE_GLOBAL_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, 2, 0); // READABLE_STATUS
    QBitArray const AllModes = ENUM_OUTPUT_AUDIO_MODE_Desc->GetAllTrueBitArray();
    for (int Output = DIM_OUTPUT_Desc->GetMinValue(); Output <= DIM_OUTPUT_Desc->GetMaxValue(); ++Output)
    {
        if (!xOUT_PLUG_AVAILABLE_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Output, 0}))
            continue;
        xOUT_PLUG_AUDIO_MODE_AVAILABLE_Desc->SetBoolArray(VAR_EVT_SRC_COM_INTERN, AllModes, {Output, 0});
        if (xCONFIGOUTPUT_SCREENAUX_SELECT_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output}) == 0)
            continue;
        int const Mode = xOUT_PLUG_AUDIO_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Output, 0});
        xOUT_PLUG_AUDIO_MODE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, AudioModeToStatus(Mode), {Output, 0});
    }
    for (int Monitoring = DIM_MOC_OUTPUT_Desc->GetMinValue(); Monitoring <= DIM_MOC_OUTPUT_Desc->GetMaxValue();
         ++Monitoring)
    {
        xMONITORING_PLUG_AUDIO_MODE_AVAILABLE_Desc->SetBoolArray(VAR_EVT_SRC_COM_INTERN, AllModes, {Monitoring, 0});
        if (xMONITORING_CONFIG_STATUS_GLOBAL_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Monitoring}) != 0)
            continue;
        int const Mode = xMONITORING_PLUG_AUDIO_MODE_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {Monitoring, 0});
        xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, AudioModeToStatus(Mode),
                                                              {Monitoring, 0});
    }
    for (int Channel = DIM_AUDIO_DANTE_CHANNEL_Desc->GetMinValue();
         Channel <= DIM_AUDIO_DANTE_CHANNEL_Desc->GetMaxValue(); ++Channel)
        xAUDIO_DANTE_CHANNEL_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, true, {Channel});
    connect(xOUT_PLUG_AUDIO_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &MACHINE_CONFIG_AUDIO_MANAGER::SLOT_UpdateOutputAudioStatus, Qt::QueuedConnection);
    connect(xMONITORING_PLUG_AUDIO_MODE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &MACHINE_CONFIG_AUDIO_MANAGER::SLOT_UpdateMTVWAudioStatus, Qt::QueuedConnection);
}

void MACHINE_CONFIG_AUDIO_MANAGER::SLOT_UpdateOutputAudioStatus(CLASS_VARS *, T_VAR_EVT_SRC const &, int LinearIndex,
                                                                QVariant const &Value)
{
    xOUT_PLUG_AUDIO_MODE_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN, AudioModeToStatus(Value.toInt()),
                                                         LinearIndex);
}

void MACHINE_CONFIG_AUDIO_MANAGER::SLOT_UpdateMTVWAudioStatus(CLASS_VARS *, T_VAR_EVT_SRC const &, int LinearIndex,
                                                              QVariant const &Value)
{
    xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc->LinearSetVarSigned(VAR_EVT_SRC_COM_INTERN,
                                                                AudioModeToStatus(Value.toInt()), LinearIndex);
}

#include "moc_MACHINE_CONFIG_ClassAudioManager.cpp"
