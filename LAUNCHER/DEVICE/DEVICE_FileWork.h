#ifndef DEVICE_FILEWORK_H
#define DEVICE_FILEWORK_H

// File work of the launcher (copying, removing, archiving sessions) run on a
// thread of its own while the window's events are served: the window stays
// responsive on a slow disk, says how far the work is, and a quit can cancel
// it between two files.

#include <QElapsedTimer>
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
    // delivered to the owner's thread as SIGNAL_Progress. Once a phase has
    // been told, the syncs that follow are told in its files (one total for
    // the whole line): as "stored" when SyncAsFiles said how, else not told.
    void Progress(int Done, int Total, QString const &Phase = QString());
    // From the job: the next sync is of Files of the Total files told last
    // (the others on the disk already); -1 once it is over.
    void SyncAsFiles(int Files, int Total);
    // From the job: why it failed, for the user.
    void Fail(QString const &Why);
    QString Failure() const;

signals:
    void SIGNAL_Progress(int Done, int Total, QString const &Phase);

private:
    std::atomic<bool> Stop{false};
    std::atomic<int> SyncFiles{-1};
    std::atomic<int> SyncTotal{0};
    std::atomic<bool> Told{false};
    // How often a step is told at most (the window repaints its line).
    static qint64 const ProgressMs = 40;
    QElapsedTimer Clock;
    std::atomic<qint64> LastTold{0};
    bool CanStop = true;
    bool Busy = false;
    QString Why;
};

struct DEVICE_T_COPY
{
    // Names directly under Source left out of the copy.
    QStringList LeftOut;
    // Target is made when missing; otherwise a Target that is gone (removed
    // under the copy) fails the copy and nothing of it is made again.
    bool MakeTarget = true;
};

// Copies the tree Source into Target (a file or link already there is kept
// as it is: what the device stored under a resource's name), every file
// written then made durable at once: one sync of the file system (syncfs),
// or where that sync does not reach the storage (FUSE) each file and folder
// synced after all are written. A link that leads to a place inside Source
// is copied as a link to the same place of the copy (relative to its
// folder, so that the copy may be renamed); a link leading out of Source
// fails the copy.
// Progress is told per file as "copy" (Done counts on from Done0 of Total).
// False on a failure (told to Work) or a cancel.
bool DEVICE_CopyTree(QString const &Source, QString const &Target, CLASS_FILE_WORK &Work, int Done0 = 0, int Total = -1,
                     DEVICE_T_COPY const &Options = DEVICE_T_COPY());

// A link of a tree: its name under the tree, its text, and the text a copy
// or an archive gives it (the way from its folder to where it leads,
// relative: the same place of the copy, wherever the copy lies).
struct DEVICE_T_LINK
{
    QString Name;
    QString Stored;
    QString Relative;
};

// The links under Tree (names in LeftOut directly under it aside), added to
// Links when given; false at the first that leads out of it, by its text or
// through another link, Why then "<name from Tree's parent>: a link to
// <target>, outside <Outside>".
bool DEVICE_TreeLinks(QString const &Tree, QString const &Outside, QStringList const &LeftOut,
                      QList<DEVICE_T_LINK> *Links, QString &Why);
// The first link under Tree that leads out of it (DEVICE_TreeLinks' Why);
// empty when none.
QString DEVICE_LinkLeadingOut(QString const &Tree, QString const &Outside, QStringList const &LeftOut = QStringList());

// Renames the folder From to To, or when To is taken (another launcher made
// it meanwhile) to To_1, To_2...: never over anything. The name given, or
// empty with the system's reason told to Work.
QString DEVICE_RenameToNew(QString const &From, QString const &To, CLASS_FILE_WORK &Work);

// Makes Files and Folders durable: one syncfs, or each synced on FUSE.
// Cancelled between two syncs when Work is given.
bool DEVICE_SyncPaths(QStringList const &Files, QStringList const &Folders, CLASS_FILE_WORK *Work = nullptr);

// Puts the file From in place as To, an older To replaced at once: a rename,
// or across file systems a copy to a hidden name beside To, synced, then
// renamed. On a failure or a cancel nothing of it is left beside To.
bool DEVICE_MoveFileInto(QString const &From, QString const &To, CLASS_FILE_WORK &Work);

#endif
