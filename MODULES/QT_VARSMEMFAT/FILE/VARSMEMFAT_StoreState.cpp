/*
 * Keeps process-wide counts of settings that failed, are kept in the log, wait, are in place or
 * are being filed, and turns them into messages. Calls that note a change and calls that build a
 * text take the same mutex, so a text shows one consistent moment. Failed and kept settings share
 * one flag: the first of either prints a line, and trouble is over once both counts are back at
 * zero. The counts by folder print nothing themselves and become text on request.
 */
#include "VARSMEMFAT_StoreState.h"

#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_StoreOps.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <unistd.h>

#include <cstdio>

namespace
{
struct T_STORE_STATE
{
    // Guards the fields below; WaitingTotal is changed under it too, but is read without it.
    QMutex Lock;
    int Failing = 0;
    // Settings in the log whose files could not be written.
    int Kept = 0;
    QString KeptReason;
    // Shared by failed and kept settings: set with the first line about either, cleared once
    // Failing and Kept are both 0, so that the next failure is said again.
    bool Said = false;
    // A record of the log that failed is said in its own words, once, as
    // what a stop would lose (a failed fold loses nothing).
    bool RecordSaid = false;
    QString Folder;
    QString Reason;
    // Settings waiting to be stored, by folder; their sum for quick looks.
    QMap<QString, int> Waiting;
    std::atomic<int> WaitingTotal{0};
    // Of those, the ones in place, waiting for the disk's word.
    QMap<QString, int> Placed;
    // Settings of a journal being put into their files.
    QMap<QString, int> Filing;
    // The open folder each folder is said by.
    QMap<QString, int> Named;
};

T_STORE_STATE &State()
{
    static T_STORE_STATE Instance;
    return Instance;
}

// Where Folder is now; the lock held.
QString Shown(T_STORE_STATE const &S, QString const &Folder)
{
    int const Fd = S.Named.value(Folder, -1);
    if (Fd < 0)
        return Folder;
    char Buffer[4096];
    QByteArray const Link = "/proc/self/fd/" + QByteArray::number(Fd);
    ssize_t const Got = ::readlink(Link.constData(), Buffer, sizeof Buffer - 1);
    // readlink writes no ending zero, so the length it returns bounds the text; if it fails, the
    // name the counts are kept under is shown instead.
    return Got > 0 ? QString::fromLocal8Bit(Buffer, int(Got)) : Folder;
}

// Callers hold the state's lock here and the mutex is not recursive, so nothing reached from this
// function may call back into the functions that take it.
void Say(char const *Function, int Line, QString const &Text)
{
    std::fprintf(stderr, "draxim: %s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
    BankFile::TraceError(Function, Line, Text);
}
}

void VARSMEMFAT_StoreFailed(QString const &Folder, QString const &Reason, bool Newly)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    // A further failure of the same setting changes only the folder and reason, so Failing counts
    // settings, not attempts: two settings that fail three times each give 2.
    if (Newly)
        ++S.Failing;
    S.Folder = Folder;
    S.Reason = Reason;
    if (!S.Said)
    {
        S.Said = true;
        Say("StoreFailed", __LINE__, "cannot store settings in " + Folder + ": " + Reason);
    }
    // Tested apart from Said: when a kept setting has already used up the general line, the first
    // failed record still gets its own.
    if (S.RecordSaid)
        return;
    S.RecordSaid = true;
    Say("StoreFailed", __LINE__, "the store's log in " + Folder + " cannot take settings: " + Reason);
}

void VARSMEMFAT_StoreRecovered(QString const &Folder)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing > 0)
        --S.Failing;
    if (S.Failing == 0)
        S.RecordSaid = false;
    // With Failing at 2 and Kept at 0, the first recovery leaves 1 and says nothing; the second
    // leaves 0 and prints the line.
    if (S.Failing > 0 || S.Kept > 0 || !S.Said)
        return;
    S.Said = false;
    Say("StoreRecovered", __LINE__, "settings stored again in " + Folder);
}

void VARSMEMFAT_StoreKept(QString const &Folder, QString const &Reason, int Delta)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    S.Kept = std::max(0, S.Kept + Delta);
    if (Delta > 0)
    {
        S.KeptReason = Reason;
        if (!S.Said)
        {
            S.Said = true;
            Say("StoreFailed", __LINE__, "cannot store settings in " + Folder + ": " + Reason);
        }
        return;
    }
    if (S.Failing > 0 || S.Kept > 0 || !S.Said)
        return;
    S.Said = false;
    if (!Folder.isEmpty())
        Say("StoreRecovered", __LINE__, "settings stored again in " + Folder);
}

void VARSMEMFAT_StoreDropped()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing > 0)
        --S.Failing;
    if (S.Failing == 0)
        S.RecordSaid = false;
    // Nothing is left to store: the next failure is said again.
    if (S.Failing == 0 && S.Kept == 0)
        S.Said = false;
}

namespace
{
// "1 setting", "N settings".
QString Settings(int Count)
{
    return QStringLiteral("%1 %2").arg(Count).arg(Count == 1 ? "setting" : "settings");
}
}

QString VARSMEMFAT_UnstoredText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing == 0)
        return QString();
    // One arg call fills the three places in a single pass, so a percent sign in a folder's name
    // or in the reason is not taken for a place marker.
    return QStringLiteral("%1 could not be stored in %2: %3").arg(Settings(S.Failing), S.Folder, S.Reason);
}

QString VARSMEMFAT_KeptText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Kept == 0)
        return QString();
    return S.Kept == 1 ? QStringLiteral("1 setting is kept in the store's log; the next start copies it into the "
                                        "bank files: %1")
                             .arg(S.KeptReason)
                       : QStringLiteral("%1 settings are kept in the store's log; the next start copies them into "
                                        "the bank files: %2")
                             .arg(S.Kept)
                             .arg(S.KeptReason);
}

namespace
{
// Delta more in Folder's count (gone at 0); the lock held.
void Count(QMap<QString, int> &Counts, QString const &Folder, int Delta)
{
    // A folder not yet in the map starts at 0. The reference points into the map, so the removal
    // has to be its last use.
    int &Count = Counts[Folder];
    Count += Delta;
    if (Count <= 0)
        Counts.remove(Folder);
}
}

void VARSMEMFAT_NoteWaiting(QString const &Folder, int Delta)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    Count(S.Waiting, Folder, Delta);
    S.WaitingTotal.fetch_add(Delta);
}

void VARSMEMFAT_NotePlaced(QString const &Folder, int Delta)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    Count(S.Placed, Folder, Delta);
}

void VARSMEMFAT_NameFolder(QString const &Folder, int Fd)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    // Only the number is kept, so a folder must be taken out with -1 before its descriptor is
    // closed: a reused number would show another file's path.
    if (Fd < 0)
        S.Named.remove(Folder);
    else
        S.Named.insert(Folder, Fd);
}

int VARSMEMFAT_WaitingCount()
{
    // Takes no lock, so a quick look never waits for a text being built or a message being
    // printed.
    return State().WaitingTotal.load();
}

namespace
{
// "3 settings in /a/b, 1 setting in /c"; the lock held.
QString ByFolder(T_STORE_STATE const &S, QMap<QString, int> const &Counts)
{
    QStringList Parts;
    for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
        Parts.append(QStringLiteral("%1 in %2").arg(Settings(It.value()), Shown(S, It.key())));
    return Parts.join(QStringLiteral(", "));
}
}

QString VARSMEMFAT_WaitingText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    return ByFolder(S, S.Waiting);
}

void VARSMEMFAT_NoteFiling(QString const &Folder, int Delta)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    Count(S.Filing, Folder, Delta);
}

QString VARSMEMFAT_FilingText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    return ByFolder(S, S.Filing);
}

QString VARSMEMFAT_WaitingUnstoredText(QString const &Reason, int *NotInPlace)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    int Missing = 0;
    int Unconfirmed = 0;
    QStringList MissingIn;
    QStringList UnconfirmedIn;
    for (auto It = S.Waiting.cbegin(); It != S.Waiting.cend(); ++It)
    {
        // The two counts change in separate calls, so Placed is capped at what waits. Waiting 5
        // with Placed 2 gives 3 missing and 2 unconfirmed, the folder named in both lines; waiting
        // 1 with Placed 2 gives 0 and 1.
        int const Placed = std::min(It.value(), S.Placed.value(It.key(), 0));
        if (It.value() - Placed > 0)
        {
            Missing += It.value() - Placed;
            MissingIn << Shown(S, It.key());
        }
        if (Placed > 0)
        {
            Unconfirmed += Placed;
            UnconfirmedIn << Shown(S, It.key());
        }
    }
    if (NotInPlace != nullptr)
        *NotInPlace = Missing;
    QStringList Lines;
    if (Missing > 0)
        Lines << QStringLiteral("%1 could not be stored in %2: %3")
                     .arg(Settings(Missing), MissingIn.join(QStringLiteral(", ")), Reason);
    if (Unconfirmed > 0)
        Lines << QStringLiteral("%1 may not be stored in %2: the disk had not confirmed %3 (%4)")
                     .arg(Settings(Unconfirmed), UnconfirmedIn.join(QStringLiteral(", ")),
                          QLatin1String(Unconfirmed == 1 ? "it" : "them"), Reason);
    return Lines.join(QLatin1Char('\n'));
}

void VARSMEMFAT_FreezeStores()
{
    // The state's lock is not held during this wait, so the counts can still be changed and read
    // meanwhile.
    BankFile::FreezeChanges();
}
