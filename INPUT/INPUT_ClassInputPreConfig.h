#ifndef INPUT_CLASSINPUTPRECONFIG_H
#define INPUT_CLASSINPUTPRECONFIG_H

// The pending and the applied configuration of every input (helper format
// and rate, group, IP plug type, capability): evaluated 250 ms after the
// first request of a burst against the processing capacity and the input
// positions, applied, recalled, and proposed from the measured signal.

#include <QBitArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <vector>

class CLASS_VARS;

// Groups (ENUM_INPUT_GROUP) an input may head, by its position in its block of four.
QBitArray PreConfig_GetGroupCapabilityByIndex(int input);
// Inputs a group spans (1 for an unknown group).
int PreConfig_GetGroupCapability(int groupType);
// Processing units a helper format at a helper rate needs on an input of a
// plug type heading a group, processed at a normalised rate (_FORMAT_FIELDRATE).
int PreConfig_GetFormatCapability(int formatName, int rateName, int processingRate, int groupType, int plugType);

class CLASS_INPUT_PRECONFIG : public QObject
{
    Q_OBJECT
public:
    struct T_CONFIG_SET
    {
        int helperFormat = 0; // ENUM_OFORMAT_NAME
        QBitArray formatValidity;
        int helperRate = 0; // ENUM_OFIELDRATE_NAME
        QBitArray rateValidity;
        int capability = 0; // ENUM_LAYER_CAPABILITIES
        int group = 0; // ENUM_INPUT_GROUP
        QBitArray groupValidity;
        int ipPlugType = 0; // ENUM_IP_PLUG_TYPE
        int statusGlobal = 0; // ENUM_INPUT_STATUS
        int statusCapability = 0;
        int statusGroup = 0;
        int statusIpPlugType = 0;
    };
    struct T_INPUT_PRECONFIG
    {
        bool available = false;
        int input = 0;
        T_CONFIG_SET pending;
        T_CONFIG_SET applied;
    };

    explicit CLASS_INPUT_PRECONFIG(QObject *parent = nullptr);
    ~CLASS_INPUT_PRECONFIG() override;

    // The evaluation of the requested sets.
    void TimerEvent();

    QList<T_INPUT_PRECONFIG *> const &Records() const { return records; }
    bool PendingEvaluationRequested() const { return pendingRequest; }
    bool AppliedEvaluationRequested() const { return appliedRequest; }
    QTimer &EvaluationTimer() { return *timer; }

public slots:
    void SLOT_AvailableHasChanged(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_ConfigUpdate(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_PreConfigUpdate(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_PreConfigApply(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_PreConfigRecall(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_PreConfigAutoDetect(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_UpdateVirRate(CLASS_VARS *, const QStringList &, int, const QVariant &);
    void SLOT_CustomFormatIsValid(CLASS_VARS *, const QStringList &, int, const QVariant &);

private:
    void RequestEvaluation(bool pendingSet, bool appliedSet);
    // false (and the trace of the failing request) when the pending part ended early.
    bool EvaluatePending();
    void EvaluateApplied();

    QList<T_INPUT_PRECONFIG *> records;
    bool pendingError = false;
    bool appliedError = false;
    bool pendingRequest = false;
    bool appliedRequest = false;
    QTimer *timer = nullptr;
    // The values of the helper format and rate enumerations, made at the first evaluation.
    std::vector<int> formatValues;
    std::vector<int> rateValues;
};

#endif
