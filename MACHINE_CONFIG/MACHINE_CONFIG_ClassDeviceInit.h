/*
 * Declares a QObject that pairs Init steps, one for each hardware area, with Put methods that take
 * a slot, design, input, output or plug number for the item concerned. Parser is the one data
 * member, and the getters are const and hand out port numbers. Other code reaches the object
 * through the global pointer VarDeviceInitObj.
 */
#ifndef MACHINE_CONFIG_CLASSDEVICEINIT_H
#define MACHINE_CONFIG_CLASSDEVICEINIT_H

// Identity and hardware status of the simulated machine: simulated and ready
// flags, power supplies, cards and boards, design identifiers of every card,
// the plugs of inputs, outputs, monitoring outputs and still slots, and the
// start-up recall requests.

#include <QBitArray>
#include <QList>
#include <QMap>
#include <QObject>

// The class holds only a pointer to this type, so a forward declaration is enough and includers
// need not know the parser.
class CLASS_INI_FILE_PARSER;

// Reading a const QMap with operator[] gives 0 for an absent key and inserts nothing, so use
// contains() where 0 matters.
extern const QMap<int, int> T_CARD_TO_FPGA_DESIGN_ID;
extern const QMap<int, int> T_FEBE_TYPE_TO_FPGA_DESIGN_ID;

class CLASS_MACHINE_CONFIG_DEVICE_INIT : public QObject
{
    Q_OBJECT
public:
    // With a non-null Parent, Qt deletes this object together with the parent.
    CLASS_MACHINE_CONFIG_DEVICE_INIT(QString const &Path, QObject *Parent = nullptr);

    void Init();
    void InitSystem();
    void InitPSU();
    void InitDeviceInfo();
    void InitVersion();
    void InitInput();
    void InitOutput();
    void InitMonitoring();
    void InitFrame();
    void RecallVariables();
    void InitTemp();
    void CreateSystemDev(int Model);

    void PutSystemVars();
    void PutPSUValue(int Unit);
    void PutGenericDeviceInfo(int Slot);
    void PutFEBEDEviceInfo(int Slot, int Position);
    void PutFPGAVersion(int Design, int Slot, int Position);
    void PutMicroVersion(int Design, int Slot, int Position);

    void PutInputStatus(int Input);
    void PutInputPlugStatus(int Input, int PlugType);
    void PutInputPlug(int Input, QBitArray SignalTypes, QBitArray HdcpModes);
    void PutOutputStatus(int Output);
    void PutOutputPlugStatus(int Output, int PlugType);
    void PutOutputPlug(int Output, QBitArray ColorSpaces, QBitArray HdcpPolicies);
    void PutMonitoringStatus(int Monitoring);
    void PutMonitoringPlugStatus(int Monitoring, int PlugType);
    void PutMonitoringPlug(int Monitoring, QBitArray ColorSpaces, QBitArray HdcpPolicies);
    void PutSlotStatus(int Slot);

    int GetPortNumber() const;
    int GetIntQvjPort() const;
    int GetExtQvjPort() const;
    int GetIntQvpPort() const;
    QList<int> GetQvTK880Port() const;

private:
    CLASS_INI_FILE_PARSER *Parser;
};

extern CLASS_MACHINE_CONFIG_DEVICE_INIT *VarDeviceInitObj;

#endif
