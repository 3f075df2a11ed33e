// Paths of the device-object tree end to end through the QVJ device
// transcoder, on the real catalogue variables.

#include "deviceobject_fixture.h"
#include "drxqvjanswer.h"
#include "drxtest.h"

#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

namespace
{
// Lets the requests be written with single quotes. Every apostrophe becomes a double quote, so the
// text itself must not contain one.
QByteArray Q(QString const &Text)
{
    return Text.toUtf8().replace('\'', '"');
}

// The name by which a path addresses one index of a dimension. The dimension must have an
// enumeration, since GetEnum is dereferenced unchecked.
QString Literal(CLASS_VARS_DIM const *Dim, int Value)
{
    return Dim->GetEnum()->GetLiteralValue(Value);
}

// One connected peer with a transcoder of its own over the shared tree. Send turns a request into
// events, Apply carries out the writes among them, and Prepared or ErrorCode reads the result. The
// variables behind the tree are shared, so values written by one test are still there for the
// next.
struct Client
{
    CLASS_QVJ_TRANSCODER_DEVICE Transcoder{DeviceObject_RootItem, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                           CLASS_QVJ_TRANSCODER::TERM_MODE_EOT};
    QList<Event> Events;
    QByteArray Answer;
    // The key must match the one that Send passes to NewDataReceived and Decode.
    Client() { Transcoder.RegisterBufferKey("peer"); }
    // One request frame; the events and answer it produced.
    void Send(QString const &Request)
    {
        // Cleared first, so Events and Answer describe the latest request only.
        Events.clear();
        Answer.clear();
        // The frame ends with the byte 0x04, in line with the EOT mode given to the transcoder. A
        // failed QVERIFY returns from Send and not from the calling test, which then finds Events
        // empty.
        QVERIFY(Transcoder.NewDataReceived(Q(Request) + '\x04', Answer, "peer"));
        // The body is empty because Decode does the work; the loop goes on until it returns false.
        while (Transcoder.Decode(Events, Answer, "peer"))
        {
        }
    }
    // Applies the write events as the server would, for an external client.
    void Apply()
    {
        // Decoding a replace only yields an event. The variable changes here, so a test that reads
        // a value back must call Apply first.
        for (Event const &E : Events)
            if (E.EvtType == CLASS_VARS_TRANSCODER::WRITE_IDX)
                E.VarDesc->LinearSet(QStringList{"EXTERN", "peer"}, E.Value, E.LinearIndex);
    }
    // The answer of a get or fetch event as an object.
    QJsonObject Prepared(int Position = 0)
    {
        // QList::value gives a default event when the position is out of range, where at() would
        // assert.
        return QJsonDocument::fromJson(DrxTest::QvjGetAnswer(Transcoder, Events.value(Position))).object();
    }
    // Takes the code of the first entry: {"error":[{"code":"E12"}]} gives E12. When a level is
    // missing, Qt's JSON classes return empty values, so an answer without an error gives an empty
    // string.
    QString ErrorCode() const
    {
        return QJsonDocument::fromJson(Answer)
            .object()
            .value("error")
            .toArray()
            .at(0)
            .toObject()
            .value("code")
            .toString();
    }
};
} // namespace

class TestDeviceObjectQvj : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(DeviceObjectFixture::Root() != nullptr); }

    void leafThroughProps()
    {
        Client C;
        C.Send("{'op':'replace','path':'DeviceObject/system/@props/label','value':'stage left'}");
        QCOMPARE(C.Events.size(), 1);
        C.Apply();
        // Reads the variable itself and not through the transcoder, so the write is proved apart
        // from the get that follows.
        QCOMPARE(xDEV_LABEL_Desc->LinearGetString(QStringList{"INTERNAL"}, 0), QString("stage left"));
        C.Send("{'op':'get','path':'DeviceObject/system/@props/label'}");
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).EvtType, CLASS_VARS_TRANSCODER::READ_IDX);
        QCOMPARE(C.Events.at(0).VarDesc, static_cast<CLASS_VARS *>(xDEV_LABEL_Desc));
        QCOMPARE(C.Prepared().value("path").toString(), QString("DeviceObject/system/@props/label"));
        QCOMPARE(C.Prepared().value("value").toString(), QString("stage left"));

        C.Send("{'op':'get','path':'DeviceObject/system/@props/dev'}");
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).VarDesc, static_cast<CLASS_VARS *>(xDEV_Desc));

        // The leaf is only reached through its property node.
        C.Send("{'op':'get','path':'DeviceObject/system/dev'}");
        // The refusal shows twice: no event is produced, and the answer carries the error.
        QVERIFY(C.Events.isEmpty());
        QCOMPARE(C.ErrorCode(), QString("E12"));
    }

    // A leaf under two dimension nodes: replace, then get and fetch the value
    // written, and the change encoded back into the same path.
    void twoDimensions()
    {
        Client C;
        int const Output = 2, Slice = 1;
        QString const Path = "DeviceObject/$output/@items/" + Literal(DIM_OUTPUT_Desc, Output) +
                             "/canvas/cmd/slices/free/$slice/@items/" + Literal(DIM_SLICE_Desc, Slice) +
                             "/control/@props/top";
        bool Ok = false;
        // The variable's own index supplies the reference value. The order is output, then slice,
        // the same as that of the dimension nodes in the path.
        int const Linear = xOUT_SLICE_FREE_CUSTOM_POS_V_Desc->GetLinearIndex({Output, Slice}, &Ok);
        QVERIFY(Ok);

        C.Send("{'op':'replace','path':'" + Path + "','value':1234}");
        // An accepted replace is not answered; it shows only as an event.
        QCOMPARE(C.Answer, QByteArray());
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).EvtType, CLASS_VARS_TRANSCODER::WRITE_IDX);
        QCOMPARE(C.Events.at(0).VarDesc, static_cast<CLASS_VARS *>(xOUT_SLICE_FREE_CUSTOM_POS_V_Desc));
        QCOMPARE(C.Events.at(0).LinearIndex, Linear);
        C.Apply();
        QCOMPARE(xOUT_SLICE_FREE_CUSTOM_POS_V_Desc->LinearGetVarUnsigned(QStringList{"INTERNAL"}, Linear), 1234u);

        C.Send("{'op':'get','path':'" + Path + "'}");
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).LinearIndex, Linear);
        QCOMPARE(C.Prepared().value("value").toInt(), 1234);

        // Fetch of the whole slice collection shows only the value away from its default.
        QString const Slices =
            "DeviceObject/$output/@items/" + Literal(DIM_OUTPUT_Desc, Output) + "/canvas/cmd/slices/free/$slice/@items";
        C.Send("{'op':'fetch','path':'" + Slices + "'}");
        QCOMPARE(C.Events.size(), 1);
        // The path ends at @items, so the result is keyed by the slice names. The comparison is
        // exact: a test that left another slice of this output away from its default would add a
        // key and fail it.
        QJsonObject const Expected{{Literal(DIM_SLICE_Desc, Slice),
                                    QJsonObject{{"control", QJsonObject{{"@props", QJsonObject{{"top", 1234}}}}}}}};
        QCOMPARE(C.Prepared().value("value").toObject(), Expected);

        // The opposite direction: Encode must find the path from the variable and the linear
        // index. 77 differs from the 1234 stored above, so the encoded value can only come from
        // the event.
        Event Change;
        Change.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Change.VarDesc = xOUT_SLICE_FREE_CUSTOM_POS_V_Desc;
        Change.LinearIndex = Linear;
        Change.Value = QVariant(77u);
        QByteArray Out;
        C.Transcoder.Encode(Change, Out);
        QCOMPARE(Out, Q("{'path':'" + Path + "','value':77}") + '\x04');
    }

    // A card by its enumeration name, a front end by its number; the change
    // of the variable comes back as the same path.
    void cardAndFrontEnd()
    {
        Client C;
        int const Card = 4, Febe = 1;
        // Both forms of index stand in one path: the literal for the card, plain digits for the
        // front end.
        QString const Path = "DeviceObject/system/hardware/$card/@items/" + Literal(DIM_CARD_Desc, Card) +
                             "/$febe/@items/" + QString::number(Febe) + "/@props/isAvailable";
        bool Ok = false;
        int const Linear = xCARD_FEBE_AVAILABLE_Desc->GetLinearIndex({Card, Febe}, &Ok);
        QVERIFY(Ok);
        C.Send("{'op':'get','path':'" + Path + "'}");
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).VarDesc, static_cast<CLASS_VARS *>(xCARD_FEBE_AVAILABLE_Desc));
        QCOMPARE(C.Events.at(0).LinearIndex, Linear);
        QCOMPARE(C.Prepared().value("path").toString(), Path);

        // Nothing is applied for this event; Encode needs only the variable, the index and the
        // value.
        Event Change;
        Change.EvtType = CLASS_VARS_TRANSCODER::WRITE_IDX;
        Change.VarDesc = xCARD_FEBE_AVAILABLE_Desc;
        Change.LinearIndex = Linear;
        Change.Value = QVariant(true);
        QByteArray Out;
        C.Transcoder.Encode(Change, Out);
        QCOMPARE(Out, Q("{'path':'" + Path + "','value':true}") + '\x04');

        // A number is no index value where the dimension has an enumeration.
        C.Send("{'op':'get','path':'DeviceObject/system/hardware/$card/@items/4/$febe/@items/1/@props/isAvailable'}");
        QVERIFY(C.Events.isEmpty());
        QCOMPARE(C.ErrorCode(), QString("E12"));
    }

    void collectionWithNamedChildren()
    {
        Client C;
        // capture is a child of $still, not an index value.
        C.Send("{'op':'get','path':'DeviceObject/$still/capture'}");
        QCOMPARE(C.Events.size(), 1);
        // A path to an inner node gives an event without a variable, since it stands for a whole
        // subtree. The empty answer shows that it was not refused.
        QVERIFY(C.Events.at(0).VarDesc == nullptr);
        QVERIFY(C.Answer.isEmpty());
        // A still by its enumeration name.
        C.Send("{'op':'get','path':'DeviceObject/$still/@items/" + Literal(DIM_STILL_Desc, 3) + "'}");
        QCOMPARE(C.Events.size(), 1);
        QVERIFY(C.Answer.isEmpty());
    }

    void decimalIndex_data()
    {
        // Slots count from 1 and linear indices from 0, so slot 200 maps to 199. -1 marks a slot
        // that must be refused.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("linear");
        QTest::newRow("first") << "1" << 0;
        QTest::newRow("last") << "200" << 199;
        QTest::newRow("below") << "0" << -1;
        QTest::newRow("above") << "201" << -1;
        QTest::newRow("name") << "one" << -1;
    }
    void decimalIndex()
    {
        QFETCH(QString, slot);
        QFETCH(int, linear);
        Client C;
        // The path crosses a single dimension node, so the linear index is the slot less one.
        C.Send("{'op':'replace','path':'DeviceObject/$still/library/$bank/@items/" + slot +
               "/control/@props/xDelete','value':false}");
        if (linear < 0)
        {
            QVERIFY(C.Events.isEmpty());
            QCOMPARE(C.ErrorCode(), QString("E12"));
            // A refused slot produced no event, so there is nothing left to apply or fetch.
            return;
        }
        QCOMPARE(C.Events.size(), 1);
        QCOMPARE(C.Events.at(0).VarDesc, static_cast<CLASS_VARS *>(xSTILL_ERASE_Desc));
        QCOMPARE(C.Events.at(0).LinearIndex, linear);
        C.Apply();
        C.Send("{'op':'fetch','path':'DeviceObject/$still/library/$bank/@items/" + slot + "/control/@props/xDelete'}");
        QCOMPARE(C.Events.size(), 1);
        // A missing key would give an undefined QJsonValue, which is not equal to false, so this
        // also proves that the value was sent.
        QCOMPARE(C.Prepared().value("value"), QJsonValue(false));
    }

    // Every bound leaf is indexed by its variable's name in each transcoder.
    void everyLeafIndexed()
    {
        // Both exist at once, so setting up the second must not disturb the lookup of the first.
        Client First, Second;
        int Leaves = 0;
        // A std::function, because the lambda calls itself through its own name.
        std::function<void(CLASS_VARS_TREE_ITEM const *)> Visit = [&](CLASS_VARS_TREE_ITEM const *Item) {
            if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
            {
                CLASS_VARS *Var = static_cast<CLASS_VARS_TREE_ITEM_LEAF const *>(Item)->GetVarObj();
                if (Var == nullptr)
                    return;
                ++Leaves;
                // A failed QCOMPARE leaves only this call of the lambda; the walk goes on, but the
                // test still counts as failed.
                QCOMPARE(static_cast<CLASS_VARS_TREE_ITEM const *>(First.Transcoder.GetLeafItem(Var->GetVarName())),
                         Item);
                QCOMPARE(static_cast<CLASS_VARS_TREE_ITEM const *>(Second.Transcoder.GetLeafItem(Var->GetVarName())),
                         Item);
            }
            for (CLASS_VARS_TREE_ITEM const *Child : Item->GetChilds())
                Visit(Child);
        };
        Visit(DeviceObject_RootItem);
        // 1660 is 1672 leaves less the 12 user preferences, which may be unbound.
        QVERIFY(Leaves >= 1660);
        // Unbound variables are not reachable.
        QVERIFY(First.Transcoder.GetLeafItem("xEDID_BANK_DELETE_ALL") == nullptr);
    }
};

DRX_TEST(TestDeviceObjectQvj)
#include "tst_deviceobject_qvj.moc"
