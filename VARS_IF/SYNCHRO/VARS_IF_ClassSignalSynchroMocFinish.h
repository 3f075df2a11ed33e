#ifndef VARS_IF_CLASSSIGNALSYNCHROMOCFINISH_H
#define VARS_IF_CLASSSIGNALSYNCHROMOCFINISH_H

// Start-up synchronisation with the monitoring card's controller: handshake
// over six internal variables, re-sending of the flagged variables that
// differ from their defaults, and the end-of-synchronisation requests.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class CLASS_VARS;

class CLASS_SIGNAL_SYNCHRO_MOC_FINISH : public QObject
{
    Q_OBJECT
public:
    explicit CLASS_SIGNAL_SYNCHRO_MOC_FINISH(QObject *Parent = nullptr);

    void InitSynchro();
    bool SyncroIsFinished() const { return Finished; }
    bool SynchroInProgress() const { return InProgress; }
    bool SyncroStateCanSendToMoc() const { return CanSendToMoc; }
    int GetState() const { return State; }
    QList<CLASS_VARS *> const &GetSynchroList() const { return SynchroList; }
    void SetSyncroStatut(bool IsFinished);
    void StopSynchro();
    void VarCommandAfterSync();
    static bool SendVarsDieseInt(CLASS_VARS *Variable, int *ItemPosition, unsigned int *Budget);
    // The start-up screen mode and each group's status as recalled, before any
    // client can change them: what the end of the configuration bridge acts on.
    void NoteStartupScreens();
    void SLOT_UpdateConfigDone(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);

signals:
    void SIGNAL_SynchroFinish();

public slots:
    void SLOT_MocIsReadyRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_MocVarSendEnded(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void SLOT_BackgroundSynchroManager();

private:
    void DeclareFinished();

    bool Finished = false;
    bool CanSendToMoc = false;
    bool InProgress = false;
    int VarPosition = 0;
    int ItemPosition = 0;
    QTimer SynchroTimer;
    QList<CLASS_VARS *> SynchroList;
    int State = 0;
    QElapsedTimer ReadyStopwatch;
    QMetaObject::Connection UpdateConfigConnection;
    bool StartupNoted = false;
    int StartupScreenMode = 0;
    QList<QVariant> StartupStatuses;
};

extern CLASS_SIGNAL_SYNCHRO_MOC_FINISH *SynchroFinishedObj;

// The start-up recalls of presets at the end of the synchronisation, set by
// the presets' initialiser (an empty one recalls nothing).
struct T_SYNCHRO_PRESET_RECALLS
{
    // Multiviewer preset Slot into multiviewer output Output, as stored.
    std::function<void(int Output, int Slot)> MtvwPreset;
    // Master preset at LinearIndex of xMASTERMEM_RECALL, as stored.
    std::function<void(int LinearIndex)> MasterPreset;
};
T_SYNCHRO_PRESET_RECALLS &SYNCHRO_PresetRecalls();

// Variable lists walked by InitSynchro; the catalogues fill them.
void SYNCHRO_SetVarLists(QList<CLASS_VARS *> const *External, QList<CLASS_VARS *> const *Internal);

#endif
