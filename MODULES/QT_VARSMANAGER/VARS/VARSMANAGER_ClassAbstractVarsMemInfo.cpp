/*
 * Keeps the bank registrations of a variable and counts the pending saves among them. PendingSaves
 * must equal the number of registrations whose SaveFlag is set, because IsBeingSaved reads that
 * atomic alone and leaves the hash untouched.
 */
#include "VARSMANAGER_ClassAbstractVarsMemInfo.h"

CLASS_ABSTRACT_VARSMEM_INFO::CLASS_ABSTRACT_VARSMEM_INFO(bool ProtectedArg) : Protected(ProtectedArg) {}

CLASS_ABSTRACT_VARSMEM_INFO::~CLASS_ABSTRACT_VARSMEM_INFO() = default;

void CLASS_ABSTRACT_VARSMEM_INFO::Register(QString const &Bank, int Identifier)
{
    // Registering a bank again starts afresh, with any pending save of the old entry taken off the
    // count first.
    Unregister(Bank);
    _BANK_MEM_INFO Info;
    Info.Identifier = Identifier;
    Registrations.insert(Bank, Info);
}

void CLASS_ABSTRACT_VARSMEM_INFO::Unregister(QString const &Bank)
{
    auto It = Registrations.find(Bank);
    if (It == Registrations.end())
        return;
    if (It->SaveFlag)
        PendingSaves.fetch_sub(1, std::memory_order_acq_rel);
    Registrations.erase(It);
}

int CLASS_ABSTRACT_VARSMEM_INFO::GetIdentifier(QString const &Bank) const
{
    auto It = Registrations.constFind(Bank);
    return It == Registrations.constEnd() ? -1 : It->Identifier;
}

void CLASS_ABSTRACT_VARSMEM_INFO::SetSaveFlag(QString const &Bank, bool Flag)
{
    auto It = Registrations.find(Bank);
    // Only a real change is counted, so setting a flag twice adds one and not two.
    if (It == Registrations.end() || It->SaveFlag == Flag)
        return;
    It->SaveFlag = Flag;
    PendingSaves.fetch_add(Flag ? 1 : -1, std::memory_order_acq_rel);
}
