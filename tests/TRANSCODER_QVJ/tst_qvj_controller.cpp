/*
 * Checks both directions of the controller's transcoder: events encoded into JSON messages closed
 * by the byte 0x04, and received change messages decoded into write events or an error answer. The
 * two table tests build a new fixture for each row, so no buffered bytes pass from one row to the
 * next. Received bytes go through NewDataReceived under a registered key, then Decode is called
 * until it returns false; DecodeFromString needs neither step.
 */
#include "drxtest.h"
#include "qvj_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderController.h"

typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

struct ControllerFixture : QvjFixture
{
    // Takes the raw root pointer of the base fixture. Bases are built before members and destroyed
    // after them, so the tree exists for the transcoder's whole life.
    CLASS_QVJ_TRANSCODER_CONTROLLER Transcoder{Root.get(), CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                               CLASS_QVJ_TRANSCODER::TERM_MODE_EOT};
    // Decode finds input by this key; framingAndStrings shows that another key yields nothing.
    ControllerFixture() { Transcoder.RegisterBufferKey("device"); }
};

class TestQvjController : public QObject
{
    Q_OBJECT
private slots:
    void encode_data()
    {
        QTest::addColumn<int>("type");
        // Variables go by name because they belong to the fixture, which encode() creates only
        // after these rows are made.
        QTest::addColumn<QString>("var");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("out");
        QByteArray const Avail = "DeviceObject/system/hardware/$card/@items/slotC/$febe/@items/0/@props/isAvailable";
        // Linear index 4 becomes slotC, element 0. Each card takes two indexes, as slotB's element
        // 0 is index 2 in changeMessages.
        QTest::newRow("write indexed") << int(CLASS_VARS_TRANSCODER::WRITE_IDX) << "xAVAIL" << 4 << QVariant(true)
                                       << Q("{'op':'replace','path':'" + Avail + "','value':true}\x04");
        // An enumerated value travels as its label: 2 goes out as AUTO.
        QTest::newRow("write enumerated") << int(CLASS_VARS_TRANSCODER::WRITE_IDX) << "xMODE" << 0 << QVariant(2u)
                                          << Q("{'op':'replace','path':'DeviceObject/system/mode','value':'AUTO'}\x04");
        QTest::newRow("read") << int(CLASS_VARS_TRANSCODER::READ_IDX) << "xNAME" << 0 << QVariant()
                              << Q("{'op':'get','path':'DeviceObject/system/name'}\x04");
        QTest::newRow("read all") << int(CLASS_VARS_TRANSCODER::READ_ALL) << "xNAME" << 0 << QVariant()
                                  << Q("{'op':'get','path':'DeviceObject/system/name'}\x04");
        // The path holds the dimension's own value, not the linear index: index 1 is element 2.
        // The event's 0.5 is left out, since a fetch carries no value.
        QTest::newRow("fetch") << int(CLASS_VARS_TRANSCODER::FETCH) << "xLEVEL" << 1 << QVariant(0.5f)
                               << Q("{'op':'fetch','path':'DeviceObject/memories/$mem/@items/2/level'}\x04");
        QTest::newRow("read non-default") << int(CLASS_VARS_TRANSCODER::READ_ALL_IGNORE_DEFAULT) << "xNAME" << 0
                                          << QVariant() << Q("{'op':'fetch','path':'DeviceObject/system/name'}\x04");
        // xORPHAN has no leaf in the tree, hence no path to send, and the output must stay
        // untouched.
        QTest::newRow("no leaf") << int(CLASS_VARS_TRANSCODER::WRITE_IDX) << "xORPHAN" << 0 << QVariant(1)
                                 << QByteArray("kept");
        QTest::newRow("no JSON form") << int(CLASS_VARS_TRANSCODER::WRITE_IDX) << "xNAME" << 0
                                      << QVariant::fromValue(QJsonValue(QJsonValue::Undefined)) << QByteArray("kept");
        QTest::newRow("no operation") << 9 << "xNAME" << 0 << QVariant() << QByteArray("kept");
    }
    void encode()
    {
        QFETCH(int, type);
        QFETCH(QString, var);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, out);
        ControllerFixture F;
        // A variable used by a new row must be added here too; value() returns a null pointer for
        // a name it does not find.
        QHash<QString, CLASS_VARS *> const Vars{{"xAVAIL", F.Avail.get()},
                                                {"xMODE", F.Mode.get()},
                                                {"xNAME", F.Name.get()},
                                                {"xLEVEL", F.Level.get()},
                                                {"xORPHAN", F.Orphan.get()}};
        Event E;
        E.EvtType = CLASS_VARS_TRANSCODER::T_EVT_TYPE(type);
        E.VarDesc = Vars.value(var);
        E.LinearIndex = index;
        E.Value = value;
        // Filled beforehand to tell two results apart: a message replaces this text, while an
        // event that cannot be encoded leaves it as it was.
        QByteArray Out("kept");
        F.Transcoder.Encode(E, Out);
        QCOMPARE(Out, out);
    }

    void changeMessages_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("change") << Q("{'path':'DeviceObject/system/mode','value':'ON'}") << QStringList{"xMODE 0 1"}
                                << QByteArray();
        QTest::newRow("indexed change")
            << Q("{'path':'DeviceObject/system/hardware/$card/@items/slotB/$febe/@items/0/@props/isAvailable','value':true}")
            << QStringList{"xAVAIL 2 true"} << QByteArray();
        // Any message with a path and a value counts as a change, whatever its op; the next row
        // fails only for lack of a value.
        QTest::newRow("op is ignored") << Q("{'op':'replace','path':'DeviceObject/system/brightness','value':4}")
                                       << QStringList{"xBRIGHT 0 4"} << QByteArray();
        QTest::newRow("get without value")
            << Q("{'op':'get','path':'DeviceObject/system/brightness'}") << QStringList()
            << Q("{'error':[{'code':'E10','message':'\\'value\\' keyword is mandatory'}]}");
        QTest::newRow("no path") << Q("{'value':1}") << QStringList()
                                 << Q("{'error':[{'code':'E10','message':'\\'path\\' keyword is mandatory'}]}");
        QTest::newRow("empty path") << Q("{'path':'/','value':1}") << QStringList()
                                    << Q("{'error':[{'code':'E12','message':'Path is empty'}]}");
        QTest::newRow("wrong root") << Q("{'path':'Device/system/brightness','value':1}") << QStringList()
                                    << Q("{'error':[{'code':'E12','message':'No root object item name'}]}");
        QTest::newRow("unknown item") << Q("{'path':'DeviceObject/nosuch','value':1}") << QStringList()
                                      << Q("{'error':[{'code':'E12','message':'\\'DeviceObject\\': nosuch'}]}");
        // An error received from the other side is consumed silently, giving neither an event nor
        // an answer in return.
        QTest::newRow("error answer") << Q("{'error':[{'code':'E12','message':'x'}]}") << QStringList() << QByteArray();
        // One frame may hold several changes; a single Decode call delivers them all, in array
        // order.
        QTest::newRow("array") << Q("[{'path':'DeviceObject/system/brightness','value':1},"
                                    "{'path':'DeviceObject/system/name','value':'n'}]")
                               << QStringList{"xBRIGHT 0 1", "xNAME 0 n"} << QByteArray();
    }
    void changeMessages()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QStringList, events);
        QFETCH(QByteArray, answer);
        ControllerFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QVERIFY(F.Transcoder.NewDataReceived(frame + '\x04', Answer, "device"));
        // True means that a frame was consumed, even one that gave no event. The second call must
        // return false because only one frame was buffered.
        QVERIFY(F.Transcoder.Decode(Events, Answer, "device"));
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "device"));
        QStringList Texts;
        for (Event const &E : Events)
        {
            QCOMPARE(int(E.EvtType), int(CLASS_VARS_TRANSCODER::WRITE_IDX));
            // Name, linear index and value in one text, so the label ON received for xMODE is
            // expected as "xMODE 0 1".
            Texts << E.VarDesc->GetVarName() + " " + QString::number(E.LinearIndex) + " " + E.Value.toString();
        }
        QCOMPARE(Texts, events);
        // Unlike the output of Encode, the answer is compared without a closing 0x04.
        QCOMPARE(Answer, answer);
    }

    void framingAndStrings()
    {
        ControllerFixture F;
        QList<Event> Events;
        QByteArray Answer;
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "nobody"));
        // Two empty frames, one that is not JSON, and the start of another. Only the middle one
        // makes Decode return true; the unfinished rest stays buffered. A hex escape swallows any
        // hex digits after it, so text following \x04 must not begin with one.
        QVERIFY(F.Transcoder.NewDataReceived("\x04\x04oops\x04{'path'", Answer, "device"));
        QVERIFY(F.Transcoder.Decode(Events, Answer, "device"));
        // Only the start is compared, as the rest is the JSON parser's own wording.
        QVERIFY(Answer.startsWith(Q("{'error':[{'code':'','message':'Failed to parse JsonDocument : ")));
        QVERIFY(!F.Transcoder.Decode(Events, Answer, "device"));
        Answer.clear();
        // Takes a complete message without a terminator, and the unfinished frame still buffered
        // for "device" does not disturb it.
        QVERIFY(
            F.Transcoder.DecodeFromString(Q("{'path':'DeviceObject/system/brightness','value':-1}"), Events, Answer));
        // Events was not cleared since the start, so a count of one also proves that the frame
        // that failed to parse added none.
        QCOMPARE(Events.size(), 1);
        QCOMPARE(Events.at(0).Value, QVariant(-1));
        QVERIFY(!F.Transcoder.DecodeFromString("", Events, Answer));
    }
};
DRX_TEST(TestQvjController)

#include "tst_qvj_controller.moc"
