#ifndef TRACES_CLASSWORKERFILE_H
#define TRACES_CLASSWORKERFILE_H

// Trace worker owning the files of one program or device: a numbered pair of
// files (errors, information) per run, CURRENT_*.lnk links to the files in
// use (a link is made once its file exists), a three-line header, switching
// to suffixed files, and deletion of the oldest files when the folder holds
// too many runs or grows past a byte limit.

#include "TRACES_ClassWorker.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class CLASS_WORKER_FILE : public CLASS_WORKER
{
    Q_OBJECT
public:
    // When the CURRENT_*.lnk links of the new run are set (the info file's
    // made, the previous run's error link removed): by the constructor, or by
    // the first event of the worker's thread. Either way the error file's
    // link, and after a switch both links, are made by the first line
    // written into the file.
    enum T_LINKS
    {
        LINKS_NOW,
        LINKS_IN_WORKER_THREAD
    };

    CLASS_WORKER_FILE(QString const &FolderPath, QString const &Name, TRACES_ErrorCallback ErrorCallback,
                      TRACES_RotationCallback RotationCallback, unsigned int RotationInterval,
                      TRACES_FileNumberFunction FileNumberFunction, QObject *Parent = nullptr,
                      T_LINKS Links = LINKS_NOW);
    ~CLASS_WORKER_FILE() override;

    // Runs > 0: first keeps only the newest Runs runs (ClearFolderToRuns).
    void DeleteToSize(qint64 Limit, unsigned int Runs = 0) override;
    // The same cut-back, made by the worker's thread before it writes the
    // lines queued after this call, with no report when the folder stays
    // over the limit.
    void DeleteToSizeInThread(qint64 Limit, unsigned int Runs = 0);
    int GetWorkerType() const override { return 0; }

    void SwitchToNewFile();
    bool ClearToSizeInPrefix(quint64 Limit) const;
    bool ClearToSizeInSuffix(quint64 Limit) const;

    QString const &GetFolderPath() const { return FolderPath; }
    QString GetCurrentInfoFilePath() const;
    QString GetCurrentErrorFilePath() const;

    // Deletion passes on any trace folder: older runs by their leading number,
    // then older switch files by their suffix. True when the folder ends under
    // the limit.
    static bool ClearFolderToSizeInPrefix(QString const &Folder, quint64 Limit);
    static bool ClearFolderToSizeInSuffix(QString const &Folder, quint64 Limit);
    // Deletes the files of the runs older than the newest Runs (0: none), by
    // leading number, and the empty files of every run but the newest (the
    // run in use). Names without a leading number are left alone.
    static void ClearFolderToRuns(QString const &Folder, unsigned int Runs);
    // Bytes held by the folder's visible entries, subfolders included;
    // symbolic links are not followed and count for nothing.
    static quint64 FolderSize(QString const &Folder);

protected:
    void InitTrace() override;
    // Lines for one file in one write.
    void WriteLines(T_QUEUE const &Lines) override;

private:
    // The run count pass when Runs > 0, then both byte passes: true when the
    // folder ends under Limit.
    bool ClearToSize(qint64 Limit, unsigned int Runs) const;
    // Points each link not made yet at its file in use when that file
    // exists, and removes it otherwise: no link names a missing file.
    void LinkCurrentFiles();

    QString FolderPath;
    QString AbsFolderPath;
    mutable QRecursiveMutex Lock;
    QString InfoFilePath;
    QString ErrorFilePath;
    QString CurrentInfoFilePath;
    QString CurrentErrorFilePath;
    quint32 InfoSwitchNumber = 0;
    quint32 ErrorSwitchNumber = 0;
    // The link names the file in use (made since the run began or the last switch).
    bool InfoLinked = false;
    bool ErrorLinked = false;
    TRACES_FileNumberFunction FileNumberFunction;
    T_LINKS Links;
    // The trace files this run made: one removed since is not made again
    // (its folder may be on its way out, and a file made meanwhile would
    // keep that removal from ending); its lines are dropped.
    QStringList MadeFiles;
};

// Worker of a deported trace folder: the same files, reported as type 1.
class CLASS_WORKER_DEPORT : public CLASS_WORKER_FILE
{
    Q_OBJECT
public:
    using CLASS_WORKER_FILE::CLASS_WORKER_FILE;
    int GetWorkerType() const override { return 1; }
};

#endif
