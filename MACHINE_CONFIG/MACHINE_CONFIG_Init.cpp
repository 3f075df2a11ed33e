/*
 * Creates the managers of the machine configuration, hands back the port numbers, and deletes the
 * managers again on request. The pointers are shared by both functions and the objects have no
 * QObject parent, so nothing else in this code frees them.
 */
#include "MACHINE_CONFIG_Init.h"

#include "MACHINE_CONFIG_ClassAudioManager.h"
#include "MACHINE_CONFIG_ClassDeviceInit.h"
#include "MACHINE_CONFIG_ClassFormatOutput.h"
#include "MACHINE_CONFIG_ClassHdrSupport.h"
#include "MACHINE_CONFIG_ClassProcLayerStatus.h"
#include "MACHINE_CONFIG_ClassSignalInput.h"

namespace
{
// Managers of the machine configuration, alive for the whole process.
CLASS_SIGNAL_INPUT *SignalInputObj = nullptr;
CLASS_FORMAT_OUTPUT *FormatOutputObj = nullptr;
CLASS_MACHINE_CONFIG_HDR_SUPPORT *HdrSupportObj = nullptr;
CLASS_PROC_LAYER_STATUS *ProcLayerStatusObj = nullptr;
MACHINE_CONFIG_AUDIO_MANAGER *AudioManagerObj = nullptr;
}

// A second call overwrites the pointers without deleting the old objects, so MACHINE_CONFIG_Del
// has to come in between.
QList<int> MACHINE_CONFIG_Init(QCoreApplication &, QString const &Path)
{
    VarDeviceInitObj = new CLASS_MACHINE_CONFIG_DEVICE_INIT(Path, nullptr);
    // Comes before the port getters below, which ask the same object.
    VarDeviceInitObj->Init();
    SignalInputObj = new CLASS_SIGNAL_INPUT(nullptr);
    FormatOutputObj = new CLASS_FORMAT_OUTPUT(nullptr);
    QList<int> Ports{VarDeviceInitObj->GetPortNumber(), VarDeviceInitObj->GetIntQvjPort(),
                     VarDeviceInitObj->GetExtQvjPort(), VarDeviceInitObj->GetIntQvpPort()};
    Ports.append(VarDeviceInitObj->GetQvTK880Port());
    HdrSupportObj = new CLASS_MACHINE_CONFIG_HDR_SUPPORT(nullptr);
    ProcLayerStatusObj = new CLASS_PROC_LAYER_STATUS(nullptr);
    AudioManagerObj = new MACHINE_CONFIG_AUDIO_MANAGER(nullptr);
    return Ports;
}

// Deletes in reverse order of creation and clears each pointer, so a repeated call does nothing.
// VarDeviceInitObj is left alone.
void MACHINE_CONFIG_Del()
{
    delete AudioManagerObj;
    AudioManagerObj = nullptr;
    delete ProcLayerStatusObj;
    ProcLayerStatusObj = nullptr;
    delete HdrSupportObj;
    HdrSupportObj = nullptr;
    delete FormatOutputObj;
    FormatOutputObj = nullptr;
    delete SignalInputObj;
    SignalInputObj = nullptr;
}
