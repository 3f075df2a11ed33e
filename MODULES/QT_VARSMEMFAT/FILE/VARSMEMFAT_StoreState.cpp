#include "VARSMEMFAT_StoreState.h"

#include "VARSMEMFAT_BankFiles.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

#include <cstdio>

namespace
{
struct T_STORE_STATE
{
    QMutex Lock;
    int Failing = 0;
    bool Said = false;
    QString Folder;
    QString Reason;
    // Settings waiting to be stored, by folder; their sum for quick looks.
    QMap<QString, int> Waiting;
    std::atomic<int> WaitingTotal{0};
};

T_STORE_STATE &State()
{
    static T_STORE_STATE Instance;
    return Instance;
}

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
    if (Newly)
        ++S.Failing;
    S.Folder = Folder;
    S.Reason = Reason;
    if (S.Said)
        return;
    S.Said = true;
    Say("StoreFailed", __LINE__, "cannot store settings in " + Folder + ": " + Reason);
}

void VARSMEMFAT_StoreRecovered()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing > 0)
        --S.Failing;
    if (S.Failing > 0 || !S.Said)
        return;
    S.Said = false;
    Say("StoreRecovered", __LINE__, "settings stored again in " + S.Folder);
}

void VARSMEMFAT_StoreDropped()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing > 0)
        --S.Failing;
    // Nothing is left to store: the next failure is said again.
    if (S.Failing == 0)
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
    return QStringLiteral("%1 could not be stored in %2: %3").arg(Settings(S.Failing), S.Folder, S.Reason);
}

void VARSMEMFAT_NoteWaiting(QString const &Folder, int Delta)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    int &Count = S.Waiting[Folder];
    Count += Delta;
    if (Count <= 0)
        S.Waiting.remove(Folder);
    S.WaitingTotal.fetch_add(Delta);
}

int VARSMEMFAT_WaitingCount()
{
    return State().WaitingTotal.load();
}

QString VARSMEMFAT_WaitingText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    QStringList Parts;
    for (auto It = S.Waiting.cbegin(); It != S.Waiting.cend(); ++It)
        Parts.append(QStringLiteral("%1 in %2").arg(Settings(It.value()), It.key()));
    return Parts.join(QStringLiteral(", "));
}

QString VARSMEMFAT_WaitingUnstoredText(QString const &Reason)
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    int Count = 0;
    for (int const Waiting : qAsConst(S.Waiting))
        Count += Waiting;
    if (Count <= 0)
        return QString();
    QStringList const Folders = S.Waiting.keys();
    return QStringLiteral("%1 could not be stored in %2: %3").arg(Settings(Count), Folders.join(", "), Reason);
}
