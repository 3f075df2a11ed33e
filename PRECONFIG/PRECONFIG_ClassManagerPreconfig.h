#ifndef PRECONFIG_CLASSMANAGERPRECONFIG_H
#define PRECONFIG_CLASSMANAGERPRECONFIG_H

// Owner of the output and screen pre-configurations: forwards the
// pending-update request to them and runs their processing passes from one
// debounce timer, which waits for the end of the start-up synchronisation.

#include "PRECONFIG_ClassTimer.h"

#include <QObject>
#include <QVariant>

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

class CLASS_OUT_PRECONFIG;
class CLASS_SCREEN_PRECONFIG;

class CLASS_MANAGER_PRECONFIG : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_MANAGER_PRECONFIG(QObject *Parent = nullptr);
    ~CLASS_MANAGER_PRECONFIG() override;

    void SLOT_LaunchTimer();
    void TimerEvent();

    CLASS_OUT_PRECONFIG *GetOutputPreconfig() const { return OutputPreconfig; }
    CLASS_SCREEN_PRECONFIG *GetScreenPreconfig() const { return ScreenPreconfig; }
    CLASS_PRECONFIG_TIMER const &GetPreconfigTimer() const { return PreconfigTimer; }

public slots:
    void SLOT_UpdatePreconfig(CLASS_VARS *var, T_VAR_EVT_SRC src_event, SDWord index, QVariant isARequest);

private:
    CLASS_OUT_PRECONFIG *OutputPreconfig = nullptr;
    CLASS_SCREEN_PRECONFIG *ScreenPreconfig = nullptr;
    CLASS_PRECONFIG_TIMER PreconfigTimer;
};

#endif
