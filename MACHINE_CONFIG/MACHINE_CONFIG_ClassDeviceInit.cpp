#include "MACHINE_CONFIG_ClassDeviceInit.h"

#include "MACHINE_CONFIG_ClassFormatOutput.h"
#include "MACHINE_CONFIG_ClassIniFileParser.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "VARS_IF/SYNCHRO/SYNCHRO_StartupSteps.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

CLASS_MACHINE_CONFIG_DEVICE_INIT *VarDeviceInitObj = nullptr;

const QMap<int, int> T_CARD_TO_FPGA_DESIGN_ID{{0, 21}, {5, 18}, {6, 18}, {7, 18}, {8, 18}, {15, 24}, {16, 24}};
const QMap<int, int> T_FEBE_TYPE_TO_FPGA_DESIGN_ID{{2, 4},   {3, 3},  {4, 5},   {6, 11}, {7, 10},  {8, 12},  {11, 5},
                                                   {12, 12}, {13, 7}, {14, 10}, {17, 3}, {18, 10}, {19, 38}, {20, 39}};

#define DEVICE_INIT_LOCATION(Function)                                                      \
    (QStringLiteral("MACHINE_CONFIG/MACHINE_CONFIG_ClassDeviceInit " Function "() Line ") + \
     QString::number(__LINE__) + " ")

namespace
{
constexpr int CardSlots = 21;
constexpr int NoPlug = -1; // capture boards: nothing written, no trace
constexpr int Unsupported = -2;

void FactoryBool(CLASS_VARS_BOOL *Var, std::vector<int> const &Index)
{
    Var->SetBool(VAR_EVT_SRC_FACTORY, true, Index);
}

void FactorySigned(CLASS_VARS_SIGNED<int> *Var, int Value, std::vector<int> const &Index)
{
    Var->SetVarSigned(VAR_EVT_SRC_FACTORY, Value, Index);
}

int Read(CLASS_VARS_SIGNED<int> *Var, std::vector<int> const &Index)
{
    return Var->GetVarSigned(VAR_EVT_SRC_INTERNAL, Index);
}

int InputPlugType(int Board)
{
    switch (Board)
    {
    case 2:
        return 0; // FE_DP: DISPLAY_PORT
    case 3:
        return 1; // FE_HDMI: HDMI
    case 4:
        return 2; // FE_SDI: SDI
    case 11:
        return 3; // FE_SFP: SFP
    case 13:
        return 4; // FE_OPTIC: OPTIC
    case 17:
        return 5; // FE_SDVOE: SDVOE
    case 19:
        return NoPlug; // FE_CAP
    default:
        return Unsupported;
    }
}

int OutputPlugType(int Board)
{
    switch (Board)
    {
    case 6:
        return 0; // BE_DP: DISPLAY_PORT
    case 7:
        return 1; // BE_HDMI: HDMI
    case 8:
        return 2; // BE_SDI: SDI
    case 12:
        return 3; // BE_SFP: SFP
    case 14:
        return 4; // BE_OPTIC: OPTIC
    case 18:
        return 5; // BE_SDVOE: SDVOE
    case 20:
        return NoPlug; // BE_CAP
    default:
        return Unsupported;
    }
}

void SetBits(QBitArray &Bits, std::initializer_list<int> Values)
{
    for (int Value : Values)
        if (Value < Bits.size())
            Bits.setBit(Value);
}

// HDCP capability rows of output and monitoring plugs.
constexpr std::initializer_list<int> AllHdcp{0, 1, 2, 3};
constexpr std::initializer_list<int> FirstValueOnly{0};

// Inclusive range of an enumeration's values.
QList<int> EnumValues(CLASS_VARS_ENUM const *Enum)
{
    QList<int> Values;
    for (int Value = Enum->GetMin(); Value <= Enum->GetMax(); ++Value)
        Values << Value;
    return Values;
}
}

CLASS_MACHINE_CONFIG_DEVICE_INIT::CLASS_MACHINE_CONFIG_DEVICE_INIT(QString const &Path, QObject *Parent)
    : QObject(Parent), Parser(new CLASS_INI_FILE_PARSER(Path, nullptr))
{
    Parser->ParseFile();
    xAUDIO_DANTE_PRIMARY_MAC_Desc->LinearSetString(VAR_EVT_SRC_COM_INTERN, QStringLiteral("66:55:44:33:22:11"), 0);
    xAUDIO_DANTE_SECONDARY_MAC_Desc->LinearSetString(VAR_EVT_SRC_COM_INTERN, QStringLiteral("77:66:55:44:33:22"), 0);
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
    CreateSystemDev(Read(xDEV_Desc, {}));
    PutSystemVars();
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::CreateSystemDev(int Model)
{
    FactorySigned(xDEV_Desc, Model, {});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutSystemVars()
{
    FactoryBool(xDEV_IS_SIMULATED_Desc, {});
    // Once the start-up steps the initialisers registered have run too.
    SYNCHRO_StartupSteps().WhenReady([] { FactoryBool(xREADY_Desc, {}); });
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitPSU()
{
    PutPSUValue(0);
    if (Read(xDEVICE_CHASSIS_TYPE_Desc, {}) == 1)
        PutPSUValue(1);
    PutPSUValue(2);
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutPSUValue(int Unit)
{
    for (CLASS_VARS_BOOL *Var :
         {xPSU_UNIT_AVAILABLE_Desc, xPSU_UNIT_PRESENCE_Desc, xPSU_UNIT_AC_OK_Desc, xPSU_UNIT_DC_OK_Desc})
        FactoryBool(Var, {Unit});
    FactorySigned(xPSU_UNIT_STATUS_Desc, 1, {Unit});
    FactorySigned(xPSU_UNIT_INFO_TYPE_Desc, 1, {Unit});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitDeviceInfo()
{
    for (int Slot = 0; Slot < CardSlots; ++Slot)
    {
        if (Read(xCARD_TYPE_Desc, {Slot}) != 0)
            PutGenericDeviceInfo(Slot);
        for (int Position = 0; Position < 2; ++Position)
            if (Read(xCARD_FEBE_TYPE_Desc, {Slot, Position}) != 0)
                PutFEBEDEviceInfo(Slot, Position);
    }
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutGenericDeviceInfo(int Slot)
{
    for (CLASS_VARS_BOOL *Var :
         {xCARD_AVAILABLE_Desc, xCARD_IS_PLUG_Desc, xCARD_ENABLE_Desc, xCARD_STATUS_Desc, xCARD_MANDATORY_Desc})
        FactoryBool(Var, {Slot});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutFEBEDEviceInfo(int Slot, int Position)
{
    for (CLASS_VARS_BOOL *Var : {xCARD_FEBE_AVAILABLE_Desc, xCARD_FEBE_IS_PLUG_Desc, xCARD_FEBE_MANDATORY_Desc})
        FactoryBool(Var, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutFPGAVersion(int Design, int Slot, int Position)
{
    FactoryBool(xVER_FPGA_AVAILABLE_Desc, {Slot, Position});
    FactorySigned(xVER_FPGA_DESIGN_ID_Desc, Design, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutMicroVersion(int Design, int Slot, int Position)
{
    FactoryBool(xVER_MICRO_AVAILABLE_Desc, {Slot, Position});
    FactorySigned(xVER_MICRO_DESIGN_ID_Desc, Design, {Slot, Position});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitVersion()
{
    for (int Slot = 0; Slot < CardSlots; ++Slot)
    {
        switch (Read(xCARD_TYPE_Desc, {Slot}))
        {
        case 1: // MOC
            PutMicroVersion(3, Slot, 0);
            PutFPGAVersion(T_CARD_TO_FPGA_DESIGN_ID.value(Slot, 0), Slot, 0);
            break;
        case 2: // IN
            PutMicroVersion(5, Slot, 0);
            for (int Position = 0; Position < 2; ++Position)
            {
                int const Board = Read(xCARD_FEBE_TYPE_Desc, {Slot, Position});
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
            int const Board = Read(xCARD_FEBE_TYPE_Desc, {Slot, 0});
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

// Inputs 0 to 31 are eight per input card, IN_1 to IN_4 in slot order; the
// first four of a card take the board of position 0, the last four position 1.
void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitInput()
{
    int Counter = DIM_INPUT_Desc->GetMinValue();
    for (int Slot : xCARD_TYPE_Desc->GetDimInList(DIM_CARD_Desc))
    {
        if (Read(xCARD_TYPE_Desc, {Slot}) == 2)
        {
            for (int Input = Counter; Input <= Counter + 7; ++Input)
            {
                int const PlugType = InputPlugType(Read(xCARD_FEBE_TYPE_Desc, {Slot, (Input / 4) % 2}));
                if (PlugType >= 0)
                {
                    PutInputStatus(Input);
                    PutInputPlugStatus(Input, PlugType);
                }
                else if (PlugType == Unsupported)
                    QvTracesLevelError(DEVICE_INIT_LOCATION("InitInput") + "This type isn't supported", 0);
            }
        }
        if (Slot >= 1 && Slot <= 4)
            Counter += 8;
    }
    for (int Input = DIM_INPUT_Desc->GetMinValue(); Input <= DIM_INPUT_Desc->GetMaxValue(); ++Input)
    {
        QBitArray SignalTypes = ENUM_ISIGNAL_TYPE_Desc->GetAllFalseBitArray();
        QBitArray HdcpModes = ENUM_HDCP_COMPATIBILITY_Desc->GetAllFalseBitArray();
        switch (Read(xIN_PLUG_TYPE_Desc, {Input, 0}))
        {
        case 0: // DISPLAY_PORT
        case 1: // HDMI
        case 4: // OPTIC
        case 5: // SDVOE
            SetBits(SignalTypes, {0, 1, 2, 3});
            SetBits(HdcpModes, AllHdcp);
            break;
        case 3: // SFP
            FactoryBool(xIN_PLUG_SFP_IS_PLUGGED_Desc, {Input, 0});
            FactorySigned(xIN_PLUG_SFP_SUPPORT_STATUS_Desc, 1, {Input, 0});
            [[fallthrough]];
        case 2: // SDI
            SetBits(SignalTypes, {0});
            SetBits(HdcpModes, FirstValueOnly);
            break;
        default:
            break;
        }
        PutInputPlug(Input, SignalTypes, HdcpModes);
    }
}

// Outputs 0 to 23 are four per output card, OUT_1 to OUT_6, all on the board
// of position 0. An output card is marked available whatever its board.
void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitOutput()
{
    int Counter = DIM_OUTPUT_Desc->GetMinValue();
    for (int Slot : xCARD_TYPE_Desc->GetDimInList(DIM_CARD_Desc))
    {
        if (Read(xCARD_TYPE_Desc, {Slot}) == 4)
        {
            for (int Output = Counter; Output <= Counter + 3; ++Output)
            {
                int const PlugType = OutputPlugType(Read(xCARD_FEBE_TYPE_Desc, {Slot, 0}));
                if (PlugType >= 0)
                {
                    PutOutputPlugStatus(Output, PlugType);
                    if (PlugType == 0)
                        xOUT_STATUS_IS_DP_BOX_READY_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, true, {Output});
                }
                else if (PlugType == Unsupported)
                    QvTracesLevelError(DEVICE_INIT_LOCATION("InitOutput") + "This type isn't supported", 0);
                PutOutputStatus(Output);
            }
        }
        if (Slot >= 9 && Slot <= 14)
            Counter += 4;
    }
    for (int Output = DIM_OUTPUT_Desc->GetMinValue(); Output <= DIM_OUTPUT_Desc->GetMaxValue(); ++Output)
    {
        int const PlugType = Read(xOUT_PLUG_TYPE_Desc, {Output, 0});
        QBitArray const ColorSpaces = FormatOutput_BaseColorSpaces(PlugType);
        QBitArray HdcpPolicies = ENUM_HDCP_POLICY_Desc->GetAllFalseBitArray();
        switch (PlugType)
        {
        case 0: // DISPLAY_PORT
            SetBits(HdcpPolicies, AllHdcp);
            xOUT_PLUG_DP_BOX_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {Output, 0});
            break;
        case 1: // HDMI
        case 4: // OPTIC
        case 5: // SDVOE
            SetBits(HdcpPolicies, AllHdcp);
            break;
        case 3: // SFP
            FactoryBool(xOUT_PLUG_SFP_IS_PLUGGED_Desc, {Output, 0});
            FactorySigned(xOUT_PLUG_SFP_SUPPORT_STATUS_Desc, 1, {Output, 0});
            [[fallthrough]];
        case 2: // SDI
            SetBits(HdcpPolicies, FirstValueOnly);
            break;
        default:
            break;
        }
        PutOutputPlug(Output, ColorSpaces, HdcpPolicies);
    }
}

// Both monitoring outputs sit on the MOC card and take its board of position 0.
void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitMonitoring()
{
    int const First = DIM_MOC_OUTPUT_Desc->GetMinValue();
    int const Last = DIM_MOC_OUTPUT_Desc->GetMaxValue();
    for (int Monitoring = First; Monitoring <= Last; ++Monitoring)
        PutMonitoringStatus(Monitoring);
    for (int Slot : xCARD_TYPE_Desc->GetDimInList(DIM_CARD_Desc))
    {
        if (Read(xCARD_TYPE_Desc, {Slot}) != 1)
            continue;
        for (int Monitoring = First; Monitoring <= Last; ++Monitoring)
        {
            int const Board = Read(xCARD_FEBE_TYPE_Desc, {Slot, 0});
            if (Board == 9) // MOC_HDMI
                PutMonitoringPlugStatus(Monitoring, 1);
            else if (Board == 16) // MOC_DP
                PutMonitoringPlugStatus(Monitoring, 0);
        }
    }
    for (int Monitoring = First; Monitoring <= Last; ++Monitoring)
    {
        int const PlugType = Read(xMONITORING_PLUG_TYPE_Desc, {Monitoring, 0});
        QBitArray const ColorSpaces = FormatOutput_BaseColorSpaces(PlugType);
        QBitArray HdcpPolicies = ENUM_HDCP_POLICY_Desc->GetAllFalseBitArray();
        if (PlugType == 0)
        {
            SetBits(HdcpPolicies, AllHdcp);
            xMONITORING_PLUG_DP_BOX_STATUS_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {Monitoring, 0});
            PutMonitoringPlug(Monitoring, ColorSpaces, HdcpPolicies);
        }
        else if (PlugType == 1)
        {
            SetBits(HdcpPolicies, AllHdcp);
            PutMonitoringPlug(Monitoring, ColorSpaces, HdcpPolicies);
        }
    }
}

// Still slots 0 to 23 belong to FRAME_1 (slot 15), 24 to 47 to FRAME_2 (slot 16).
void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitFrame()
{
    for (int Still = DIM_STILL_Desc->GetMinValue(); Still <= DIM_STILL_Desc->GetMaxValue(); ++Still)
        if (xCARD_STATUS_Desc->GetBool(VAR_EVT_SRC_INTERNAL, {Still < 24 ? 15 : 16}))
            FactoryBool(xSTILL_SLOT_STATUS_AVAILABLE_Desc, {Still});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutInputStatus(int Input)
{
    FactoryBool(xIN_AVAILABLE_Desc, {Input});
    FactoryBool(xIN_ENABLE_Desc, {Input});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutInputPlugStatus(int Input, int PlugType)
{
    FactoryBool(xIN_PLUG_AVAILABLE_Desc, {Input, 0});
    FactorySigned(xIN_PLUG_TYPE_Desc, PlugType, {Input, 0});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutInputPlug(int Input, QBitArray SignalTypes, QBitArray HdcpModes)
{
    xIN_PLUG_SIG_TYPE_AVAILABLE_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, SignalTypes, {Input, 0});
    xIN_PLUG_HDCP_ENABLE_SUPPORT_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, HdcpModes, {Input, 0});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutOutputStatus(int Output)
{
    FactoryBool(xOUT_STATUS_AVAILABLE_Desc, {Output});
    FactoryBool(xOUT_STATUS_ENABLE_Desc, {Output});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutOutputPlugStatus(int Output, int PlugType)
{
    FactoryBool(xOUT_PLUG_AVAILABLE_Desc, {Output, 0});
    FactorySigned(xOUT_PLUG_TYPE_Desc, PlugType, {Output, 0});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutOutputPlug(int Output, QBitArray ColorSpaces, QBitArray HdcpPolicies)
{
    xOUT_PLUG_SIG_COLORSPACE_VALIDITY_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, ColorSpaces, {Output, 0});
    xOUT_PLUG_HDCP_SUPPORT_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, HdcpPolicies, {Output, 0});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutMonitoringStatus(int Monitoring)
{
    FactoryBool(xMONITORING_STATUS_AVAILABLE_Desc, {Monitoring});
    FactoryBool(xMONITORING_STATUS_ENABLE_Desc, {Monitoring});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutMonitoringPlugStatus(int Monitoring, int PlugType)
{
    FactoryBool(xMONITORING_PLUG_AVAILABLE_Desc, {Monitoring, 0});
    FactorySigned(xMONITORING_PLUG_TYPE_Desc, PlugType, {Monitoring, 0});
    if (PlugType == 1) // HDMI: the MOC card carries the genlock input
        FactoryBool(xGENLCK_IN_AVAILABLE_Desc, {});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutMonitoringPlug(int Monitoring, QBitArray ColorSpaces, QBitArray HdcpPolicies)
{
    xMONITORING_PLUG_SIG_COLORSPACE_VALIDITY_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, ColorSpaces, {Monitoring, 0});
    xMONITORING_PLUG_HDCP_SUPPORT_Desc->SetBoolArray(VAR_EVT_SRC_FACTORY, HdcpPolicies, {Monitoring, 0});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::PutSlotStatus(int Slot)
{
    FactoryBool(xSTILL_SLOT_STATUS_AVAILABLE_Desc, {Slot});
}

// Every recall and update request once, so that each manager applies the
// recalled configuration through its ordinary request slot.
void CLASS_MACHINE_CONFIG_DEVICE_INIT::RecallVariables()
{
    auto Request = [](CLASS_VARS_BOOL *Var, std::vector<int> const &Index) {
        Var->SetBool(VAR_EVT_SRC_INTERNAL, true, Index);
    };
    Request(xIN_PRECONFIG_RECALL_Desc, {});
    Request(xIN_CONFIG_UPDATE_Desc, {});
    Request(xPRECONFIG_RECALL_Desc, {});
    Request(xCONFIGCONFIG_UPDATE_Desc, {});
    QList<int> const Slices = EnumValues(ENUM_OUTPUT_SLICE_Desc);
    for (int Output : EnumValues(ENUM_OUTPUT_Desc))
    {
        for (int Slice : Slices)
            Request(xOUT_SLICE_AOI_UPDATE_Desc, {Output, Slice});
        Request(xOUT_SLICE_UPDATE_Desc, {Output});
        Request(xOUT_AOI_SCREEN_UPDATE_Desc, {Output});
    }
    Request(xMONITORING_PRECONFIG_RECALL_Desc, {});
    Request(xMONITORING_CONFIG_UPDATE_Desc, {});
    Request(xSTILL_SLOT_PRECONFIG_RECALL_Desc, {});
    Request(xSTILL_SLOT_CONFIG_UPDATE_Desc, {});
    if (Read(xSTARTUP_MEM_MTVW_MODE_Desc, {}) != 1) // DEFAULT_PRESETMEM
        return;
    for (int Monitoring : EnumValues(ENUM_MOC_OUTPUT_Desc))
        Request(xMTVW_BANK_RECALL_Desc, {Read(xSTARTUP_MEM_MTVW_PRESET_Desc, {Monitoring}), Monitoring});
}

void CLASS_MACHINE_CONFIG_DEVICE_INIT::InitTemp()
{
    FactorySigned(xTEMP_EXTERNAL_SENSOR_Desc, 2500, {});
}

int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetPortNumber() const
{
    return Parser->GetPortNumber();
}
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetIntQvjPort() const
{
    return Parser->GetIntQvjPort();
}
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetExtQvjPort() const
{
    return Parser->GetExtQvjPort();
}
int CLASS_MACHINE_CONFIG_DEVICE_INIT::GetIntQvpPort() const
{
    return Parser->GetIntQvpPort();
}
QList<int> CLASS_MACHINE_CONFIG_DEVICE_INIT::GetQvTK880Port() const
{
    return Parser->GetQvTK880Port();
}

#include "moc_MACHINE_CONFIG_ClassDeviceInit.cpp"
