#ifndef MISC_TEST_H
#define MISC_TEST_H

// Shared pieces of the housekeeping tests: the trace lines a piece of code
// writes, and a temporary current folder.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace MiscTest
{
// The error (or info) trace messages, without their line prefix, written
// (errors without the variable lines "[V]")
// while F runs. The trace module is started on first use.
QStringList Errors(std::function<void()> const &F);
QStringList Infos(std::function<void()> const &F);
// Both kinds in one run.
void Traces(std::function<void()> const &F, QStringList *Errors, QStringList *Infos);

// "<Source> <Function>() Line <n> <Message>" with any line number.
bool IsLine(QString const &Line, QString const &Source, QString const &Function, QString const &Message);

void WriteFile(QString const &Path, QByteArray const &Data);

// Ends, by process id, what is left of processes started on a session folder
// (a child caught between fork and exec when its parent stopped).
void EndProcessesOf(QString const &SessionPath);

// The durability rule's syncs (UTILS_Durability) answered by the test for
// its lifetime: each is kept (a file system's sync or one file's, and the
// device it was of), answered with Error, and held until Release when Held.
struct FAKE_SYNC
{
    struct T_CALL
    {
        bool WholeFileSystem;
        dev_t Device;
    };
    explicit FAKE_SYNC(int Error = 0, bool Held = false);
    ~FAKE_SYNC();
    FAKE_SYNC(FAKE_SYNC const &) = delete;
    FAKE_SYNC &operator=(FAKE_SYNC const &) = delete;
    QList<T_CALL> Calls() const;
    void Release();

private:
    struct T_STATE;
    std::shared_ptr<T_STATE> State;
};
// The syncs seen are those the rule makes of the current folder's data,
// asked for Syncs times: one sync of its file system each time, or (a file
// system that needs it) one of each file and folder.
void VerifyRuleSyncs(FAKE_SYNC const &Sync, int Syncs);

// Makes a fresh temporary folder the current folder for its lifetime.
struct CURRENT_DIR
{
    QTemporaryDir Dir;
    QString Previous = QDir::currentPath();
    CURRENT_DIR() { QDir::setCurrent(Dir.path()); }
    ~CURRENT_DIR() { QDir::setCurrent(Previous); }
    QString Path() const { return Dir.path(); }
};
}

#endif
