#ifndef MISC_DEVICECOUNTER_H
#define MISC_DEVICECOUNTER_H

// Usage counters: running time and screen time in minutes and start-ups,
// kept in two INI files written in turn (current and backup) and a reset
// file, published on request. Minutes are counted by the change of the
// minute of the hour (59 per hour). Main thread; the four getters the log
// export reads and the copy of the files the configuration export takes may
// be called from any thread. The files' start-up writes (each synced to disk)
// may run on a thread of their own, so that a slow disk does not hold up the
// start; every other call waits for them to end.

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
#include <future>
#include <thread>

class CLASS_VARS;
class QSettings;

class CLASS_DEVICE_COUNTER : public QObject
{
    Q_OBJECT
public:
    // The local time of day the counting reads (QTime::currentTime by default).
    typedef std::function<QTime()> T_TIME_OF_DAY;

    explicit CLASS_DEVICE_COUNTER(QObject *parent, T_TIME_OF_DAY timeOfDay = T_TIME_OF_DAY(),
                                  bool startWritesInBackground = false);
    ~CLASS_DEVICE_COUNTER() override;

    // Returns once the start-up reads and writes of the files are done and
    // their thread has ended.
    void WaitForStartWrites();

    // Copies the counter files that exist into Folder (made when missing),
    // never in the middle of a write; from any thread. False when one could
    // not be copied.
    bool CopyFiles(QString const &Folder) const;
    // The same where no counter object writes the files.
    static bool CopyStoredFiles(QString const &Folder);

    void Refresh();
    void DeviceCounterUpdate(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void DeviceCounterReset(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);

    quint32 GetTimeUseTotal() const;
    quint32 GetUptimeUse() const;
    quint32 GetStartupCyclesTotal() const;
    quint32 GetTimeUseBeforeLastReset() const;
    quint32 GetStartupCyclesBeforeLastReset() const;
    quint32 GetTimeUseSinceLastReset() const;
    quint32 GetStartupCyclesSinceLastReset() const;
    void GetResetValues(quint32 &time, quint32 &cycles) const;
    quint32 GetValueResetIniFile(QString const &key) const;
    void SetResetValueIniFile();
    void SetCurrentValueIniFile(bool withCycles);
    void SetCurrentValueIniFileBackup(bool withCycles);
    void GetValueCurrentIniFile();
    void GetValueCurrentIniFileBackup();

private:
    enum T_FILE
    {
        FILE_RESET,
        FILE_CURRENT,
        FILE_BACKUP,
    };
    static QString FilePath(int file);
    void WriteCounters(int file, bool withCycles);
    void LoadCounters(int file);
    // A file that does not read as INI is deleted and written again.
    void RepairFile(int file);
    // Writes the file and syncs it and its name; a failure is traced.
    static void Store(QSettings &Settings);
    void WriteFile(int file, bool withCycles);
    // Opens, repairs and reads the files, counts this start-up and writes
    // them; with the lock held.
    void CountStart();
    // The counters' lock, once the start-up writes are done.
    QMutex *Counters() const;

    T_TIME_OF_DAY timeOfDay;
    mutable QMutex lock;
    quint32 timeTotal = 0;
    quint32 uptime = 0;
    quint32 screenTime = 0;
    quint32 cyclesTotal = 0;
    QTime referenceTime;
    bool nextIsBackup = false;
    bool screenTimeOn = true;
    QSettings *settings[3] = {nullptr, nullptr, nullptr};
    QMutex startLock;
    std::thread startWriter;
    // Ready once the start-up writes are done; none when they ran in the constructor.
    std::shared_future<void> startDone;
};

#endif
