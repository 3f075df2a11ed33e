#include "MACHINE_CONFIG_ClassDeviceInit.h"

#include "MACHINE_CONFIG_ClassIniFileParser.h"

#include "app/APP_Startup.h"

CLASS_MACHINE_CONFIG_DEVICE_INIT *VarDeviceInitObj = nullptr;

const QMap<int, int> T_CARD_TO_FPGA_DESIGN_ID{{0, 21}, {5, 18}, {6, 18}, {7, 18}, {8, 18}, {15, 24}, {16, 24}};
const QMap<int, int> T_FEBE_TYPE_TO_FPGA_DESIGN_ID{{2, 4},   {3, 3},   {4, 5},   {6, 11},  {7, 10},
                                                   {8, 12},  {11, 5},  {12, 12}, {13, 7},  {14, 10},
                                                   {17, 3},  {18, 10}, {19, 38}, {20, 39}};

namespace
{
constexpr int CardSlots = 21;

void Factory(char const *Name, QVariant const &Value, std::vector<int> const &Index = {})
{
    APP_SetVar(QString::fromLatin1(Name), VAR_EVT_SRC_FACTORY, Value, Index);
}

int Read(char const *Name, std::vector<int> const &Index = {})
{
    return APP_GetVar(QString::fromLatin1(Name), VAR_EVT_SRC_INTERNAL, Index, 0).toInt();
}
}

CLASS_MACHINE_CONFIG_DEVICE_INIT::CLASS_MACHINE_CONFIG_DEVICE_INIT(QString const &Path, QObject *Parent)
    : QObject(Parent), Parser(new CLASS_INI_FILE_PARSER(Path, nullptr))
{
    Parser->ParseFile();
    APP_SetVar(QStringLiteral("xAUDIO_DANTE_PRIMARY_MAC"), VAR_EVT_SRC_COM_INTERN, QStringLiteral("66:55:44:33:22:11"));
    APP_SetVar(QStringLiteral("xAUDIO_DANTE_SECONDARY_MAC"), VAR_EVT_SRC_COM_INTERN,
               QStringLiteral("77:66:55:44:33:22"));
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::Init()
{
    InitSystem();
    InitPSU();
    InitDeviceInfo();
    InitVersion();
    InitInput();
    InitOutput();
    InitMonitoring();
    InitFrame();
    RecallVariables();
    InitTemp();
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitSystem()
{
    CreateSystemDev(Read("xDEV"));
    PutSystemVars();
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::CreateSystemDev(int Model)
{
    Factory("xDEV", Model);
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutSystemVars()
{
    Factory("xDEV_IS_SIMULATED", true);
    Factory("xREADY", true);
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitPSU()
{
    PutPSUValue(0);
    if (Read("xDEVICE_CHASSIS_TYPE") == 1)
        PutPSUValue(1);
    PutPSUValue(2);
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutPSUValue(int Unit)
{
    for (char const *Name : {"xPSU_UNIT_AVAILABLE", "xPSU_UNIT_PRESENCE", "xPSU_UNIT_AC_OK", "xPSU_UNIT_DC_OK"})
        Factory(Name, true, {Unit});
    Factory("xPSU_UNIT_STATUS", 1, {Unit});
    Factory("xPSU_UNIT_INFO_TYPE", 1, {Unit});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitDeviceInfo()
{
    for (int Slot = 0; Slot < CardSlots; ++Slot)
    {
        if (Read("xCARD_TYPE", {Slot}) != 0)
            PutGenericDeviceInfo(Slot);
        for (int Position = 0; Position < 2; ++Position)
            if (Read("xCARD_FEBE_TYPE", {Slot, Position}) != 0)
                PutFEBEDEviceInfo(Slot, Position);
    }
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutGenericDeviceInfo(int Slot)
{
    for (char const *Name : {"xCARD_AVAILABLE", "xCARD_IS_PLUG", "xCARD_ENABLE", "xCARD_STATUS", "xCARD_MANDATORY"})
        Factory(Name, true, {Slot});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutFEBEDEviceInfo(int Slot, int Position)
{
    for (char const *Name : {"xCARD_FEBE_AVAILABLE", "xCARD_FEBE_IS_PLUG", "xCARD_FEBE_MANDATORY"})
        Factory(Name, true, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutFPGAVersion(int Design, int Slot, int Position)
{
    Factory("xVER_FPGA_AVAILABLE", true, {Slot, Position});
    Factory("xVER_FPGA_DESIGN_ID", Design, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutMicroVersion(int Design, int Slot, int Position)
{
    Factory("xVER_MICRO_AVAILABLE", true, {Slot, Position});
    Factory("xVER_MICRO_DESIGN_ID", Design, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitVersion()
{
    for (int Slot = 0; Slot < CardSlots; ++Slot)
    {
        switch (Read("xCARD_TYPE", {Slot}))
        {
        case 1: // MOC
            PutMicroVersion(3, Slot, 0);
            PutFPGAVersion(T_CARD_TO_FPGA_DESIGN_ID.value(Slot, 0), Slot, 0);
            break;
        case 2: // IN
            PutMicroVersion(5, Slot, 0);
            for (int Position = 0; Position < 2; ++Position)
            {
                int const Board = Read("xCARD_FEBE_TYPE", {Slot, Position});
                if (T_FEBE_TYPE_TO_FPGA_DESIGN_ID.contains(Board))
                    PutFPGAVersion(T_FEBE_TYPE_TO_FPGA_DESIGN_ID.value(Board), Slot, Position);
            }
            break;
        case 3: // PROC
            PutFPGAVersion(18, Slot, 0);
            PutFPGAVersion(18, Slot, 1);
            PutMicroVersion(6, Slot, 0);
            PutMicroVersion(6, Slot, 1);
            break;
        case 4: // OUT
        {
            PutMicroVersion(7, Slot, 0);
            int const Board = Read("xCARD_FEBE_TYPE", {Slot, 0});
            if (T_FEBE_TYPE_TO_FPGA_DESIGN_ID.contains(Board))
                PutFPGAVersion(T_FEBE_TYPE_TO_FPGA_DESIGN_ID.value(Board), Slot, 0);
            break;
        }
        case 5: // FRAME
            PutMicroVersion(8, Slot, 0);
            PutMicroVersion(9, Slot, 1);
            PutFPGAVersion(T_CARD_TO_FPGA_DESIGN_ID.value(Slot, 0), Slot, 0);
            break;
        case 6: // FDP
            PutFPGAVersion(27, Slot, 0);
            PutFPGAVersion(26, Slot, 1);
            PutMicroVersion(4, Slot, 0);
            break;
        default:
            break;
        }
    }
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitTemp()
{
    Factory("xTEMP_EXTERNAL_SENSOR", 2500);
}

int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetPortNumber() const { return Parser->GetPortNumber(); }
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetIntQvjPort() const { return Parser->GetIntQvjPort(); }
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetExtQvjPort() const { return Parser->GetExtQvjPort(); }
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetIntQvpPort() const { return Parser->GetIntQvpPort(); }
QList<int> CLASS_MACHINE_CONFIG_DEVICE_INIT::GetQvTK880Port() const { return Parser->GetQvTK880Port(); }
