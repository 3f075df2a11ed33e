/*
 * Exercises a QVJ device transcoder end to end: blocks of bytes go in under a buffer key, and the
 * events, error answers and encoded frames that come out are compared with literal text. Requests
 * take the path NewDataReceived, then Decode until it returns false. A get or fetch shows its
 * result in an event, a replace becomes write events that the tests never apply, and errors
 * collect in the separate Answer array. Expected events are written as short strings that
 * EventTexts builds from the real ones. Each test makes its own fixture, so values, buffers and
 * remembered look-ups do not pass from one test or data row to another.
 */
#include "drxqvjanswer.h"
#include "drxtest.h"
#include "qvj_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"

#include <QBitArray>

// Some tests below fill this struct with braces, so they depend on the field order: event type,
// variable, linear index, value.
typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

// Turns an event's value into short text for comparison. The prefix keeps the kind of value
// visible, so a float 1 reads "float:1" and cannot pass for the integer "n:1".
static QString ValueText(QVariant const &Value)
{
    // An invalid value gets a mark of its own, so that it differs from an empty string, which
    // would show as "QString:".
    if (!Value.isValid())
        return "-";
    // Byte arrays hold prepared JSON answers. Double quotes become single ones so that the
    // expected text in the tables needs no escaping; a value that itself contains a single quote
    // would look the same as a delimiter.
    if (Value.userType() == QMetaType::QByteArray)
        return QString::fromUtf8(Value.toByteArray()).replace('"', '\'');
    if (Value.userType() == QMetaType::QBitArray)
    {
        QString Bits;
        QBitArray const Array = Value.toBitArray();
        // Bit 0 comes first, so the text reads in index order and not as a binary number: with
        // only bit 1 of four set, the result is "bits:0100".
        for (int I = 0; I < Array.size(); ++I)
            Bits += Array.testBit(I) ? '1' : '0';
        return "bits:" + Bits;
    }
    // Signed and unsigned integers share one prefix, so these tests do not tell which of the two
    // types the decoder chose.
    if (Value.userType() == QMetaType::Int || Value.userType() == QMetaType::UInt)
        return "n:" + Value.toString();
    // Other types show their Qt type name, which gives texts such as "float:0.25", "bool:true" and
    // "QString:ab".
    return QString(Value.typeName()) + ":" + Value.toString();
}

// A get's event shows the answer the client receives.
static QStringList EventTexts(QList<Event> const &Events, CLASS_VARS_TRANSCODER &Transcoder)
{
    QStringList Texts;
    for (Event const &E : Events)
    {
        // A READ_IDX event with a variable has its answer made here from the event, through the
        // transcoder. The other events are shown by their own Value: the prepared answer for
        // READ_ALL and FETCH, the new value for a write. A READ_IDX without a variable also falls
        // to that side, since there is nothing to read from.
        QVariant const Shown = E.EvtType == CLASS_VARS_TRANSCODER::READ_IDX && E.VarDesc != nullptr
                                   ? QVariant(DrxTest::QvjGetAnswer(Transcoder, E))
                                   : E.Value;
        // Format is type, variable name, linear index, value, parted by spaces. An event for a
        // whole node has no variable and shows "- -1" in the middle.
        Texts << CLASS_VARS_TRANSCODER::EvtTypeToString(int(E.EvtType)) + " " +
                     (E.VarDesc != nullptr ? E.VarDesc->GetVarName() : QString("-")) + " " +
                     QString::number(E.LinearIndex) + " " + ValueText(Shown);
    }
    return Texts;
}

// A fixture with some values away from their defaults.
struct DeviceFixture : QvjFixture
{
    // The base class is constructed before this member, so Root already exists when its pointer is
    // taken here. On destruction the order is reversed and the transcoder goes first.
    CLASS_QVJ_TRANSCODER_DEVICE Transcoder{Root.get(), CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                           CLASS_QVJ_TRANSCODER::TERM_MODE_EOT};
    DeviceFixture()
    {
        // The expected answers further down rest on these values. A variable left out here, such
        // as the one behind system/name, stays at its default, and the fetch rows need such
        // variables to show that defaults are dropped.
        Bright->LinearSetVarSigned(Src, 5, 0);
        Mode->LinearSetVarUnsigned(Src, 2, 0);
        // Linear index 3 is slotB, item 1: there are two items per slot, so 1 * 2 + 1 = 3.
        Avail->LinearSetBool(Src, true, 3);
        // The items under $mem are numbered from 1, so linear index 1 is item 2 here, and index 2
        // in the next line is item 3.
        Level->LinearSetFloat(Src, 0.5f, 1);
        Label->LinearSetString(Src, "x", 2);
        QBitArray FlagBits(4);
        FlagBits.setBit(0);
        FlagBits.setBit(2);
        Flags->LinearSetBoolArray(Src, FlagBits, 0);
        QBitArray Bit1(4);
        Bit1.setBit(1);
        Bits->LinearSetBoolArray(Src, Bit1, 0);
        // Blocks are refused for a key that has not been registered, so Feed with its default key
        // depends on this call.
        Transcoder.RegisterBufferKey("peer");
    }
    // Feeds one block and decodes until nothing is left.
    int Feed(QByteArray const &Block, QList<Event> &Events, QByteArray &Answer, QString const &Key = "peer")
    {
        // A refused block returns -1, which keeps it apart from 0, the result for a block that was
        // taken but completed no frame.
        if (!Transcoder.NewDataReceived(Block, Answer, Key))
            return -1;
        int Frames = 0;
        // Counts the calls that consumed a frame, whether it was valid or not: a frame that ends
        // in an error still counts. Events and Answer are not cleared here, so results add up over
        // several calls unless the test clears them.
        while (Transcoder.Decode(Events, Answer, Key))
            ++Frames;
        return Frames;
    }
};

// Qt Test runs the private slots; a slot ending in _data fills the table for the slot of the same
// name, which then runs once for each row. Because the class has Q_OBJECT and is declared in a
// .cpp, the moc output must be included at the end of the file.
class TestQvjDevice : public QObject
{
    Q_OBJECT
private slots:
    // Table of single frames with the events and the error answer each must give. The column names
    // and types must match the QFETCH lines in requests().
    void requests_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("answer");

        // Frame and answer pass through Q, which turns the single quotes into JSON's double
        // quotes. The events do not, because ValueText has already brought the real ones to single
        // quotes. A row without an answer expects no error at all.
        auto Row = [](char const *Name, char const *Frame, QStringList Events, char const *Answer = "") {
            QTest::newRow(Name) << Q(Frame) << Events << Q(Answer);
        };
        // Builds the answer for exactly one error, still in single quotes because Row converts it.
        // The returned array lives until the Row call ends, so Row must not keep the pointer it
        // receives.
        auto Err = [](char const *Code, char const *Message) {
            return "{'error':[{'code':'" + QByteArray(Code) + "','message':'" + QByteArray(Message) + "'}]}";
        };
        // Shortens the expected texts only; the frames are char literals and spell the path out.
        QString const Card = "DeviceObject/system/hardware/$card/@items";

        // get and fetch: one event with the prepared answer.
        Row("get leaf", "{'op':'get','path':'DeviceObject/system/brightness'}",
            {"READ_IDX xBRIGHT 0 {'path':'DeviceObject/system/brightness','value':5}"});
        // A fetch leaves out defaults, so a leaf at its default gives an empty string, where the
        // get in the next row gives 'dev'. The stray slashes in the path are gone from the answer.
        Row("fetch leaf at default", "{'op':'fetch','path':'/DeviceObject//system/name/'}",
            {"FETCH xNAME 0 {'path':'DeviceObject/system/name','value':''}"});
        Row("get leaf at default", "{'op':'get','path':'DeviceObject/system/name'}",
            {"READ_IDX xNAME 0 {'path':'DeviceObject/system/name','value':'dev'}"});
        // The fixture stores 2, and the answer carries the name that belongs to it.
        Row("enumerated value", "{'op':'get','path':'DeviceObject/system/mode'}",
            {"READ_IDX xMODE 0 {'path':'DeviceObject/system/mode','value':'AUTO'}"});
        // Where bits have names, the answer lists the names of the set ones; the next row has no
        // names and gives one boolean per bit.
        Row("named bits", "{'op':'get','path':'DeviceObject/flags'}",
            {"READ_IDX xFLAGS 0 {'path':'DeviceObject/flags','value':['f0','f2']}"});
        Row("plain bits", "{'op':'get','path':'DeviceObject/bits'}",
            {"READ_IDX xBITS 0 {'path':'DeviceObject/bits','value':[false,true,false,false]}"});
        // The path gives slotB and item 1, which combine to linear index 1 * 2 + 1 = 3, the one
        // entry the fixture set to true.
        Row("indexed leaf",
            "{'op':'get','path':'DeviceObject/system/hardware/$card/@items/slotB/$febe/@items/1/@props/isAvailable'}",
            {"READ_IDX xAVAIL 3 {'path':'" + Card + "/slotB/$febe/@items/1/@props/isAvailable','value':true}"});
        Row("fetch indexed leaf", "{'op':'fetch','path':'DeviceObject/memories/$mem/@items/2/level'}",
            {"FETCH xLEVEL 1 {'path':'DeviceObject/memories/$mem/@items/2/level','value':0.5}"});
        // A get of a branch lists every element with its defaults. Level index 1 appears under '2'
        // and label index 2 under '3', because the element numbers start at 1.
        Row("get collection", "{'op':'get','path':'DeviceObject/memories/$mem/@items'}",
            {"READ_ALL - -1 {'path':'DeviceObject/memories/$mem/@items','value':{'1':{'label':'','level':0},"
             "'2':{'label':'','level':0.5},'3':{'label':'x','level':0},'4':{'label':'','level':0}}}"});
        // The same branch fetched: items 1 and 4 hold only defaults and vanish, and items 2 and 3
        // keep just the member that differs.
        Row("fetch collection", "{'op':'fetch','path':'DeviceObject/memories/$mem/@items'}",
            {"FETCH - -1 {'path':'DeviceObject/memories/$mem/@items','value':{'2':{'level':0.5},'3':{'label':'x'}}}"});
        // The index is read as a number, so '03' finds item 3 and the answer's path shows the
        // plain form. The value is wrapped in the element's own key, unlike that of a named node.
        Row("get element", "{'op':'get','path':'DeviceObject/memories/$mem/@items/03'}",
            {"READ_ALL - -1 {'path':'DeviceObject/memories/$mem/@items/3','value':{'3':{'label':'x','level':0}}}"});
        Row("get enumerated element", "{'op':'get','path':'DeviceObject/system/hardware/$card/@items/slotB'}",
            {"READ_ALL - -1 {'path':'" + Card +
             "/slotB','value':{'slotB':{'$febe':{'@items':{"
             "'0':{'@props':{'isAvailable':false}},'1':{'@props':{'isAvailable':true}}}}}}}"});
        // An element named in the path keeps its key even when all below it is at default. The
        // next row fetches from higher up, and there slotA and slotC are dropped altogether.
        Row("fetch empty element", "{'op':'fetch','path':'DeviceObject/system/hardware/$card/@items/slotA'}",
            {"FETCH - -1 {'path':'" + Card + "/slotA','value':{'slotA':{}}}"});
        Row("fetch node", "{'op':'fetch','path':'DeviceObject/system/hardware'}",
            {"FETCH - -1 {'path':'DeviceObject/system/hardware','value':{'$card':{'@items':{'slotB':{'$febe':"
             "{'@items':{'1':{'@props':{'isAvailable':true}}}}}}}}}"});
        // A node with nothing but defaults gives an empty string as its value, not an empty
        // object.
        Row("fetch nothing to show", "{'op':'fetch','path':'DeviceObject/system/hardware/$card/@items/slotC/$febe'}",
            {"FETCH - -1 {'path':'" + Card + "/slotC/$febe','value':''}"});
        Row("get node", "{'op':'get','path':'DeviceObject/system/hardware/$card/@items/slotC/$febe/@items/0'}",
            {"READ_ALL - -1 {'path':'" + Card +
             "/slotC/$febe/@items/0','value':{'0':{'@props':{'isAvailable':false}}}}"});

        // replace: one write event per leaf value.
        Row("replace leaf", "{'op':'replace','path':'DeviceObject/system/brightness','value':3}",
            {"WRITE_IDX xBRIGHT 0 n:3"});
        // The name is resolved while decoding, so the event already carries the number 1.
        Row("replace by name", "{'op':'replace','path':'DeviceObject/system/mode','value':'ON'}",
            {"WRITE_IDX xMODE 0 n:1"});
        // A list of names is the whole new value: f0 and f2, set by the fixture, are 0 in the
        // event. This is why a short list is fine here but refused for the unnamed bits below.
        Row("replace named bits", "{'op':'replace','path':'DeviceObject/flags','value':['f1']}",
            {"WRITE_IDX xFLAGS 0 bits:0100"});
        // A bit list gives every bit; the one that gives fewer is refused
        // rather than putting the others back to their defaults.
        Row("replace bits, every one", "{'op':'replace','path':'DeviceObject/bits','value':[true,false,1,1]}",
            {"WRITE_IDX xBITS 0 bits:1011"});
        Row("replace bits, fewer", "{'op':'replace','path':'DeviceObject/bits','value':[false,true]}", {},
            Err("E13", "\\'bits\\': value"));
        Row("replace bits, none", "{'op':'replace','path':'DeviceObject/bits','value':[]}", {},
            Err("E13", "\\'bits\\': value"));
        // Item 2 in the path becomes linear index 1 in the write event.
        Row("replace indexed leaf", "{'op':'replace','path':'DeviceObject/memories/$mem/@items/2/level','value':0.25}",
            {"WRITE_IDX xLEVEL 1 float:0.25"});
        // Item 2 is written before item 4 although it was sent second, so the order of events does
        // not follow the order in the request; QJsonObject keeps its keys sorted. The unknown
        // 'zzz' is passed over because 'level' beside it does match.
        Row("replace collection",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items',"
            "'value':{'4':{'level':1,'zzz':1},'2':{'label':'ab'}}}",
            {"WRITE_IDX xLABEL 1 QString:ab", "WRITE_IDX xLEVEL 3 float:1"});
        // The value holds the element's members directly, without the wrapping key that a get of
        // the same path returns.
        Row("replace element",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items/2',"
            "'value':{'level':1,'label':'ab'}}",
            {"WRITE_IDX xLABEL 1 QString:ab", "WRITE_IDX xLEVEL 1 float:1"});
        // slotC is the third slot, so item 1 under it is linear index 2 * 2 + 1 = 5.
        Row("replace enumerated element",
            "{'op':'replace','path':'DeviceObject/system/hardware/$card/@items/slotC',"
            "'value':{'$febe':{'@items':{'1':{'@props':{'isAvailable':true}}}}}}",
            {"WRITE_IDX xAVAIL 5 bool:true"});
        // A leaf with a bad value does not stop the others: 'bits' is reported while 'flags' and
        // 'name' still become write events. One request can therefore give both events and an
        // error.
        Row("replace from root",
            "{'op':'replace','path':'DeviceObject','value':{'bits':'bad','flags':['f3'],"
            "'system':{'name':'abc'}}}",
            {"WRITE_IDX xFLAGS 0 bits:0001", "WRITE_IDX xNAME 0 QString:abc"}, Err("E13", "\\'bits\\': value"));
        // An unknown key in a node ends the work there, in contrast to the bad value in the row
        // above. 'a' is met before 'brightness', so no write event is made.
        Row("replace node stops at unknown key",
            "{'op':'replace','path':'DeviceObject/system','value':{'a':1,'brightness':2}}", {},
            Err("E12", "\\'system\\': a"));
        Row("replace node no object", "{'op':'replace','path':'DeviceObject/system','value':'x'}", {},
            Err("E13", "\\'system\\': no child"));
        Row("replace wrong value type", "{'op':'replace','path':'DeviceObject/system','value':{'brightness':'x'}}", {},
            Err("E13", "\\'brightness\\': value"));
        // Limits are checked while decoding, so a value beyond them never becomes an event.
        Row("replace out of limits", "{'op':'replace','path':'DeviceObject/system/brightness','value':11}", {},
            Err("E13", "\\'brightness\\': value"));
        // For the root the message stops after the name, without the 'no child' that an inner node
        // adds.
        Row("replace root no object", "{'op':'replace','path':'DeviceObject','value':5}", {},
            Err("E13", "\\'DeviceObject\\'"));
        Row("replace root unknown key", "{'op':'replace','path':'DeviceObject','value':{'nosuch':1}}", {},
            Err("E12", "\\'DeviceObject\\': nosuch"));
        // Here the keys must be numbers, and one that cannot be converted has its own message,
        // apart from a number outside the range in the next row, where the items run from 1 to 4.
        Row("replace collection not integer",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items','value':{'x':{'level':0}}}", {},
            Err("E12", "\\'@items\\': can`t convert dimension value"));
        Row("replace collection out of range",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items','value':{'9':{'level':0}}}", {},
            Err("E12", "\\'@items\\': wrong dimension value"));
        // A valid index whose object matches no child is reported by that index. An empty object
        // and one with only unknown keys, as in a later row, give the same error.
        Row("replace collection empty member",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items','value':{'2':{}}}", {},
            Err("E12", "\\'@items\\': 2"));
        // An empty collection is E13, a fault of the value, whereas an empty member inside it is
        // E12.
        Row("replace collection empty", "{'op':'replace','path':'DeviceObject/memories/$mem/@items','value':{}}", {},
            Err("E13", "\\'@items\\': no child"));
        // Elements with names are looked up by name, so a wrong key is reported as it was sent and
        // not as a failed number conversion.
        Row("replace enumerated unknown key",
            "{'op':'replace','path':'DeviceObject/system/hardware/$card/@items','value':{'slotZ':{}}}", {},
            Err("E12", "\\'@items\\': slotZ"));
        Row("replace element naming no child",
            "{'op':'replace','path':'DeviceObject/memories/$mem/@items/2','value':{'zzz':1}}", {},
            Err("E12", "\\'@items\\': 2"));
        Row("replace element no object", "{'op':'replace','path':'DeviceObject/memories/$mem/@items/2','value':[1]}",
            {}, Err("E13", "\\'@items\\': no child"));

        // Request and path errors.
        Row("no op", "{'path':'DeviceObject'}", {}, Err("E10", "\\'op\\' keyword is mandatory"));
        Row("no path", "{'op':'get'}", {}, Err("E10", "\\'path\\' keyword is mandatory"));
        Row("unknown op", "{'op':'set','path':'DeviceObject'}", {}, Err("E11", "Unknown operation \\'set\\'"));
        // Slashes alone leave no path part, which counts as an empty path and not as a missing
        // keyword.
        Row("empty path", "{'op':'get','path':'//'}", {}, Err("E12", "Path is empty"));
        // The presence of the key is what matters: even a null 'value' is refused with a get.
        Row("value with get", "{'op':'get','path':'DeviceObject','value':null}", {},
            Err("E10", "\\'value\\' keyword is defined"));
        Row("replace without value", "{'op':'replace','path':'DeviceObject'}", {},
            Err("E10", "\\'value\\' keyword missing"));
        // Names are compared with case: a lower-case first letter is enough to miss the root.
        Row("wrong root", "{'op':'get','path':'deviceObject/system'}", {}, Err("E12", "No root object item name"));
        Row("unknown item", "{'op':'get','path':'DeviceObject/system/nosuch'}", {}, Err("E12", "\\'nosuch\\'"));
        // Item 7 lies past the last item, 4. A bad index in a path is reported by its number,
        // while one in a replace value gives 'wrong dimension value'.
        Row("decimal index out of range", "{'op':'get','path':'DeviceObject/memories/$mem/@items/7/level'}", {},
            Err("E12", "\\'@items\\': 7"));
        // An object with 'error' is taken without event or answer, although it has no 'op' and
        // would otherwise earn an E10.
        Row("error frame", "{'error':[{'code':'E10','message':'x'}]}", {});
        Row("empty array", "[]", {});
        // Elements are handled in order and a faulty one does not stop the rest. The second
        // element and the bare 7 both count as requests without 'op', and their two errors share a
        // single answer.
        Row("array",
            "[{'op':'get','path':'DeviceObject/system/brightness'},{'path':'x'},"
            "{'op':'replace','path':'DeviceObject/system/brightness','value':-2},7]",
            {"READ_IDX xBRIGHT 0 {'path':'DeviceObject/system/brightness','value':5}", "WRITE_IDX xBRIGHT 0 n:-2"},
            "{'error':[{'code':'E10','message':'\\'op\\' keyword is mandatory'},"
            "{'code':'E10','message':'\\'op\\' keyword is mandatory'}]}");
    }
    void requests()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, answer);
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        // The terminator is added here, so the rows hold bare JSON. The result is 1 for error rows
        // too, because a faulty frame is consumed like any other.
        QCOMPARE(F.Feed(frame + '\x04', Events, Answer), 1);
        QCOMPARE(EventTexts(Events, F.Transcoder), events);
        // Answer holds errors only, so for a successful get it must be empty: the result travels
        // in the event.
        QCOMPARE(Answer, answer);
    }

    void framing()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QByteArray const Get = Q("{'op':'get','path':'DeviceObject/system/brightness'}");
        // Two requests: two frames, then nothing.
        QVERIFY(F.Transcoder.NewDataReceived(Get + '\x04' + Get + '\x04', Answer, "peer"));
        QVERIFY(F.Transcoder.Decode(Events, Answer, "peer"));
        QVERIFY(F.Transcoder.Decode(Events, Answer, "peer"));
        // The false return is what ends the loop in Feed; with two frames in the buffer it has to
        // come on the third call.
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "peer"));
        QCOMPARE(Events.size(), 2);
        // Only terminators: nothing.
        Events.clear();
        // Empty frames between terminators are skipped and not counted, so a peer may send extra
        // terminators without getting a parse error back.
        QCOMPARE(F.Feed(QByteArray(3, '\x04'), Events, Answer), 0);
        QVERIFY(Events.isEmpty());
        // A split request waits for its terminator.
        QCOMPARE(F.Feed(Get.left(10), Events, Answer), 0);
        // The JSON is complete by now but still not decoded: the terminator ends a frame, not the
        // closing brace.
        QCOMPARE(F.Feed(Get.mid(10), Events, Answer), 0);
        // The first terminator ends the waiting request and the second only an empty frame, so the
        // count is 1 and not 2.
        QCOMPARE(F.Feed(QByteArray("\x04\x04", 2), Events, Answer), 1);
        QCOMPARE(Events.size(), 1);
        QVERIFY(Answer.isEmpty());
        // Two peers sending halves alternately.
        F.Transcoder.RegisterBufferKey("other");
        Events.clear();
        // The halves are kept per key. In a shared buffer the start of one peer's request would
        // run into the other's, and neither could be parsed.
        QCOMPARE(F.Feed(Get.left(5), Events, Answer, "peer"), 0);
        QCOMPARE(F.Feed(Q("{'op':"), Events, Answer, "other"), 0);
        QCOMPARE(F.Feed(Get.mid(5) + '\x04', Events, Answer, "peer"), 1);
        QCOMPARE(F.Feed(Q("'get'}\x04"), Events, Answer, "other"), 1);
        // The first 16 characters hold the event type and the variable name, 8 + 1 + 7, which is
        // enough to show whose request it was.
        QCOMPARE(EventTexts(Events, F.Transcoder).value(0).left(16), QString("READ_IDX xBRIGHT"));
        QCOMPARE(Answer, Q("{'error':[{'code':'E10','message':'\\'path\\' keyword is mandatory'}]}"));
    }

    void notJsonFramesDoNotBlockTheRest()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QByteArray const Get = Q("{'op':'get','path':'DeviceObject/system/brightness'}");
        // Four frames: broken JSON, a get, two objects with no separator, and a get. The count is
        // 4 since a frame that cannot be parsed is still consumed, and both gets succeed.
        QCOMPARE(F.Feed("{bad\x04" + Get + "\x04{}{}\x04" + Get + '\x04', Events, Answer), 4);
        QCOMPARE(Events.size(), 2);
        QList<QByteArray> const Answers = Answer.split('\x04');
        // Two parts mean one terminator between the answers and none after the last; a trailing
        // one would make split return a third, empty part.
        QCOMPARE(Answers.size(), 2);
        for (QByteArray const &One : Answers)
        {
            QJsonArray const Array = QJsonDocument::fromJson(One).object().value("error").toArray();
            QCOMPARE(Array.size(), 1);
            // Parse failures carry an empty code, unlike the E-codes for requests that were parsed
            // but refused.
            QCOMPARE(Array.at(0).toObject().value("code").toString(), QString(""));
            QVERIFY(Array.at(0).toObject().value("message").toString().startsWith("Failed to parse JsonDocument : "));
        }
        // Each frame's errors make one answer; answers waiting get a terminator between them.
        Answer.clear();
        // Two frames give two answers, unlike an array, where the errors of all elements go into
        // one.
        QCOMPARE(F.Feed(Q("{'op':'x','path':'a'}\x04{'path':'a'}\x04"), Events, Answer), 2);
        QCOMPARE(Answer, Q("{'error':[{'code':'E11','message':'Unknown operation \\'x\\''}]}\x04"
                           "{'error':[{'code':'E10','message':'\\'op\\' keyword is mandatory'}]}"));
    }

    void bufferLimit()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QVERIFY(F.Transcoder.NewDataReceived(QByteArray(1048000, ' '), Answer, "peer"));
        // 1048000 + 576 = 1048576 bytes, exactly 1024 * 1024. This much is still accepted, so the
        // limit itself belongs to the allowed range.
        QVERIFY(F.Transcoder.NewDataReceived(QByteArray(576, ' '), Answer, "peer"));
        QVERIFY(Answer.isEmpty());
        // One byte more is refused, even though it is the terminator that would have ended the
        // frame. The size is checked before any frame is taken out.
        QVERIFY(!F.Transcoder.NewDataReceived(QByteArray("\x04", 1), Answer, "peer"));
        QCOMPARE(Answer,
                 Q("{'error':[{'code':'','message':'Too much invalid data, reception buffer will be cleared'}]}"));
        // Buffer and refused block are gone.
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "peer"));
        Answer.clear();
        // The key stays registered after the overflow, and the next request decodes from an empty
        // buffer.
        QCOMPARE(F.Feed(Q("{'op':'get','path':'DeviceObject/system/name'}\x04"), Events, Answer), 1);
        QCOMPARE(Events.size(), 1);
        QVERIFY(Answer.isEmpty());
        // A partial buffer plus a block above the limit.
        Answer.clear();
        QVERIFY(F.Transcoder.NewDataReceived("{", Answer, "peer"));
        // The limit applies to the sum: this block alone has the allowed size, but the waiting "{"
        // makes it 1048577.
        QVERIFY(!F.Transcoder.NewDataReceived(QByteArray(1048576, ' '), Answer, "peer"));
        QVERIFY(!Answer.isEmpty());
    }

    void buffers()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        // With an unknown key an empty block is accepted, while one with data is refused. The
        // refusal shows in the return value only, and Answer stays empty.
        QVERIFY(F.Transcoder.NewDataReceived(QByteArray(), Answer, "nobody"));
        QVERIFY(!F.Transcoder.NewDataReceived("x", Answer, "nobody"));
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "nobody"));
        QVERIFY(Answer.isEmpty());
        // True although no data has been taken for "peer" yet; it turns false below, once that key
        // is unregistered.
        QVERIFY(F.Transcoder.IsDataRemaining());
        QVERIFY(F.Transcoder.NewDataReceived("{'op'", Answer, "peer"));
        F.Transcoder.RegisterBufferKey("peer"); // starts again from an empty buffer
        // Had the partial text survived the second registration, it would stand before this
        // request and the frame would fail to parse instead of giving an event.
        QCOMPARE(F.Feed(Q("{'op':'get','path':'DeviceObject'}\x04"), Events, Answer), 1);
        QCOMPARE(Events.size(), 1);
        F.Transcoder.UnregisterBufferKey("peer");
        // Removing a key that is already gone has no effect.
        F.Transcoder.UnregisterBufferKey("peer");
        QVERIFY(!F.Transcoder.IsDataRemaining());
        QCOMPARE(F.Transcoder.GetEncodeTerm(), QByteArray("\x04", 1));
        QCOMPARE(F.Transcoder.GetDecodeTerm(), QByteArray("\x04", 1));
        QCOMPARE(CLASS_QVJ_TRANSCODER::GetTermModeStringFromTermMode(CLASS_QVJ_TRANSCODER::T_TERM_MODE(3)),
                 QByteArray("\x04", 1));
    }

    void decodeFromString()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        // Takes one whole document with neither a buffer key nor a terminator.
        QVERIFY(F.Transcoder.DecodeFromString(Q("{'op':'replace','path':'DeviceObject/system/brightness','value':1}"),
                                              Events, Answer));
        QCOMPARE(EventTexts(Events, F.Transcoder), QStringList{"WRITE_IDX xBRIGHT 0 n:1"});
        QVERIFY(Answer.isEmpty());
        // An array is not unpacked on this route, unlike in a received frame: it gives the error
        // of a request without 'op', and the call still returns true.
        QVERIFY(F.Transcoder.DecodeFromString(Q("[{'op':'get','path':'DeviceObject'}]"), Events, Answer));
        QCOMPARE(Answer, Q("{'error':[{'code':'E10','message':'\\'op\\' keyword is mandatory'}]}"));
        Answer.clear();
        // Text that is not JSON returns false here, whereas Decode returns true for such a frame
        // because it has consumed it. Both report the error in Answer.
        QVERIFY(!F.Transcoder.DecodeFromString("nope", Events, Answer));
        QVERIFY(Answer.startsWith(Q("{'error':[{'code':'','message':'Failed to parse JsonDocument : ")));
    }

    // Rows for the outgoing direction: a variable, its linear index and a value, with the frame
    // they must give. Encoded frames end with the terminator, unlike the answers from decoding.
    void encode_data()
    {
        QTest::addColumn<QString>("var");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("plain") << "xBRIGHT" << 0 << QVariant(-4)
                               << Q("{'path':'DeviceObject/system/brightness','value':-4}\x04");
        QTest::newRow("enumerated") << "xMODE" << 0 << QVariant(1u)
                                    << Q("{'path':'DeviceObject/system/mode','value':'ON'}\x04");
        // Index 3 is split back into slotB and item 1, the reverse of the index reckoning done for
        // a path.
        QTest::newRow("two dimensions") << "xAVAIL" << 3 << QVariant(true)
                                        << Q("{'path':'DeviceObject/system/hardware/$card/@items/slotB/$febe/@items/1/"
                                             "@props/isAvailable','value':true}\x04");
        // Index 3 becomes item 4, as items count from 1. The float is widened to double before it
        // is printed, which is why 0.1f shows as 0.10000000149011612.
        QTest::newRow("range from 1")
            << "xLEVEL" << 3 << QVariant(0.1f)
            << Q("{'path':'DeviceObject/memories/$mem/@items/4/level','value':0.10000000149011612}\x04");
        QBitArray Bits(4);
        Bits.setBit(3);
        QTest::newRow("bits") << "xFLAGS" << 0 << QVariant(Bits)
                              << Q("{'path':'DeviceObject/flags','value':['f3']}\x04");
        // A value that has no JSON form gives an error frame in place of the path and value, and
        // it names the leaf and not the variable.
        QTest::newRow("no JSON form") << "xBRIGHT" << 0 << QVariant::fromValue(QJsonValue(QJsonValue::Undefined))
                                      << Q("{'error':[{'code':'E13','message':'Cannot determine value for property "
                                           "named: brightness'}]}\x04");
        // The variable sits in no tree, so it has no path to send and the output stays empty.
        QTest::newRow("no leaf") << "xORPHAN" << 0 << QVariant(1) << QByteArray();
    }
    void encode()
    {
        QFETCH(QString, var);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, out);
        DeviceFixture F;
        // The table rows are built before any fixture exists, so they name the variables as text
        // and this map finds the objects.
        QHash<QString, CLASS_VARS *> const Vars{{"xBRIGHT", F.Bright.get()}, {"xMODE", F.Mode.get()},
                                                {"xAVAIL", F.Avail.get()},   {"xLEVEL", F.Level.get()},
                                                {"xFLAGS", F.Flags.get()},   {"xORPHAN", F.Orphan.get()}};
        Event E;
        E.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        E.VarDesc = Vars.value(var);
        E.LinearIndex = index;
        E.Value = value;
        QByteArray Out;
        F.Transcoder.Encode(E, Out);
        QCOMPARE(Out, out);
        // Leaves are looked up by variable name, and the variable without a leaf must give a null
        // pointer.
        QCOMPARE(F.Transcoder.GetLeafItem(var) != nullptr, var != "xORPHAN");
    }

    void leafIndex()
    {
        DeviceFixture F;
        // A second tree: its leaves join the index, the later leaf of a name wins.
        CLASS_VARS_TREE_ITEM_ROOT Other("Other");
        // Both leaves refer to one variable, which the first tree also holds, so three leaves
        // compete for the same name in the index.
        auto *First = new CLASS_VARS_TREE_ITEM_LEAF("first", F.Bright.get(), &Other);
        auto *Second = new CLASS_VARS_TREE_ITEM_LEAF("second", F.Bright.get(), &Other);
        Other.AppendChild(First);
        Other.AppendChild(Second);
        F.Transcoder.SetDeviceObjectRootItem(&Other);
        QCOMPARE(F.Transcoder.GetDeviceObjectRootItem(), &Other);
        QCOMPARE(F.Transcoder.GetLeafItem("xBRIGHT"), Second);
        // This variable is only in the first tree, so finding it shows that setting a new root
        // adds to the index and does not empty it.
        QVERIFY(F.Transcoder.GetLeafItem("xMODE") != nullptr);
        Event E{CLASS_VARS_TRANSCODER::WRITE_IDX, F.Bright.get(), 0, QVariant(1)};
        QByteArray Out;
        F.Transcoder.Encode(E, Out);
        QCOMPARE(Out, Q("{'path':'Other/second','value':1}\x04"));
        QList<Event> Events;
        QByteArray Answer;
        // The request's path is searched in the new root and finds 'first', while the answer's
        // path comes from the index by variable and so says 'second'. The value is still 5,
        // because encoding the write above did not change the variable.
        QVERIFY(F.Transcoder.DecodeFromString(Q("{'op':'get','path':'Other/first'}"), Events, Answer));
        // The value's answer names the leaf its variable is found at.
        QCOMPARE(EventTexts(Events, F.Transcoder), QStringList{"READ_IDX xBRIGHT 0 {'path':'Other/second','value':5}"});
    }

    // Gets and fetches of the plain shape are read without the JSON parser:
    // each gives what the same request written otherwise gives.
    void plainFramesAsParsedOnes_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("leaf") << Q("{'op':'get','path':'DeviceObject/system/brightness'}");
        QTest::newRow("enumerated leaf") << Q("{'op':'get','path':'DeviceObject/system/mode'}");
        QTest::newRow("indexed leaf") << Q(
            "{'op':'get','path':'DeviceObject/system/hardware/$card/@items/slotB/$febe/@items/1/@props/"
            "isAvailable'}");
        QTest::newRow("node") << Q("{'op':'get','path':'DeviceObject/system'}");
        QTest::newRow("fetch") << Q("{'op':'fetch','path':'DeviceObject/system'}");
        QTest::newRow("fetch leaf at default") << Q("{'op':'fetch','path':'DeviceObject/system/name'}");
        QTest::newRow("extra slashes") << Q("{'op':'get','path':'/DeviceObject//system/brightness/'}");
        QTest::newRow("empty path") << Q("{'op':'get','path':'//'}");
        QTest::newRow("no path") << Q("{'op':'get','path':''}");
        QTest::newRow("wrong root") << Q("{'op':'get','path':'deviceObject/system'}");
        QTest::newRow("unknown item") << Q("{'op':'get','path':'DeviceObject/system/nosuch'}");
        QTest::newRow("index out of range") << Q("{'op':'get','path':'DeviceObject/memories/$mem/@items/7/level'}");
    }
    void plainFramesAsParsedOnes()
    {
        QFETCH(QByteArray, plain);
        // The same request with spaces, which only the parser reads.
        QByteArray Spaced = plain;
        // Puts a space after the colons that stand before a string, so "op":"get" becomes "op":
        // "get". The meaning in JSON is unchanged.
        Spaced.replace("\":\"", "\": \"");
        // Without this check a replacement that matched nothing would compare the plain form with
        // itself and pass for no reason.
        QVERIFY(Spaced != plain);
        // Two fixtures, so that nothing one spelling leaves behind in its transcoder can help the
        // other.
        DeviceFixture Plain;
        DeviceFixture Parsed;
        // The second round repeats the request on the same transcoders, so a result remembered
        // from the first must also agree.
        for (int Round = 0; Round < 2; ++Round)
        {
            QList<Event> PlainEvents, ParsedEvents;
            QByteArray PlainAnswer, ParsedAnswer;
            QCOMPARE(Plain.Feed(plain + '\x04', PlainEvents, PlainAnswer), 1);
            QCOMPARE(Parsed.Feed(Spaced + '\x04', ParsedEvents, ParsedAnswer), 1);
            QCOMPARE(EventTexts(PlainEvents, Plain.Transcoder), EventTexts(ParsedEvents, Parsed.Transcoder));
            QCOMPARE(PlainAnswer, ParsedAnswer);
        }
    }

    // Near misses of the plain shape go to the parser and get its answer.
    void nearPlainFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("answer");
        QString const Bright = "READ_IDX xBRIGHT 0 {'path':'DeviceObject/system/brightness','value':5}";
        QTest::newRow("escaped slash") << Q("{'op':'get','path':'DeviceObject\\/system\\/brightness'}")
                                       << QStringList{Bright} << QByteArray();
        QTest::newRow("escaped letter") << Q("{'op':'get','path':'DeviceObject/system/\\u0062rightness'}")
                                        << QStringList{Bright} << QByteArray();
        QTest::newRow("member after") << Q("{'op':'get','path':'DeviceObject/system/brightness','value':1}")
                                      << QStringList()
                                      << Q("{'error':[{'code':'E10','message':'\\'value\\' keyword is defined'}]}");
        // The later of the two 'op' members wins, so reading only the start of the frame would
        // wrongly carry out the get.
        QTest::newRow("repeated op") << Q("{'op':'get','path':'DeviceObject/system/brightness','op':'x'}")
                                     << QStringList()
                                     << Q("{'error':[{'code':'E11','message':'Unknown operation \\'x\\''}]}");
        // "parse" is a marker for the test function and not the expected text; it asks for some
        // parse error without fixing the exact wording.
        QTest::newRow("not closed") << Q("{'op':'get','path':'DeviceObject/system/brightness'") << QStringList()
                                    << QByteArray("parse");
        // The inner quote ends the string early, so the frame is no longer valid JSON, though it
        // starts and ends like the plain shape.
        QTest::newRow("quote in path") << Q("{'op':'get','path':'Device'Object'}") << QStringList()
                                       << QByteArray("parse");
        QTest::newRow("replace") << Q("{'op':'replace','path':'DeviceObject/system/brightness'}") << QStringList()
                                 << Q("{'error':[{'code':'E10','message':'\\'value\\' keyword missing'}]}");
        // 'gets' begins with 'get', so the operation must be compared up to its closing quote.
        QTest::newRow("operation prefix") << Q("{'op':'gets','path':'DeviceObject/system/brightness'}") << QStringList()
                                          << Q("{'error':[{'code':'E11','message':'Unknown operation \\'gets\\''}]}");
    }
    void nearPlainFrames()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, answer);
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        // The frame counts as one even in the rows where it cannot be parsed.
        QCOMPARE(F.Feed(frame + '\x04', Events, Answer), 1);
        QCOMPARE(EventTexts(Events, F.Transcoder), events);
        if (answer == "parse")
            QVERIFY2(Answer.contains("Failed to parse JsonDocument"), Answer.constData());
        else
            QCOMPARE(Answer, answer);
    }

    // Plain and parsed frames, gets and replaces, in one block: events and
    // errors in the order sent.
    void pipelinedMix()
    {
        // One transcoder serves all rounds, so later rounds also run with whatever it kept from
        // earlier ones.
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QByteArray const Block = Q("{'op':'get','path':'DeviceObject/system/brightness'}\x04"
                                   "{'op':'replace','path':'DeviceObject/system/brightness','value':3}\x04"
                                   "{'op':'get','path':'DeviceObject/nosuch'}\x04"
                                   "{ 'op':'get','path':'DeviceObject/system/mode'}\x04"
                                   "{'op':'get','path':'DeviceObject/system/brightness'}\x04");
        // The block split at every byte count gives the same.
        for (int Cut : {0, 1, 30, 60, 100, Block.size() - 1})
        {
            // Six cuts are tried. 0 leaves one part empty, and Block.size() - 1 parts the last
            // terminator from its request. Events and Answer add up over calls, so they are
            // emptied for each cut.
            Events.clear();
            Answer.clear();
            QCOMPARE(F.Feed(Block.left(Cut), Events, Answer) + F.Feed(Block.mid(Cut), Events, Answer), 5);
            // Five frames give four events, as the unknown path yields only an error. The last get
            // still shows 5 after the replace by 3: decoding reports a write but does not carry it
            // out.
            QCOMPARE(EventTexts(Events, F.Transcoder),
                     (QStringList{"READ_IDX xBRIGHT 0 {'path':'DeviceObject/system/brightness','value':5}",
                                  "WRITE_IDX xBRIGHT 0 n:3",
                                  "READ_IDX xMODE 0 {'path':'DeviceObject/system/mode','value':'AUTO'}",
                                  "READ_IDX xBRIGHT 0 {'path':'DeviceObject/system/brightness','value':5}"}));
            QCOMPARE(Answer, Q("{'error':[{'code':'E12','message':'\\'DeviceObject\\': nosuch'}]}"));
        }
    }

    // What was found for a path or a variable follows a tree added or
    // replaced after it was asked for.
    void lookUpsFollowTheTree()
    {
        DeviceFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QByteArray const Get = Q("{'op':'get','path':'DeviceObject/system/brightness'}\x04");
        Event const Write{CLASS_VARS_TRANSCODER::WRITE_IDX, F.Bright.get(), 0, QVariant(1)};
        QByteArray Out;
        // Encoding and decoding once before the tree changes matters: it gives the transcoder the
        // chance to remember a path that the new tree will make wrong.
        F.Transcoder.Encode(Write, Out);
        QCOMPARE(Out, Q("{'path':'DeviceObject/system/brightness','value':1}\x04"));
        QCOMPARE(F.Feed(Get, Events, Answer), 1);
        QCOMPARE(Events.size(), 1);
        // A new root of the same name where the variable sits elsewhere.
        CLASS_VARS_TREE_ITEM_ROOT Other("DeviceObject");
        // The root has the same name but no 'system' below it, and the variable now hangs directly
        // under the root as 'level'.
        Other.AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("level", F.Bright.get(), &Other));
        F.Transcoder.SetDeviceObjectRootItem(&Other);
        // The same event now gives the new path. Out still held the earlier frame, so the exact
        // comparison also shows that Encode replaces its contents and does not append.
        F.Transcoder.Encode(Write, Out);
        QCOMPARE(Out, Q("{'path':'DeviceObject/level','value':1}\x04"));
        Events.clear();
        // The very bytes that succeeded before must now fail, because the old path no longer
        // exists under the new root.
        QCOMPARE(F.Feed(Get, Events, Answer), 1);
        QVERIFY(Events.isEmpty());
        QCOMPARE(Answer, Q("{'error':[{'code':'E12','message':'\\'DeviceObject\\': system'}]}"));
        // Each index of an indexed variable has its own path.
        F.Transcoder.SetDeviceObjectRootItem(F.Root.get());
        // Going from 3 to 0 and back shows that a path kept for one index is not handed out for
        // another.
        for (int Index : {3, 0, 3})
        {
            F.Transcoder.Encode(Event{CLASS_VARS_TRANSCODER::WRITE_IDX, F.Avail.get(), Index, QVariant(true)}, Out);
            // 3 is slotB, item 1 and 0 is slotA, item 0, with two items per slot.
            QByteArray const Path = Index == 3 ? "slotB/$febe/@items/1" : "slotA/$febe/@items/0";
            QCOMPARE(Out, "{\"path\":\"DeviceObject/system/hardware/$card/@items/" + Path +
                              "/@props/isAvailable\",\"value\":true}\x04");
        }
    }

    void leafWithoutVariableIsNotIndexed()
    {
        CLASS_VARS_TREE_ITEM_ROOT Root("DeviceObject");
        // A leaf may exist without a variable. It then has a path but no variable name to be
        // indexed by.
        Root.AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("ghost", nullptr, &Root));
        CLASS_QVJ_TRANSCODER_DEVICE Transcoder(&Root, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                               CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
        // The leaf must not be filed under an empty name, where a look-up with an empty string
        // would find it.
        QVERIFY(Transcoder.GetLeafItem(QString()) == nullptr);
        QList<Event> Events;
        QByteArray Answer;
        QVERIFY(Transcoder.DecodeFromString(Q("{'op':'get','path':'DeviceObject/ghost'}"), Events, Answer));
        // The path still finds the leaf, so the get succeeds. With no variable the event has index
        // -1 and brings a prepared answer with an empty value, which EventTexts shows as it is.
        QCOMPARE(EventTexts(Events, Transcoder), QStringList{"READ_IDX - -1 {'path':'DeviceObject/ghost','value':''}"});
    }
};
DRX_TEST(TestQvjDevice)

#include "tst_qvj_device.moc"
