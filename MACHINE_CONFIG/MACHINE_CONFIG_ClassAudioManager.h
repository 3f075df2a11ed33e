#ifndef MACHINE_CONFIG_CLASSAUDIOMANAGER_H
#define MACHINE_CONFIG_CLASSAUDIOMANAGER_H

// Audio status of the simulated outputs and monitoring outputs: every audio
// mode offered on every plug, the status that the chosen mode would have,
// and the Dante interface ready with all its channels.

#include "QT_UTILS/UTILS_VarEvtSrc.h"

#include <QObject>
#include <QVariant>

class CLASS_VARS;

class MACHINE_CONFIG_AUDIO_MANAGER : public QObject
{
    Q_OBJECT
public:
    explicit MACHINE_CONFIG_AUDIO_MANAGER(QObject *Parent = nullptr);

    // ENUM_OUTPUT_AUDIO_MODE to ENUM_OUTPUT_AUDIO_MODE_STATUS.
    static int AudioModeToStatus(int Mode);

    void SLOT_UpdateOutputAudioStatus(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                      QVariant const &Value);
    void SLOT_UpdateMTVWAudioStatus(CLASS_VARS *Var, T_VAR_EVT_SRC const &Sources, int LinearIndex,
                                    QVariant const &Value);
};

#endif
