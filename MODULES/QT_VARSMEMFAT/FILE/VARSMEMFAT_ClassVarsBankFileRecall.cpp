// The file bank's recall: each variable's stored copy translated onto the
// live variable (its values, its indexes and enumerations as they are now),
// then the end of the recall.
#include "VARSMEMFAT_ClassVarsBankFile.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassAbstractVarsMemInfo.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_DescriptionSet.h"

#include <QMutexLocker>
#include <QTimer>

using namespace BankFile;

// Brings stored copies into the live variables, then closes the recall. LoadAll must have filled
// StoredCopies first; RecallVar picks a variable's copy by its identifier in this bank and hands
// it to the same-index or the other-index path. Values are translated and read under the INTERNAL
// source but written under the bank's own Sources. Variables whose content may now differ from
// their file are marked for saving, and RecallDone, called after the recalls, deletes the copies
// and starts the timer for that pending work.
static QStringList const InternalSources{QStringLiteral("INTERNAL")};

// Relies on both variables sharing one linear numbering, so index i serves for both. Only the
// stored items that differ from their default are copied; Var is not reset, so its other items
// keep the values they have. RecallVar calls this with Lock held.
bool CLASS_VARS_BANK_FILE::RecallSameIndexes(CLASS_VARS *Var, CLASS_VARS *Stored)
{
    int const Position = PositionOf(Var);
    bool MustSave = false;
    for (int i : Stored->GetAllLinearIndexDifferentsFromDefault(QString()))
    {
        QVariant const Value = TranslateVarValue(Var, Stored, i, i, InternalSources);
        // A value with no valid translation leaves the live item as it is, and does not fail the
        // recall.
        if (!Value.isValid())
            continue;
        // Compared before LinearSet, since afterwards the two would match. With 5 stored, a live 5
        // asks for no save, while a live 3 becomes 5 and marks the variable.
        if (Var->LinearGetValue(InternalSources, i, QString()) != Value)
            MustSave = true;
        Var->LinearSet(Sources, Value, i, QString());
    }
    if (MustSave && Position >= 0)
        MarkSavePending(Position);
    return true;
}

// Rebuilds Var from its reset state, placing each stored item by its dimension positions because
// linear indexes no longer correspond. Items without a live counterpart are dropped, and live
// items without a stored one keep their reset value. A false result can leave Var partly filled.
bool CLASS_VARS_BANK_FILE::RecallOtherIndexes(CLASS_VARS *Var, CLASS_VARS *Stored)
{
    int const Position = PositionOf(Var);
    Var->ResetVar(Sources);
    bool Result = true;
    bool MustSave = false;
    for (int k = 0; k < Stored->GetItemCount(); ++k)
    {
        std::vector<int> Positions;
        Stored->GetIndexInList(k, Positions);
        if (Var->GetIndex() != nullptr && Stored->GetIndex() != nullptr)
        {
            bool Skip = false;
            // Rewrites Positions in place from the stored indexes to the live ones. Without an
            // index on both sides this is passed over and the stored positions are used unchanged.
            if (!TranslateVarDimensionsValuesIfIndexDifferent(Var, Stored, Positions, Skip))
            {
                Result = false;
                // Items already written stay, and the save below is still requested for them.
                break;
            }
            if (Skip)
                continue;
        }
        bool Ok = false;
        int const LiveIndex = Var->GetLinearIndex(Positions, &Ok);
        if (!Ok || !Var->VerifyLinearIndex(LiveIndex))
            continue;
        QVariant const Value = TranslateVarValue(Var, Stored, LiveIndex, k, InternalSources);
        // Set without comparing values, even when the translation is invalid: the stored layout
        // differs from the live one, so the file has to be rewritten once an item finds a place.
        MustSave = true;
        if (Value.isValid())
            Var->LinearSet(Sources, Value, LiveIndex, QString());
    }
    if (MustSave && Position >= 0)
        MarkSavePending(Position);
    return Result;
}

bool CLASS_VARS_BANK_FILE::RecallVar(CLASS_VARS *Var)
{
    QMutexLocker Locker(&Lock);
    bool Result = false;
    if (!VarFolderUsable || Var == nullptr)
    {
    }
    else if (Var->GetMemInfo() == nullptr)
        TraceError("RecallVar", __LINE__, "Can't recall variable " + Var->GetVarName() + " because it has no MemInfo");
    else if (Var->GetMemInfo()->GetIdentifier(GetBankName()) == -1)
        TraceError("RecallVar", __LINE__,
                   "Can't recall variable " + Var->GetVarName() +
                       " because it has not been identified with this EEPROM bank " + GetBankName());
    else
    {
        int const Id = Var->GetMemInfo()->GetIdentifier(GetBankName());
        CLASS_VARS *Stored = Id < StoredCopies.size() ? StoredCopies.at(Id) : nullptr;
        // Nothing stored counts as success: the variable keeps its current values.
        if (Stored == nullptr)
            Result = true;
        else
        {
            if (RecallCallback)
            {
                QList<CLASS_VARS *> Written;
                // Runs before the indexes are compared, as the callback receives the stored copy
                // itself and may change it. It lists in Written the other variables it set; those
                // belonging to this bank are marked for saving, null or foreign ones ignored.
                RecallCallback(Stored, Written);
                for (CLASS_VARS *Other : qAsConst(Written))
                {
                    int const Position = Other != nullptr ? PositionOf(Other) : -1;
                    if (Position >= 0)
                        MarkSavePending(Position);
                }
            }
            bool SameDimCount = false;
            bool SameIndexes = false;
            GetSameIndexesStatus(Var, Stored, SameDimCount, SameIndexes);
            // A different number of dimensions cannot be mapped, so the copy is not applied.
            if (!SameDimCount)
                Result = false;
            else if (SameIndexes)
                Result = RecallSameIndexes(Var, Stored);
            else
                Result = RecallOtherIndexes(Var, Stored);
        }
    }
    emit RecallVarIsDone(GetBankName(), Result);
    return Result;
}

bool CLASS_VARS_BANK_FILE::RecallDone()
{
    // LoadAll makes this same check, so it is repeated only when no load ran.
    if (!LoadDone && VarFolderUsable && GetSaveTypeFromIniFile() == SAVE_TYPE_NONE)
    {
        LeftUntouched = true;
        TraceError("RecallDone", __LINE__,
                   "Bank " + GetBankName() + " has no usable save type in " + VarFolder.absolutePath() +
                       "/Version.ini: the bank is not written during this run");
    }
    {
        // Held for this block alone: Lock is taken again below, and a second lock by the same
        // thread would deadlock.
        QMutexLocker Locker(&Lock);
        ClearStored();
    }
    if (!LeftUntouched)
    {
        SetBankValidity(true);
        QList<CLASS_VARS_ENUM const *> Enums;
        QList<CLASS_VARS_DIM const *> Dims;
        QList<CLASS_VARS_INDEX const *> Indexes;
        GetDimIndexEnumFromVarsList(Vars, Enums, Dims, Indexes);
        // The descriptions are written by the bank's thread once it runs,
        // off the start-up path, after a new Version.ini (below) and behind
        // every setting asked for; with those of the other banks of the
        // same folder, as one set.
        if (DimFolderUsable)
        {
            DescriptionSet = BankFile::T_DESCRIPTION_SET::For(*DimParent, DimLeaf);
            BankFile::AskDescriptions(*DescriptionSet, Enums, Dims, Indexes, Forms, static_cast<int>(SaveType));
            QMutexLocker Locker(&Lock);
            DescriptionsPending = true;
        }
        QMutexLocker Locker(&Lock);
        LeftoversPending = (VarParent && BankFile::HasLeftovers(*VarParent, VarLeaf)) ||
                           (DimParent && BankFile::HasLeftovers(*DimParent, DimLeaf));
    }
    // Read before WriteVersionAndSaveType replaces it, so that the signal carries the version that
    // last wrote the bank, or 0.0.0 when none is known.
    QString OldVersion = VarFolderUsable ? GetVersionFromIniFile() : QString();
    if (OldVersion.isEmpty())
        OldVersion = QStringLiteral("0.0.0");
    // Emitted with Lock released, so a directly connected slot can call bank methods that take it.
    emit SIGNAL_RecallDone(OldVersion, SavedDimensionsUsed);
    if (!LeftUntouched && VarFolderUsable)
        WriteVersionAndSaveType();
    // Saves marked during load and recall, and the descriptions, run once
    // the bank has its event loop.
    if (GetBankValidity() && (SavePending.contains(true) || DescriptionsPending || LeftoversPending))
        SaveTimer->start(100);
    return true;
}
