#include "VARSMEMFAT_StoreState.h"

#include "VARSMEMFAT_BankFiles.h"

#include <QMutex>
#include <QMutexLocker>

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

QString VARSMEMFAT_UnstoredText()
{
    T_STORE_STATE &S = State();
    QMutexLocker Locker(&S.Lock);
    if (S.Failing == 0)
        return QString();
    return QStringLiteral("%1 settings could not be stored in %2: %3").arg(S.Failing).arg(S.Folder, S.Reason);
}
