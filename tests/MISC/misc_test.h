#ifndef MISC_TEST_H
#define MISC_TEST_H

// Shared pieces of the housekeeping tests: the trace lines a piece of code
// writes, and a temporary current folder.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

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
