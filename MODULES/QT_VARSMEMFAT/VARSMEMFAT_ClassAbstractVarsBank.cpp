/*
 * Splits a request in two: it is noted at once in the caller's thread, then the work is queued to
 * the bank's own thread. By default each save is queued, and the erase note and the flush do
 * nothing.
 */
#include "VARSMEMFAT_ClassAbstractVarsBank.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"

CLASS_ABSTRACT_VARS_BANK::CLASS_ABSTRACT_VARS_BANK(QString const &Name, QObject *Parent)
    : QObject(Parent), BankName(Name)
{
    qRegisterMetaType<CLASS_VARS *>("CLASS_VARS*");
    connect(this, &CLASS_ABSTRACT_VARS_BANK::EraseVarRequest, this, &CLASS_ABSTRACT_VARS_BANK::NoteEraseRequest,
            Qt::DirectConnection);
    connect(this, &CLASS_ABSTRACT_VARS_BANK::EraseVarRequest, this, &CLASS_ABSTRACT_VARS_BANK::EraseVar,
            Qt::QueuedConnection);
}

CLASS_ABSTRACT_VARS_BANK::~CLASS_ABSTRACT_VARS_BANK() = default;

void CLASS_ABSTRACT_VARS_BANK::RequestSave(CLASS_VARS *Var)
{
    // Only the pointer is queued, so Var must still exist when the bank's event loop runs SaveVar.
    if (NoteSaveRequest(Var))
        QMetaObject::invokeMethod(
            this, [this, Var] { SaveVar(Var); }, Qt::QueuedConnection);
}

bool CLASS_ABSTRACT_VARS_BANK::NoteSaveRequest(CLASS_VARS *)
{
    return true;
}

void CLASS_ABSTRACT_VARS_BANK::NoteEraseRequest(CLASS_VARS *) {}

void CLASS_ABSTRACT_VARS_BANK::FlushPendingSaves() {}
