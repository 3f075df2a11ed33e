#ifndef QVB_FIXTURE_H
#define QVB_FIXTURE_H

// Shared by the QVB tests: a small variable set, the trace reader, frame and
// event helpers.

#include "drxtest.h"
#include "drxtraces.h"
#include "drxvalues.h"

#include "QT_UTILS/UTILS_Crc.h"
#include "QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "catalogue/CATALOGUE_Flags.h"

#include <QBitArray>
#include <QRegularExpression>

#include <memory>

typedef CLASS_QVB_TRANSCODER QVB;
typedef CLASS_VARS_TRANSCODER::T_EVT_INFO EVT;

namespace QvbTest
{
// CommIDs of the test variables.
enum
{
    ID_INT = 10000, // SDWORD, indexed by 70000 positions
    ID_INT2 = 10001, // SDWORD
    ID_UCHAR = 10002, // BYTE
    ID_STRING = 10003, // STRING
    ID_BOOL = 10004, // BOOL
    ID_FLOAT = 10005, // FLOAT
    ID_BITFIELD = 10006, // TAB_BOOL of 8 bits, travels as a bit field
    ID_BYTES = 10007, // TAB_BYTE of 3 bytes
    ID_LIST = 10008, // TAB_WORD of 2 unsigned int elements
    ID_BITS = 10009, // TAB_BOOL of 8 bits, travels as a list
    ID_SCHAR = 10010, // SBYTE
    ID_SLIST = 10011, // TAB_SBYTE of 3 int elements
    ID_UWORD = 10012, // WORD
    ID_QVARIANT = 10013, // value type QVariant, outside the wire table
    ID_NOTYPE = 10014, // no value type
    ID_TEXTLIST = 10015, // TAB_STRING of 2 QString elements
};

// Reads what the trace module wrote to the error file since the last call.
class ErrorTraces
{
public:
    static ErrorTraces &Instance()
    {
        static ErrorTraces Traces;
        return Traces;
    }
    // Messages with the location prefix reduced to "<function> <message>".
    QStringList Take()
    {
        QCoreApplication::sendPostedEvents();
        QStringList Result;
        static QRegularExpression const Prefix(
            "^MODULES/QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder (\\w+)\\(\\) Line \\d+ ");
        for (QString Message : DrxTest::FreshTraceMessages(true, Seen))
        {
            QRegularExpressionMatch const Match = Prefix.match(Message);
            if (Match.hasMatch())
                Message = Match.captured(1) + " " + Message.mid(Match.capturedLength());
            Result << Message;
        }
        return Result;
    }

private:
    ErrorTraces() { DrxTest::StartTracesInPlace(); }
    int Seen = 0;
};

// The test variables, one list.
struct Vars
{
    // Every variable reads and writes for external clients.
    static constexpr unsigned int ReadWrite = VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    CLASS_VARS_DIM Dim{"DIM_BIG", 0, 69999, nullptr, 0};
    CLASS_VARS_INDEX Index{"IDX_BIG", {&Dim}, 0};
    QList<CLASS_VARS *> List;

    Vars()
    {
        QString const T = "VAR_TYPE_EXTERNAL";
        List << new CLASS_VARS_SIGNED<int>(ID_INT, ID_INT, T, "G", "S", "xINT", ReadWrite, -100, 100, 0, true, &Index,
                                           nullptr, "I", "I", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, "SDWORD");
        List << new CLASS_VARS_SIGNED<int>(ID_INT2, ID_INT2, T, "G", "S", "xINT2", ReadWrite, -100, 100, 0, true,
                                           nullptr, nullptr, "J", "J", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, "SDWORD");
        List << new CLASS_VARS_UNSIGNED<unsigned int>(ID_UCHAR, ID_UCHAR, T, "G", "S", "xUCHAR", ReadWrite, 0u, 255u,
                                                      0u, true, nullptr, nullptr, "U", "U", 0, 0, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, "BYTE");
        List << new CLASS_VARS_STRING(ID_STRING, ID_STRING, T, "G", "S", "xSTRING", ReadWrite, QString(), true, nullptr,
                                      nullptr, "T", "T", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      64, "STRING");
        List << new CLASS_VARS_BOOL(ID_BOOL, ID_BOOL, T, "G", "S", "xBOOL", ReadWrite, false, true, nullptr, nullptr,
                                    "B", "B", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL");
        List << new CLASS_VARS_FLOAT(ID_FLOAT, ID_FLOAT, T, "G", "S", "xFLOAT", ReadWrite, -10.0f, 10.0f, 0.0f, true,
                                     nullptr, nullptr, "F", "F", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, "FLOAT");
        List << new CLASS_VARS_BOOL_ARRAY(ID_BITFIELD, ID_BITFIELD, T, "G", "S", "xBITFIELD", ReadWrite, false, true,
                                          nullptr, nullptr, "M", "M", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, 8, true, "TAB_BOOL");
        List << new CLASS_VARS_BYTE_ARRAY(ID_BYTES, ID_BYTES, T, "G", "S", "xBYTES", ReadWrite, 0, 255, 0, true,
                                          nullptr, nullptr, "Y", "Y", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, 3, "TAB_BYTE");
        List << new CLASS_VARS_VARIANT_ARRAY(ID_LIST, ID_LIST, T, "G", "S", "xLIST", ReadWrite, QVariant(0u),
                                             QVariant(70000u), QVariant(0u), true, nullptr, nullptr, "L", "L", 0, 0, "",
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 1,
                                             QMetaType::UInt, "TAB_WORD");
        List << new CLASS_VARS_BOOL_ARRAY(ID_BITS, ID_BITS, T, "G", "S", "xBITS", ReadWrite, false, true, nullptr,
                                          nullptr, "N", "N", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, 8, false, "TAB_BOOL");
        List << new CLASS_VARS_SIGNED<int>(ID_SCHAR, ID_SCHAR, T, "G", "S", "xSCHAR", ReadWrite, -100, 100, 0, true,
                                           nullptr, nullptr, "K", "K", 0, 0, "", nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, "SBYTE");
        List << new CLASS_VARS_VARIANT_ARRAY(ID_SLIST, ID_SLIST, T, "G", "S", "xSLIST", ReadWrite, QVariant(-100),
                                             QVariant(100), QVariant(0), true, nullptr, nullptr, "P", "P", 0, 0, "",
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 1,
                                             QMetaType::Int, "TAB_SBYTE");
        List << new CLASS_VARS_UNSIGNED<unsigned int>(ID_UWORD, ID_UWORD, T, "G", "S", "xUWORD", ReadWrite, 0u, 65535u,
                                                      0u, true, nullptr, nullptr, "W", "W", 0, 0, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, "WORD");
        List << new CLASS_VARS_UNSIGNED<unsigned int>(ID_QVARIANT, ID_QVARIANT, T, "G", "S", "xQVARIANT", ReadWrite, 0u,
                                                      10u, 0u, true, nullptr, nullptr, "Q", "Q", 0, 0, "", nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "QVARIANT");
        List << new CLASS_VARS_UNSIGNED<unsigned int>(ID_NOTYPE, ID_NOTYPE, T, "G", "S", "xNOTYPE", ReadWrite, 0u, 10u,
                                                      0u, true, nullptr, nullptr, "Z", "Z", 0, 0, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, "ODD");
        List << new CLASS_VARS_VARIANT_ARRAY(ID_TEXTLIST, ID_TEXTLIST, T, "G", "S", "xTEXTLIST", ReadWrite, QVariant(),
                                             QVariant(), QVariant(QString()), true, nullptr, nullptr, "X", "X", 0, 0,
                                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 8,
                                             QMetaType::QString, "TAB_STRING");
    }
    ~Vars() { qDeleteAll(List); }

    CLASS_VARS *ById(int CommID) const
    {
        for (CLASS_VARS *Var : List)
            if (static_cast<int>(Var->GetCommID()) == CommID)
                return Var;
        return nullptr;
    }
    std::unique_ptr<QVB> Transcoder(bool IeeeFloat = true, bool BoolArrayList = false, bool Crc = true)
    {
        QList<QList<CLASS_VARS *> *> Lists{&List};
        return std::unique_ptr<QVB>(new QVB(Lists, false, IeeeFloat, BoolArrayList, Crc));
    }
};

inline QByteArray Hex(char const *Text)
{
    return QByteArray::fromHex(QByteArray(Text));
}

inline QByteArray Le16(unsigned int Number)
{
    QByteArray Bytes;
    Bytes.append(static_cast<char>(Number & 0xFF));
    Bytes.append(static_cast<char>((Number >> 8) & 0xFF));
    return Bytes;
}

// A frame around the payload, built here independently of the transcoder.
inline QByteArray Frame(QByteArray const &Payload, bool Crc = true)
{
    QByteArray Header = Hex("817E14");
    Header.append(static_cast<char>(Crc ? 1 : 0));
    Header.append(Le16(static_cast<unsigned int>(Payload.size())));
    Header.append(Le16(CLASS_UTILS_CRC::GetCCITT_Compute(Header)));
    return Header + Payload + Le16(Crc ? CLASS_UTILS_CRC::GetCCITT_Compute(Payload) : 0);
}

using DrxTest::ValueText;

inline QString EventText(EVT const &Evt)
{
    static char const *const Types[] = {"WRITE_IDX", "READ_IDX", "READ_ALL", "READ_ALL_IGNORE_DEFAULT", "FETCH"};
    int const Type = static_cast<int>(Evt.EvtType);
    QString Text = (Type >= 0 && Type <= 4) ? Types[Type] : "?";
    Text += " " + (Evt.VarDesc != nullptr ? QString::number(Evt.VarDesc->GetCommID()) : QString("null"));
    Text += " " + QString::number(Evt.LinearIndex);
    if (Type == 0)
        Text += " " + ValueText(Evt.Value);
    return Text;
}

inline QStringList EventTexts(QList<EVT> const &Events)
{
    QStringList Texts;
    for (EVT const &Evt : Events)
        Texts << EventText(Evt);
    return Texts;
}

inline EVT Event(int Type, CLASS_VARS *Var, int LinearIndex, QVariant const &Value = QVariant())
{
    EVT Evt;
    Evt.EvtType = static_cast<CLASS_VARS_TRANSCODER::T_EVT_TYPE>(Type);
    Evt.VarDesc = Var;
    Evt.LinearIndex = LinearIndex;
    Evt.Value = Value;
    return Evt;
}
} // namespace QvbTest

#endif
