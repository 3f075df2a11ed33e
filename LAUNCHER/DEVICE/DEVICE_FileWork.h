#ifndef DEVICE_FILEWORK_H
#define DEVICE_FILEWORK_H

// File work of the launcher (copying, removing, archiving sessions) run on a
// thread of its own while the window's events are served: the window stays
// responsive on a slow disk, says how far the work is, and a quit can cancel
// it between two files.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CLASS_FILE_WORK : public QObject
{
    Q_OBJECT
public:
    typedef std::function<bool(CLASS_FILE_WORK &)> T_JOB;

    explicit CLASS_FILE_WORK(QObject *Parent = nullptr) : QObject(Parent) {}

    // Runs Job on a new thread and serves the calling thread's events until
    // it ends; Job's result. Not re-entered: one job at a time. A job that
    // cannot be undone (not Undoable) is not cancelled: it is finished.
    bool Run(T_JOB const &Job, bool Undoable = true);
    bool Running() const { return Busy; }

    // Asks the job to stop at its next step (it undoes what it made).
    void Cancel() { Stop = Stop || CanStop; }
    bool Cancelled() const { return Stop; }

    // From the job: Done of Total steps (files) of the phase it names,
    // delivered to the owner's thread as SIGNAL_Progress.
    void Progress(int Done, int Total, QString const &Phase = QString());
    // From the job: why it failed, for the user.
    void Fail(QString const &Why);
    QString Failure() const;

signals:
    void SIGNAL_Progress(int Done, int Total, QString const &Phase);

private:
    std::atomic<bool> Stop{false};
    bool CanStop = true;
    bool Busy = false;
    QString Why;
};

// Copies the tree Source into Target (made; a file or link already there is
// kept as it is: what the device stored under a resource's name), every
// file written then made durable at once: one sync of the file system
// (syncfs), or where that sync does not reach the storage (FUSE) each file
// and folder synced after all are written. A link in Source is refused, as a
// failure. Progress is told per file (Done counts on from Done0 of Total).
// False on a failure (told to Work) or a cancel.
bool DEVICE_CopyTree(QString const &Source, QString const &Target, CLASS_FILE_WORK &Work, int Done0 = 0,
                     int Total = -1);

// Makes Files and Folders durable: one syncfs, or each synced on FUSE.
// Cancelled between two syncs when Work is given.
bool DEVICE_SyncPaths(QStringList const &Files, QStringList const &Folders, CLASS_FILE_WORK *Work = nullptr);

#endif
