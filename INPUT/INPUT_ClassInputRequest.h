#ifndef INPUT_CLASSINPUTREQUEST_H
#define INPUT_CLASSINPUTREQUEST_H

// The input request pump: changes of an input's signal, HDR signalling,
// group and picture settings are recorded per input plug and served together
// 40 ms after the first of them (memory choice and format name, or a free
// memory for changed settings); every input is re-evaluated once the start-up
// synchronisation has finished.

#include "INPUT_ClassInputName.h"
#include "INPUT_ClassInputSetting.h"

#include <QBitArray>
#include <QObject>
#include <QTimer>

#include <functional>

// Creates the request pump and the first input pre-configuration manager.
void INPUT_Init();

class CLASS_INPUT_REQUEST : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_INPUT_REQUEST(QObject *parent = nullptr);

    // Serves every recorded request, in ascending input plug order.
    void RequestsTimerEvent();

    // What a pass serves, for observers: 0 InputSignalChanged, 1
    // RequestGuessingName, 2 AttributeFreeSlot, each with the input plug.
    enum T_SERVED
    {
        SERVED_SIGNAL = 0,
        SERVED_NAME = 1,
        SERVED_FREE_SLOT = 2,
    };
    void SetServedObserver(std::function<void(T_SERVED, int)> Observer) { servedObserver = std::move(Observer); }

    QTimer &RequestTimer() { return requestTimer; }
    QBitArray const &FreeSlotSet() const { return freeSlotSet; }
    QBitArray const &SignalChangeSet() const { return signalChangeSet; }
    CLASS_INPUT_SETTING &InputSettings() { return inputSettings; }

public slots:
    void SLOT_SynchroFinished();
    void SLOT_InputSettingChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant);
    void SLOT_InputSignalChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant);
    void SLOT_CustomFormatValidRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant);
    void SLOT_InputHDRChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputPlugIndex, QVariant);
    void SLOT_InputGroupChangedRequest(CLASS_VARS *, T_VAR_EVT_SRC, SDWord inputIndex, QVariant);

private:
    void Mark(QBitArray &Set, int InputPlugIndex);
    void MarkAll();
    void Served(T_SERVED What, int InputPlugIndex);

    QBitArray freeSlotSet;
    QBitArray signalChangeSet;
    QTimer requestTimer;
    CLASS_INPUT_SETTING inputSettings;
    CLASS_INPUT_NAME inputNames;
    std::function<void(T_SERVED, int)> servedObserver;
};

#endif
