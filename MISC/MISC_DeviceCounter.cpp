/*
 * Counts the device's minutes of use, screen minutes and start-ups, and keeps them across runs in
 * two alternating files plus a third holding the totals at the last reset. Construction loads the
 * stored counts and adds one start-up, on a separate thread if asked. Refresh then adds elapsed
 * minutes and writes one of the two files in turn. The counts in memory are the reference, guarded
 * by one mutex; public methods take it through Counters(), which first waits for the start-up
 * work. Figures since the last reset are differences from the third file.
 */
#include "MISC_DeviceCounter.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_SessionFolder.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

#include <cstring>

namespace
{
QString const Folder = QStringLiteral("QV_INTERNAL/DeviceCounter/");
QString const KeyTimeTotal = QStringLiteral("DEVICE_COUNTER_TIME_TOTAL");
QString const KeyScreenTime = QStringLiteral("DEVICE_COUNTER_SCREEN_TIME");
QString const KeyCyclesTotal = QStringLiteral("DEVICE_COUNTER_CYCLES_TOTAL");
QString const KeyTimeBeforeReset = QStringLiteral("DEVICE_COUNTER_TIME_BEFORE_LAST_RESET");
QString const KeyCyclesBeforeReset = QStringLiteral("DEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET");

enum
{
    FROM_LAST_START = 0,
    FROM_LAST_RESET = 1,
    FROM_FACTORY = 2,
};

// The low 32 bits of a 64-bit value; missing or not a number reads as 0.
quint32 ReadKey(QSettings const &Settings, QString const &Key)
{
    bool Ok = false;
    // Going through 64 bits keeps values that do not fit 32 bits from being refused: 4294967297
    // reads as 1.
    qlonglong const Value = Settings.value(Key).toLongLong(&Ok);
    return Ok ? static_cast<quint32>(static_cast<quint64>(Value) & 0xFFFFFFFFu) : 0u;
}
}

QString CLASS_DEVICE_COUNTER::FilePath(int file)
{
    // Indexed by the FILE_ constants without a range check, so the order of the names must follow
    // their values.
    static char const *const Names[] = {"DeviceCounterReset.ini", "DeviceCounterCurrent.ini",
                                        "DeviceCounterCurrentBackup.ini"};
    return Folder + QLatin1String(Names[file]);
}

CLASS_DEVICE_COUNTER::CLASS_DEVICE_COUNTER(QObject *parent, T_TIME_OF_DAY timeOfDayArg, bool startWritesInBackground)
    : QObject(parent), timeOfDay(timeOfDayArg ? std::move(timeOfDayArg) : [] { return QTime::currentTime(); })
{
    if (startWritesInBackground)
    {
        // Every other call waits for the writer's end (Counters); the
        // constructor does not wait for it to start.
        QThread *const Owner = thread();
        std::promise<void> Done;
        // A shared future, because any number of threads may wait on it, and more than once.
        startDone = Done.get_future().share();
        // The settings objects are created on this thread, and Qt lets an object be moved only
        // from the thread it lives in, so the move to the owner happens here, still under the
        // lock.
        startWriter = std::thread([this, Owner, Done = std::move(Done)]() mutable {
            {
                QMutexLocker Locker(&lock);
                CountStart();
                // Their later writes and update events belong to the counter's thread.
                for (QSettings *Settings : settings)
                    Settings->moveToThread(Owner);
            }
            // Signalled after the locker's scope has closed, so that the callers it wakes do not
            // find the mutex still held by this thread.
            Done.set_value();
        });
    }
    else
    {
        QMutexLocker Locker(&lock);
        CountStart();
    }
    referenceTime = timeOfDay();

    connect(xDEVICE_COUNTER_RESET_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_COUNTER::DeviceCounterReset, Qt::QueuedConnection);
    connect(xDEVICE_COUNTER_REFRESH_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, this,
            &CLASS_DEVICE_COUNTER::DeviceCounterUpdate, Qt::QueuedConnection);
}

// Runs with the lock held by the caller. It must not use Counters(): on the start-up thread that
// would wait for its own end.
void CLASS_DEVICE_COUNTER::CountStart()
{
    for (int File : {FILE_RESET, FILE_CURRENT, FILE_BACKUP})
        settings[File] = new QSettings(FilePath(File), QSettings::IniFormat);
    for (int File : {FILE_RESET, FILE_CURRENT, FILE_BACKUP})
        if (!QFile::exists(FilePath(File)))
            WriteFile(File, true);
    // Comes before the comparison, which needs readable files. A file rebuilt here carries the
    // counts from before any load, so an intact twin with a larger total still wins.
    for (int File : {FILE_RESET, FILE_CURRENT, FILE_BACKUP})
        RepairFile(File);

    // Refresh writes the files in turn, so one may be behind; the larger total is the newer. With
    // 120 in the current file and 121 in the backup, the backup is loaded and copied over the
    // current one. Equal totals take the backup.
    if (ReadKey(*settings[FILE_CURRENT], KeyTimeTotal) > ReadKey(*settings[FILE_BACKUP], KeyTimeTotal))
    {
        LoadCounters(FILE_CURRENT);
        WriteCounters(FILE_BACKUP, true);
    }
    else
    {
        LoadCounters(FILE_BACKUP);
        WriteCounters(FILE_CURRENT, true);
    }
    ++cyclesTotal;
    WriteCounters(FILE_CURRENT, true);
    WriteCounters(FILE_BACKUP, true);
}

QMutex *CLASS_DEVICE_COUNTER::Counters() const
{
    // The future is valid only after a background start. Without this wait a caller could get the
    // mutex before the start-up thread and find no settings objects.
    if (startDone.valid())
        startDone.wait();
    return &lock;
}

void CLASS_DEVICE_COUNTER::WaitForStartWrites()
{
    // Two threads joining the same std::thread would be undefined behaviour; under this lock the
    // second finds it no longer joinable.
    QMutexLocker Locker(&startLock);
    if (startWriter.joinable())
        startWriter.join();
}

CLASS_DEVICE_COUNTER::~CLASS_DEVICE_COUNTER()
{
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the process.
    WaitForStartWrites();
    QMutexLocker Locker(&lock);
    for (QSettings *&Settings : settings)
    {
        delete Settings;
        Settings = nullptr;
    }
}

void CLASS_DEVICE_COUNTER::Store(QSettings &Settings)
{
    // The counts stay in memory: the next write tries again.
    if (int const Error = UTILS_StoreSettings(Settings); Error != 0)
        QvTracesLevelError(QStringLiteral("CLASS_DEVICE_COUNTER::Store: cannot store ") + Settings.fileName() + ": " +
                               QString::fromLocal8Bit(std::strerror(Error)),
                           0);
}

void CLASS_DEVICE_COUNTER::RepairFile(int file)
{
    // QSettings reads the file on first access: the status means nothing before.
    settings[file]->allKeys();
    if (settings[file]->status() == QSettings::NoError)
        return;
    // The object goes first, then the file, so the new object starts from a missing file and not
    // from the unreadable content.
    delete settings[file];
    QFile::remove(FilePath(file));
    settings[file] = new QSettings(FilePath(file), QSettings::IniFormat);
    WriteFile(file, true);
}

void CLASS_DEVICE_COUNTER::WriteFile(int file, bool withCycles)
{
    if (file == FILE_RESET)
    {
        // As WriteCounters: nothing is written into a session that has gone.
        if (UTILS_SessionFolderGone())
            return;
        // The running totals become the baseline of the last reset; they are not set to zero. Both
        // values are written whatever withCycles says.
        settings[FILE_RESET]->setValue(KeyTimeBeforeReset, timeTotal);
        settings[FILE_RESET]->setValue(KeyCyclesBeforeReset, cyclesTotal);
        Store(*settings[FILE_RESET]);
        return;
    }
    WriteCounters(file, withCycles);
}

void CLASS_DEVICE_COUNTER::WriteCounters(int file, bool withCycles)
{
    // A write makes the file's folders as needed, the session folder's too
    // (QSettings keeps the absolute path): a session folder that has gone
    // (removed, or moved away) is not made again. The counts stay in memory.
    if (UTILS_SessionFolderGone())
        return;
    QSettings &Settings = *settings[file];
    Settings.setValue(KeyTimeTotal, timeTotal);
    Settings.setValue(KeyScreenTime, screenTime);
    // Without the cycles, the number already stored under that key stays.
    if (withCycles)
        Settings.setValue(KeyCyclesTotal, cyclesTotal);
    Store(Settings);
}

void CLASS_DEVICE_COUNTER::LoadCounters(int file)
{
    QSettings const &Settings = *settings[file];
    timeTotal = ReadKey(Settings, KeyTimeTotal);
    cyclesTotal = ReadKey(Settings, KeyCyclesTotal);
    screenTime = ReadKey(Settings, KeyScreenTime);
}

bool CLASS_DEVICE_COUNTER::CopyFiles(QString const &Folder) const
{
    QMutexLocker Locker(Counters());
    return CopyStoredFiles(Folder);
}

bool CLASS_DEVICE_COUNTER::CopyStoredFiles(QString const &Folder)
{
    if (!QDir().mkpath(Folder))
        return false;
    bool Ok = true;
    for (int File : {FILE_RESET, FILE_CURRENT, FILE_BACKUP})
    {
        QFileInfo const Source(FilePath(File));
        // A missing source is skipped and does not count as a failure. QFile::copy does not
        // overwrite, so a file of the same name in the target makes the result false. The copy
        // stands before "&& Ok" so that it runs even after an earlier failure.
        if (Source.isFile())
            Ok = QFile::copy(Source.filePath(), Folder + "/" + Source.fileName()) && Ok;
    }
    return Ok;
}

void CLASS_DEVICE_COUNTER::Refresh()
{
    QMutexLocker Locker(Counters());
    QTime const Now = timeOfDay();
    int const Minutes = Now.minute() - referenceTime.minute();
    // With the reference at 10:05 and now 10:07, 2 minutes are added. Within the same minute
    // nothing changes and the reference stays.
    if (Minutes > 0)
    {
        referenceTime = Now;
        timeTotal += static_cast<quint32>(Minutes);
        uptime += static_cast<quint32>(Minutes);
        if (screenTimeOn)
            screenTime += static_cast<quint32>(Minutes);
        // Writing one file at a time leaves the other untouched if this write is interrupted. The
        // cycles are left out because they change at start-up, not here.
        WriteCounters(nextIsBackup ? FILE_BACKUP : FILE_CURRENT, false);
        nextIsBackup = !nextIsBackup;
    }
    else if (Minutes < 0)
        referenceTime = Now;
}

void CLASS_DEVICE_COUNTER::DeviceCounterUpdate(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    if (!value.toBool())
        return;
    quint32 TimeFromStart = 0;
    quint32 TimeFromReset = 0;
    quint32 CyclesFromReset = 0;
    quint32 TimeTotal = 0;
    quint32 CyclesTotal = 0;
    {
        // The figures are copied under the lock and published after its release, so code reacting
        // to the new values can call this object without blocking on it.
        QMutexLocker Locker(Counters());
        TimeFromStart = uptime;
        // A total of 500 with a baseline of 420 gives 80. The unsigned subtraction stays right
        // when the total has wrapped past 32 bits.
        TimeFromReset = timeTotal - ReadKey(*settings[FILE_RESET], KeyTimeBeforeReset);
        CyclesFromReset = cyclesTotal - ReadKey(*settings[FILE_RESET], KeyCyclesBeforeReset);
        TimeTotal = timeTotal;
        CyclesTotal = cyclesTotal;
    }
    xDEVICE_COUNTER_TIME_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, TimeFromStart, {FROM_LAST_START});
    xDEVICE_COUNTER_STARTUP_CYCLES_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, 1, {FROM_LAST_START});
    xDEVICE_COUNTER_TIME_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, TimeFromReset, {FROM_LAST_RESET});
    xDEVICE_COUNTER_STARTUP_CYCLES_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, CyclesFromReset, {FROM_LAST_RESET});
    xDEVICE_COUNTER_TIME_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, TimeTotal, {FROM_FACTORY});
    xDEVICE_COUNTER_STARTUP_CYCLES_Desc->SetVarUnsigned(VAR_EVT_SRC_INTERNAL, CyclesTotal, {FROM_FACTORY});
}

void CLASS_DEVICE_COUNTER::DeviceCounterReset(CLASS_VARS *, QStringList const &, int, QVariant const &value)
{
    if (value.toBool())
        SetResetValueIniFile();
}

quint32 CLASS_DEVICE_COUNTER::GetTimeUseTotal() const
{
    QMutexLocker Locker(Counters());
    return timeTotal;
}

quint32 CLASS_DEVICE_COUNTER::GetUptimeUse() const
{
    QMutexLocker Locker(Counters());
    return uptime;
}

quint32 CLASS_DEVICE_COUNTER::GetStartupCyclesTotal() const
{
    QMutexLocker Locker(Counters());
    return cyclesTotal;
}

quint32 CLASS_DEVICE_COUNTER::GetTimeUseBeforeLastReset() const
{
    return GetValueResetIniFile(KeyTimeBeforeReset);
}

quint32 CLASS_DEVICE_COUNTER::GetStartupCyclesBeforeLastReset() const
{
    return GetValueResetIniFile(KeyCyclesBeforeReset);
}

quint32 CLASS_DEVICE_COUNTER::GetTimeUseSinceLastReset() const
{
    QMutexLocker Locker(Counters());
    return timeTotal - ReadKey(*settings[FILE_RESET], KeyTimeBeforeReset);
}

quint32 CLASS_DEVICE_COUNTER::GetStartupCyclesSinceLastReset() const
{
    QMutexLocker Locker(Counters());
    return cyclesTotal - ReadKey(*settings[FILE_RESET], KeyCyclesBeforeReset);
}

void CLASS_DEVICE_COUNTER::GetResetValues(quint32 &time, quint32 &cycles) const
{
    // One lock for both reads, so time and cycles come from the same reset.
    QMutexLocker Locker(Counters());
    time = ReadKey(*settings[FILE_RESET], KeyTimeBeforeReset);
    cycles = ReadKey(*settings[FILE_RESET], KeyCyclesBeforeReset);
}

quint32 CLASS_DEVICE_COUNTER::GetValueResetIniFile(QString const &key) const
{
    QMutexLocker Locker(Counters());
    return ReadKey(*settings[FILE_RESET], key);
}

void CLASS_DEVICE_COUNTER::SetResetValueIniFile()
{
    QMutexLocker Locker(Counters());
    WriteFile(FILE_RESET, true);
}

void CLASS_DEVICE_COUNTER::SetCurrentValueIniFile(bool withCycles)
{
    // Writes this file whichever one Refresh would take next, and does not change that turn.
    QMutexLocker Locker(Counters());
    WriteCounters(FILE_CURRENT, withCycles);
}

void CLASS_DEVICE_COUNTER::SetCurrentValueIniFileBackup(bool withCycles)
{
    QMutexLocker Locker(Counters());
    WriteCounters(FILE_BACKUP, withCycles);
}

void CLASS_DEVICE_COUNTER::GetValueCurrentIniFile()
{
    // Replaces the totals in memory with the stored ones; the uptime of this run is kept.
    QMutexLocker Locker(Counters());
    LoadCounters(FILE_CURRENT);
}

void CLASS_DEVICE_COUNTER::GetValueCurrentIniFileBackup()
{
    QMutexLocker Locker(Counters());
    LoadCounters(FILE_BACKUP);
}

#include "moc_MISC_DeviceCounter.cpp"
