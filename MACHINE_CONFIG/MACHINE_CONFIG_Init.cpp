#include "MACHINE_CONFIG_Init.h"

#include "MACHINE_CONFIG_ClassAudioManager.h"
#include "MACHINE_CONFIG_ClassDeviceInit.h"
#include "MACHINE_CONFIG_ClassHdrSupport.h"
#include "MACHINE_CONFIG_ClassProcLayerStatus.h"

namespace
{
// Managers of the machine configuration, alive for the whole process.
CLASS_MACHINE_CONFIG_HDR_SUPPORT *HdrSupportObj = nullptr;
CLASS_PROC_LAYER_STATUS *ProcLayerStatusObj = nullptr;
MACHINE_CONFIG_AUDIO_MANAGER *AudioManagerObj = nullptr;

// The device calls the initialiser once; a test that calls it again replaces
// the managers of the previous call, so only one set watches the variables.
template <typename T> void Keep(T *&Global, T *Object)
{
    delete Global;
    Global = Object;
}
}

QList<int> MACHINE_CONFIG_Init(QCoreApplication &, QString const &Path)
{
    VarDeviceInitObj = new CLASS_MACHINE_CONFIG_DEVICE_INIT(Path, nullptr);
    VarDeviceInitObj->Init();
    QList<int> Ports{VarDeviceInitObj->GetPortNumber(), VarDeviceInitObj->GetIntQvjPort(),
                     VarDeviceInitObj->GetExtQvjPort(), VarDeviceInitObj->GetIntQvpPort()};
    Ports.append(VarDeviceInitObj->GetQvTK880Port());
    Keep(HdrSupportObj, new CLASS_MACHINE_CONFIG_HDR_SUPPORT(nullptr));
    Keep(ProcLayerStatusObj, new CLASS_PROC_LAYER_STATUS(nullptr));
    Keep(AudioManagerObj, new MACHINE_CONFIG_AUDIO_MANAGER(nullptr));
    return Ports;
}
