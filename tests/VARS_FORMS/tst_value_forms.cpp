// Every kind of variable in every form of its values, one table per form:
// the QVP text read (with its limits and refusals) and written (both switches
// of the transcoder), the QVJ form written (as a value and as the tree's
// answer text) and read, the QVB value written and read, the preset file's
// member written (and its text as Qt's indented writer gives it) and read,
// the bank form and the translation of stored values, and the change-log
// text. A kind that one of the tables leaves out fails the test.

#include "drxtest.h"
#include "drxtraces.h"
#include "drxvalues.h"
#include "forms_fixture.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers.h"
#include "QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <set>

using DrxTest::ValueText;
using Forms::Bits;

namespace
{
// Source given to the setters, getters and resets of the fixture's variables, so that a test reads
// back what it has written itself.
QStringList const Internal{"INTERNAL"};
typedef CLASS_VARS_TRANSCODER::T_EVT_INFO EVT;

QString Json(QJsonValue const &Value)
{
    // A QJsonDocument holds an array or an object at its top, not a bare value. The value is
    // therefore wrapped in an array, and the two brackets are cut off again: [true] gives true.
    QByteArray const Text = QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(Text.mid(1, Text.size() - 2));
}

// A row's JSON input: a QJsonArray or QJsonValue as it is, else converted.
QJsonValue JsonOf(QVariant const &In)
{
    // These two types are unwrapped first so that a row can state the exact JSON it means, such as
    // a null value or a bare 5.5 for a list variable. Plain C++ values take the conversion at the
    // end.
    if (In.userType() == QMetaType::QJsonArray)
        return QJsonValue(In.toJsonArray());
    if (In.userType() == QMetaType::QJsonValue)
        return In.toJsonValue();
    return QJsonValue::fromVariant(In);
}

QVariant List(std::initializer_list<QVariant> Elements)
{
    return QVariant(QList<QVariant>(Elements));
}

EVT Write(CLASS_VARS *Var, QVariant const &Value)
{
    // Only the type, the variable and the value are filled in; the other fields, such as those of
    // the index, stay as EVT sets them up. Both the QVP and the QVB writer are fed with this
    // event.
    EVT Event;
    Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
    Event.VarDesc = Var;
    Event.Value = Value;
    return Event;
}

// The rows of every table, kept as data so that the kinds they cover can be
// counted.
struct T_ROW
{
    // Key of the variable in the fixture. everyKindInEveryForm() checks that the fixture knows it,
    // since the other slots use the result of the lookup without testing it.
    char const *Var;
    // What goes in depends on the table: the command text for QVP reads, hexadecimal bytes for QVB
    // reads, a JSON value for QVJ and preset reads, and the value itself for the others.
    QVariant In;
    // Mostly the text to compare with, but some words are markers that the slots look for:
    // "refused", "kept", "none", "trace: ", " left out: " and "unknown ". Their wording has to
    // stay the same in a table and in its slot.
    QString Expected;
    // Switches of the form (QVP: IEEE floats, bit arrays as lists; QVB: IEEE
    // floats, bit arrays as lists).
    bool First = false;
    // Rows that leave the switches out run with both off. Only the QVP write and QVB read tables
    // are run with the switches of the row; the other slots fix them or have none.
    bool Second = false;
};
typedef std::vector<T_ROW> T_ROWS;

// QVP command values: the value read (type:value), or the error answered.
T_ROWS QvpReadRows()
{
    // Prefix h marks hexadecimal, with the sign after it: h12c is 300 and h-64 is -100. Prefix i
    // gives the bits of a float: i3fc00000 is 1.5, and a NaN is refused. A number for BF fills its
    // bits from the lowest: 5 gives 1010, and 21, which also has bit 4 set, gives the same because
    // only four bits are kept. A separator inside a quoted text does not split a list, so "b;c"
    // stays one element.
    return {
        {"B", "1", "bool:true"},
        {"B", "h1", "bool:true"},
        {"B", "01", "bool:true"},
        {"B", "0", "bool:false"},
        {"B", "2", "E13"},
        {"B", "-1", "E13"},
        {"U", "300", "uint:300"},
        {"U", "h12c", "uint:300"},
        {"U", "301", "E13"},
        {"U", "-1", "E13"},
        {"U", "4294967296", "E13"},
        {"U", "1.5", "E13"},
        {"UF", "hffffffff", "uint:4294967295"},
        {"UF", "-1", "E13"},
        {"UN", "2", "uint:2"},
        {"UN", "3", "E13"},
        {"S", "-100", "int:-100"},
        {"S", "h-64", "int:-100"},
        {"S", "101", "E13"},
        {"S", "--1", "E13"},
        {"S", "-5", "int:-5"},
        {"S", "2147483648", "E13"},
        {"SN", "-1", "int:-1"},
        {"F", "1.5", "float:1.5"},
        {"F", "i3fc00000", "float:1.5"},
        {"F", "ic1200000", "float:-10"},
        {"F", "i7fc00000", "E13"},
        {"F", "10.5", "E13"},
        {"F", "-1", "E13"},
        {"F", "ibf800000", "float:-1"},
        {"F", "-1.5", "E13"},
        {"F", "1e5", "E13"},
        {"T", "\"ab\"", "QString:ab"},
        {"T", "\"a\\\"b\"", "QString:a\"b"},
        {"T", "\"\"", "QString:"},
        {"T", "\"abcde\"", "E13"},
        {"T", "\"a\rb\"", "E13"},
        {"T", "ab", "E13"},
        {"BA", "[1;0;1;0]", "QBitArray:1010"},
        {"BA", "[5;0;0;0]", "QBitArray:1000"},
        {"BA", "[1;0]", "E13"},
        {"BA", "[1;;0;0]", "E10"},
        {"BA", "5", "E13"},
        {"BA", "[]", "E10"},
        {"BF", "5", "QBitArray:1010"},
        {"BF", "h5", "QBitArray:1010"},
        {"BF", "21", "QBitArray:1010"},
        {"BF", "[1;0;1;0]", "QBitArray:1010"},
        {"BF", "[1;.]", "E13"},
        {"BF", "[]", "E13"},
        {"BY", "[0;200;h10]", "QByteArray:00c810"},
        {"BY", "[201;0;0]", "E13"},
        {"BY", "[256;0;0]", "E13"},
        {"BY", "[1;2]", "E13"},
        {"BY", "[]", "E10"},
        {"BY", "[1;;2]", "E10"},
        {"BN", "[2;0]", "QByteArray:0200"},
        {"BN", "[3;0]", "E13"},
        {"VU", "[1;70000]", "[uint:1,uint:70000]"},
        {"VU", "[1;70001]", "E13"},
        {"VU", "[-1;2]", "E13"},
        {"VU", "[1]", "E13"},
        {"VU", "[1;h10]", "[uint:1,uint:16]"},
        {"VN", "[1;2]", "[int:1,int:2]"},
        {"VN", "[-1;2]", "E13"},
        {"VT", "[\"a\";\"b\"]", "[QString:a,QString:b]"},
        {"VT", "[\"abcde\";\"b\"]", "E13"},
        {"VT", "[\"a\"]", "E13"},
        {"VT", "[\"a\";\"b;c\"]", "[QString:a,QString:b;c]"},
        {"VD", "[0.5;0.25]", "E13"},
        {"ST", "[3;\"ab\"]", "[int:3,QString:ab]"},
        {"ST", "[3;\"a;]\"]", "[int:3,QString:a;]]"},
        {"ST", "[11;\"ab\"]", "E13"},
        {"ST", "[3]", "E13"},
        {"ST", "3", "E13"},
    };
}

// QVP answer values, IEEE floats (First) and bit arrays as lists only (Second).
T_ROWS QvpWriteRows()
{
    QBitArray Wide(33);
    Wide.setBit(32);
    // The switch decides between i3fc00000 and 1.5 for the same float. A character outside Latin-1
    // becomes one "?" even when it takes two UTF-16 units, and so do carriage return, line feed
    // and zero; that text is given its length of 6 to keep the zero inside it. The literal before
    // "b" is split because the b would otherwise be read as part of the hexadecimal escape. In a
    // list a double is written but a float is not, which leaves the empty place in [1;;2].
    return {
        {"B", true, "1", true},
        {"B", false, "0", true},
        {"UF", 4294967295u, "4294967295", true},
        {"S", -12, "-12", true},
        {"F", 1.5f, "i3fc00000", true},
        {"F", -1.0f, "ibf800000", true},
        {"F", 0.0f, "i00000000", true},
        {"F", 1.5f, "1.5", false},
        {"F", 1234567.0f, "1234567", false},
        {"F", 0.0000001f, "0", false},
        {"T", QString("abc"), "\"abc\"", true},
        {"T", QString("a\"b\\"), "\"a\\\"b\\\\\"", true},
        // Latin-1 on the wire; a character it cannot hold is one "?".
        {"T", QString(QChar(0xE9)), "\"" + QString(QChar(0xE9)) + "\"", true},
        {"T", QString(QChar(0x20AC)), "\"?\"", true},
        {"T", QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac\xc3\xbf"),
         "\"" + QString::fromUtf8("\xc3\xa9t\xc3\xa9 ?\xc3\xbf") + "\"", true},
        {"T",
         QString::fromUtf8("a\xf0\x9f\x98\x80"
                           "b"),
         "\"a?b\"", true},
        {"T", QString::fromUtf8("\xe2\x82\xac\"") + QChar(0x100), "\"?\\\"?\"", true},
        {"T", QString::fromLatin1("a\r\nb\0c", 6), "\"a??b?c\"", true},
        {"BA", Bits("101"), "[1;0;1]", true},
        {"BA", QBitArray(), "[]", true},
        {"BF", Bits("1010"), "5", true},
        {"BF", Bits("1010"), "[1;0;1;0]", true, true},
        {"BF", Wide, "1", true},
        {"BY", QByteArray("\x00\xff\x10", 3), "[0;255;16]", true},
        {"BY", QByteArray(), "[]", true},
        {"VU", List({1u, 2u}), "[1;2]", true},
        {"VU", List({}), "[]", true},
        {"VU", 7u, "[7]", true},
        {"VU", List({true, -3, 1.5, 1000000.0, List({1u}), QString("x\"")}), "[1;-3;1.5;1e+06;[1];\"x\\\"\"]", true},
        {"VU", List({1u, 1.5f, 2u}), "[1;;2]", true},
        {"VT", List({QString("a;"), QString("b")}), "[\"a;\";\"b\"]", true},
        {"VT", List({QString(QChar(0x20AC)), QString(QChar(0xE9))}), "[\"?\";\"" + QString(QChar(0xE9)) + "\"]", true},
        {"ST", List({3, QString("ab")}), "[3;\"ab\"]", true},
        {"ST", 3, "[3]", true},
    };
}

// QVJ forms: the compact JSON of the leaf's value; "left out: <n>" counts the
// elements traced as left out.
T_ROWS QvjWriteRows()
{
    // A number without a name gives an empty text, as UN does for 7, whereas FN stays a number
    // even where a name exists. A float is widened to double before it is written, hence
    // 0.10000000149011612 for 0.1f. BF lists the names of its set bits, so no bit set is an empty
    // list. The doubles of VD are dropped one by one, which gives the count of 2.
    return {
        {"B", true, "true"},
        {"U", 7u, "7"},
        {"UN", 2u, "\"AUTO\""},
        {"UN", 7u, "\"\""},
        {"U", 300u, "300"},
        {"S", -3, "-3"},
        {"S", -100, "-100"},
        {"SN", 1, "\"ON\""},
        {"SN", -1, "\"\""},
        {"F", 0.1f, "0.10000000149011612"},
        {"F", -9.75f, "-9.75"},
        {"F", -10.0f, "-10"},
        {"FN", 1.0f, "1"},
        {"FN", 2.5f, "2.5"},
        {"T", QString("a\"\xc3\xa9"), "\"a\\\"\xc3\xa9\""},
        {"T", QString("a\\/"), "\"a\\\\/\""},
        {"T", QString(), "\"\""},
        {"BA", Bits("1010"), "[true,false,true,false]"},
        {"BF", Bits("1010"), "[\"f0\",\"f2\"]"},
        {"BF", Bits("0000"), "[]"},
        {"BY", QByteArray("\xff\x01\x00", 3), "[255,1,0]"},
        {"BN", QByteArray("\x02\x00", 2), "[\"AUTO\",\"OFF\"]"},
        {"VU", List({7u, 4000000000u}), "[7,4000000000]"},
        {"VN", List({1, 2}), "[\"ON\",\"AUTO\"]"},
        {"VT", List({QString("a"), QString("b")}), "[\"a\",\"b\"]"},
        {"VD", List({0.5, 0.25}), "[] left out: 2"},
        {"ST", List({3, QString("ab")}), "[3,\"ab\"]"},
    };
}

// QVJ replaces: the value the variable makes of the JSON value, "refused"
// for none.
T_ROWS QvjReadRows()
{
    // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2. 4294967296 is one more than
    // 32 bits hold and is refused, not wrapped to 0. Named variables take only the exact name, so
    // neither "on" nor the number 1 will do. Short arrays are completed, BA and BY with zeros but
    // VU with 3, while too many elements are refused, and so is an empty array for BY and VU.
    return {
        {"B", true, "bool:true"},
        {"B", 1, "refused"},
        {"U", 300, "uint:300"},
        {"U", 2.9, "uint:2"},
        {"U", 301, "refused"},
        {"U", -1, "refused"},
        {"U", 4294967296.0, "refused"},
        {"U", QString("5"), "refused"},
        {"UN", QString("ON"), "int:1"},
        {"UN", 1, "refused"},
        {"UN", QString("on"), "refused"},
        {"S", 2.9, "int:2"},
        {"S", -2.9, "int:-2"},
        {"S", 101, "refused"},
        {"S", QString("5"), "refused"},
        {"SN", QString("AUTO"), "int:2"},
        {"F", 0.5, "float:0.5"},
        {"F", 10.5, "refused"},
        {"F", QString("1"), "refused"},
        {"T", QString("abcd"), "QString:abcd"},
        {"T", QString("abcde"), "refused"},
        {"T", 1, "refused"},
        {"BA", QJsonArray{true, false, true, false}, "QBitArray:1010"},
        {"BA", QJsonArray{1, 0}, "QBitArray:1000"},
        {"BA", QJsonArray{2}, "refused"},
        {"BA", QJsonArray{true, true, true, true, true}, "refused"},
        {"BF", QJsonArray{"f2", "f0"}, "QBitArray:1010"},
        {"BF", QJsonArray{"x"}, "refused"},
        {"BF", QJsonArray{1}, "refused"},
        {"BY", QJsonArray{5, 200}, "QByteArray:05c800"},
        {"BY", QJsonArray{0, 1, 2}, "QByteArray:000102"},
        {"BY", QJsonArray{256}, "refused"},
        {"BY", QJsonArray{}, "refused"},
        {"BY", QJsonArray{1, 2, 3, 4}, "refused"},
        {"BY", QJsonValue(5.5), "refused"},
        {"BN", QJsonArray{"AUTO", "OFF"}, "QByteArray:0200"},
        {"BN", QJsonArray{"x"}, "refused"},
        {"BN", QJsonArray{2}, "refused"},
        {"BN", QJsonArray{"ON", "ON", "ON"}, "refused"},
        {"VU", QJsonArray{5, 200}, "[uint:5,uint:200]"},
        {"VU", QJsonArray{5.5, 0.25}, "[uint:5,uint:0]"},
        {"VU", QJsonArray{70001}, "refused"},
        {"VU", QJsonArray{-1}, "refused"},
        {"VU", QJsonArray{4294967296.0}, "refused"},
        {"VU", QJsonArray{"5"}, "refused"},
        {"VU", QJsonValue(5.5), "refused"},
        {"VU", QJsonArray{1, 2, 3}, "refused"},
        {"VU", QJsonArray{5}, "[uint:5,uint:3]"},
        {"VU", QJsonArray{200.5}, "[uint:200,uint:3]"},
        {"VU", QJsonArray{}, "refused"},
        {"VN", QJsonArray{"AUTO", "OFF"}, "[int:2,int:0]"},
        {"VN", QJsonArray{"C"}, "refused"},
        {"VN", QJsonArray{2}, "refused"},
        {"VN", QJsonArray{"auto"}, "refused"},
        {"VN", QJsonArray{"ON", "ON", "ON"}, "refused"},
        {"VT", QJsonArray{"a", "b"}, "[QString:a,QString:b]"},
        {"VT", QJsonArray{"abcde"}, "refused"},
        {"ST", QJsonArray{3, "ab"}, "[int:3,QString:ab]"},
        {"ST", QJsonArray{11, "ab"}, "refused"},
        {"ST", QJsonArray{3}, "refused"},
    };
}

// QVB values: the kind, count and bytes written, or the error traced.
T_ROWS QvbWriteRows()
{
    // The first byte is the kind; an array kind is that of its element plus 0x80, followed by a
    // count of two bytes, low byte first. Numbers are low byte first as well: 70000 is 0x11170 and
    // gives 70110100. A text counts its UTF-8 bytes, not its characters, so 40000 two-byte
    // characters make 80000 and exceed the 65535 that two bytes can count. Arrays are written at
    // the size of the variable: a short BY is padded with zeros and a long one is cut.
    return {
        {"B", true, "0001"},
        {"B", false, "0000"},
        {"UB", 200u, "01c8"},
        {"SB", -3, "02fd"},
        {"UW", 0x1234u, "033412"},
        {"U", 5u, "0505000000"},
        {"S", 0x01020304, "0604030201"},
        {"F", 1.5f, "090000c03f"},
        {"T", QString::fromUtf8("a\xC3\xA9"), "0a030061c3a9"},
        {"T", QString(), "0a0000"},
        {"T", QString(40000, QChar(0xE9)), "trace: Text of 80000 bytes is too long"},
        {"BY", QByteArray("\x01\x02\xff", 3),
         "810300"
         "0102ff"},
        {"BY", QByteArray("\x07", 1),
         "810300"
         "070000"},
        {"BY", QByteArray("\x01\x02\x03\x04\x05", 5),
         "810300"
         "010203"},
        {"BA", Bits("10"),
         "800400"
         "01000000"},
        {"BF", Bits("1010"),
         "800400"
         "01000100"},
        {"VU", List({1u, 70000u}),
         "850200"
         "01000000"
         "70110100"},
        {"VU", List({5u}),
         "850200"
         "05000000"
         "00000000"},
        {"VN", List({-1, 2}),
         "860200"
         "ffffffff"
         "02000000"},
        {"VT", List({QString("a"), QString("b")}), "trace: Not implemented"},
        {"VD", List({0.5, 0.5}), "trace: Unknown subtype"},
        {"UQ", 1u, "trace: Unknown var type 41, typename = QVariant"},
        {"UO", 1u, "trace: Var type is type \"UNKNOW\""},
        {"ST", List({3, QString("ab")}), "trace: Var type is type \"UNKNOW\""},
    };
}

// QVB writes received: the bytes after the index (kind first), IEEE floats
// (First), bit arrays as lists (Second); the value, or the error.
T_ROWS QvbReadRows()
{
    // The variable, not the kind byte, sets the width read: S wants four bytes even after kind 01,
    // and UB takes one byte after kind 06 and ignores the rest. A text ends at its first zero
    // byte, so five bytes holding ab, zero, cd give "ab". Six bits sent to BF are cut to its four
    // unless the list switch is on. An array may hold fewer elements than its variable, as the
    // single -2 for VN shows.
    return {
        {"B", "0002", "bool:true"},
        {"B", "0500", "bool:false"},
        {"S", "06feffffff", "int:-2"},
        {"S", "0105", "Insufficient size"},
        {"S", "0105000000", "int:5"},
        {"UB", "0607080909", "uchar:7"},
        {"UB", "08ff", "uchar:255"},
        {"SB", "02fe", "signed char:-2"},
        {"UW", "033412", "ushort:4660"},
        {"U", "0601000000", "uint:1"},
        {"UQ", "0501000000", "Value kind does not match the var type"},
        {"F", "090000c03f", "Requires IEC 559/IEEE 754"},
        {"F", "090000c03f", "float:1.5", true},
        {"F", "0500000000", "float:0"},
        {"F", "0100", "Insufficient size"},
        {"T", "0601000000", "Value kind does not match the var type"},
        {"T", "0a0300616263", "QString:abc"},
        {"T", "0a05006162006364", "QString:ab"},
        {"BA", "800600010000000101", "QBitArray:100011"},
        {"BF", "800600010000000101", "QBitArray:1000"},
        {"BF", "800600010000000101", "QBitArray:100011", false, true},
        {"BF", "800300000001", "QBitArray:001"},
        {"BF", "0501000000", "Value kind does not match the var type"},
        {"BY",
         "810300"
         "0102ff",
         "QByteArray:0102ff"},
        {"BY", "8503000100000002000000", "Value kind does not match the var type"},
        {"BN", "0601000000", "Value kind does not match the var type"},
        {"VU",
         "850200"
         "01000000"
         "70110100",
         "[uint:1,uint:70000]"},
        {"VU",
         "830200"
         "01000000"
         "02000000",
         "[uint:1,uint:2]"},
        {"VU",
         "850200"
         "01000000"
         "ffffff",
         "Insufficient size"},
        {"VU", "0501000000", "Value kind does not match the var type"},
        {"VN",
         "860200"
         "ffffffff"
         "02000000",
         "[int:-1,int:2]"},
        {"VN",
         "820100"
         "feffffff",
         "[int:-2]"},
        {"VT", "8501000100000000", "Value kind does not match the var type"},
        {"VD", "8501000100000000", "Value kind does not match the var type"},
        {"ST", "8501000100000000", "Value kind does not match the var type"},
        {"ST", "0601000000", "Value kind does not match the var type"},
    };
}

// Preset file members: the compact JSON of the member's value written for
// the variable holding In, or "none" when the kind has no preset form.
T_ROWS PresetWriteRows()
{
    // Unlike the QVJ form, the preset gives FN a name: 2.9 is cut to 2, which is "AUTO". It also
    // writes the doubles of VD, which QVJ leaves out.
    return {
        {"B", true, "true"},
        {"U", 7u, "7"},
        {"UN", 2u, "\"AUTO\""},
        {"S", -3, "-3"},
        {"SN", 1, "\"ON\""},
        {"F", 0.1f, "0.10000000149011612"},
        {"F", 0.5f, "0.5"},
        {"FN", 2.9f, "\"AUTO\""},
        {"T", QString("a\"\xc3\xa9"), "\"a\\\"\xc3\xa9\""},
        {"BA", Bits("1010"), "[true,false,true,false]"},
        {"BF", Bits("1010"), "[\"f0\",\"f2\"]"},
        {"BF", Bits("0000"), "[]"},
        {"BY", QByteArray("\x00\xc8\x10", 3), "[0,200,16]"},
        {"BN", QByteArray("\x02\x00", 2), "[\"AUTO\",\"OFF\"]"},
        {"VU", List({1u, 65535u}), "[1,65535]"},
        {"VN", List({1, 2}), "[\"ON\",\"AUTO\"]"},
        {"VT", List({QString("a"), QString("b")}), "[\"a\",\"b\"]"},
        {"VD", List({0.5, -0.25}), "[0.5,-0.25]"},
        {"ST", List({3, QString("ab")}), "none"},
    };
}

// Preset file members read: what the variable holds afterwards (it starts
// from its default), "kept" when it refused the value.
T_ROWS PresetReadRows()
{
    // A JSON value of the wrong type is not always refused: B reads the number 1 as false, and S
    // reads 1.5, "7" and 3e9 as 0. Unsigned numbers wrap at 32 bits, so -1 becomes 4294967295 for
    // UF, and U then refuses it. Bytes are rounded and then wrapped: 199.6 gives 200, 255.6 gives
    // 256 and so 0, 257 gives 1. Names that BF does not know are skipped, whereas BN and VN refuse
    // the whole array.
    return {
        {"B", true, "bool:true"},
        {"B", 1, "bool:false"},
        {"UF", -1, "uint:4294967295"},
        {"UF", 4294967296.0, "uint:0"},
        {"UF", 7.9, "uint:7"},
        {"UF", QString("7"), "uint:0"},
        {"U", -1, "kept"},
        {"UN", QString("AUTO"), "uint:2"},
        {"UN", QString("bogus"), "kept"},
        {"S", 1.5, "int:0"},
        {"S", QString("7"), "int:0"},
        {"S", 3e9, "int:0"},
        {"S", -7, "int:-7"},
        {"SN", QString("ON"), "int:1"},
        {"SN", 5, "int:-1"},
        {"SN", QString(), "int:-1"},
        {"F", 0.1, "float:0.10000000149011612"},
        {"F", true, "float:0"},
        {"FN", QString("AUTO"), "float:2"},
        {"FN", 1, "kept"},
        {"T", QString("ab"), "QString:ab"},
        {"T", 1, "QString:"},
        {"T", QString("a\nb"), "kept"},
        {"T", QString("abcde"), "kept"},
        {"BA", QJsonArray{true, false, true, true}, "QBitArray:1011"},
        {"BA", QJsonArray{true, false, true}, "kept"},
        {"BF", QJsonArray{"f2", "f0", "bogus", 3}, "QBitArray:1010"},
        {"BF", QJsonArray{}, "QBitArray:0000"},
        {"BF", QJsonValue(), "QBitArray:0000"},
        {"BY", QJsonArray{1, 199.6, 2}, "QByteArray:01c802"},
        {"BY", QJsonArray{1, 255.6, 257}, "QByteArray:010001"},
        {"BY", QJsonArray{1, 201, 2}, "kept"},
        {"BN", QJsonArray{"AUTO", "OFF"}, "QByteArray:0200"},
        {"BN", QJsonArray{"AUTO", "bogus"}, "kept"},
        // Numbers are read as doubles, which a list of unsigned elements refuses.
        {"VU", QJsonArray{1, 2}, "kept"},
        {"VU", QJsonArray{1}, "kept"},
        {"VN", QJsonArray{"ON", "AUTO"}, "[int:1,int:2]"},
        {"VN", QJsonArray{"ON", "bogus"}, "kept"},
        {"VT", QJsonArray{"a", "b"}, "[QString:a,QString:b]"},
        {"ST", QJsonArray{3, "ab"}, "none"},
    };
}

// Change-log texts of values, whatever their type (a variable's own or not).
T_ROWS LogRows()
{
    // Names replace numbers for scalars, for the set bits of BF and for the elements of VN, but
    // the bytes of BN stay numbers. Some rows pair a variable with a value of another type,
    // because the text follows the type of the value. A type that is not handled leaves its place
    // empty, in a list too, and is traced.
    return {
        {"B", true, "true"},
        {"U", 7u, "7"},
        {"UN", 2u, "AUTO"},
        {"S", true, "true"},
        {"S", 7, "7"},
        {"SN", 1, "ON"},
        {"F", 1.5f, "1.5"},
        {"FN", 2.0f, "AUTO"},
        {"T", QString("a;b"), "a;b"},
        {"BA", Bits("101"), "[1;0;1]"},
        {"BF", Bits("1010"), "[f0;f2]"},
        {"BF", Bits("0000"), "[]"},
        {"BY", QByteArray("\x00\x0a\xff", 3), "[0;10;255]"},
        {"BY", QByteArray(), "[]"},
        {"BN", QByteArray("\x02\x00", 2), "[2;0]"},
        {"S", QByteArray("\x01", 1), "[1]"},
        {"VU", List({1u, 2u}), "[1;2]"},
        {"VN", List({1, 2}), "[ON;AUTO]"},
        {"VT", List({QString("a"), QString("b")}), "[a;b]"},
        {"VD", List({0.5, 0.25}), "[0.5;0.25]"},
        {"ST", List({3, QString("ab")}), "[3;ab]"},
        {"S", List({List({1, 2}), List({3})}), "[[1;2];[3]]"},
        {"S", QStringList{"a"}, "unknown QStringList"},
        {"ST", List({3, QStringList{"a"}}), "[3;] unknown QStringList"},
    };
}

// The value a variable holds for the bank round trips: not its default.
T_ROWS BankRows()
{
    // Expected stays empty because the round trip is compared with In itself. The values have to
    // differ from the defaults, since bank() asks the rebuilt variable which indexes differ and
    // wants to find index 0.
    return {
        {"B", true, ""},
        {"U", 7u, ""},
        {"UN", 2u, ""},
        {"S", -3, ""},
        {"SN", 2, ""},
        {"F", 0.5f, ""},
        {"T", QString("ab"), ""},
        {"BA", Bits("1010"), ""},
        {"BF", Bits("0110"), ""},
        {"BY", QByteArray("\x01\x02\x03", 3), ""},
        {"BN", QByteArray("\x02\x01", 2), ""},
        {"VU", List({1u, 2u}), ""},
        {"VN", List({2, 0}), ""},
        {"VT", List({QString("a"), QString("b")}), ""},
        {"ST", List({3, QString("ab")}), ""},
    };
}

void AddRows(T_ROWS const &Rows, std::function<QString(T_ROW const &)> const &Name = {})
{
    // Only the row number is passed on, and the slot builds the table again to fetch the row. A
    // table must therefore give the same rows in the same order on each call.
    QTest::addColumn<int>("row");
    // The number in the name tells apart rows that share a variable and a text, such as the three
    // reads of B that give true.
    for (size_t Row = 0; Row < Rows.size(); ++Row)
        QTest::newRow(qPrintable(QString(Rows[Row].Var) + " " + QString::number(Row) +
                                 (Name ? " " + Name(Rows[Row]) : QString())))
            << int(Row);
}

// The error lines traced while Run runs, without their locations.
QStringList Traced(std::function<void()> const &Run)
{
    QStringList Messages;
    // Cuts after the first ") Line <number> " and keeps all that follows. A line without that
    // pattern becomes an empty text, so it still counts as a trace but matches no expected
    // message.
    for (QString const &Line : DrxTest::ErrorTraces(Run))
        Messages << Line.section(QRegularExpression("\\) Line \\d+ "), 1);
    return Messages;
}
} // namespace

// The slots share one fixture, whose variables keep what a row writes into them. init() resets
// them, so rows can be run alone or in another order. Most slots come in pairs: the _data slot
// lists the rows of a table, and the slot of the same name runs one of them.
class TestValueForms : public QObject
{
    Q_OBJECT
    Forms::Fixture F;
    // The QVP transcoder takes lists of variables by address. This one points into F, which
    // therefore has to live as long as any transcoder built from it.
    QList<QList<CLASS_VARS *> const *> const Lists{&F.List};

    void Reset(CLASS_VARS *Var) { Var->ResetVar(Internal); }

private slots:
    // Qt Test calls this before each row of each slot, not once per slot. The preset reads depend
    // on it, since they start from the defaults.
    void init()
    {
        for (CLASS_VARS *Var : F.List)
            Reset(Var);
    }

    // Every kind has rows in every table.
    void everyKindInEveryForm()
    {
        // A new table has to be added here as well, otherwise a kind it lacks goes unnoticed.
        std::vector<std::pair<char const *, T_ROWS>> const Tables{{"qvp read", QvpReadRows()},
                                                                  {"qvp write", QvpWriteRows()},
                                                                  {"qvj write", QvjWriteRows()},
                                                                  {"qvj read", QvjReadRows()},
                                                                  {"qvb write", QvbWriteRows()},
                                                                  {"qvb read", QvbReadRows()},
                                                                  {"preset write", PresetWriteRows()},
                                                                  {"preset read", PresetReadRows()},
                                                                  {"log", LogRows()},
                                                                  {"bank", BankRows()}};
        for (auto const &Table : Tables)
        {
            // Kinds are counted by item type, so U, UF and UN, which differ only in limits and
            // names, cannot stand in for a kind that is left out.
            std::set<int> Kinds;
            for (T_ROW const &Row : Table.second)
            {
                QVERIFY2(F[Row.Var] != nullptr, Row.Var);
                Kinds.insert(F[Row.Var]->GetItemType());
            }
            // INVALID serves as the number of kinds, which holds as long as it comes right after
            // the last real one in an enumeration starting at 0. A kind added before it raises the
            // target, and every table fails until it has a row for the new kind.
            QVERIFY2(int(Kinds.size()) == int(CLASS_VARS::INVALID), Table.first);
        }
    }

    void qvpRead_data()
    {
        AddRows(QvpReadRows(), [](T_ROW const &R) { return R.In.toString(); });
    }
    void qvpRead()
    {
        QFETCH(int, row);
        T_ROW const Row = QvpReadRows()[size_t(row)];
        // Reads run with IEEE floats on and bit arrays as lists off, in the places where
        // qvpWrite() passes First and Second. BF accepts both a number and a list in this setting.
        CLASS_QVP_TRANSCODER_DEVICE Codec(Lists, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          true, false, false);
        QList<EVT> Events;
        QByteArray Answer;
        // In a command the value comes first and the command text of the variable after it.
        bool const Ok = Codec.DecodeFromString(Row.In.toString() + F[Row.Var]->GetCmdStr(), Events, Answer);
        // After a failure the answer holds the error code and its line end; trimming leaves "E13"
        // to compare. After a success the decoded value replaces it.
        QString Got = QString::fromUtf8(Answer).trimmed();
        if (Ok)
        {
            // One command must give exactly one write event; the size is checked before first() is
            // used, which needs a list that is not empty.
            QCOMPARE(Events.size(), 1);
            QCOMPARE(int(Events.first().EvtType), int(CLASS_VARS_TRANSCODER::WRITE_IDX));
            Got = ValueText(Events.first().Value);
        }
        QCOMPARE(Got, Row.Expected);
    }

    void qvpWrite_data()
    {
        AddRows(QvpWriteRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void qvpWrite()
    {
        QFETCH(int, row);
        T_ROW const Row = QvpWriteRows()[size_t(row)];
        CLASS_QVP_TRANSCODER_DEVICE Codec(Lists, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false,
                                          Row.First, Row.Second, false);
        CLASS_VARS *Var = F[Row.Var];
        // The buffer starts with other text to show that Encode() replaces what it finds and does
        // not append to it.
        QByteArray Out("stale");
        QStringList const Traces = Traced([&] { Codec.Encode(Write(Var, Row.In), Out); });
        // The expected text is turned into Latin-1 before comparing, so an accented letter counts
        // as one byte, as it does in the answer.
        QCOMPARE(Out, Var->GetRespStr().toLatin1() + Row.Expected.toLatin1() + "\n");
        // A list element of a type the list form lacks is left empty, traced.
        QCOMPARE(Traces.size(), Row.Expected.contains(";;") ? 1 : 0);
    }

    void qvjWrite_data()
    {
        AddRows(QvjWriteRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void qvjWrite()
    {
        QFETCH(int, row);
        T_ROW const Row = QvjWriteRows()[size_t(row)];
        CLASS_VARS *Var = F[Row.Var];
        // The tree answers what the variable holds (when it takes the value).
        Var->LinearSet(Internal, Row.In, 0, QString());
        // A variable may refuse a row's value, for instance one above its limit, and then it still
        // holds its default. Such a row checks only the conversion made by the leaf, because the
        // tree's answer would show another value.
        bool const Held = ValueText(Var->LinearGetValue(Internal, 0, QString())) == ValueText(Row.In);
        CLASS_VARS_TREE_ITEM_LEAF Leaf("leaf", Var, nullptr);
        QString Form;
        QByteArray Answer;
        QStringList const Traces = Traced([&] {
            Form = Json(QJsonValue::fromVariant(Leaf.ConvertEnumValueToEnumValueName(Row.In)));
            CLASS_VARS_TREE_ANSWER Producer(&Leaf, {}, false, CLASS_QVJ_PROTOCOL::QVJ_OP_GET, QString(), "\x04");
            // Produce() is called until it reports the end, with a size of 65536 for each call;
            // the pieces gather in Answer. The \x04 given to the producer is what closes the
            // answer.
            while (!Producer.Produce(Answer, 1 << 16))
            {
            }
        });
        QString Expected = Row.Expected;
        int LeftOut = 0;
        if (Expected.contains(" left out: "))
        {
            // Splits a marked row: "[] left out: 2" becomes the form [] and the count 2.
            LeftOut = Expected.section(" left out: ", 1).toInt();
            Expected = Expected.section(" left out: ", 0, 0);
        }
        QCOMPARE(Form, Expected);
        // The tree's answer writes the same text itself, and traces the same.
        if (Held)
            QCOMPARE(QString::fromUtf8(Answer), "{\"path\":\"leaf\",\"value\":" + Expected + "}\x04");
        // The conversion and the tree's answer each trace an element they leave out. The two
        // doubles of VD thus give four lines when the variable holds them, and two when only the
        // conversion counts.
        QCOMPARE(Traces.size(), (Held ? 2 : 1) * LeftOut);
        for (QString const &Trace : Traces)
            QCOMPARE(Trace, QString("VarsVariant type not handled : double"));
    }

    // Whether a JSON value gives every element of its variable: an array
    // whose elements are named by their place wants them all; a named bit
    // array's set bits, a scalar, a text or a structure are whole however given.
    void givesEveryElement_data()
    {
        // Too many elements are no more whole than too few: five bits for four give false. A value
        // that is not an array counts as whole even for BA, since there are no places in it to be
        // missing.
        QTest::addColumn<QString>("var");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("whole");
        QTest::newRow("bits, 4 of 4") << "BA" << QByteArray("[true,false,true,false]") << true;
        QTest::newRow("bits, 2 of 4") << "BA" << QByteArray("[true,false]") << false;
        QTest::newRow("bits, none") << "BA" << QByteArray("[]") << false;
        QTest::newRow("bits, 5 of 4") << "BA" << QByteArray("[true,true,true,true,true]") << false;
        QTest::newRow("named bits, one set") << "BF" << QByteArray("[\"f1\"]") << true;
        QTest::newRow("named bits, none set") << "BF" << QByteArray("[]") << true;
        QTest::newRow("bytes, 3 of 3") << "BY" << QByteArray("[1,2,3]") << true;
        QTest::newRow("bytes, 1 of 3") << "BY" << QByteArray("[1]") << false;
        QTest::newRow("named bytes, 1 of 2") << "BN" << QByteArray("[\"ON\"]") << false;
        QTest::newRow("list, 2 of 2") << "VU" << QByteArray("[1,2]") << true;
        QTest::newRow("list, 1 of 2") << "VU" << QByteArray("[1]") << false;
        QTest::newRow("texts, 1 of 2") << "VT" << QByteArray("[\"a\"]") << false;
        QTest::newRow("bits, not a list") << "BA" << QByteArray("\"x\"") << true;
        QTest::newRow("bool") << "B" << QByteArray("true") << true;
        QTest::newRow("unsigned") << "U" << QByteArray("7") << true;
        QTest::newRow("text") << "T" << QByteArray("\"ab\"") << true;
        QTest::newRow("structure") << "ST" << QByteArray("{\"a\":1}") << true;
    }
    void givesEveryElement()
    {
        QFETCH(QString, var);
        QFETCH(QByteArray, json);
        QFETCH(bool, whole);
        // A bare value such as true or 7 is wrapped in an array before parsing and taken out
        // again, the reverse of what Json() does.
        QJsonValue const Value = QJsonDocument::fromJson("[" + json + "]").array().first();
        QCOMPARE(F[var]->GivesEveryElement(Value), whole);
    }

    void qvjRead_data()
    {
        AddRows(QvjReadRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void qvjRead()
    {
        QFETCH(int, row);
        T_ROW const Row = QvjReadRows()[size_t(row)];
        // This local hides the helper function Json() for the rest of the slot.
        QJsonValue const Json = JsonOf(Row.In);
        // An invalid QVariant is how the variable refuses a value. The text compared includes the
        // type, so a named value must come back as int:1 and not as uint:1.
        QVariant const Value = F[Row.Var]->GetValueFromJson(Json, 0);
        QCOMPARE(Value.isValid() ? ValueText(Value) : QString("refused"), Row.Expected);
    }

    void qvbWrite_data()
    {
        // Cut to 40 characters to keep the row names short where the bytes or the message are
        // long.
        AddRows(QvbWriteRows(), [](T_ROW const &R) { return R.Expected.left(40); });
    }
    void qvbWrite()
    {
        QFETCH(int, row);
        T_ROW const Row = QvbWriteRows()[size_t(row)];
        // The QVB transcoder takes pointers to lists that can be modified, so the constant Lists
        // member does not fit here.
        QList<QList<CLASS_VARS *> *> Writable{&F.List};
        // Writes run with IEEE floats on and bit arrays as lists off; qvbRead() takes both from
        // the row.
        CLASS_QVB_TRANSCODER Qvb(Writable, false, true, false, true);
        CLASS_VARS *Var = F[Row.Var];
        QByteArray Payload;
        bool Ok = false;
        QStringList const Traces = Traced([&] { Ok = Qvb.EncodeQVB(Write(Var, Row.In), Payload); });
        // The marker is seven characters long, which mid(7) removes. A value that cannot be
        // written must both report failure and trace exactly this one line.
        if (Row.Expected.startsWith("trace: "))
        {
            QVERIFY(!Ok);
            QCOMPARE(Traces, QStringList{Row.Expected.mid(7)});
            return;
        }
        QVERIFY(Ok);
        QVERIFY(Traces.isEmpty());
        // Operation byte, CommID, no index bytes (index 0), then the value.
        QByteArray Head("\x00", 1);
        // The CommID goes out low byte first: an ID of 0x0102 would give 02 and then 01.
        Head.append(char(Var->GetCommID() & 0xFF));
        Head.append(char(Var->GetCommID() >> 8));
        // The first three bytes are the head and the rest is the value. Comparing them as
        // hexadecimal makes a failure readable.
        QCOMPARE(Payload.left(3).toHex(), Head.toHex());
        QCOMPARE(QString::fromLatin1(Payload.mid(3).toHex()), Row.Expected);
    }

    void qvbRead_data()
    {
        // The mark tells apart the two F rows that send the same bytes: one is refused without
        // IEEE floats, the other gives 1.5.
        AddRows(QvbReadRows(), [](T_ROW const &R) { return R.In.toString() + (R.First ? " ieee" : ""); });
    }
    void qvbRead()
    {
        QFETCH(int, row);
        T_ROW const Row = QvbReadRows()[size_t(row)];
        QList<QList<CLASS_VARS *> *> Writable{&F.List};
        CLASS_QVB_TRANSCODER Qvb(Writable, false, Row.First, Row.Second, true);
        CLASS_VARS *Var = F[Row.Var];
        // Builds the same three bytes that qvbWrite() expects at the front, so a row has to give
        // only the kind and the value. The explicit length keeps the zero byte, which would
        // otherwise end the literal.
        QByteArray Payload("\x00", 1);
        Payload.append(char(Var->GetCommID() & 0xFF));
        Payload.append(char(Var->GetCommID() >> 8));
        Payload.append(QByteArray::fromHex(Row.In.toByteArray()));
        EVT Event;
        QString Error;
        bool const Ok = Qvb.DecodeQVB(Event, Payload, Error);
        QCOMPARE(Ok ? ValueText(Event.Value) : Error, Row.Expected);
    }

    void presetWrite_data()
    {
        AddRows(PresetWriteRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void presetWrite()
    {
        QFETCH(int, row);
        T_ROW const Row = PresetWriteRows()[size_t(row)];
        CLASS_VARS *Var = F[Row.Var];
        // The preset helpers read the value from the variable, so the row only means something if
        // the variable accepts it.
        Var->LinearSet(Internal, Row.In, 0, QString());
        QJsonObject Object;
        QStringList const Traces = Traced([&] { PRESET_Helpers_CreateVarJson(Var, 0, Object); });
        // A structure must add no member and trace one line, and the writer of the text must
        // report failure as well, so that both ways of writing leave out the same variables.
        if (Row.Expected == "none")
        {
            QVERIFY(Object.isEmpty());
            QCOMPARE(Traces, QStringList{"Unknow variable type : VAR_TYPE_EXTERNAL"});
            QByteArray Text;
            QVERIFY(!PRESET_Helpers_AppendVarJsonText(Text, Var, 0, 1));
            return;
        }
        QVERIFY(Traces.isEmpty());
        QCOMPARE(Json(Object.value(Var->GetVarName())), Row.Expected);
        // The text of the member at each depth is what Qt's indented writer
        // gives for it.
        for (int Depth = 1; Depth <= 3; ++Depth)
        {
            // The helper appends, so each depth needs a fresh buffer.
            QByteArray Written;
            QVERIFY(PRESET_Helpers_AppendVarJsonText(Written, Var, 0, Depth));
            QCOMPARE(Written, DrxTest::QtIndentedMember(Object, Var->GetVarName(), Depth));
        }
    }

    void presetRead_data()
    {
        AddRows(PresetReadRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void presetRead()
    {
        QFETCH(int, row);
        T_ROW const Row = PresetReadRows()[size_t(row)];
        CLASS_VARS *Var = F[Row.Var];
        QJsonValue const Json = JsonOf(Row.In);
        // The value before is kept as read from the variable, which lets a refused row be checked
        // without writing the default of each variable into the table.
        QVariant const Before = Var->LinearGetValue(Internal, 0, QString());
        QStringList const Traces = Traced([&] { PRESET_Helpers_SetVarFromJsonValue(Var, Json, 0); });
        QVariant const After = Var->LinearGetValue(Internal, 0, QString());
        if (Row.Expected == "none")
        {
            QCOMPARE(Traces, QStringList{"Unknow variable type : VAR_TYPE_EXTERNAL"});
            QCOMPARE(ValueText(After), ValueText(Before));
            return;
        }
        // A refusal takes both signs: an unchanged value and a trace. Without the trace, a value
        // replaced by one equal to the default would look the same.
        if (Row.Expected == "kept")
        {
            QCOMPARE(ValueText(After), ValueText(Before));
            // Refused by the variable, with its own trace.
            QVERIFY2(!Traces.isEmpty(), qPrintable(ValueText(After)));
            return;
        }
        QCOMPARE(ValueText(After), Row.Expected);
    }

    void log_data()
    {
        AddRows(LogRows(), [](T_ROW const &R) { return R.Expected; });
    }
    void log()
    {
        QFETCH(int, row);
        T_ROW const Row = LogRows()[size_t(row)];
        QString Shown;
        // The variable only lends its enumeration and kind to the text; the value shown is the one
        // passed in, and the variable is not set to it.
        QStringList const Traces = Traced([&] { Shown = VarsHelpers_GetValueForLog(F[Row.Var], Row.In); });
        QString Expected = Row.Expected;
        QStringList ExpectedTraces;
        if (Expected.contains("unknown "))
        {
            // Splits a marked row: "[3;] unknown QStringList" expects the text [3;] and the trace
            // "Unknown type QStringList". With nothing before the marker the expected text is
            // empty.
            ExpectedTraces << "Unknown type " + Expected.section("unknown ", 1);
            Expected = Expected.section("unknown ", 0, 0).trimmed();
        }
        QCOMPARE(Shown, Expected);
        QCOMPARE(Traces, ExpectedTraces);
    }

    // The bank form rebuilds a variable holding the same values, which
    // translates back onto the live one unchanged; a structure is never
    // stored.
    void bank_data() { AddRows(BankRows()); }
    void bank()
    {
        QFETCH(int, row);
        T_ROW const Row = BankRows()[size_t(row)];
        CLASS_VARS *Live = F[Row.Var];
        Live->LinearSet(Internal, Row.In, 0, QString());
        // Makes sure that the variable took the value; otherwise the rest would only compare
        // defaults.
        QCOMPARE(ValueText(Live->LinearGetValue(Internal, 0, QString())), ValueText(Row.In));
        QHash<QString, CLASS_VARS_INDEX const *> const Indexes;
        // Enumerations are handed over by name, so the rebuilt variable uses the same ones as the
        // live variable. No index is needed because the rows use linear index 0 only.
        QHash<QString, CLASS_VARS_ENUM const *> const Enums{{"ENUM_MODE", &F.Modes}, {"ENUM_FLAG", &F.Flags}};
        std::unique_ptr<CLASS_VARS> Stored(CreateVarFromJson(Live->ToJson(), &Indexes, &Enums));
        if (Live->GetItemType() == CLASS_VARS::STRUCT)
        {
            QVERIFY(Stored == nullptr);
            // A failing QVERIFY inside the lambda returns from the lambda only; the failure is
            // still recorded and the slot goes on to compare the trace.
            QStringList const Traces =
                Traced([&] { QVERIFY(!TranslateVarValue(Live, Live, 0, 0, Internal).isValid()); });
            QCOMPARE(Traces, QStringList{"Unable to recall the variable: xST, type not managed."});
            return;
        }
        // The pointer is tested first because the rebuild can answer null, as it does for a
        // structure.
        QVERIFY(Stored != nullptr && Stored->IsValid());
        QCOMPARE(int(Stored->GetItemType()), int(Live->GetItemType()));
        QCOMPARE(Stored->ToJson(), Live->ToJson());
        // Shows that the JSON carried the value and not just the description: index 0, and no
        // other, differs from the default.
        QCOMPARE(Stored->GetAllLinearIndexDifferentsFromDefault(QString()), QList<int>{0});
        // Without this reset the value set at the start would still be there, and the last
        // comparison would pass even if the translation brought nothing back.
        Live->ResetVar(Internal);
        QVariant const Translated = TranslateVarValue(Live, Stored.get(), 0, 0, Internal);
        Live->LinearSet(Internal, Translated, 0, QString());
        QCOMPARE(ValueText(Live->LinearGetValue(Internal, 0, QString())), ValueText(Row.In));
    }
};
DRX_TEST(TestValueForms)

#include "tst_value_forms.moc"
