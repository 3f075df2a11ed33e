/*
 * Gives the screen tests one catalogue per process and short ways to write, read and reset its
 * variables and to collect trace messages. Catalogue must run before the variables are used.
 * Handlers may be queued, so a test writes with Set, calls Settle and then reads; a
 * CHANGE_RECORDER created before the write keeps the values passed through in between.
 */
#include "screen_fixture.h"

#include "drxcatalogue.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

#include <QCoreApplication>
#include <QDir>

namespace
{
int ErrorsSeen = 0;
int InfosSeen = 0;

// Sources every variable of the kind accepts.
QStringList const &SetupSource(CLASS_VARS const *Var)
{
    // Internal variables are written with the factory source, the others with the start-up one.
    return Var->GetVarType() == QLatin1String("VAR_TYPE_INTERNAL") ? VAR_EVT_SRC_FACTORY : VAR_EVT_SRC_INIT;
}

}

void ScreenFixture::Catalogue()
{
    static bool Built = false;
    if (Built)
        return;
    Built = true;
    DrxTest::StartTracesInPlace();

    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Callbacks |
                        DrxCatalogue::Internal);
    // Drops the messages of the build, so that a test sees just its own.
    TakeErrors();
    TakeInfos();
}

QStringList ScreenFixture::TakeErrors()
{
    // Queued handlers run first, so their messages belong to this call and not to the next.
    QCoreApplication::sendPostedEvents();
    return DrxTest::FreshTraceMessages(true, ErrorsSeen);
}

QStringList ScreenFixture::TakeInfos()
{
    QCoreApplication::sendPostedEvents();
    return DrxTest::FreshTraceMessages(false, InfosSeen);
}

void ScreenFixture::Settle()
{
    // Makes a fixed number of passes over posted events. Timers do not expire here, so a running
    // take pause survives a Settle.
    for (int Pass = 0; Pass < 20; ++Pass)
        QCoreApplication::sendPostedEvents();
}

void ScreenFixture::Set(CLASS_VARS *Var, std::vector<int> const &Index, QVariant const &Value)
{
    Var->Set(SetupSource(Var), Value, Index);
}

QVariant ScreenFixture::Get(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return Var->Get(VAR_EVT_SRC_INTERNAL, Index);
}

void ScreenFixture::Reset(QList<CLASS_VARS *> const &Vars)
{
    for (CLASS_VARS *Var : Vars)
        Var->ResetVar(SetupSource(Var));
    Settle();
}

CHANGE_RECORDER::CHANGE_RECORDER(QList<CLASS_VARS *> const &Vars)
{
    // The lambda holds this and has no context object, so Qt calls it directly at each emission
    // and cannot drop it by itself; the destructor has to disconnect it.
    for (CLASS_VARS *Var : Vars)
        Connections << QObject::connect(
            Var, &CLASS_VARS::SIGNAL_NewValueEvent,
            [this](CLASS_VARS *Changed, QStringList const &, int Index, QVariant const &Value) {
                Changes.append({Changed, Index, Value});
            });
}

CHANGE_RECORDER::~CHANGE_RECORDER()
{
    for (QMetaObject::Connection const &Connection : Connections)
        QObject::disconnect(Connection);
}

QStringList CHANGE_RECORDER::Values(CLASS_VARS *Var, int LinearIndex) const
{
    QStringList Result;
    // A negative LinearIndex takes the changes of every index of the variable.
    for (CHANGE const &Change : Changes)
        if (Change.Var == Var && (LinearIndex < 0 || Change.LinearIndex == LinearIndex))
            Result << Change.Value.toString();
    return Result;
}
