#include "VARSMANAGER_Helpers.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>

#include <atomic>
#include <cstring>
#include <vector>

QList<CLASS_VARS *> VAR_SPECIAL_Desc_List;

static std::atomic<bool> InternalDebugComm{false};
static std::atomic<bool> PublicComm{false};

void VarsHelpers_EnableInternComm(bool Enable)
{
    InternalDebugComm.store(Enable);
}

void VarsHelpers_EnablePublicComm(bool Enable)
{
    PublicComm.store(Enable);
}

bool VarsHelpers_InternalDebugCommIsEnable()
{
    return InternalDebugComm.load();
}

bool VarsHelpers_PublicCommIsEnable()
{
    return PublicComm.load();
}

// Text of the same length as Tag equal to it.
template <int N> static inline bool SameText(QString const &Text, char16_t const (&Tag)[N])
{
    return memcmp(Text.constData(), Tag, (N - 1) * sizeof(char16_t)) == 0;
}

T_VARS_SRC_KIND VarsHelpers_GetSrcKind(QStringList const &Sources)
{
    if (Sources.isEmpty())
        return VARS_SRC_OTHER;
    QString const &First = Sources.first();
    // The tags by length, then one or two comparisons of known size.
    switch (First.size())
    {
    case 3:
        if (SameText(First, u"MEM"))
            return VARS_SRC_MEM;
        if (SameText(First, u"FAV"))
            return VARS_SRC_FAV;
        if (SameText(First, u"TPP"))
            return VARS_SRC_TPP;
        if (SameText(First, u"IMX"))
            return VARS_SRC_IMX;
        break;
    case 4:
        if (SameText(First, u"INIT"))
            return VARS_SRC_INIT;
        if (SameText(First, u"MTVW"))
            return VARS_SRC_MTVW;
        break;
    case 5:
        if (SameText(First, u"DEBUG"))
            return VARS_SRC_DEBUG;
        break;
    case 6:
        if (SameText(First, u"EXTERN"))
            return VARS_SRC_EXTERN;
        if (SameText(First, u"IGNORE"))
            return VARS_SRC_IGNORE;
        break;
    case 7:
        if (SameText(First, u"FACTORY"))
            return VARS_SRC_FACTORY;
        break;
    case 8:
        if (SameText(First, u"INTERNAL"))
            return VARS_SRC_INTERNAL;
        break;
    case 10:
        if (SameText(First, u"COM INTERN"))
            return VARS_SRC_COM_INTERN;
        break;
    case 12:
        if (SameText(First, u"DIESE INTERN"))
            return VARS_SRC_DIESE_INTERN;
        if (SameText(First, u"DIESE EXTERN"))
            return VARS_SRC_DIESE_EXTERN;
        break;
    default:
        break;
    }
    return VARS_SRC_OTHER;
}

bool VarsHelpers_IsInternalComSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_COM_INTERN;
}

bool VarsHelpers_IsExternSrc(QStringList const &Sources)
{
    return VarsHelpers_IsExternKind(VarsHelpers_GetSrcKind(Sources));
}

bool VarsHelpers_IsFavSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_FAV;
}

bool VarsHelpers_IsMTVWSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_MTVW;
}

bool VarsHelpers_IsWebAppSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_EXTERN;
}

bool VarsHelpers_IsInternalDieseSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DIESE_INTERN;
}

bool VarsHelpers_IsExternalDieseSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DIESE_EXTERN;
}

bool VarsHelpers_IsMemSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_MEM;
}

bool VarsHelpers_IsInitSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_INIT;
}

bool VarsHelpers_IsIgnoreSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_IGNORE;
}

bool VarsHelpers_IsFactorySrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_FACTORY;
}

bool VarsHelpers_IsDebugSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_DEBUG;
}

bool VarsHelpers_IsInternalSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_INTERNAL;
}

bool VarsHelpers_IsImxSrc(QStringList const &Sources)
{
    return VarsHelpers_GetSrcKind(Sources) == VARS_SRC_IMX;
}

static bool Bit(CLASS_VARS const *Var, unsigned int Mask)
{
    return (Var->GetFlags() & Mask) != 0;
}

bool VarsHelpers_HasToBeLogOnInfo(CLASS_VARS const *Var)
{
    return Bit(Var, 0x400);
}

bool VarsHelpers_HasToBeLogOnError(CLASS_VARS const *Var)
{
    return Bit(Var, 0x800);
}

bool VarsHelpers_IsMemorised(CLASS_VARS const *Var)
{
    return Var->GetMemInfo() != nullptr;
}

void VarsHelpers_RequestSave(CLASS_VARS *Var, T_VARS_SRC_KIND Kind)
{
    if (VarsHelpers_IsMemorised(Var) && Kind != VARS_SRC_MEM)
        emit Var->SIGNAL_SaveVarRequest(Var);
}

bool VarsHelpers_IsProtected(CLASS_VARS const *Var)
{
    return Bit(Var, 0x200);
}

bool VarsHelpers_IsMoc(CLASS_VARS const *Var)
{
    return Bit(Var, 0x40000);
}

bool VarsHelpers_IsUpdateMtvw(CLASS_VARS const *Var)
{
    return Bit(Var, 0x80000);
}

bool VarsHelpers_IsUpdateLcd(CLASS_VARS const *Var)
{
    return Bit(Var, 0x20000);
}

bool VarsHelpers_IsUpdateCuedeck(CLASS_VARS const *Var)
{
    return Bit(Var, 0x2000000);
}

QString VarsHelpers_GetIndexForLog(CLASS_VARS_INDEX const *Index, int LinearIndex)
{
    if (Index == nullptr)
        return QStringLiteral("0");
    // Written for every logged change: the position list is kept per thread.
    thread_local std::vector<int> Values;
    Values.clear();
    Index->GetIndexInList(LinearIndex, Values);
    QString Text;
    Text.reserve(int(Values.size()) * 12);
    for (size_t i = 0; i < Values.size(); ++i)
    {
        if (i > 0)
            Text += QLatin1Char(',');
        CLASS_VARS_ENUM const *Enum = Index->GetDim(static_cast<unsigned int>(i))->GetEnum();
        Text += Enum != nullptr ? Enum->GetLiteralValue(Values[i]) : QString::number(Values[i]);
    }
    return Text;
}

static QString Bracketed(QStringList const &Parts)
{
    return "[" + Parts.join(";") + "]";
}

QString VarsHelpers_GetValueForLog(CLASS_VARS const *Var, QVariant const &Value)
{
    CLASS_VARS_ENUM const *Enum = Var->GetEnum();
    switch (static_cast<int>(Value.type()))
    {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return Enum != nullptr ? Enum->GetLiteralValue(Value.toInt()) : Value.toString();
    case QMetaType::QString:
        return Value.toString();
    case QMetaType::QVariantList:
    {
        QStringList Parts;
        for (QVariant const &Element : Value.toList())
            Parts << VarsHelpers_GetValueForLog(Var, Element);
        return Bracketed(Parts);
    }
    case QMetaType::QByteArray:
    {
        QStringList Parts;
        for (char const C : Value.toByteArray())
            Parts << QString::number(static_cast<unsigned char>(C));
        return Bracketed(Parts);
    }
    case QMetaType::QBitArray:
    {
        QBitArray const Bits = Value.toBitArray();
        QStringList Parts;
        for (int i = 0; i < Bits.size(); ++i)
        {
            if (Enum != nullptr)
            {
                if (Bits.testBit(i))
                    Parts << Enum->GetLiteralValue(i);
            }
            else
                Parts << (Bits.testBit(i) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        return Bracketed(Parts);
    }
    default:
    {
        char const *Name = Value.isValid() ? QMetaType::typeName(Value.userType()) : nullptr;
        QvTracesLevelError(QString("VARSMANAGER/VARSMANAGER_Helpers VarsHelpers_GetValueForLog() Line ") +
                               QString::number(__LINE__) + " Unknown type " +
                               QString::fromLatin1(Name != nullptr ? Name : ""),
                           TRACES_MESSAGE_TYPE_MESSAGE);
        return QString();
    }
    }
}

QString VarsHelpers_EscapeForLog(QString const &Text)
{
    // Most lines have nothing to escape: they are returned as they are.
    QChar const *const End = Text.constData() + Text.size();
    QChar const *At = Text.constData();
    while (At != End && *At != QLatin1Char('\r') && *At != QLatin1Char('\n') && *At != QChar(0))
        ++At;
    if (At == End)
        return Text;
    QString Out;
    Out.reserve(Text.size());
    for (QChar const C : Text)
    {
        if (C == QLatin1Char('\r'))
            Out += QLatin1String("\\r");
        else if (C == QLatin1Char('\n'))
            Out += QLatin1String("\\n");
        else if (C == QChar(0))
            Out += QLatin1String("\\0");
        else
            Out += C;
    }
    return Out;
}
