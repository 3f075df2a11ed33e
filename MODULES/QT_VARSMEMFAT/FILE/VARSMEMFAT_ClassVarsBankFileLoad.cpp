// The file bank's load: the descriptions and the variables' stored copies
// read from the bank's folders, the folders that serve no variable left to
// age.
#include "VARSMEMFAT_ClassVarsBankFile.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMEMFAT_BankFiles.h"
#include "VARSMEMFAT_BankFolderRead.h"
#include "VARSMEMFAT_ClassDescriptionForms.h"
#include "VARSMEMFAT_FolderListing.h"
#include "VARSMEMFAT_StoreOps.h"

#include <QFile>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QThread>

#include <memory>
#include <vector>

using namespace BankFile;

// The decoded content of file I of a folder read; false when the file is not
// valid. The first file was read with the folder, its error lines written
// now; the others (older files, rarely needed) are read now.
static bool CandidateJson(T_STORED_FOLDER const &Item, int I, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                          QJsonObject &Json)
{
    if (I == 0)
    {
        for (QString const &Text : Item.Traces)
            WriteTraceError(Text);
        if (!Item.FirstValid)
            return false;
        Json = Item.FirstJson;
        return true;
    }
    QString const File = Item.Path() + "/" + Item.Files.at(I);
    QByteArray Content;
    if (!ReadValidFile(File, Item.Files.at(I), File, Content))
        return false;
    Json = DecodeStored(File, Content, SaveType);
    return true;
}

// A description folder read whose first file is the form of a known
// object gives that object when Accept says that decoding the form would
// resolve its references to the very objects it holds; otherwise the form is
// decoded like any file.
template <typename OBJ, typename BUILD, typename ACCEPT>
static bool LoadDescriptionKind(bool FolderExists, std::vector<T_STORED_FOLDER> const &Items, size_t First, size_t Last,
                                QHash<QString, OBJ const *> &Table, QSet<void const *> &Known,
                                CLASS_VARS_DESCRIPTION_FORMS const *Forms, CLASS_VARS_BANK_FILE::T_SAVE_TYPE SaveType,
                                BUILD Build, ACCEPT Accept, char const *FailText, int Line)
{
    if (!FolderExists)
        return true;
    auto const Keep = [&Table, &Known](OBJ const *Object, bool Owned) {
        OBJ const *Previous = Table.value(Object->GetName(), nullptr);
        if (Previous != nullptr && !Known.contains(Previous))
            delete Previous;
        Table.insert(Object->GetName(), Object);
        if (!Owned)
            Known.insert(Object);
    };
    for (size_t Position = First; Position < Last; ++Position)
    {
        T_STORED_FOLDER const &Item = Items[Position];
        bool Loaded = false;
        for (int I = 0; I < Item.Files.size(); ++I)
        {
            QJsonObject Json;
            if (I == 0 && Item.FirstIsForm)
            {
                QByteArray const *Form = nullptr;
                OBJ const *Object = Forms->Find<OBJ>(Item.Name, &Form);
                if (Object != nullptr && Accept(Object))
                {
                    Keep(Object, false);
                    Loaded = true;
                    break;
                }
                Json = DecodeStored(Item.Path() + "/" + Item.Files.first(), *Item.Form, SaveType);
            }
            else if (!CandidateJson(Item, I, SaveType, Json))
                continue;
            OBJ *Object = Build(Json);
            if (Object->IsValid())
            {
                Keep(Object, true);
                Loaded = true;
                break;
            }
            delete Object;
        }
        if (!Loaded)
        {
            TraceError("LoadAllDimensions", Line, QString::fromLatin1(FailText) + Item.Path());
            return false;
        }
    }
    return true;
}

namespace
{
// Table of the stored descriptions with, for each name none is stored of,
// the live one.
template <typename OBJ>
QHash<QString, OBJ const *> WithLive(QHash<QString, OBJ const *> const &Stored, QHash<QString, OBJ const *> const &Live)
{
    QHash<QString, OBJ const *> All = Stored;
    for (auto It = Live.cbegin(); It != Live.cend(); ++It)
        if (It.value() != nullptr && !All.contains(It.key()))
            All.insert(It.key(), It.value());
    return All;
}
}

bool CLASS_VARS_BANK_FILE::LoadAllDimensions(T_SAVE_TYPE Type)
{
    if (!DimFolderUsable)
        return false;
    if (!Descriptions)
        Descriptions = std::make_shared<T_STORED_DESCRIPTIONS>();
    T_STORED_DESCRIPTIONS *Into = Descriptions.get();
    CLASS_VARS_DESCRIPTION_FORMS const *const Known =
        Forms != nullptr && Forms->GetSaveType() == Type ? Forms : nullptr;
    // The live catalogue stands for any name that has no stored description.
    QHash<QString, CLASS_VARS_ENUM const *> const LiveEnums =
        LiveEnumList != nullptr ? *LiveEnumList : QHash<QString, CLASS_VARS_ENUM const *>();
    QHash<QString, CLASS_VARS_INDEX const *> const LiveIndexes =
        LiveIndexList != nullptr ? *LiveIndexList : QHash<QString, CLASS_VARS_INDEX const *>();
    QHash<QString, CLASS_VARS_DIM const *> LiveDims;
    for (CLASS_VARS_INDEX const *Index : LiveIndexes)
        for (unsigned int I = 0; Index != nullptr && I < Index->GetNumberOfDimensions(); ++I)
            if (CLASS_VARS_DIM const *Dim = Index->GetDim(I))
                LiveDims.insert(Dim->GetName(), Dim);
    // The three kinds' folders, read together; then built kind by kind.
    T_DESCRIPTION_READ Read(*DimParent, DimLeaf, DimParent->PathNow() + "/" + QFile::decodeName(DimLeaf));
    bool const *const Exists = Read.Exists;
    size_t const *const Ends = Read.Ends;
    std::vector<T_STORED_FOLDER> &Items = Read.Items;
    Into->AnyStored = !Items.empty();
    for (int Kind = 0; Kind < 3; ++Kind)
        for (size_t Position = Kind == 0 ? 0 : Ends[Kind - 1]; Position < Ends[Kind]; ++Position)
        {
            T_STORED_FOLDER &Item = Items[Position];
            if (Known != nullptr && Kind == 0)
                Known->Find<CLASS_VARS_ENUM>(Item.Name, &Item.Form);
            else if (Known != nullptr && Kind == 1)
                Known->Find<CLASS_VARS_DIM>(Item.Name, &Item.Form);
            else if (Known != nullptr)
                Known->Find<CLASS_VARS_INDEX>(Item.Name, &Item.Form);
            // Files that are not the forms are decoded.
            Settle(Item, Type);
        }
    if (!LoadDescriptionKind(
            Exists[0], Items, 0, Ends[0], Into->Enums, Into->Known, Known, Type,
            [](QJsonObject const &Json) { return new CLASS_VARS_ENUM(Json); },
            [](CLASS_VARS_ENUM const *) { return true; }, "Error when loading the enum file at path: ", __LINE__))
        return false;
    QHash<QString, CLASS_VARS_ENUM const *> const AllEnums = WithLive(Into->Enums, LiveEnums);
    if (!LoadDescriptionKind(
            Exists[1], Items, Ends[0], Ends[1], Into->Dims, Into->Known, Known, Type,
            [&AllEnums](QJsonObject const &Json) { return new CLASS_VARS_DIM(Json, &AllEnums); },
            [&AllEnums](CLASS_VARS_DIM const *Dim) {
                // Decoding looks the enumeration up by name among those read.
                CLASS_VARS_ENUM const *Enum = Dim->GetEnum();
                return Enum == nullptr || AllEnums.value(Enum->GetName(), nullptr) == Enum;
            },
            "Error when loading the dim file at path: ", __LINE__))
        return false;
    QHash<QString, CLASS_VARS_DIM const *> const AllDims = WithLive(Into->Dims, LiveDims);
    if (!LoadDescriptionKind(
            Exists[2], Items, Ends[1], Ends[2], Into->Indexes, Into->Known, Known, Type,
            [&AllDims](QJsonObject const &Json) { return new CLASS_VARS_INDEX(Json, &AllDims); },
            [&AllDims](CLASS_VARS_INDEX const *Index) {
                // Decoding looks every dimension up by name among those read,
                // and gives no translation functions.
                if (Index->GetExtToInternFct() != nullptr || Index->GetIntToExternFct() != nullptr)
                    return false;
                for (unsigned int I = 0; I < Index->GetNumberOfDimensions(); ++I)
                    if (AllDims.value(Index->GetDim(I)->GetName(), nullptr) != Index->GetDim(I))
                        return false;
                return true;
            },
            "Error when loading the index file at path: ", __LINE__))
        return false;
    Into->AllEnums = AllEnums;
    Into->AllIndexes = WithLive(Into->Indexes, LiveIndexes);
    return true;
}

bool CLASS_VARS_BANK_FILE::LoadAll(QHash<QString, CLASS_VARS_INDEX const *> const *IndexList,
                                   QHash<QString, CLASS_VARS_ENUM const *> const *EnumList)
{
    QMutexLocker Locker(&Lock);
    LoadDone = true;
    LiveIndexList = IndexList;
    LiveEnumList = EnumList;
    if (!VarFolderUsable)
    {
        emit LoadAllIsDone(GetBankName(), true);
        return false;
    }
    T_SAVE_TYPE const Type = GetSaveTypeFromIniFile();
    if (Type == SAVE_TYPE_NONE)
    {
        // Whatever wrote this bank, its files are kept exactly as they are.
        LeftUntouched = true;
        TraceError("LoadAll", __LINE__,
                   "Bank " + GetBankName() + " has no usable save type in " + StoreFolderNow() +
                       "/Version.ini: nothing loaded, nothing deleted, the bank is not written during this run");
        emit LoadAllIsDone(GetBankName(), true);
        return true;
    }
    // What the last run left in its journal goes into the files first.
    ReplayJournal();
    // Stored copies of an earlier load keep the descriptions they point at.
    if (Descriptions)
        EarlierDescriptions.append(std::move(Descriptions));
    std::shared_ptr<T_STORED_DESCRIPTIONS> Shared;
    if (DescriptionsSource != nullptr)
    {
        QMutexLocker SourceLocker(&DescriptionsSource->Lock);
        Shared = DescriptionsSource->Descriptions;
    }
    if (Shared && Shared->FolderPath == DimFolder.absolutePath() && Shared->Type == Type &&
        DescriptionsSource->LiveIndexList == IndexList && DescriptionsSource->LiveEnumList == EnumList)
    {
        // The same lines as a load of its own would write.
        Descriptions = Shared;
        for (QString const &Text : qAsConst(Shared->Traces))
            QvTracesLevelError(Text, TRACES_MESSAGE_TYPE_MESSAGE);
    }
    else
    {
        QStringList Traces;
        QStringList *const Outer = TraceCapture;
        TraceCapture = &Traces;
        bool const Usable = LoadAllDimensions(Type);
        TraceCapture = Outer;
        if (Descriptions)
        {
            Descriptions->FolderPath = DimFolder.absolutePath();
            Descriptions->Type = Type;
            Descriptions->Usable = Usable;
            Descriptions->Traces = Traces;
        }
    }
    // The stored descriptions where there are some, each name the live
    // catalogue's where none is stored; all of them the live catalogue's
    // where one of them cannot be used.
    bool const Usable = Descriptions && Descriptions->Usable;
    SavedDimensionsUsed = Usable && Descriptions->AnyStored;
    QHash<QString, CLASS_VARS_INDEX const *> const *Indexes = Usable ? &Descriptions->AllIndexes : IndexList;
    QHash<QString, CLASS_VARS_ENUM const *> const *Enums = Usable ? &Descriptions->AllEnums : EnumList;

    QString const Parent = StoreFolderNow();
    std::vector<T_STORED_FOLDER> Items;
    T_FOLDER const Opened(VarHeld->Fd(), ".");
    AppendFolders(Items, Opened.Fd, &Parent, BankFolder_ListEntries(Opened.Fd, true));
    // A folder is only ever recalled into the variable it is named after.
    // Every folder is read before any is deleted (a folder may be a link
    // into another).
    for (T_STORED_FOLDER &Item : Items)
        if (PositionByFolder.contains(Item.Name))
        {
            ReadAndDecode(Item, Type);
            MakeStored(Item, Indexes, Enums);
        }
    for (T_STORED_FOLDER &Item : Items)
    {
        int const Position = PositionByFolder.value(Item.Name, -1);
        if (Position < 0)
        {
            CheckVarDirForErase(*VarHeld, Item.Name, Item.Path(), GetBankName(), false);
            continue;
        }
        CLASS_VARS *Live = Vars.at(Position);
        delete StoredCopies.at(Position);
        StoredCopies[Position] = nullptr;
        for (int I = 0; I < Item.Files.size(); ++I)
        {
            QJsonObject Json;
            if (!CandidateJson(Item, I, Type, Json) || Json.isEmpty())
                continue;
            CLASS_VARS *Stored = I == 0 ? Item.FirstStored.release() : CreateVarFromJson(Json, Indexes, Enums);
            if (Stored == nullptr)
                continue;
            if (Stored->IsValid() && Stored->GetVarRevision() == Live->GetVarRevision() &&
                Stored->GetVarID() == Live->GetVarID() && Stored->GetVarName() == Live->GetVarName() &&
                Stored->GetItemType() == Live->GetItemType())
            {
                StoredCopies[Position] = Stored;
                break;
            }
            delete Stored;
        }
        if (StoredCopies.at(Position) == nullptr)
            CheckVarDirForErase(*VarHeld, Item.Name, Item.Path(), GetBankName(), false);
    }
    emit LoadAllIsDone(GetBankName(), true);
    return true;
}
