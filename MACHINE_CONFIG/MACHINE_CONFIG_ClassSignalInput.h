#ifndef MACHINE_CONFIG_CLASSSIGNALINPUT_H
#define MACHINE_CONFIG_CLASSSIGNALINPUT_H

// The simulated input receivers: every input reports the signal of the
// format its input configuration names (a grouped follower the format of the
// input before it), with the group size on the leader and the position in
// the group on every member; the frame-lock reference and the internal frame
// rate follow the inputs and the rate settings.

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Format.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

// ENUM_HDCP_COMPATIBILITY to ENUM_HDCP_STATUS; a missing key gives 0.
extern const QHash<int, int> EnumHdcpCompatibilityToHdcpStatus;

// The values published into one input's signal status variables.
struct T_SIGNAL_INPUT_INFO
{
    int SignalWidth = 0;
    int SignalHeight = 0;
    int FormatWidth = 0;
    int FormatHeight = 0;
    int AspectWidth = 0;
    int AspectHeight = 0;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int ImagePosH = 0;
    int ImagePosV = 0;
    QString CurrentFormatName;
    bool ScanValid = false;
    bool ScanPresent = false;
    bool ScanComplete = false;
    bool OutOfCapability = false;
    int ScanType = 0;
    int FormatKind = 0;
    int HdcpSetting = 0;
    unsigned int FreqField = 0; // mHz
    unsigned int FreqLine = 0; // Hz
    bool HPol = false;
    bool VPol = false;
    int VSyncSize = 0;
    int HSyncSize = 0;
    bool HasAvi = false;
    int ColorDepth = 0;
    int ColorSpace = 0;
    int SdiStandard = 0;
    bool SdiPassiveSplitterMode = false;
    int DpLaneCount = 0;
    int DpLinkRate = 0;
};

class CLASS_SIGNAL_INPUT : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_SIGNAL_INPUT(QObject *Parent = nullptr);

    void SLOT_UpdateAllInputSignals();
    void SLOT_UpdateSignalType();
    void UpdateFreqRef();
    void SLOT_RateInternalChanged();
    void UpdateFrameLock();
    void SignalInfo(int Input);
    void ModeGroupUpdateSize(int Input);
    void UpdateSignalInputInfo(int Input);

    // ENUM_OFIELDRATE_NAME to mHz, as the internal frame-rate status reports it.
    static unsigned int MasterRateToMilliHertz(int RateName);

    T_SIGNAL_INPUT_INFO const &Record(int Input) const { return SignalRecords.at(Input); }
    QTimer const &StartupTimer() const { return Timer; }

private:
    QList<T_SIGNAL_INPUT_INFO> SignalRecords;
    QList<_FORMAT_PARAMETERS> InputFormats;
    QTimer Timer;
    // The format name is published at the first pass and when an input's
    // format or its own record name changes, so that a name guessed later
    // for the signal is not overwritten by passes that change nothing.
    QList<bool> NameToPublish;
    QStringList PublishedNames;
    bool FirstPass = true;
};

#endif
