// Writes every value form of every variable to a text file, so that two
// builds can be compared byte for byte: the QVP texts (both float and bit
// array switches), the QVJ forms and answers, the QVB payloads, the preset
// file members and texts, the change-log texts, the bank forms and their
// translation, each read back where the form has a reader, plus the answers
// to refused and odd inputs and the error lines they trace (line numbers
// left out). Covers the catalogues' variables on fresh and on written values
// and a hand-made variable of every kind the catalogues lack.
//
//   drx_forms_capture <output file>           the forms in this process
//   drx_forms_capture --device <output file>  the real draxim's answers

#include "device_capture.h"
#include "drxcatalogue.h"
#include "drxtraces.h"
#include "drxvalues.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers.h"
#include "VARSMANAGER/VARSMANAGER_Helpers.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/callbacks/VAR_EXT_Pref.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_ByteSource.h"
#include "QT_VARSMANAGER/TRANSCODER/QVB/VARSMANAGER_ClassQvbTranscoder.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeItemLeaf.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"
#include "QT_VARSMANAGER/TRANSCODER/QVP/VARSMANAGER_ClassQvpTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsHelpers.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsStruct.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <set>

namespace
{
QStringList const Internal{QStringLiteral("INTERNAL")};
typedef CLASS_VARS_TRANSCODER::T_EVT_INFO EVT;

// Printable ASCII stays readable, and bytes outside it become %XX, so a line break in a value
// cannot split an output line. "%" is absent from the exceptions and is therefore encoded itself,
// which keeps the text unambiguous: "50%" and a line feed give "50%25%0A".
QString Printable(QByteArray const &Bytes)
{
    return QString::fromLatin1(Bytes.toPercentEncoding(" !#$&'()*+,-./:;<=>?@[]^_`{|}~\"\\"));
}

// A value on one line.
QString Repr(QVariant const &Value)
{
    return Printable(DrxTest::ValueText(Value).toUtf8());
}

// A QJsonDocument holds an array or an object, not a bare value, so the value is wrapped in an
// array of one: true is written as [true]. JSON has no form for undefined, which is why it is
// tested first and gets a word of its own.
QString Json(QJsonValue const &Value)
{
    if (Value.isUndefined())
        return QStringLiteral("undefined");
    return QString::fromUtf8(QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact));
}

// The linear indexes a variable is looked at: the first, second, middle and
// last, and the first stored ones.
QList<int> Indexes(CLASS_VARS *Var)
{
    // The set removes duplicates and sorts. A count of 10 gives 0, 1, 5 and 9; a count of 1
    // proposes 0, 1, 0 and 0 and keeps just 0; a count of 0 gets nothing from this first loop.
    int const Count = Var->GetItemCount();
    std::set<int> Chosen;
    for (int Index : {0, 1, Count / 2, Count - 1})
        if (Index >= 0 && Index < Count)
            Chosen.insert(Index);
    // Added counts the stored indexes looked at, including those already chosen above, so the
    // result never exceeds ten entries however many items a variable stores.
    int Added = 0;
    for (int Index : Var->GetAllLinearIndexDifferentsFromDefault(QString()))
        if (Added++ < 6)
            Chosen.insert(Index);
    return QList<int>(Chosen.begin(), Chosen.end());
}

// Pairs each dimension's name with its value at Linear, which is how the QVJ calls address an
// item. GetIndex() is followed only inside the loop, so when Values stays empty the list is empty
// and the index object is not touched.
CLASS_VARS_TREE_ITEM::T_DIM_LIST DimList(CLASS_VARS *Var, int Linear)
{
    CLASS_VARS_TREE_ITEM::T_DIM_LIST List;
    QList<int> Values;
    Var->GetIndexInList(Linear, Values);
    for (int i = 0; i < Values.size(); ++i)
        List.append({Var->GetIndex()->GetDim(unsigned(i))->GetName(), Values.at(i)});
    return List;
}

// Produce works in steps and is called with the same Out until it returns true; a single call
// would not do for an answer that needs several steps. The 0x04 handed to the producer is the
// ASCII end-of-transmission byte, which Printable shows as %04.
QByteArray Answer(CLASS_VARS_TREE_ITEM_LEAF const &Leaf, CLASS_VARS *Var, int Linear,
                  CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR Op)
{
    CLASS_VARS_TREE_ANSWER Producer(&Leaf, DimList(Var, Linear), false, Op, QString(), QByteArray("\x04"));
    QByteArray Out;
    while (!Producer.Produce(Out, 1 << 20))
    {
    }
    return Out;
}

// The QVP value texts fed to every variable, with its indexes in front.
QList<QByteArray> const QvpTexts{
    "",
    "0",
    "1",
    "2",
    "01",
    "h1",
    "hff",
    "hFF",
    "h",
    "-1",
    "h-1",
    "4294967295",
    "4294967296",
    "2147483648",
    "-2147483648",
    "1.5",
    "5.",
    ".5",
    ".",
    "1e5",
    "i3fc00000",
    "ibf800000",
    "i7fc00000",
    "i3f",
    "i",
    "\"\"",
    "\"abc\"",
    "\"a\\\"b\"",
    "\"a\\\\b\"",
    "\"\xc3\xa9\xe2\x82\xac\"",
    "\"a\rb\"",
    "\"" + QByteArray(300, 'x') + "\"",
    "\"",
    "abc",
    "[]",
    "[1]",
    "[0;1]",
    "[1;0;1]",
    "[1;0;1;0]",
    "[5;0;0;0;0;0;0;0]",
    "[1;;2]",
    "[0;255;h10]",
    "[256]",
    "[-1;2]",
    "[1.5;2]",
    "[\"a\";\"b\"]",
    "[\"a\\\";\\\"b\"]",
    "[1;x]",
    "[1;0;1;0;1;0;1;0;1;0;1;0;1]",
    "[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;"
    "0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0]",
    "[1;0.5;\"x\";[1;2]]",
    "5",
    "21",
    "4095",
    "hfffff",
    "1,1",
    "\"a;b]\""};

// The JSON values fed to every variable's JSON readers.
QList<QJsonValue> JsonValues(CLASS_VARS *Var)
{
    // The numbers sit around the edges of the integer types: 4294967295 is the largest 32-bit
    // unsigned value and 4294967296 the first beyond it, -2147483649 is one below the smallest
    // signed one, and 1e40 is too large for a float. The fractions show whether a reader rounds or
    // cuts.
    QList<QJsonValue> Values{QJsonValue(),
                             QJsonValue(true),
                             QJsonValue(false),
                             QJsonValue(0),
                             QJsonValue(1),
                             QJsonValue(-1),
                             QJsonValue(7.9),
                             QJsonValue(255.6),
                             QJsonValue(256),
                             QJsonValue(4294967295.0),
                             QJsonValue(4294967296.0),
                             QJsonValue(-2147483649.0),
                             QJsonValue(3e9),
                             QJsonValue(0.1),
                             QJsonValue(1e40),
                             QJsonValue(QString()),
                             QJsonValue(QStringLiteral("7")),
                             QJsonValue(QStringLiteral("a\nb")),
                             QJsonValue(QStringLiteral("x\xc3\xa9")),
                             QJsonValue(QString(300, 'y')),
                             QJsonValue(QJsonArray()),
                             QJsonValue(QJsonArray{true, false, true}),
                             QJsonValue(QJsonArray{0, 1, 1, 0}),
                             QJsonValue(QJsonArray{1, 255.6, 257}),
                             QJsonValue(QJsonArray{-1, 2}),
                             QJsonValue(QJsonArray{"a", "b"}),
                             QJsonValue(QJsonArray{1, 0.5, "x", QJsonArray{1, 2}}),
                             QJsonValue(QJsonObject{{"a", 1}})};
    CLASS_VARS_ENUM const *Enum = Var->GetEnum();
    // Only variables with an enum get these extra values. For the hand-made enum they are "ZERO"
    // and "FIVE" alone, an unknown name, the array of "ZERO", "ONE" and "TWO", and an array mixing
    // an unknown name with a number.
    if (Enum != nullptr)
    {
        QList<int> const Keys = Enum->GetValues()->keys();
        QJsonArray Names;
        for (int Key : Keys.mid(0, 3))
            Names.append(Enum->GetLiteralValue(Key));
        if (!Keys.isEmpty())
        {
            Values << QJsonValue(Enum->GetLiteralValue(Keys.first()));
            Values << QJsonValue(Enum->GetLiteralValue(Keys.last()));
        }
        Values << QJsonValue(QStringLiteral("NO_SUCH_NAME")) << QJsonValue(Names)
               << QJsonValue(QJsonArray{QStringLiteral("NO_SUCH_NAME"), 1});
    }
    return Values;
}

// Runs variables through the codecs and collects the results as lines in Out. Lines about a
// variable start with its name, mostly followed by "@" and the linear index, so a line that
// differs between two files leads straight to the variable and the form. The line order is the
// call order, so moving a call shows up as a difference even when no value changed.
class Capture
{
public:
    // Each protocol gets two codecs that differ in their switches, so both ways of writing a value
    // are captured. The codecs are handed the caller's own lists, not copies of them.
    explicit Capture(QList<QList<CLASS_VARS *> const *> const &Lists)
        : Device(Lists, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, true, true, false, false),
          Plain(Lists, CLASS_QVP_TRANSCODER::TERM_LF, CLASS_QVP_TRANSCODER::TERM_LF, false, false, true, false)
    {
        // The QVB codec takes pointers to non-const lists, so constness is cast away; the pointers
        // still lead to the very lists the QVP codecs were given.
        QList<QList<CLASS_VARS *> *> Writable;
        for (QList<CLASS_VARS *> const *List : Lists)
            Writable.append(const_cast<QList<CLASS_VARS *> *>(List));
        Qvb.reset(new CLASS_QVB_TRANSCODER(Writable, true, true, false, true));
        QvbPlain.reset(new CLASS_QVB_TRANSCODER(Writable, false, false, true, false));
    }

    QStringList Out;

    void Line(QString const &Text) { Out << Text; }

    QString QvpIndex(CLASS_VARS *Var, int Linear)
    {
        QByteArray Text;
        CLASS_QVP_TRANSCODER::GetIndexString(Var->GetIndex(), Linear, Text);
        return QString::fromLatin1(Text);
    }

    // Gives "ok" or "no", the codec's answer text, then one type/name/index/value group for each
    // decoded event. The answer and events are written on refusal as well, so a line also shows
    // what a refused text left behind. An event without a variable is named "null".
    QString QvpDecode(CLASS_QVP_TRANSCODER_DEVICE &Codec, QByteArray const &Line)
    {
        QList<EVT> Events;
        QByteArray Answer;
        bool const Ok = Codec.DecodeFromString(QString::fromUtf8(Line), Events, Answer);
        QStringList Parts{Ok ? "ok" : "no", Printable(Answer)};
        for (EVT const &Event : Events)
            Parts << QString::number(Event.EvtType) + "/" +
                         (Event.VarDesc != nullptr ? Event.VarDesc->GetVarName() : QString("null")) + "/" +
                         QString::number(Event.LinearIndex) + "/" + Repr(Event.Value);
        return Parts.join(" ");
    }

    // A refused payload is reported by its error text alone; the event is printed only after a
    // successful decode.
    QString QvbDecode(CLASS_QVB_TRANSCODER &Codec, QByteArray const &Payload)
    {
        EVT Event;
        QString Error;
        bool const Ok = Codec.DecodeQVB(Event, Payload, Error);
        if (!Ok)
            return "no " + Error;
        return "ok " + QString::number(Event.EvtType) + "/" + QString::number(Event.LinearIndex) + "/" +
               Repr(Event.Value);
    }

    // Every form of the value at Linear, and what its readers make of it.
    void Forms(CLASS_VARS *Var, int Linear)
    {
        QString const At = Var->GetVarName() + "@" + QString::number(Linear);
        QVariant const Value = Var->LinearGetValue(Internal, Linear, QString());
        Line(At + " value " + Repr(Value));
        Line(At + " default " + Repr(Var->LinearGetDefaultValue(Linear)));
        // No exceptions are passed here, unlike in Printable, so spaces and most punctuation are
        // encoded too: "a b" becomes a%20b.
        Line(At + " log " + VarsHelpers_GetValueForLog(Var, Value).toUtf8().toPercentEncoding());

        // QVP, as the device's server writes and as the other switches write.
        EVT Event;
        // This one event feeds the QVP, QVJ and QVB encoders below, so all the forms describe the
        // same value at the same index.
        Event.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Event.VarDesc = Var;
        Event.LinearIndex = Linear;
        Event.Value = Value;
        for (CLASS_QVP_TRANSCODER_DEVICE *Codec : {&Device, &Plain})
        {
            QByteArray Text;
            Codec->Encode(Event, Text);
            Line(At + " qvp " + Printable(Text));
            // Read back as a client's write: the device writes Latin-1 and
            // reads UTF-8.
            QByteArray Body = QString::fromLatin1(Text.mid(Var->GetRespStr().toUtf8().size())).toUtf8();
            // Removes the closing line feed, after the line above has cut the response code from
            // the front. What is left is index and value, and the command code goes behind them
            // because a client's write ends with its code: "Huw2,7" plus a line feed becomes "2,7"
            // and is read back as "2,7Huw". Device does the reading for the texts of both codecs.
            Body.chop(1);
            Line(At + " qvp back " + QvpDecode(Device, Body + Var->GetCmdStr().toUtf8()));
        }
        // A copy is turned into a read, since Event has to remain a write with its value for the
        // QVJ and QVB encoders further down.
        EVT Read = Event;
        Read.EvtType = CLASS_VARS_TRANSCODER::READ_IDX;
        QByteArray ReadText;
        Device.Encode(Read, ReadText);
        Line(At + " qvp read " + Printable(ReadText));

        // QVJ: the leaf's form, the answers, and the form read back.
        CLASS_VARS_TREE_ITEM_LEAF Leaf(QStringLiteral("leaf"), Var, nullptr);
        // The leaf has no parent and exists for this call only. Converted carries names in place
        // of enum values where the variable has an enum, and Form, made from it, is what
        // GetValueFromJson must turn back into a value below.
        QVariant const Converted = Leaf.ConvertEnumValueToEnumValueName(Value);
        QJsonValue const Form = QJsonValue::fromVariant(Converted);
        Line(At + " qvj form " + Repr(Converted) + " " + Json(Form));
        Line(At + " qvj get " + Printable(Answer(Leaf, Var, Linear, CLASS_QVJ_PROTOCOL::QVJ_OP_GET)));
        Line(At + " qvj fetch " + Printable(Answer(Leaf, Var, Linear, CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH)));
        Line(At + " qvj tojson " +
             Json(Leaf.ToJson(CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH, false, DimList(Var, Linear), QString())));
        Line(At + " qvj back " + Repr(Var->GetValueFromJson(Form, Linear)));
        // The answer to a read and the push of a change, as the server writes them.
        CLASS_QVJ_TRANSCODER_DEVICE Qvj(&Leaf, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                        CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
        QByteArray Pushed;
        Qvj.Encode(Event, Pushed);
        Line(At + " qvj push " + Printable(Pushed));

        // QVB, both switch settings, and read back.
        for (CLASS_QVB_TRANSCODER *Codec : {Qvb.get(), QvbPlain.get()})
        {
            // The payload is decoded again only if encoding succeeded, while the full frame is
            // written out either way, so a value the codec refuses still shows what Encode makes
            // of it.
            QByteArray Payload;
            bool const Ok = Codec->EncodeQVB(Event, Payload);
            Line(At + " qvb " + (Ok ? "ok " : "no ") + QString::fromLatin1(Payload.toHex()));
            if (Ok)
                Line(At + " qvb back " + QvbDecode(*Codec, Payload));
            QByteArray Frame;
            Codec->Encode(Event, Frame);
            Line(At + " qvb frame " + QString::fromLatin1(Frame.toHex()));
        }

        // Preset file: the member, its text at two depths, and read back.
        QJsonObject Object;
        // The helper both fills Object and returns an object; "differs" in the output means that
        // the two no longer agree.
        QJsonObject const Copy = PRESET_Helpers_CreateVarJson(Var, Linear, Object);
        Line(At + " preset " + QJsonDocument(Object).toJson(QJsonDocument::Compact) + " " +
             (Copy == Object ? "same" : "differs"));
        // Two depths are written so that a change in how the text is indented shows up as well as
        // a change in its content.
        for (int Depth : {1, 3})
        {
            QByteArray Text;
            bool const Ok = PRESET_Helpers_AppendVarJsonText(Text, Var, Linear, Depth);
            Line(At + " preset text " + QString::number(Depth) + (Ok ? " ok " : " no ") + Printable(Text));
        }
    }

    // What the readers make of refused and odd inputs, at Linear.
    void Inputs(CLASS_VARS *Var, int Linear)
    {
        QString const At = Var->GetVarName() + "@" + QString::number(Linear);
        // Each text is put between the index and the code, where a value belongs. The empty text
        // leaves index and code alone, which is how a client asks for a value; that case is
        // repeated without the index to capture what a missing index gives.
        QByteArray const Index = QvpIndex(Var, Linear).toLatin1();
        QByteArray const Code = Var->GetCmdStr().toUtf8();
        for (QByteArray const &Text : QvpTexts)
        {
            Line(At + " qvp in " + Printable(Text) + " " + QvpDecode(Device, Index + Text + Code));
            if (Text.isEmpty())
                Line(At + " qvp in noindex " + QvpDecode(Device, Code));
        }
        // The loop variable hides the function of the same name, so the call in the loop body
        // needs the leading "::".
        for (QJsonValue const &Json : JsonValues(Var))
            Line(At + " qvj in " + ::Json(Json) + " " + Repr(Var->GetValueFromJson(Json, Linear)));
        QuietQvbInputs(Var, Linear, At);
    }

    void QuietQvbInputs(CLASS_VARS *Var, int Linear, QString const &At)
    {
        // Builds the start of a payload by hand, so that odd values can follow which the encoder
        // might never write. The CommID goes low byte first: 30003 is 0x7533 and gives 33 75. For
        // an index other than 0 the first byte changes and four index bytes follow, also lowest
        // first, so 258 gives 02 01 00 00. Index 0 is left out entirely.
        QByteArray Head;
        Head.append(char(Linear == 0 ? 0 : 0x0C));
        quint16 const Id = quint16(Var->GetCommID());
        Head.append(char(Id & 0xFF));
        Head.append(char(Id >> 8));
        if (Linear != 0)
            for (int i = 0; i < 4; ++i)
                Head.append(char((quint32(Linear) >> (8 * i)) & 0xFF));
        QList<QByteArray> const Tails{QByteArray::fromHex("00"),
                                      QByteArray::fromHex("0001"),
                                      QByteArray::fromHex("0102"),
                                      QByteArray::fromHex("02ff"),
                                      QByteArray::fromHex("03ffff"),
                                      QByteArray::fromHex("05ffffffff"),
                                      QByteArray::fromHex("06feffffff"),
                                      QByteArray::fromHex("07ffffffffffffffff"),
                                      QByteArray::fromHex("090000c03f"),
                                      QByteArray::fromHex("0a030061"),
                                      QByteArray::fromHex("0a05006100620063"),
                                      QByteArray::fromHex("0c0100c3"),
                                      QByteArray::fromHex("0b"),
                                      QByteArray::fromHex("20"),
                                      QByteArray::fromHex("80030001ff"),
                                      QByteArray::fromHex("800a00010001000100010001"),
                                      QByteArray::fromHex("81030001ff"),
                                      QByteArray::fromHex("8202000102"),
                                      QByteArray::fromHex("8502000100000002000000"),
                                      QByteArray::fromHex("860200feffffff02000000"),
                                      QByteArray::fromHex("89010000c03f"),
                                      QByteArray::fromHex("8c0000"),
                                      QByteArray::fromHex("900000"),
                                      QByteArray::fromHex("800000"),
                                      QByteArray::fromHex("850100")};
        // Both codecs get the same bytes one after the other, so their two lines stand together in
        // the output and can be compared directly.
        for (QByteArray const &Tail : Tails)
            for (CLASS_QVB_TRANSCODER *Codec : {Qvb.get(), QvbPlain.get()})
                Line(At + " qvb in " + QString::fromLatin1(Tail.toHex()) + " " + QvbDecode(*Codec, Head + Tail));
    }

    // The preset readers on odd members, written at Linear and read back.
    void PresetInputs(CLASS_VARS *Var, int Linear)
    {
        QString const At = Var->GetVarName() + "@" + QString::number(Linear);
        // Kept because the loop below really writes to the variable. Each write lands on what the
        // one before it left, so a line depends on the order of JsonValues as well as on its own
        // input.
        QVariant const Before = Var->LinearGetValue(Internal, Linear, QString());
        for (QJsonValue const &Json : JsonValues(Var))
        {
            PRESET_Helpers_SetVarFromJsonValue(Var, Json, Linear);
            Line(At + " preset in " + ::Json(Json) + " " + Repr(Var->LinearGetValue(Internal, Linear, QString())));
        }
        // An empty object stands for a preset file that lacks this variable's member.
        QJsonObject Missing;
        PRESET_Helpers_SetVarFromJson(Var, Missing, Linear);
        Line(At + " preset in missing " + Repr(Var->LinearGetValue(Internal, Linear, QString())));
        // Puts the saved value back, because WriteAndCapture takes the bank form next and that
        // form must hold the written value, not the last odd input. The line after it shows
        // whether the value really returned.
        Var->LinearSet(Internal, Before, Linear, QString());
        Line(At + " restored " + Repr(Var->LinearGetValue(Internal, Linear, QString())));
    }

    // The bank form, the variable rebuilt from it and the translation back.
    void Bank(CLASS_VARS *Var)
    {
        QString const At = Var->GetVarName();
        QJsonObject const Form = Var->ToJson();
        QByteArray const Text = QJsonDocument(Form).toJson(QJsonDocument::Compact);
        // A form of more than 4096 bytes is reduced to its size and a hash, which keeps the file
        // small; a difference there tells that the form changed but not where.
        Line(At + " bank " +
             (Text.size() <= 4096 ? QString::fromUtf8(Text)
                                  : QString::number(Text.size()) + " bytes " + QString::number(qHash(Text), 16)));
        // The new variable belongs to this method and is freed on return. Its index and enum are
        // looked up in the catalogue's tables, so those must be filled before this runs. A null
        // result is recorded and ends the method, since the later steps need the object.
        std::unique_ptr<CLASS_VARS> Stored(CreateVarFromJson(Form, &IDX_HashTable, &ENUM_HashTable));
        if (Stored == nullptr)
        {
            Line(At + " bank rebuilt null");
            return;
        }
        QByteArray const Again = QJsonDocument(Stored->ToJson()).toJson(QJsonDocument::Compact);
        // If the rebuilt variable writes a different form, that form is written out whole, even
        // when the first one was shortened to a hash.
        Line(At + " bank rebuilt " + (Stored->IsValid() ? "valid " : "invalid ") + (Again == Text ? "same" : Again));
        bool SameCount = false;
        bool SameShape = false;
        GetSameIndexesStatus(Var, Stored.get(), SameCount, SameShape);
        Line(At + " bank shape " + QString::number(SameCount) + QString::number(SameShape));
        // The indexes come from the rebuilt variable, so the stored ones among them are those that
        // survived the trip through JSON. The same linear index is used on both sides of the
        // translation.
        for (int Linear : Indexes(Stored.get()))
            Line(At + "@" + QString::number(Linear) + " translate " +
                 Repr(TranslateVarValue(Var, Stored.get(), Linear, Linear, Internal)));
    }

private:
    CLASS_QVP_TRANSCODER_DEVICE Device;
    CLASS_QVP_TRANSCODER_DEVICE Plain;
    std::unique_ptr<CLASS_QVB_TRANSCODER> Qvb;
    std::unique_ptr<CLASS_QVB_TRANSCODER> QvbPlain;
};

// A value other than the default for Linear, within the variable's limits.
QVariant Written(CLASS_VARS *Var, int Linear, int Round)
{
    // The default's type chooses the case, and Round selects one of two values, so that the two
    // items WriteAndCapture fills do not simply repeat each other.
    QVariant const Default = Var->LinearGetDefaultValue(Linear);
    QVariant const Min = Var->GetMinValue();
    QVariant const Max = Var->GetMaxValue();
    int const Count = Var->GetItemArrayCount();
    switch (Default.userType())
    {
    case QMetaType::Bool:
        return QVariant(!Default.toBool());
    case QMetaType::UInt:
        // Round 0 takes the upper limit and round 1 a point a third of the way up: limits of 0 and
        // 65535 give 65535, then 21845.
        return QVariant(Round == 0 ? Max.toUInt() : Min.toUInt() + (Max.toUInt() - Min.toUInt()) / 3);
    case QMetaType::Int:
        // Mirrors the unsigned case from the other end. Limits of -100 and 100 give -100, then 100
        // - 200 / 3 = 34, as the integer division yields 66.
        return QVariant(Round == 0 ? Min.toInt() : Max.toInt() - (Max.toInt() - Min.toInt()) / 3);
    case QMetaType::Float:
        // For limits of -2 and 6 this gives 6, then about -1.2.
        return QVariant(Round == 0 ? Max.toFloat() : Min.toFloat() + (Max.toFloat() - Min.toFloat()) * 0.1f);
    case QMetaType::QString:
    {
        // The text contains the quote, backslash and separators that have a meaning in QVP texts,
        // and two characters outside ASCII, so escaping and encoding are both put to work.
        QString Text = Round == 0 ? QString::fromUtf8("Ab \"c\" \\ \xc3\xa9\xe2\x82\xac;,]") : QStringLiteral("z");
        // The upper limit of a text is its length. A limit of 6 cuts the text to Ab "c", quotes
        // included; a limit of a million or more counts as no real limit and 40 is used instead.
        return QVariant(Text.left(qMax(0, Max.toInt() < 1000000 ? Max.toInt() : 40)));
    }
    case QMetaType::QBitArray:
    {
        QBitArray Bits = Default.toBitArray();
        // Flips every third bit, starting at Round: of eight bits, round 0 flips 0, 3 and 6, and
        // round 1 flips 1, 4 and 7.
        for (int i = Round; i < Bits.size(); i += 3)
            Bits.toggleBit(i);
        return QVariant(Bits);
    }
    case QMetaType::QByteArray:
    {
        QByteArray Bytes = Default.toByteArray();
        int const Lo = Min.toInt();
        int const Hi = Max.toInt();
        // The remainder keeps each byte between Lo and Hi inclusive. Three bytes with limits 0 and
        // 5 become 0, 1, 2 in round 0 and 5, 0, 1 in round 1.
        for (int i = 0; i < Bytes.size(); ++i)
            Bytes[i] = char(Lo + (i * 37 + Round * 11) % (Hi - Lo + 1));
        return QVariant(Bytes);
    }
    case QMetaType::QVariantList:
    {
        QList<QVariant> List = Default.toList();
        // Each element moves away from its own default by its position plus one: unsigned defaults
        // of 2 and 2 become 3 and 4 in round 0. Elements that are neither integers nor texts, such
        // as doubles, keep their default.
        for (int i = 0; i < List.size() && i < Count; ++i)
        {
            QVariant const &E = List.at(i);
            if (E.userType() == QMetaType::UInt)
                List[i] = QVariant(E.toUInt() + 1 + unsigned(i) + unsigned(Round));
            else if (E.userType() == QMetaType::Int)
                List[i] = QVariant(E.toInt() + 1 + i);
            else if (E.userType() == QMetaType::QString)
                List[i] = QVariant(QStringLiteral("e%1").arg(i));
        }
        return QVariant(List);
    }
    // A type without a case is written back as its default, so the variable still goes through
    // LinearSet.
    default:
        return Default;
    }
}

// The kinds the catalogues lack, and odd stores, made by hand.
struct HandMade
{
    // Every variable reads and writes for external clients.
    static constexpr unsigned int ReadWrite = VAR_FLAG_READ_EXTERN | VAR_FLAG_WRITE_EXTERN;
    // The order of these members matters: Enum takes the address of Names, Dim that of Enum, and
    // Index that of Dim, and members are built in the order they are declared. The keys skip 4, so
    // the enum has a value inside its range that has no name.
    QMap<int, QString> const Names{{0, "ZERO"}, {1, "ONE"}, {2, "TWO"}, {3, "THREE"}, {5, "FIVE"}};
    CLASS_VARS_ENUM Enum{"ENUM_HAND", &Names, &Names, nullptr, 0};
    CLASS_VARS_DIM Dim{"DIM_HAND", 1, 3, &Enum, 0};
    CLASS_VARS_INDEX Index{"IDX_HAND", {&Dim}, 0};
    QList<CLASS_VARS *> List;
    HandMade()
    {
        QString const T = "VAR_TYPE_EXTERNAL";
        // Identifier and CommID of the next one.
        auto Id = [this] { return unsigned(30000 + List.size()); };
        // Both Id() calls run before the variable joins the list, so its two numbers are equal:
        // 30000 here, 30001 for the next. A variable inserted in the middle shifts the numbers of
        // those after it, and with them the captured output.
        List << new CLASS_VARS_FLOAT(Id(), Id(), T, "G", "S", "hFLOATENUM", ReadWrite, -2.0f, 6.0f, 1.5f, true, &Index,
                                     nullptr, "Hfe", "Hfe", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, &Enum, "FLOAT");
        List << new CLASS_VARS_SIGNED<int>(Id(), Id(), T, "G", "S", "hSIGNEDENUM", ReadWrite, -1, 5, 2, true, nullptr,
                                           nullptr, "Hse", "Hse", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, &Enum, "SDWORD");
        List << new CLASS_VARS_SIGNED<int>(Id(), Id(), T, "G", "S", "hSBYTE", ReadWrite, -100, 100, -3, true, nullptr,
                                           nullptr, "Hsb", "Hsb", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, "SBYTE");
        List << new CLASS_VARS_UNSIGNED<unsigned int>(Id(), Id(), T, "G", "S", "hUWORD", ReadWrite, 0u, 65535u, 7u,
                                                      true, &Index, nullptr, "Huw", "Huw", 1, 1, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, "WORD");
        // Has a type name that no other variable here uses, to capture what the codecs do with an
        // unfamiliar one.
        List << new CLASS_VARS_UNSIGNED<unsigned int>(Id(), Id(), T, "G", "S", "hODD", ReadWrite, 0u, 10u, 0u, true,
                                                      nullptr, nullptr, "Hod", "Hod", 1, 1, "", nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, "ODD");
        List << new CLASS_VARS_BOOL_ARRAY(Id(), Id(), T, "G", "S", "hBITFIELDENUM", ReadWrite, false, true, nullptr,
                                          nullptr, "Hbf", "Hbf", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, &Enum, 0, true, "TAB_BOOL");
        // With 40 bits the value does not fit a 32-bit integer, and it has no enum to name its
        // bits.
        List << new CLASS_VARS_BOOL_ARRAY(Id(), Id(), T, "G", "S", "hBITS40", ReadWrite, true, true, nullptr, nullptr,
                                          "Hb4", "Hb4", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, 40, true, "TAB_BOOL");
        List << new CLASS_VARS_BYTE_ARRAY(Id(), Id(), T, "G", "S", "hBYTESENUM", ReadWrite, 0, 5, 1, true, &Index,
                                          nullptr, "Hye", "Hye", 1, 1, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, &Enum, 3, "TAB_BYTE");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hINTLIST", ReadWrite, QVariant(-5), QVariant(5),
                                             QVariant(-1), true, nullptr, nullptr, "Hil", "Hil", 1, 1, "", nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 1, QMetaType::Int,
                                             "TAB_SDWORD");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hINTLISTENUM", ReadWrite, QVariant(0),
                                             QVariant(5), QVariant(1), true, nullptr, nullptr, "Hie", "Hie", 1, 1, "",
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Enum, 2, 1,
                                             QMetaType::Int, "TAB_SDWORD");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hUINTLISTENUM", ReadWrite, QVariant(0u),
                                             QVariant(5u), QVariant(2u), true, nullptr, nullptr, "Hue", "Hue", 1, 1, "",
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &Enum, 2, 1,
                                             QMetaType::UInt, "TAB_DWORD");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hTEXTLIST", ReadWrite, QVariant(), QVariant(),
                                             QVariant(QString("t")), true, nullptr, nullptr, "Htl", "Htl", 1, 1, "",
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 8,
                                             QMetaType::QString, "TAB_STRING");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hDOUBLELIST", ReadWrite, QVariant(-1.0),
                                             QVariant(1.0), QVariant(0.25), true, nullptr, nullptr, "Hdl", "Hdl", 1, 1,
                                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 1,
                                             QMetaType::Double, "TAB_DOUBLE");
        // The upper limit lies above 65535, the most that 16 bits can hold, although the type name
        // speaks of words.
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hWORDLIST", ReadWrite, QVariant(0u),
                                             QVariant(70000u), QVariant(3u), true, nullptr, nullptr, "Hwl", "Hwl", 1, 1,
                                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 2, 1,
                                             QMetaType::UInt, "TAB_WORD");
        List << new CLASS_VARS_VARIANT_ARRAY(Id(), Id(), T, "G", "S", "hSBYTELIST", ReadWrite, QVariant(-100),
                                             QVariant(100), QVariant(-2), true, nullptr, nullptr, "Hsl", "Hsl", 1, 1,
                                             "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 3, 1,
                                             QMetaType::Int, "TAB_SBYTE");
        // Four bits with only the second one set; they become the default of the struct's bit
        // array member, B.
        QBitArray Bits(4);
        Bits.setBit(1);
        // The braced lists run in parallel, seven entries each: position 4 in every one of them
        // describes member S. The byte arrays are given their length because a zero byte would
        // otherwise end the literal early. The default text holds ";" and "]", which also separate
        // and close lists in QVP texts.
        List << new CLASS_VARS_STRUCT(
            Id(), Id(), T, "G", "S", "hSTRUCT", ReadWrite,
            {QVariant(0), QVariant(0u), QVariant(0.0), QVariant(QString()), QVariant(QByteArray("\x00\x00", 2)),
             QVariant(QBitArray()), QVariant(qlonglong(0))},
            {QVariant(10), QVariant(10u), QVariant(1.0), QVariant(QString()), QVariant(QByteArray("\x7f\x7f", 2)),
             QVariant(QBitArray()), QVariant(qlonglong(100))},
            {QVariant(1), QVariant(2u), QVariant(0.5), QVariant(QString("s;]")), QVariant(QByteArray("\x01\x02", 2)),
             QVariant(Bits), QVariant(qlonglong(5))},
            {QVariant(0), QVariant(0), QVariant(0), QVariant(6), QVariant(2), QVariant(4), QVariant(0)},
            {"I", "U", "D", "S", "Y", "B", "L"}, true, nullptr, nullptr, "Hst", "Hst", 1, 1, "", nullptr, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, 7, "STRUCT");
    }
    // The body runs before the members are destroyed, so the variables go while the Enum and Index
    // they point to still exist.
    ~HandMade() { qDeleteAll(List); }
};

// Runs Run and writes the error lines it traced (line numbers left out).
void CaptureTraces(Capture &C, std::function<void()> const &Run)
{
    // Run executes inside this call and adds its own lines to C as it goes, so the traces follow
    // as a block behind the lines of the whole list, led by their count.
    QStringList Traces = DrxTest::ErrorTraces(Run);
    QRegularExpression const LineNumber(" Line \\d+ ");
    for (QString &Trace : Traces)
        Trace.replace(LineNumber, " Line N ");
    C.Line("traces " + QString::number(Traces.size()));
    for (QString const &Trace : Traces)
        C.Line("trace " + Trace);
}

void CaptureList(Capture &C, QString const &Name, QList<CLASS_VARS *> const &List)
{
    C.Line("== " + Name + " " + QString::number(List.size()));
    CaptureTraces(C, [&] {
        for (CLASS_VARS *Var : List)
        {
            C.Line("-- " + Var->GetVarName() + " type " + QString::number(Var->GetItemType()) + " meta " +
                   QString::number(Var->GetType()) + " count " + QString::number(Var->GetItemCount()) + " array " +
                   QString::number(Var->GetItemArrayCount()) + " enum " +
                   (Var->GetEnum() != nullptr ? Var->GetEnum()->GetName() : QString("-")));
            QList<int> const At = Indexes(Var);
            for (int Linear : At)
                C.Forms(Var, Linear);
            // Odd inputs are tried at the lowest index only, which keeps the output to a
            // manageable size. Taking first() relies on Indexes returning at least one entry, so a
            // listed variable must have at least one item.
            C.Inputs(Var, At.first());
            C.Bank(Var);
        }
    });
}

void WriteAndCapture(Capture &C, QString const &Name, QList<CLASS_VARS *> const &List)
{
    C.Line("== written " + Name);
    CaptureTraces(C, [&] {
        for (CLASS_VARS *Var : List)
        {
            int const Count = Var->GetItemCount();
            // The position in Targets doubles as the Round given to Written: item 0 gets the round
            // 0 value and the last item the round 1 value. With 3 items the targets are 0 and 2;
            // with 1 or 2 items only item 0 is written.
            QList<int> Targets{0};
            if (Count > 2)
                Targets << Count - 1;
            for (int Round = 0; Round < Targets.size(); ++Round)
                Var->LinearSet(Internal, Written(Var, Targets.at(Round), Round), Targets.at(Round), QString());
            // Indexes is asked after the writes, so it can also pick up items that now differ from
            // their default.
            for (int Linear : Indexes(Var))
                C.Forms(Var, Linear);
            C.PresetInputs(Var, 0);
            C.Bank(Var);
        }
    });
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    // The option counts only as the first of two arguments. The output path is the last argument
    // in both modes, hence argv[argc - 1] below.
    bool const OfDevice = argc == 3 && QByteArray(argv[1]) == "--device";
    if (argc != 2 && !OfDevice)
    {
        qWarning("usage: drx_forms_capture [--device] <output file>");
        return 2;
    }
    // Has to come before either mode: CaptureDevice takes its command codes from the external
    // catalogue, and the capture in this process walks the catalogue lists.
    DrxCatalogue::Build(DrxCatalogue::Preferences | DrxCatalogue::External | DrxCatalogue::Internal |
                        DrxCatalogue::Public);
    QString const Path = QString::fromLocal8Bit(argv[argc - 1]);
    if (OfDevice)
    {
        QStringList Out;
        int const Code = CaptureDevice(Out, Path);
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        File.write(Out.join('\n').toUtf8() + "\n");
        // The lines gathered so far are written even when the device failed, and its code is then
        // returned, so a file on disk does not by itself mean a complete capture.
        return Code;
    }
    // Declared ahead of C so that it outlives it, as C's codecs are handed a pointer to Hand.List.
    HandMade Hand;
    QList<QList<CLASS_VARS *> const *> const Lists{&VAR_EXT_Desc_List, &VAR_EXT_Pref_Desc_List, &VAR_INTERNAL_Desc_List,
                                                   &VAR_PUBLIC_Desc_List, &Hand.List};
    Capture C(Lists);
    // All five lists are captured before the first write. WriteAndCapture leaves its values in the
    // variables, so a CaptureList moved below it would no longer show fresh ones.
    CaptureList(C, "hand", Hand.List);
    CaptureList(C, "external", VAR_EXT_Desc_List);
    CaptureList(C, "preferences", VAR_EXT_Pref_Desc_List);
    CaptureList(C, "internal", VAR_INTERNAL_Desc_List);
    CaptureList(C, "public", VAR_PUBLIC_Desc_List);
    WriteAndCapture(C, "hand", Hand.List);
    WriteAndCapture(C, "external", VAR_EXT_Desc_List);
    WriteAndCapture(C, "preferences", VAR_EXT_Pref_Desc_List);
    WriteAndCapture(C, "internal", VAR_INTERNAL_Desc_List);
    WriteAndCapture(C, "public", VAR_PUBLIC_Desc_List);

    // Opened only now, with all lines held in memory until here, so a run that dies during the
    // capture leaves an earlier file as it was.
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    File.write(C.Out.join('\n').toUtf8());
    File.write("\n");
    return 0;
}
