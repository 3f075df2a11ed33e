#include "VARSMEMFAT_RecallTranslation.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QByteArray>

static char const TranslatePath[] = "MODULES/QT_VARSMEMFAT/VARSMEMFAT_RecallTranslation";

static void TraceError(int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(TranslatePath) + " TranslateVarValue() Line " + QString::number(Line) +
                           " " + Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

static int DimCount(CLASS_VARS const *Var)
{
    return Var->GetIndex() != nullptr ? Var->GetIndex()->GetNumberOfDimensions() : 0;
}

// The live enumeration's value for the name the stored enumeration gives Value; -1 when either lacks it.
static int MapEnumValue(CLASS_VARS_ENUM const *Stored, CLASS_VARS_ENUM const *Live, int Value)
{
    QString const Name = Stored->GetLiteralValue(Value);
    if (Name.isEmpty())
        return -1;
    return Live->GetDigitalValue(Name);
}

namespace VARSMEMFAT_Translate
{
void GetSameIndexesStatus(CLASS_VARS *First, CLASS_VARS *Second, bool &SameDimCount, bool &SameIndexes)
{
    int const Count = DimCount(First);
    if (static_cast<unsigned char>(Count) != static_cast<unsigned char>(DimCount(Second)))
    {
        SameDimCount = false;
        SameIndexes = false;
        return;
    }
    SameDimCount = true;
    SameIndexes = First->GetItemCount() == Second->GetItemCount();
    for (int i = 0; SameIndexes && i < Count; ++i)
        SameIndexes = First->GetIndex()->GetDim(i)->GetNumberOfValues() ==
                      Second->GetIndex()->GetDim(i)->GetNumberOfValues();
}

QVariant TranslateVarValue(CLASS_VARS *Live, CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                           QStringList const &Sources)
{
    CLASS_VARS_ENUM const *LiveEnum = Live->GetEnum();
    CLASS_VARS_ENUM const *StoredEnum = Stored->GetEnum();
    if ((LiveEnum == nullptr) != (StoredEnum == nullptr))
        return QVariant();
    bool const Mapped = LiveEnum != nullptr;
    CLASS_VARS::T_TYPE const Type = Live->GetItemType();
    // Array values are only read from a stored variable of the same class.
    if (Type >= CLASS_VARS::BOOL_ARRAY && Type <= CLASS_VARS::VARIANT_ARRAY && Stored->GetItemType() != Type)
        return QVariant();
    int const Count = Live->GetItemArrayCount() > Stored->GetItemArrayCount() ? Stored->GetItemArrayCount()
                                                                              : Live->GetItemArrayCount();
    QVariant const Value = Stored->LinearGetValue(Sources, StoredIndex, QString());
    switch (Type)
    {
    case CLASS_VARS::BOOL:
    case CLASS_VARS::FLOAT:
    case CLASS_VARS::STRING:
        return Value;
    case CLASS_VARS::UNSIGNED:
    case CLASS_VARS::SIGNED:
        if (!Mapped)
            return Value;
        return QVariant(MapEnumValue(StoredEnum, LiveEnum,
                                     Type == CLASS_VARS::UNSIGNED ? static_cast<int>(Value.toUInt())
                                                                  : Value.toInt()));
    case CLASS_VARS::BOOL_ARRAY:
    {
        QBitArray Copy = Live->LinearGetDefaultValue(LiveIndex).toBitArray();
        QBitArray const Bits = Value.toBitArray();
        if (!Mapped)
        {
            for (int i = 0; i < Count && i < Bits.size() && i < Copy.size(); ++i)
                Copy.setBit(i, Bits.testBit(i));
        }
        else if (StoredEnum->GetValues() != nullptr)
        {
            for (int v : StoredEnum->GetValues()->keys())
            {
                int const d = MapEnumValue(StoredEnum, LiveEnum, v);
                // Positions beyond either array are left out.
                if (d >= 0 && d < Copy.size() && v >= 0 && v < Bits.size())
                    Copy.setBit(d, Bits.testBit(v));
            }
        }
        return QVariant(Copy);
    }
    case CLASS_VARS::BYTE_ARRAY:
    {
        QByteArray Copy = Live->LinearGetDefaultValue(LiveIndex).toByteArray();
        QByteArray const Bytes = Value.toByteArray();
        for (int i = 0; i < Count && i < Bytes.size() && i < Copy.size(); ++i)
        {
            if (!Mapped)
                Copy[i] = Bytes.at(i);
            else
            {
                int const d = MapEnumValue(StoredEnum, LiveEnum, static_cast<unsigned char>(Bytes.at(i)));
                if (d != -1)
                    Copy[i] = static_cast<char>(d & 0xFF);
            }
        }
        return QVariant(Copy);
    }
    case CLASS_VARS::VARIANT_ARRAY:
    {
        QVariantList Copy = Live->LinearGetDefaultValue(LiveIndex).toList();
        QVariantList const List = Value.toList();
        for (int i = 0; i < Count && i < List.size() && i < Copy.size(); ++i)
        {
            if (!Mapped)
            {
                Copy[i] = List.at(i);
                continue;
            }
            int const MetaType = static_cast<int>(List.at(i).type());
            if (MetaType != QMetaType::Int && MetaType != QMetaType::UInt && MetaType != QMetaType::Double)
            {
                TraceError(__LINE__, "Unable to recall the variant array variable: " + Live->GetVarName() +
                                         ", only managing integer metatype");
                continue;
            }
            int const d = MapEnumValue(StoredEnum, LiveEnum, List.at(i).toInt());
            if (d != -1)
                Copy[i] = QVariant(d);
        }
        return QVariant(Copy);
    }
    default:
        TraceError(__LINE__, "Unable to recall the variable: " + Live->GetVarName() + ", type not managed.");
        return QVariant();
    }
}

bool TranslateVarDimensionsValuesIfIndexDifferent(CLASS_VARS *Live, CLASS_VARS *Stored, std::vector<int> &Values,
                                                  bool &Skip)
{
    Skip = false;
    if (Values.empty())
        return true;
    if (Live->GetIndex() == nullptr || Stored->GetIndex() == nullptr)
        return false;
    for (size_t i = 0; i < Values.size(); ++i)
    {
        CLASS_VARS_DIM const *StoredDim = Stored->GetIndex()->GetDim(static_cast<unsigned int>(i));
        CLASS_VARS_DIM const *LiveDim = Live->GetIndex()->GetDim(static_cast<unsigned int>(i));
        CLASS_VARS_ENUM const *StoredEnum = StoredDim != nullptr ? StoredDim->GetEnum() : nullptr;
        CLASS_VARS_ENUM const *LiveEnum = LiveDim != nullptr ? LiveDim->GetEnum() : nullptr;
        if (StoredEnum != nullptr && LiveEnum != nullptr)
        {
            int const d = MapEnumValue(StoredEnum, LiveEnum, Values[i]);
            if (d == -1)
            {
                Skip = true;
                return true;
            }
            Values[i] = d;
        }
        else if ((StoredEnum == nullptr) != (LiveEnum == nullptr))
            return false;
    }
    return true;
}

void GetDimIndexEnumFromVarsList(QList<CLASS_VARS *> const &Vars, QList<CLASS_VARS_ENUM const *> &Enums,
                                 QList<CLASS_VARS_DIM const *> &Dims, QList<CLASS_VARS_INDEX const *> &Indexes)
{
    for (CLASS_VARS *Var : Vars)
    {
        CLASS_VARS_ENUM const *Enum = Var->GetEnum();
        if (Enum != nullptr && !Enums.contains(Enum))
            Enums.append(Enum);
        CLASS_VARS_INDEX const *Index = Var->GetIndex();
        if (Index == nullptr)
            continue;
        if (!Indexes.contains(Index))
            Indexes.append(Index);
        for (unsigned int k = 0; k < Index->GetNumberOfDimensions(); ++k)
        {
            CLASS_VARS_DIM const *Dim = Index->GetDim(k);
            if (Dim == nullptr)
                continue;
            if (!Dims.contains(Dim))
                Dims.append(Dim);
            if (Dim->GetEnum() != nullptr && !Enums.contains(Dim->GetEnum()))
                Enums.append(Dim->GetEnum());
        }
    }
}
} // namespace VARSMEMFAT_Translate
