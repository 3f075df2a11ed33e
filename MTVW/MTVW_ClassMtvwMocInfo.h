#ifndef MTVW_CLASSMTVWMOCINFO_H
#define MTVW_CLASSMTVWMOCINFO_H

// Multiviewer sources on the two monitoring outputs: publishes which sources
// a widget may show, and turns the position and size a shown source has on
// each monitoring output into the capture size and the per-pipe enable and
// position of the screen or input it comes from. Requests mark sources and
// are served together by a 10 ms single-shot timer.

#include <QBitArray>
#include <QObject>
#include <QVariant>
#include <QVector>

#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

class CLASS_MTVW_MOC_INFO : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_MTVW_MOC_INFO(QObject *Parent = nullptr);
    ~CLASS_MTVW_MOC_INFO() override;

    void RequestsTimerEvent();
    // Places one source on the monitoring pipes.
    void InformMocContentResize(int source);
    // Publishes the sources a widget may show.
    void UpdateSourceAvailableList();

    bool Is4kMode() const { return Mode4k; }
    int Get4kOutput() const { return Output4k; }
    // Widgets of a monitoring output that show a source.
    int ShownCount(int Output, int Source) const;
    CLASS_PRECONFIG_TIMER const &GetRequestTimer() const { return RequestTimer; }

signals:
    void SIGNAL_EnableSource(SDWord SourceIndex, SDWord OutputIndex, Bool enable);

public slots:
    void SLOT_EnableSource(SDWord sourceIndex, SDWord outputIndex, Bool enable);
    void SLOT_SynchroFinished();
    void SLOT_RequestUpdateSourceAvailable(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex,
                                           QVariant value);
    void SLOT_CapabilitieChangedRequest(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);
    void SLOT_PipeOffsetChanged(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);
    void SLOT_WidgetChangedRequest(CLASS_VARS *pDesc, T_VAR_EVT_SRC src_event, SDWord linearIndex, QVariant value);

private:
    void StartTimer();
    void AllPending();

    CLASS_PRECONFIG_TIMER RequestTimer;
    QBitArray PendingSources;
    bool Mode4k = false;
    int Output4k = 0;
    bool AvailabilityPending = false;
    // Per monitoring output and source, the widgets that show it: a source
    // stays shown while another widget still shows it.
    QVector<int> Shown[2];
};

extern CLASS_MTVW_MOC_INFO *MtvwMonitorObj;

#endif
