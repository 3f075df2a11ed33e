/*
 * Provides a set of variables covering the value kinds and index shapes of the protocol, and turns
 * decoded results into short strings. A test creates a QvpFixture, passes Lists to a transcoder
 * and compares Repr of the resulting events with a literal. The variables hold pointers to the
 * dimensions, indexes and enum of the same object, so the fixture has to outlive each transcoder
 * built on it. The text form keeps the value's type visible, so a right number in a wrong type
 * still fails a comparison.
 */
#ifndef QVP_FIXTURE_H
#define QVP_FIXTURE_H

// Hand-built variables for the ASCII protocol tests, with a readable text
// form of decoded events and values.

#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoder.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QStringList>

#include <cstring>
#include <limits>
#include <memory>

typedef CLASS_QVP_TRANSCODER QVP;
typedef CLASS_VARS_TRANSCODER::T_EVT_INFO EVT;

// Members are initialised in the order they are declared. The map, enum, dimensions and indexes
// therefore come before the variables that take their addresses, and the lists come last; keep
// that order when adding one. As the pointers lead into this very object, use it in place and
// don't copy it.
struct QvpFixture
{
    // Names for the values 0 to 3. Enum4 takes the address of this map, so the map must stay alive
    // as long as the enum.
    QMap<int, QString> FourValues{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}};
    CLASS_VARS_ENUM Enum4{"ENUM_FOUR", &FourValues, nullptr, nullptr, 0};
    // Bounds are inclusive and are the numbers used in the messages. With a lower bound of 1, an
    // index of 1 addresses the first element and 0 is out of range.
    CLASS_VARS_DIM DimA{"DIM_A", 1, 4, nullptr, 0};
    CLASS_VARS_DIM DimB{"DIM_B", 1, 8, nullptr, 0};
    CLASS_VARS_DIM Dim32{"DIM_32", 1, 32, nullptr, 0};
    // The one dimension that starts at 0, so that a message index equals the linear index. It
    // catches code that subtracts a fixed 1 instead of the lower bound.
    CLASS_VARS_DIM Dim0{"DIM_0", 0, 3, nullptr, 0};
    // Two dimensions of 4 and 8 give 32 elements, the last dimension running fastest. The linear
    // index is (a - 1) * 8 + (b - 1): "1,2" is element 1, "3,7" is 2 * 8 + 6 = 22 and "4,8" is 31.
    CLASS_VARS_INDEX Index2{"IDX_TWO", {&DimA, &DimB}, 0};
    // A single dimension of 32 values, where hexadecimal indexes can be tried up to the edge: h20
    // is 32, the last one allowed.
    CLASS_VARS_INDEX Index1{"IDX_ONE", {&Dim32}, 0};
    CLASS_VARS_INDEX Index0{"IDX_ZERO", {&Dim0}, 0};

    // Variable without index, code "SYrdy", holding true.
    CLASS_VARS_BOOL Ready{1,       1, "T", "G", "S",     "xREADY", 0,       true,    false,   nullptr, nullptr, "SYrdy",
                          "SYrdy", 0, 0,   "",  nullptr, nullptr,  nullptr, nullptr, nullptr, nullptr, "BOOL"};
    // A shorter code sharing the start of "SYrdy".
    CLASS_VARS_UNSIGNED<unsigned int> Short{2,       2,       "T",     "G",     "S",     "xSHORT", 0,       0u,     9u,
                                            0u,      false,   nullptr, nullptr, "SYr",   "SYr",    0,       0,      "",
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  nullptr, "DWORD"};
    // A code of one character that is not a letter. It can directly follow another code, as in
    // "SYrdy?", and shows that commands need no separator.
    CLASS_VARS_UNSIGNED<unsigned int> Query{3,       3,       "T",     "G",     "S",     "xDEV",  0,       0u,     10u,
                                            7u,      false,   nullptr, nullptr, "?",     "?",     0,       0,      "",
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DWORD"};
    // Holds text. Its commands carry the value in double quotes, so commas and codes of other
    // variables may occur inside it.
    CLASS_VARS_STRING Label{4,       4,       "T",     "G",     "S",     "xLABEL", 0, QString("abc"),
                            false,   nullptr, nullptr, "DVlab", "DVlab", 0,        0, "",
                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  8, "STRING"};
    // Uses Index2, so a command for it needs exactly two indexes. Values run from 0 to 100, which
    // makes 101 the first one refused.
    CLASS_VARS_UNSIGNED<unsigned int> Grid{5,       5,       "T",     "G",     "S",     "xGRID", 0,       0u,     100u,
                                           0u,      false,   &Index2, nullptr, "GRtwo", "GRtwo", 0,       0,      "",
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DWORD"};
    // Uses Index1 and holds a bool per element, so a command takes one index and an optional 0 or
    // 1.
    CLASS_VARS_BOOL Line{6,       6, "T", "G", "S",     "xLINE", 0,       false,   false,   &Index1, nullptr, "LNone",
                         "LNone", 0, 0,   "",  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL"};
    // The limits are those of int itself, so the extreme values are within range and parsing at
    // the type's edges can be tested.
    CLASS_VARS_SIGNED<int> Signed{7,
                                  7,
                                  "T",
                                  "G",
                                  "S",
                                  "xSIGNED",
                                  0,
                                  std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(),
                                  0,
                                  false,
                                  nullptr,
                                  nullptr,
                                  "SGval",
                                  "SGval",
                                  0,
                                  0,
                                  "",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  "SDWORD"};
    // Here too the limits are the full range of the type, up to 4294967295 for a 32-bit unsigned
    // int.
    CLASS_VARS_UNSIGNED<unsigned int> Unsigned{8,       8,       "T",
                                               "G",     "S",     "xUNSIGNED",
                                               0,       0u,      std::numeric_limits<unsigned int>::max(),
                                               0u,      false,   nullptr,
                                               nullptr, "UNval", "UNval",
                                               0,       0,       "",
                                               nullptr, nullptr, nullptr,
                                               nullptr, nullptr, nullptr,
                                               nullptr, "DWORD"};
    // The limits lie a little inside what a float can hold, about 3.4e38, so there are finite
    // floats that are still out of range.
    CLASS_VARS_FLOAT Float{9,       9,       "T",     "G",     "S",     "xFLOAT", 0,       -3.0e38f, 3.0e38f,
                           0.0f,    false,   nullptr, nullptr, "FLval", "FLval",  0,       0,        "",
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  nullptr, "FLOAT"};
    // A plain list of bools, without an enum. Field below has the same class but a different form.
    CLASS_VARS_BOOL_ARRAY Bits{10,      10,      "T",     "G",     "S",     "xBITS", 0,     false,     false,
                               nullptr, nullptr, "BTlst", "BTlst", 0,       0,       "",    nullptr,   nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, 3,       false, "TAB_BOOL"};
    // Tied to Enum4, with four bits for its four names. This form travels as one number instead of
    // a list: with just bit 1 set, the value is written as 2.
    CLASS_VARS_BOOL_ARRAY Field{11,      11,      "T",     "G",     "S",    "xFIELD", 0,    false,     false,
                                nullptr, nullptr, "BFfld", "BFfld", 0,      0,        "",   nullptr,   nullptr,
                                nullptr, nullptr, nullptr, nullptr, &Enum4, 4,        true, "MAP_ENUM"};
    // The limits 0 and 255 cover every value a byte can have.
    CLASS_VARS_BYTE_ARRAY Bytes{12,      12,      "T",     "G",     "S",     "xBYTES", 0,       0, 255,
                                0,       false,   nullptr, nullptr, "BYarr", "BYarr",  0,       0, "",
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  nullptr, 3, "TAB_BYTE"};
    // Limits and initial value are given as unsigned QVariants to match the element type
    // QMetaType::UInt named near the end.
    CLASS_VARS_VARIANT_ARRAY List{13,
                                  13,
                                  "T",
                                  "G",
                                  "S",
                                  "xLIST",
                                  0,
                                  QVariant(0u),
                                  QVariant(1000u),
                                  QVariant(0u),
                                  false,
                                  nullptr,
                                  nullptr,
                                  "VAlst",
                                  "VAlst",
                                  0,
                                  0,
                                  "",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  2,
                                  1,
                                  QMetaType::UInt,
                                  "TAB_DWORD"};
    // The same class with strings as elements. The limits are empty strings, as a numeric range
    // has no meaning for text.
    CLASS_VARS_VARIANT_ARRAY Texts{14,
                                   14,
                                   "T",
                                   "G",
                                   "S",
                                   "xTEXTS",
                                   0,
                                   QVariant(QString()),
                                   QVariant(QString()),
                                   QVariant(QString()),
                                   false,
                                   nullptr,
                                   nullptr,
                                   "VAstr",
                                   "VAstr",
                                   0,
                                   0,
                                   "",
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   2,
                                   8,
                                   QMetaType::QString,
                                   "TAB_STRING"};
    // Bool with one dimension starting at 0, for the controller examples.
    CLASS_VARS_UNSIGNED<unsigned int> Row{15,      15,      "T",     "G",     "S",     "xROW",  0,       0u,     100u,
                                          0u,      false,   &Index0, nullptr, "RWval", "RWrsp", 0,       0,      "",
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "DWORD"};

    // Lists all fifteen variables declared above. A new variable has to be entered here too, or
    // its code stays unknown to the transcoders. Row is the only entry with two different codes:
    // commands to a device use "RWval", answers to a controller "RWrsp".
    QList<CLASS_VARS *> External{&Ready, &Short, &Query, &Label, &Grid, &Line,  &Signed, &Unsigned,
                                 &Float, &Bits,  &Field, &Bytes, &List, &Texts, &Row};
    // Transcoders take a list of pointers to variable lists, so that several lists can be
    // combined. This one points at External, which must stay in place while a transcoder may still
    // read it.
    QList<QList<CLASS_VARS *> const *> Lists{&External};
};

// Shows the exact bits of a float as eight hexadecimal digits, so that comparisons do not depend
// on decimal rounding: 1.5 gives "3fc00000".
inline QString FloatBits(float Value)
{
    quint32 Raw;
    // Copying the bytes is the defined way to read a float's representation; a pointer cast would
    // break the aliasing rules.
    std::memcpy(&Raw, &Value, sizeof(Raw));
    // The padding keeps leading zeros, so 0.0 becomes "00000000" and not "0".
    return QString::number(Raw, 16).rightJustified(8, QLatin1Char('0'));
}

// Typed text of a value: "b:1", "u:5", "i:-5", "f:3fc00000", "s:abc",
// "bits:101", "bytes:0,255", "list:(u:1,u:2)".
inline QString Repr(QVariant const &V)
{
    // QVariant::type() has its own enum, which has no name for float. As an int, the value can be
    // compared with the QMetaType numbers.
    switch (static_cast<int>(V.type()))
    {
    case QMetaType::Bool:
        return QStringLiteral("b:") + (V.toBool() ? "1" : "0");
    case QMetaType::UInt:
        return "u:" + QString::number(V.toUInt());
    case QMetaType::Int:
        return "i:" + QString::number(V.toInt());
    case QMetaType::Float:
        return "f:" + FloatBits(V.toFloat());
    // A double gets its own prefix, so a value decoded as double cannot pass for a float.
    case QMetaType::Double:
        return "d:" + QString::number(V.toDouble());
    case QMetaType::QString:
        return "s:" + V.toString();
    case QMetaType::QBitArray:
    {
        QString Out = "bits:";
        QBitArray const B = V.toBitArray();
        // Bit 0 is written first, on the left: four bits with just bit 1 set read "bits:0100", the
        // reverse of the usual binary notation.
        for (int I = 0; I < B.size(); ++I)
            Out += B.testBit(I) ? '1' : '0';
        return Out;
    }
    case QMetaType::QByteArray:
    {
        QStringList Parts;
        // A plain char may be signed. Going through quint8 prints the byte 0xff as 255 and not as
        // -1.
        for (char C : V.toByteArray())
            Parts << QString::number(static_cast<quint8>(C));
        return "bytes:" + Parts.join(',');
    }
    case QMetaType::QVariantList:
    {
        QStringList Parts;
        // Each element goes through Repr again and keeps its own type prefix. An empty list gives
        // "list:()".
        for (QVariant const &E : V.toList())
            Parts << Repr(E);
        return "list:(" + Parts.join(',') + ")";
    }
    default:
        // An invalid QVariant, meaning no value at all, shows as "-", while a type not handled
        // above shows as "?".
        return V.isValid() ? QStringLiteral("?") : QStringLiteral("-");
    }
}

// "<type> <variable name> <linear index> <value>" per event, joined by " | ".
inline QString Repr(QList<EVT> const &Events)
{
    // Without events the joined text is empty, which is what the tests expect for a line that
    // yields nothing.
    QStringList Parts;
    for (EVT const &E : Events)
    {
        // Indexed by the number of the event type, so the order of these texts must follow that
        // enum.
        static char const *const Types[] = {"W", "R", "RA", "RN", "F"};
        // The range check guards the array access: a type outside 0 to 4 is shown as "?" instead
        // of reading past the table.
        QString const Type = E.EvtType >= 0 && E.EvtType <= 4 ? Types[E.EvtType] : "?";
        // A missing variable is written as "null", so a faulty event gives a readable mismatch and
        // not a crash.
        QString Text = Type + " " + (E.VarDesc != nullptr ? E.VarDesc->GetVarName() : QString("null")) + " " +
                       QString::number(E.LinearIndex);
        // The value is added for writes alone: "W xGRID 1 u:5" but "R xGRID 1". Whatever Value
        // holds in another event does not affect the comparison.
        if (E.EvtType == CLASS_VARS_TRANSCODER::WRITE_IDX)
            Text += " " + Repr(E.Value);
        Parts << Text;
    }
    return Parts.join(" | ");
}

#endif
