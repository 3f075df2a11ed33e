#include "VARSMANAGER_ClassVarsHelpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER_ClassVarsBool.h"
#include "VARSMANAGER_ClassVarsBoolArray.h"
#include "VARSMANAGER_ClassVarsByteArray.h"
#include "VARSMANAGER_ClassVarsFloat.h"
#include "VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER_ClassVarsString.h"
#include "VARSMANAGER_ClassVarsUnsigned.h"
#include "VARSMANAGER_ClassVarsVariantArray.h"

static char const HelpersPath[] = "MODULES/QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers";

static void TraceTranslate(int Line, QString const &Message)
{
    QvTracesLevelError(QString::fromLatin1(HelpersPath) + " TranslateVarValue() Line " + QString::number(Line) + " " +
                           Message,
                       TRACES_MESSAGE_TYPE_MESSAGE);
}

static unsigned int DimensionCount(CLASS_VARS *Var)
{
    return Var->GetIndex() != nullptr ? Var->GetIndex()->GetNumberOfDimensions() : 0u;
}

void GetSameIndexesStatus(CLASS_VARS *First, CLASS_VARS *Second, bool &SameDimensionCount, bool &SameShape)
{
    unsigned int const Count = DimensionCount(First);
    if (Count != DimensionCount(Second))
    {
        SameDimensionCount = false;
        SameShape = false;
        return;
    }
    SameDimensionCount = true;
    SameShape = First->GetItemCount() == Second->GetItemCount();
    for (unsigned int i = 0; SameShape && i < Count; ++i)
        SameShape =
            First->GetIndex()->GetDim(i)->GetNumberOfValues() == Second->GetIndex()->GetDim(i)->GetNumberOfValues();
}

// The live enumeration's value for the stored enumeration's name of Value; -1 when either lacks it.
static int MapValue(CLASS_VARS_ENUM const *StoredEnum, CLASS_VARS_ENUM const *LiveEnum, int Value)
{
    QString const Name = StoredEnum->GetLiteralValue(Value);
    if (Name.isEmpty() && !StoredEnum->GetValues()->contains(Value))
        return -1;
    int const Live = LiveEnum->GetDigitalValue(Name);
    if (Live == -1 && !(LiveEnum->GetValues()->contains(-1) && LiveEnum->GetLiteralValue(-1) == Name))
        return -1;
    return Live;
}

static int CopyCount(int LiveCount, int StoredCount, int StoredLength, int LiveDefaultLength)
{
    return LiveCount > StoredCount ? StoredLength : LiveDefaultLength;
}

QVariant TranslateVarValue(CLASS_VARS *Live, CLASS_VARS *Stored, int LiveIndex, int StoredIndex,
                           QStringList const &Sources)
{
    CLASS_VARS_ENUM const *LiveEnum = Live->GetEnum();
    CLASS_VARS_ENUM const *StoredEnum = Stored->GetEnum();
    if ((LiveEnum == nullptr) != (StoredEnum == nullptr))
        return QVariant();
    bool const Mapped = LiveEnum != nullptr;
    int const LiveCount = Live->GetItemArrayCount();
    int const StoredCount = Stored->GetItemArrayCount();
    CLASS_VARS::T_TYPE const Type = Live->GetItemType();
    // The array kinds read the stored variable through the live variable's class.
    if ((Type == CLASS_VARS::BOOL_ARRAY || Type == CLASS_VARS::BYTE_ARRAY || Type == CLASS_VARS::VARIANT_ARRAY) &&
        Stored->GetItemType() != Type)
        return QVariant();
    switch (Type)
    {
    case CLASS_VARS::BOOL:
    case CLASS_VARS::FLOAT:
    case CLASS_VARS::STRING:
        return Stored->LinearGetValue(Sources, StoredIndex, QString());
    case CLASS_VARS::UNSIGNED:
    case CLASS_VARS::SIGNED:
    {
        QVariant const Value = Stored->LinearGetValue(Sources, StoredIndex, QString());
        if (!Mapped)
            return Value;
        int const Number = Type == CLASS_VARS::UNSIGNED ? static_cast<int>(Value.toUInt()) : Value.toInt();
        int const Translated = MapValue(StoredEnum, LiveEnum, Number);
        // A name the live enumeration lacks leaves the live value alone.
        if (Translated == -1)
            return QVariant();
        return QVariant(Translated);
    }
    case CLASS_VARS::BOOL_ARRAY:
    {
        auto *LiveBits = static_cast<CLASS_VARS_BOOL_ARRAY *>(Live);
        auto *StoredBits = static_cast<CLASS_VARS_BOOL_ARRAY *>(Stored);
        QBitArray Copy = LiveBits->LinearGetBoolArrayDefaultValue(LiveIndex);
        QBitArray const Source = StoredBits->LinearGetBoolArrayValue(Sources, StoredIndex, QString());
        if (!Mapped)
        {
            int const Count = CopyCount(LiveCount, StoredCount, Source.size(), Copy.size());
            for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
                Copy.setBit(i, Source.testBit(i));
        }
        else
            for (int Value : StoredBits->GetEnumInList(StoredEnum))
            {
                int const Bit = MapValue(StoredEnum, LiveEnum, Value);
                if (Bit >= 0 && Bit < Copy.size() && Value >= 0 && Value < Source.size())
                    Copy.setBit(Bit, Source.testBit(Value));
            }
        return QVariant(Copy);
    }
    case CLASS_VARS::BYTE_ARRAY:
    {
        auto *LiveBytes = static_cast<CLASS_VARS_BYTE_ARRAY *>(Live);
        auto *StoredBytes = static_cast<CLASS_VARS_BYTE_ARRAY *>(Stored);
        QByteArray Copy = LiveBytes->LinearGetByteArrayDefaultValue(LiveIndex);
        QByteArray Source;
        StoredBytes->LinearGetByteArrayValue(Sources, StoredIndex, Source, QString());
        int const Count = CopyCount(LiveCount, StoredCount, Source.size(), Copy.size());
        for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
        {
            if (!Mapped)
                Copy[i] = Source.at(i);
            else
            {
                int const Translated =
                    MapValue(StoredEnum, LiveEnum, static_cast<int>(static_cast<unsigned char>(Source.at(i))));
                if (Translated != -1)
                    Copy[i] = static_cast<char>(Translated & 0xFF);
            }
        }
        return QVariant(Copy);
    }
    case CLASS_VARS::VARIANT_ARRAY:
    {
        auto *LiveList = static_cast<CLASS_VARS_VARIANT_ARRAY *>(Live);
        auto *StoredList = static_cast<CLASS_VARS_VARIANT_ARRAY *>(Stored);
        QList<QVariant> Copy = LiveList->LinearGetArrayDefaultValue(LiveIndex);
        QList<QVariant> const Source = StoredList->LinearGetArrayValue(Sources, StoredIndex, QString());
        int const Count = CopyCount(LiveCount, StoredCount, Source.size(), Copy.size());
        for (int i = 0; i < Count && i < Copy.size() && i < Source.size(); ++i)
        {
            if (!Mapped)
            {
                // Numbers read back from JSON are 64-bit: take the live element's type again.
                QVariant Element = Source.at(i);
                int const LiveType = Copy.at(i).userType();
                if (Copy.at(i).isValid() && Element.userType() != LiveType && Element.canConvert(LiveType))
                    Element.convert(LiveType);
                Copy[i] = Element;
                continue;
            }
            int const ElementType = static_cast<int>(Source.at(i).type());
            if (ElementType != QMetaType::Int && ElementType != QMetaType::UInt && ElementType != QMetaType::Double)
            {
                TraceTranslate(__LINE__, "Unable to recall the variant array variable: " + Live->GetVarName() +
                                             ", only managing integer metatype");
                continue;
            }
            int const Translated = MapValue(StoredEnum, LiveEnum, Source.at(i).toInt());
            if (Translated != -1)
                Copy[i] = QVariant(Translated);
        }
        return QVariant(Copy);
    }
    default:
        TraceTranslate(__LINE__, "Unable to recall the variable: " + Live->GetVarName() + ", type not managed.");
        return QVariant();
    }
}

bool TranslateVarDimensionsValuesIfIndexDifferent(CLASS_VARS *Live, CLASS_VARS *Stored, std::vector<int> &Values,
                                                  bool &Skip)
{
    Skip = false;
    if (Values.empty())
        return true;
    CLASS_VARS_INDEX const *LiveIndex = Live->GetIndex();
    CLASS_VARS_INDEX const *StoredIndex = Stored->GetIndex();
    if (LiveIndex == nullptr || StoredIndex == nullptr)
        return false;
    for (size_t i = 0; i < Values.size(); ++i)
    {
        CLASS_VARS_DIM const *StoredDim = StoredIndex->GetDim(static_cast<unsigned int>(i));
        CLASS_VARS_DIM const *LiveDim = LiveIndex->GetDim(static_cast<unsigned int>(i));
        if (StoredDim == nullptr || LiveDim == nullptr)
            return false;
        CLASS_VARS_ENUM const *StoredEnum = StoredDim->GetEnum();
        CLASS_VARS_ENUM const *LiveEnum = LiveDim->GetEnum();
        if ((StoredEnum == nullptr) != (LiveEnum == nullptr))
            return false;
        if (StoredEnum == nullptr)
            continue;
        int const Translated = MapValue(StoredEnum, LiveEnum, Values[i]);
        if (Translated == -1)
        {
            Skip = true;
            return true;
        }
        Values[i] = Translated;
    }
    return true;
}

void GetDimIndexEnumFromVarsList(QList<CLASS_VARS *> const &Vars, QList<CLASS_VARS_ENUM const *> &Enums,
                                 QList<CLASS_VARS_DIM const *> &Dims, QList<CLASS_VARS_INDEX const *> &Indexes)
{
    for (CLASS_VARS *Var : Vars)
    {
        if (Var == nullptr)
            continue;
        CLASS_VARS_ENUM const *Enum = Var->GetEnum();
        if (Enum != nullptr && !Enums.contains(Enum))
            Enums.append(Enum);
        CLASS_VARS_INDEX const *Index = Var->GetIndex();
        if (Index == nullptr)
            continue;
        if (!Indexes.contains(Index))
            Indexes.append(Index);
        for (unsigned int i = 0; i < Index->GetNumberOfDimensions(); ++i)
        {
            CLASS_VARS_DIM const *Dim = Index->GetDim(i);
            if (!Dims.contains(Dim))
                Dims.append(Dim);
            if (Dim->GetEnum() != nullptr && !Enums.contains(Dim->GetEnum()))
                Enums.append(Dim->GetEnum());
        }
    }
}

CLASS_VARS *CreateVarFromJson(QJsonObject const &Json, QHash<QString, CLASS_VARS_INDEX const *> const *Indexes,
                              QHash<QString, CLASS_VARS_ENUM const *> const *Enums)
{
    switch (CLASS_VARS::GetTypeFromJson(Json))
    {
    case CLASS_VARS::BOOL:
        return new CLASS_VARS_BOOL(Json, Indexes);
    case CLASS_VARS::UNSIGNED:
        return new CLASS_VARS_UNSIGNED<unsigned int>(Json, Indexes, Enums);
    case CLASS_VARS::SIGNED:
        return new CLASS_VARS_SIGNED<int>(Json, Indexes, Enums);
    case CLASS_VARS::FLOAT:
        return new CLASS_VARS_FLOAT(Json, Indexes, Enums);
    case CLASS_VARS::STRING:
        return new CLASS_VARS_STRING(Json, Indexes);
    case CLASS_VARS::BOOL_ARRAY:
        return new CLASS_VARS_BOOL_ARRAY(Json, Indexes, Enums);
    case CLASS_VARS::BYTE_ARRAY:
        return new CLASS_VARS_BYTE_ARRAY(Json, Indexes, Enums);
    case CLASS_VARS::VARIANT_ARRAY:
        return new CLASS_VARS_VARIANT_ARRAY(Json, Indexes, Enums);
    default:
        return nullptr;
    }
}
