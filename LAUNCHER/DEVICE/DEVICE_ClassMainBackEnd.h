#ifndef DEVICE_CLASSMAINBACKEND_H
#define DEVICE_CLASSMAINBACKEND_H

// The launcher's back end: one record per session tile, the sessions on disk,
// the simulator processes and the versionsconfig settings file. It serves the
// seven requests of the main window, which it reaches through the window
// interfaces only.

#include "DEVICE_FileWork.h"
#include "DEVICE_WindowInterfaces.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class CLASS_TRV_VERSION_INFO;
class QSettings;
class QTimer;

class CLASS_MAIN_BACKEND : public QObject
{
    Q_OBJECT
public:
    struct T_SESSION
    {
        CLASS_SESSION_FORM_IF *Form = nullptr;
        QList<int> Config;
        QString Name;
        QString Description;
        int Port = 0;
        QSettings *Settings = nullptr;
        QString Folder;
        QProcess *Process = nullptr;
        bool Stopped = true;
        int ChassisType = 1;
        int QvjIntPort = 0;
        int QvjExtPort = 0;
        int QvpIntPort = 0;
        int Tk880Port1 = 0;
        int Tk880Port2 = 0;
        int Tk880Port3 = 0;
        // The stored configuration as the form shows it (a slot without a
        // choice is -1 there): what the form's is compared with.
        QList<int> ShownConfig;
        // The form differs from what is stored (as last told by its change signals).
        bool Modified = false;
        // A discard's restore is under way: its buttons are set at its end.
        bool Loading = false;
        // Its form's edits reach the change tracking.
        bool Tracking = false;
        // The end of the running simulator's standard error (bounded), and
        // the line it is writing (bounded too).
        QByteArray ErrorTail;
        QByteArray ErrorLine;
        // What the simulator said when it could not store its settings, until
        // it says they are stored again.
        QString StoreFailure;
        // It said its store's log cannot take settings (else only its bank
        // files could not be written: the log keeps what it was sent).
        bool LogFailing = false;
        // The end of its process was dealt with (said, or a restart).
        bool EndHandled = false;
        // When the simulator's last reboot requests were served (the clock's ms).
        QList<qint64> Restarts;
        // A device found running on the session (another launcher started
        // it): its pid, watched through the session lock.
        qint64 FoundPid = 0;
        QTimer *FoundWatch = nullptr;
        // Of a version the launcher does not offer: the version named in its
        // settings.ini ("" when none), until it is moved to the newest one;
        // why that move failed (it cannot start then).
        bool Moving = false;
        QString MovedFrom;
        QString MoveFailure;
    };

    // What a quit does to the file work under way: waits for its end, undoes
    // it when the quit is a signal (a close waits), or undoes it at once
    // (the next start does it again).
    enum T_WORK_KIND
    {
        WORK_FINISHED,
        WORK_UNDONE_BY_SIGNAL,
        WORK_UNDONE
    };
    // The launcher's exit status when a stop at its quit lost settings (or
    // could not tell that it had not).
    static int const SettingsLostStatus = 4;

    // The simulator's standard error kept for the message of its end.
    static int const ErrorTailBytes = 4096;
    // More reboot requests than RestartLimit within RestartWindowMs stop the session.
    static int const RestartLimit = 5;
    static int const RestartWindowMs = 10000;
    // How often a found device's lock is checked.
    static int const FoundWatchMs = 500;
    // The milliseconds the reboot guard counts in (a steady clock unless a test sets one).
    typedef std::function<qint64()> T_CLOCK;
    static void SetClock(T_CLOCK Clock);
    // How long a stop waits for the simulator (and its children) after
    // SIGTERM before it kills it (10 s unless a test sets it).
    static void SetStopTimeout(int Ms);
    static int StopTimeout();

    CLASS_MAIN_BACKEND(CLASS_MAIN_WINDOW_IF *MainWindow, QObject *Parent);
    ~CLASS_MAIN_BACKEND() override;

    void ParseUpdaterConfFile();
    void RecallExistingSession();
    void ParseSession(QString const &FolderName);
    void CreateSession();
    void DeleteSession();
    void DuplicateSession();
    void HideSetupWidget(int Index, bool Hide);
    void SLOT_SaveRequest();
    // Saves session Index; false (the user told why) when it was refused.
    bool SaveSession(int Index);
    // The names of the sessions with changes not saved (never saved included).
    QStringList UnsavedSessions() const;
    // Saves every session with unsaved changes; false at the first refusal.
    bool SaveAll();
    // Traces the sessions a quit signal leaves unsaved.
    void TraceUnsavedAtQuit() const;
    // Why Port cannot be the web port, empty when it can.
    QString CheckWebPort(int Port) const;
    void SLOT_DiscardRequest();
    void SLOT_StartOrStop(int Index);
    bool SLOT_StartSession(int Index);
    void SLOT_StopSession(int Index);
    // Stops every running session as the launcher closes; what a stop
    // leaves unsaid is said on the standard error and in the trace when
    // Quietly (a quit signal: no one answers a box), else in a box.
    void StopRunningSessions(bool Quietly);
    // Moves the sessions of a version the launcher does not offer to its
    // newest one, beside the window, one after the other.
    void MoveSessions();
    // Saves the copy a Duplicate made, once no file work or Stop holds the launcher.
    void SaveCopy(T_SESSION *Copy);
    void SLOT_ShutOrRebootSession(int ExitCode, QProcess::ExitStatus Status);
    // An edit of Form (of the current session's form without one).
    void SLOT_ConfigModified(CLASS_SESSION_FORM_IF *Form = nullptr);
    // Form asks to show the model of device type Row on its session's tile
    // (on the current tile without a form).
    void SLOT_TypeRequested(int Row, CLASS_SESSION_FORM_IF *Form = nullptr);
    bool CreateSessionSettingsFile(int Index);
    // Files are being copied, archived or removed beside the window.
    bool Working() const { return Work->Running(); }
    // Asks the file work under way to stop (what it made is undone; a
    // change that cannot be undone is finished first).
    void CancelWork() { Work->Cancel(); }
    // The user's Cancel of the file work under way.
    void SLOT_CancelRequest();
    // A quit (a close, or a quit signal when BySignal) came while file work
    // or a Stop runs: what it waits for is said (the status line, and the
    // standard error after a signal), and the work a quit undoes is cancelled.
    void QuitAfterWork(bool BySignal);
    // A stop at the quit lost settings, or may have: the exit status to give.
    int QuitStatus() const { return LostAtQuit ? SettingsLostStatus : 0; }
    // Runs Then once no file work is under way (at once when none is).
    void WhenIdle(std::function<void()> const &Then);
    void GeneratePortsForSession(int Index);
    QString GenerateOrderingNumber() const;
    // The ordering number of a configuration: empty for a model without one.
    static QString OrderingNumber(QList<int> const &Config);
    void ExportRequest();
    void ImportRequest();
    QString GetLastVersionChecked() const;
    void SetLastVersionChecked(QString const &Version);
    QString GetVersionFileUrl() const;
    bool CheckIfPortIsAvailable(int Port) const;
    void GetFreePort(int Index, int &Port) const;

    // Read access for the windows and the tests.
    QList<T_SESSION *> const &Sessions() const { return SessionList; }
    CLASS_TRV_VERSION_INFO *VersionTable() const { return Versions; }
    CLASS_FILE_WORK *FileWork() const { return Work; }
    QString VersionResourceFolder(int VersionEnum) const;
    QString SimulatorPath(int VersionEnum) const;
    // The text of the first save rule a configuration breaks, empty when it
    // passes. A bit an array lacks counts as supported.
    static QString CheckConfiguration(QList<int> const &Config, QBitArray const &Input, QBitArray const &Output,
                                      int ChassisType);

    // A Stop is under way (its box included): a close waits for its end.
    bool IsStopping() const { return Stopping; }

signals:
    // The Stop that IsStopping told of has ended.
    void SIGNAL_StopEnded();

private:
    CLASS_SESSION_FORM_IF *CreateForm();
    void TrackChanges(T_SESSION *Session);
    // The form of Session differs from what is stored (a session never saved
    // always does).
    bool Unsaved(T_SESSION const *Session) const;
    // Shows the form of Shown, hides the others: a form never shown costs
    // nothing to the window's first show.
    void ShowOnlyForm(T_SESSION const *Shown);
    // Gives the session's form the ordering number of its own configuration.
    void SetOrderingNumber(T_SESSION const *Session);
    void SetCurrentLink();
    QString VersionName(int VersionEnum) const;
    QString NewSessionFolder() const;
    int ChassisOfRow(int Row) const;
    // The current tile's session index, -1 when it names no session.
    int CurrentSessionIndex() const;
    // Shows session Index running on the device Pid found holding its lock.
    void AdoptRunningDevice(int Index, qint64 Pid);
    // Stops a found device: SIGTERM, a wait for its lock to be released, then
    // SIGKILL. Returns what the stop lost, to be said (empty: nothing).
    QString StopFoundDevice(T_SESSION *Session);
    // Stops session Index's device, as SLOT_StopSession, and returns what it
    // would say instead of saying it.
    QString StopProcess(int Index);
    // The simulator of session Index has ended by itself: its session is
    // shown stopped and, unless it ended with 0, the user is told why.
    void SimulatorEnded(int Index, QString const &Why);
    // Whether the simulator said its stop could not store some settings.
    static bool StoreLossSaid(QByteArray const &StandardError);
    // Whether StandardError has draxim's line "N settings <Words> in <folder>".
    static bool SettingsSaid(QByteArray const &StandardError, char const *Words);
    // Why an end the user must know of: a status other than 0 and 1 (a
    // shutdown and a reboot request), a signal, settings the simulator's
    // standard error says may not be stored or are kept in its store's
    // log; empty otherwise.
    static QString EndText(int ExitCode, QProcess::ExitStatus Status, QByteArray const &StandardError);
    // Delivers the closes (and Ctrl+Q) that came while a stop held the
    // window, dropping any other input.
    void TakeHeldCloses();
    // Tells the user Why (with the simulator's last words): a box, or the
    // standard error when quiet; the error trace either way.
    void Say(T_SESSION const *Session, QString const &Why);
    // A line of the simulator's standard error: its store failing or working again.
    void WatchStore(T_SESSION *Session, QByteArray const &Line);
    // The status line: the running session's store failure, or nothing.
    void ShowStoreStatus();
    // The window's status line, while the window is there.
    void ShowStatus(QString const &Text);
    // Runs Job beside the window, its progress said as "Doing... N of M
    // files"; the window stays responsive. Its result.
    // Kind says what a quit does to it; with Cancellable the user may stop it.
    bool RunWork(QString const &Doing, CLASS_FILE_WORK::T_JOB const &Job, T_WORK_KIND Kind, bool Cancellable = false);
    // The status line of the file work's progress.
    void ShowProgress(int Done, int Total, QString const &Phase);
    // Waits until Done, at most TimeoutMs, serving the window meanwhile
    // (painted; a close or a quit signal noted, other input dropped) unless
    // the back end goes with its window; Done's last answer.
    bool WaitWhileStopping(std::function<bool()> const &Done, int TimeoutMs);
    // What a stop says, and whether it is a loss.
    static bool IsLoss(QString const &Why);
    // Whether it only tells what the stop kept in the store's log (an
    // information, not a warning).
    static bool IsNote(QString const &Why);
    // The settings StandardError says the stop kept in the store's log,
    // in the launcher's words ("1 setting is kept in its store's log, the
    // disk being full: ..."); empty when none.
    static QString KeptText(QByteArray const &StandardError);
    // A stop's status line, on the standard error too after a quit signal.
    void ShowStopStatus(QString const &Text);
    // Another request while file work runs: said, and refused.
    bool RefusedWhileWorking();
    // A request that reached the back end while a stop serves the window
    // (queued before it began): dropped, as the stop drops the input.
    bool HeldByAStop() const;
    // The settings.ini entries of session Index ("GROUP/KEY"), its chassis
    // and ports set as they are written.
    QList<QPair<QString, QVariant>> SettingsValues(int Index);
    static bool WriteSettings(QString const &Path, QList<QPair<QString, QVariant>> const &Values);
    // A private folder of the sessions root for a copy being made.
    static QString StagingFolder(QString const &Kind);

    CLASS_MAIN_WINDOW_IF *Window;
    QString ApplicationFolder;
    QSettings *VersionSettings = nullptr;
    QList<T_SESSION *> SessionList;
    CLASS_TRV_VERSION_INFO *Versions = nullptr;
    // What stops leave unsaid goes to the standard error, not a box.
    bool Quiet = false;
    // The back end goes with its window: the window is not asked anything.
    bool Ending = false;
    CLASS_FILE_WORK *Work = nullptr;
    QString WorkText;
    T_WORK_KIND WorkKind = WORK_FINISHED;
    // Its progress as last shown, and what a quit waiting for it says first.
    QString WorkLine;
    QString QuitLead;
    int ShownDone = -1;
    QString ShownPhase;
    QString WorkVerb;
    // A quit was asked: what stops lose from now on sets LostAtQuit.
    bool Quitting = false;
    bool LostAtQuit = false;
    // The session a Stop is stopping, and what its status line says first
    // once a close waits for it.
    QString StoppingName;
    QString StopLead;
    QList<std::function<void()>> AfterWork;
    bool Stopping = false;
};

#endif
