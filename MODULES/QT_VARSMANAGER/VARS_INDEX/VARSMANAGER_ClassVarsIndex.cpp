/*
 * Maps one coordinate per dimension to a linear position and back, with row-major weights worked
 * out once at construction. Both constructors end in ComputeWeights, which fills Steps and
 * NumberOfItems and decides Valid. Verify folds coordinates with those steps, and GetIndexInList
 * unfolds them with the same weights and the dimensions' minimums. The dimension pointers are kept
 * but not owned, so the dimensions must outlive the index.
 */
#include "VARSMANAGER_ClassVarsIndex.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Json.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "VARSMANAGER_ClassVarsDim.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>


static char const SourcePath[] = "MODULES/QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex";

CLASS_VARS_INDEX::CLASS_VARS_INDEX(QString const &IndexName, QList<CLASS_VARS_DIM const *> const &DimList,
                                   unsigned int Rev)
    : Name(IndexName), Dims(DimList), Revision(Rev)
{
    Valid = ComputeWeights();
}

CLASS_VARS_INDEX::CLASS_VARS_INDEX(QJsonObject const &Json, QHash<QString, CLASS_VARS_DIM const *> const *DimTable)
{
    if (!Json.contains("Name") || !Json.contains("DimTab") || DimTable == nullptr)
        return;
    QString const JsonName = Json.value("Name").toString();
    unsigned int const JsonRevision = Json.contains("VerVar") ? UTILS_JsonLow32(Json.value("VerVar")) : 0;
    QJsonArray const Tab = Json.value("DimTab").toArray();
    if (Tab.isEmpty())
        return;
    QList<CLASS_VARS_DIM const *> DimList;
    for (QJsonValue const &Entry : Tab)
    {
        QJsonObject const EntryObj = Entry.toObject();
        if (EntryObj.isEmpty())
            return;
        QString const DimName = EntryObj.value("DimName").toString();
        if (DimName.isEmpty())
            return;
        CLASS_VARS_DIM const *Dim = DimTable->value(DimName, nullptr);
        if (Dim == nullptr)
            return;
        DimList.append(Dim);
    }
    // The members are set only after every entry has resolved, so a refused object leaves an index
    // without name, dimensions or steps.
    Name = JsonName;
    Revision = JsonRevision;
    Dims = DimList;
    Valid = ComputeWeights();
}

CLASS_VARS_INDEX::~CLASS_VARS_INDEX()
{
    QvTracesMakePending();
}

// The steps: each dimension's range (a missing dimension takes no value) and
// row-major weight in 32-bit arithmetic; false when the item count (a 64-bit
// product) does not fit a positive 32-bit integer or more than 255 dimensions.
bool CLASS_VARS_INDEX::ComputeWeights()
{
    int const Count = Dims.size();
    Steps.clear();
    Steps.reserve(static_cast<size_t>(Count));
    // A missing dimension gets the range 1..0, which no value satisfies, so Verify fails on it
    // without a null test.
    for (CLASS_VARS_DIM const *Dim : qAsConst(Dims))
        Steps.push_back(Dim != nullptr ? T_STEP{Dim->GetMinValue(), Dim->GetMaxValue(), 1u} : T_STEP{1, 0, 1u});
    NumberOfItems = 1;
    // The dimension count is reported in 8 bits: 300 dimensions read as 300 & 0xFF = 44, and the
    // steps are cut to the same 44 so that both agree.
    if (Count > 255)
    {
        // As many steps as GetNumberOfDimensions() counts.
        Steps.resize(GetNumberOfDimensions());
        return false;
    }
    qint64 Product = 1;
    bool Fits = true;
    // Runs from the innermost dimension outward, as each weight is the product of the sizes after
    // it. Sizes 2, 3 and 4 give the weights 12, 4 and 1, and 24 items.
    for (int i = Count - 1; i >= 0; --i)
    {
        Steps[static_cast<size_t>(i)].Weight = static_cast<unsigned int>(Product);
        qint64 const Values = Dims.at(i) != nullptr ? static_cast<qint64>(Dims.at(i)->GetMaxValue()) -
                                                          static_cast<qint64>(Dims.at(i)->GetMinValue()) + 1
                                                    : 0;
        if (Values < 1 || Dims.at(i) == nullptr)
            Fits = false;
        Product *= Values;
        // Testing after each factor keeps the 64-bit product from overflowing, since a factor is
        // at most 2^32 and the running product stays below 2^31. Going back to 1 also keeps every
        // weight at least 1, so that GetIndexInList never divides by zero.
        if (Product > 2147483647LL || Product < 1)
        {
            Fits = false;
            Product = 1;
        }
    }
    NumberOfItems = static_cast<int>(Product);
    if (!Fits)
        NumberOfItems = 0;
    return Fits;
}

CLASS_VARS_DIM const *CLASS_VARS_INDEX::GetDim(unsigned int Position) const
{
    return Position < GetNumberOfDimensions() ? Dims.at(static_cast<int>(Position)) : nullptr;
}

int CLASS_VARS_INDEX::GetDimWeight(unsigned int Position) const
{
    return Position < GetNumberOfDimensions() ? static_cast<int>(Steps[Position].Weight) : 0;
}

int CLASS_VARS_INDEX::GetLinearIndex(T_VARS_INDEX_VALUES const &Values, bool *Ok) const
{
    int Linear = 0;
    // Ok must not be null. On failure Verify may leave a partial sum in Linear; it is dropped and
    // -1 is returned instead.
    if (Verify(Values, &Linear))
    {
        *Ok = true;
        return Linear;
    }
    QvTracesLevelError(QString(SourcePath) + " GetLinearIndex() Line " + QString::number(__LINE__) +
                           " Index error for " + Name,
                       TRACES_MESSAGE_TYPE_MESSAGE);
    *Ok = false;
    return -1;
}

void CLASS_VARS_INDEX::GetIndexInList(int LinearIndex, QList<int> &Values) const
{
    // Peels off one coordinate per weight. With sizes 2, 3, 4 and minimums of 0, index 17 gives 17
    // / 12 = 1 rest 5, then 5 / 4 = 1 rest 1, then 1. The values are appended, so the caller
    // passes an empty list to get just these. LinearIndex is not checked against the item count,
    // and every dimension must be non-null.
    unsigned int Rest = static_cast<unsigned int>(LinearIndex);
    unsigned int const Count = GetNumberOfDimensions();
    for (unsigned int i = 0; i < Count; ++i)
    {
        unsigned int const Weight = Steps[i].Weight;
        // The minimum is added as unsigned so that a negative one wraps back correctly: offset 2
        // with minimum -5 gives -3.
        Values.append(static_cast<int>(Rest / Weight + static_cast<unsigned int>(Dims.at(int(i))->GetMinValue())));
        Rest %= Weight;
    }
}

// Same unfolding as the QList overload, and it appends to Values in the same way.
void CLASS_VARS_INDEX::GetIndexInList(int LinearIndex, std::vector<int> &Values) const
{
    unsigned int Rest = static_cast<unsigned int>(LinearIndex);
    unsigned int const Count = GetNumberOfDimensions();
    for (unsigned int i = 0; i < Count; ++i)
    {
        unsigned int const Weight = Steps[i].Weight;
        Values.push_back(static_cast<int>(Rest / Weight + static_cast<unsigned int>(Dims.at(int(i))->GetMinValue())));
        Rest %= Weight;
    }
}

QList<int> CLASS_VARS_INDEX::GetDimInList(CLASS_VARS_DIM const *Dim) const
{
    QList<int> Result;
    if (Dim == nullptr || !Dims.contains(Dim))
    {
        QvTracesLevelError(QString(SourcePath) + " GetDimInList() Line " + QString::number(__LINE__) + " " +
                               (Dim != nullptr ? Dim->GetName() : QString()) + " is not associated with " + Name,
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return Result;
    }
    CLASS_VARS_ENUM const *Enum = Dim->GetEnum();
    if (Enum != nullptr && Enum->GetValues() != nullptr)
    {
        // The dimension's minimum is a position in the enumeration's ordered values.
        QList<int> const Keys = Enum->GetValues()->keys();
        qint64 const First = Dim->GetMinValue();
        qint64 const Count = static_cast<qint64>(Dim->GetMaxValue()) - First + 1;
        // Positions outside the enumeration are skipped, so the result can be shorter than the
        // range: 1..3 over the keys 10, 20, 30 gives 20 and 30.
        for (qint64 Position = First; Position < First + Count && Position < Keys.size(); ++Position)
            if (Position >= 0)
                Result.append(Keys.at(static_cast<int>(Position)));
        return Result;
    }
    // The counter is 64 bits wide because an int could never pass a maximum of 2147483647, and the
    // loop would not end.
    for (qint64 Value = Dim->GetMinValue(); Value <= Dim->GetMaxValue(); ++Value)
        Result.append(static_cast<int>(Value));
    return Result;
}

template <typename LIST> bool CLASS_VARS_INDEX::SameList(LIST const &A, LIST const &B) const
{
    // Only the leading values, one per dimension, are compared. Extra values at the end are
    // ignored, while a list that is too short never matches.
    qint64 const Count = GetNumberOfDimensions();
    if (static_cast<qint64>(A.size()) < Count || static_cast<qint64>(B.size()) < Count)
        return false;
    for (qint64 i = 0; i < Count; ++i)
        if (A[static_cast<int>(i)] != B[static_cast<int>(i)])
            return false;
    return true;
}

bool CLASS_VARS_INDEX::IsSameDimensionsList(QList<int> const &A, QList<int> const &B) const
{
    return SameList(A, B);
}

bool CLASS_VARS_INDEX::IsSameDimensionsList(std::vector<int> const &A, std::vector<int> const &B) const
{
    return SameList(A, B);
}

QJsonObject CLASS_VARS_INDEX::ToJson() const
{
    QJsonObject Json;
    // A valid index has no null dimension, since ComputeWeights refuses one, so the names below
    // are read without a test.
    if (!Valid)
        return Json;
    Json.insert("Name", Name);
    Json.insert("VerVar", static_cast<double>(Revision));
    QJsonArray Tab;
    for (CLASS_VARS_DIM const *Dim : Dims)
    {
        QJsonObject Entry;
        Entry.insert("DimName", Dim->GetName());
        Tab.append(Entry);
    }
    Json.insert("DimTab", Tab);
    return Json;
}
