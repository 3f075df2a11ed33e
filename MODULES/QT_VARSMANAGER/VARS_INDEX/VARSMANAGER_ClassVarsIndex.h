#ifndef VARSMANAGER_CLASSVARSINDEX_H
#define VARSMANAGER_CLASSVARSINDEX_H

// An ordered list of dimensions (outermost first, row-major) that folds one
// value per dimension into a linear index and unfolds it again.

#include "VARSMANAGER_IndexValues.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class CLASS_VARS_DIM;
class QJsonObject;

// Rewrites a linear index in place between the internal and external numbering
// of a variable; false when it cannot translate.
typedef bool (*T_VARS_INDEX_TRANSLATE_FCT)(void const *Variable, int *LinearIndex);

class CLASS_VARS_INDEX
{
public:
    CLASS_VARS_INDEX(QString const &Name, QList<CLASS_VARS_DIM const *> const &Dims, unsigned int Revision);
    // Rebuilds an index from the object ToJson wrote, resolving "DimName"s in Dims.
    CLASS_VARS_INDEX(QJsonObject const &Json, QHash<QString, CLASS_VARS_DIM const *> const *Dims);
    ~CLASS_VARS_INDEX();

    CLASS_VARS_INDEX(CLASS_VARS_INDEX const &) = delete;
    CLASS_VARS_INDEX &operator=(CLASS_VARS_INDEX const &) = delete;

    bool IsValid() const { return Valid; }
    QString const &GetName() const { return Name; }
    unsigned int GetVerVarRevision() const { return Revision; }
    unsigned char GetNumberOfDimensions() const { return static_cast<unsigned char>(Dims.size() & 0xFF); }
    int GetNumberOfItems() const { return NumberOfItems; }
    // Null / 0 for a position at or beyond the number of dimensions.
    CLASS_VARS_DIM const *GetDim(unsigned int Position) const;
    int GetDimWeight(unsigned int Position) const;

    // True when there is one value per dimension, each in its range; the
    // linear index is the sum of the offsets folded so far (0 when the count
    // differs).
    bool VerifyVarIndex(QList<int> const &Values, int *LinearIndex) const { return Verify(Values, LinearIndex); }
    bool VerifyVarIndex(T_VARS_INDEX_VALUES const &Values, int *LinearIndex) const
    {
        return Verify(Values, LinearIndex);
    }
    int GetLinearIndex(T_VARS_INDEX_VALUES const &Values, bool *Ok) const;
    void GetIndexInList(int LinearIndex, QList<int> &Values) const;
    void GetIndexInList(int LinearIndex, std::vector<int> &Values) const;
    QList<int> GetDimInList(CLASS_VARS_DIM const *Dim) const;
    bool IsSameDimensionsList(QList<int> const &A, QList<int> const &B) const;
    bool IsSameDimensionsList(std::vector<int> const &A, std::vector<int> const &B) const;

    void SetExtToInternFct(T_VARS_INDEX_TRANSLATE_FCT Fct) { ExtToInternFct = Fct; }
    void SetIntToExternFct(T_VARS_INDEX_TRANSLATE_FCT Fct) { IntToExternFct = Fct; }
    T_VARS_INDEX_TRANSLATE_FCT GetExtToInternFct() const { return ExtToInternFct; }
    T_VARS_INDEX_TRANSLATE_FCT GetIntToExternFct() const { return IntToExternFct; }

    QJsonObject ToJson() const;

private:
    // Range and weight of one dimension, read by every indexed get and set
    // without going through the dimension.
    struct T_STEP
    {
        int Min;
        int Max;
        unsigned int Weight;
    };

    bool ComputeWeights();
    template <typename LIST> bool Verify(LIST const &Values, int *LinearIndex) const;
    template <typename LIST> bool SameList(LIST const &A, LIST const &B) const;

    bool Valid = false;
    QString Name;
    QList<CLASS_VARS_DIM const *> Dims;
    // One entry per dimension counted by GetNumberOfDimensions().
    std::vector<T_STEP> Steps;
    int NumberOfItems = 0;
    T_VARS_INDEX_TRANSLATE_FCT ExtToInternFct = nullptr;
    T_VARS_INDEX_TRANSLATE_FCT IntToExternFct = nullptr;
    unsigned int Revision = 0;
};

template <typename LIST> inline bool CLASS_VARS_INDEX::Verify(LIST const &Values, int *LinearIndex) const
{
    std::size_t const Count = Steps.size();
    if (static_cast<std::size_t>(Values.size()) != Count)
    {
        *LinearIndex = 0;
        return false;
    }
    unsigned int Sum = 0;
    for (std::size_t i = 0; i < Count; ++i)
    {
        T_STEP const &Step = Steps[i];
        int const Value = Values[static_cast<int>(i)];
        if (Value < Step.Min || Value > Step.Max)
        {
            *LinearIndex = static_cast<int>(Sum);
            return false;
        }
        Sum += (static_cast<unsigned int>(Value) - static_cast<unsigned int>(Step.Min)) * Step.Weight;
    }
    *LinearIndex = static_cast<int>(Sum);
    return true;
}

#endif
