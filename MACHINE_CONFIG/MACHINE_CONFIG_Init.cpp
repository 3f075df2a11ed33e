#include "MACHINE_CONFIG_Init.h"

#include "MACHINE_CONFIG_ClassDeviceInit.h"

QList<int> MACHINE_CONFIG_Init(QCoreApplication &, QString const &Path)
{
    VarDeviceInitObj = new CLASS_MACHINE_CONFIG_DEVICE_INIT(Path, nullptr);
    VarDeviceInitObj->Init();
    // Signal inputs, output formats, HDR support, layer status and audio
    // managers join here as their subsystems are built.
    QList<int> Ports{VarDeviceInitObj->GetPortNumber(), VarDeviceInitObj->GetIntQvjPort(),
                     VarDeviceInitObj->GetExtQvjPort(), VarDeviceInitObj->GetIntQvpPort()};
    Ports.append(VarDeviceInitObj->GetQvTK880Port());
    return Ports;
}
