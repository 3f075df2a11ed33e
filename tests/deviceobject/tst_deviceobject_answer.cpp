// Answers to get and fetch over the real device-object tree, written while
// they are produced, against the answers prepared whole: the same bytes. The
// whole tree answers with about 100 MB, so a subtree whose answer is large is
// compared through its parts (its children, and a few of its elements). The
// whole tree's answers are compared with the producer the device had before,
// as both are written.

#include "deviceobject_fixture.h"
#include "deviceobject_reference_answer.h"
#include "drxtest.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"

#include <cstring>
#include <memory>

typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

namespace
{
// Answers compared whole up to this size.
int const WholeLimit = 4 * 1024 * 1024;
// Elements of a large collection compared one by one.
int const ElementsCompared = 2;

// One transcoder over the device tree with a single registered peer. The tests hold two of them,
// differing only in whether answers are streamed.
struct Side
{
    CLASS_QVJ_TRANSCODER_DEVICE Transcoder{DeviceObject_RootItem, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                           CLASS_QVJ_TRANSCODER::TERM_MODE_EOT};
    explicit Side(bool Streamed)
    {
        Transcoder.SetStreamedAnswers(Streamed);
        // Ask sends its requests under this same key, and the reference answer receives it as its
        // client key.
        Transcoder.RegisterBufferKey("peer");
    }
    // Sends one request and returns the first event decoded from it, or a default event when there
    // is none. Path goes into the JSON unescaped, so it must hold no quote or backslash.
    Event Ask(QByteArray const &Op, QString const &Path)
    {
        QList<Event> Events;
        QByteArray Answer;
        // The final byte 4 is the end mark that the EOT mode expects after a request.
        Transcoder.NewDataReceived("{\"op\":\"" + Op + "\",\"path\":\"" + Path.toUtf8() + "\"}\x04", Answer, "peer");
        while (Transcoder.Decode(Events, Answer, "peer"))
        {
        }
        return Events.value(0);
    }
};
} // namespace

class TestDeviceObjectAnswer : public QObject
{
    Q_OBJECT
    // Built once the tree exists.
    std::unique_ptr<Side> Prepared;
    std::unique_ptr<Side> Streamed;
    // Compare adds to both counters. The tests set them to zero first and check them afterwards,
    // so that a walk that compared too little does not pass.
    int Compared = 0;
    qint64 ComparedBytes = 0;

    // The streamed answer, up to a little more than Limit bytes.
    QByteArray Produce(QByteArray const &Op, QString const &Path, int Limit)
    {
        // An event whose value is not a byte source converts to a null pointer, and the result is
        // then empty.
        T_UTILS_BYTE_SOURCE const Source = Streamed->Ask(Op, Path).Value.value<T_UTILS_BYTE_SOURCE>();
        QByteArray All;
        if (!Source.isNull())
            while (!Source->Produce(All, 256 * 1024) && All.size() <= Limit)
            {
            }
        return All;
    }

    // Compares one path whole if its answer is small enough, otherwise descends and compares the
    // parts. Element tells that Path already ends with a value of the dimension node Item.
    void Compare(QByteArray const &Op, QString const &Path, CLASS_VARS_TREE_ITEM const *Item, bool Element)
    {
        if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::LEAF)
            return;
        QByteArray const Sliced = Produce(Op, Path, WholeLimit);
        // A larger size means that production was stopped at the limit, so the text may be
        // incomplete and is not compared.
        if (Sliced.size() <= WholeLimit)
        {
            // The streamed answer carries its terminator while the prepared one comes without it,
            // so it is added here.
            QByteArray const Whole = Prepared->Ask(Op, Path).Value.toByteArray() + '\x04';
            QVERIFY2(Sliced == Whole, qPrintable(Op + " " + Path));
            ++Compared;
            ComparedBytes += Sliced.size();
            return;
        }
        if (Item->GetItemType() == CLASS_VARS_TREE_ITEM::NODE_DIM && !Element)
        {
            auto const *Node = static_cast<CLASS_VARS_TREE_ITEM_NODE_DIM const *>(Item);
            // Takes the first values only: a dimension from 0 to 99 is tried at 0 and 1. The same
            // node is passed on with Element true, so an element that is still too large falls
            // through to its children below.
            for (int Value = Node->GetDim()->GetMinValue();
                 Value <= Node->GetDim()->GetMaxValue() && Value < Node->GetDim()->GetMinValue() + ElementsCompared;
                 ++Value)
                Compare(Op, Path + "/" + Node->Label(Value), Item, true);
            return;
        }
        for (CLASS_VARS_TREE_ITEM const *Child : Item->GetChilds())
            Compare(Op, Path + "/" + Child->GetName(), Child, false);
    }

    // Moves variables of the plain types away from their defaults and returns those where at least
    // one position really differs. The caller has to reset them.
    static QList<CLASS_VARS *> ChangeValues()
    {
        QList<CLASS_VARS *> Changed;
        // The accent and the quote cannot be written as plain ASCII, so they exercise the escaping
        // in both producers.
        QString const Text = QString::fromUtf8("caf\xc3\xa9 \"1\"\\");
        int Seed = 0;
        for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        {
            CLASS_VARS::T_TYPE const Type = Var->GetItemType();
            if (Type != CLASS_VARS::BOOL && Type != CLASS_VARS::SIGNED && Type != CLASS_VARS::UNSIGNED &&
                Type != CLASS_VARS::FLOAT && Type != CLASS_VARS::STRING)
                continue;
            bool Any = false;
            // Every fifth position below 600 is set, from a start that shifts with each plain
            // variable: 1, 6, 11 for the first, 0, 5, 10 for the fifth. A variable with no item at
            // its start stays untouched.
            for (int Position = ++Seed % 5; Position < qMin(Var->GetItemCount(), 600); Position += 5)
            {
                QVariant Value;
                // Strings get 1 to 7 characters, so the accent appears from 4 and the quote from
                // 6. Floats get a point 37 % up their range, 3.7 for 0 to 10, to bring in
                // fractions.
                if (Type == CLASS_VARS::BOOL)
                    Value = !Var->LinearGetDefaultValue(Position).toBool();
                else if (Type == CLASS_VARS::STRING)
                    Value = Text.left(qMax(1, Position % 8));
                else if (Type == CLASS_VARS::FLOAT)
                    Value = float(Var->GetMinValue().toDouble() +
                                  (Var->GetMaxValue().toDouble() - Var->GetMinValue().toDouble()) * 0.37);
                else
                    Value = Var->GetMaxValue();
                Var->LinearSet(VAR_EVT_SRC_INIT, Value, Position, QString());
                // Read back rather than assumed: the maximum, for one, may be the default itself.
                Any = Any || Var->LinearGetValue(VAR_EVT_SRC_INIT, Position, QString()) !=
                                 Var->LinearGetDefaultValue(Position);
            }
            if (Any)
                Changed.append(Var);
        }
        return Changed;
    }

private slots:
    void initTestCase()
    {
        // The tree has to be built before the two sides, whose transcoders take its root item when
        // they are constructed.
        QVERIFY(DeviceObjectFixture::Root() != nullptr);
        Prepared.reset(new Side(false));
        Streamed.reset(new Side(true));
    }

    void wholeTreeFetch()
    {
        Compared = 0;
        ComparedBytes = 0;
        Compare("fetch", "DeviceObject", DeviceObject_RootItem, false);
        // Exactly one comparison means that the whole answer stayed within WholeLimit and no
        // descent took place.
        QCOMPARE(Compared, 1);
        QVERIFY(ComparedBytes > 100000);
    }

    void treeGetThroughItsParts()
    {
        Compared = 0;
        ComparedBytes = 0;
        Compare("get", "DeviceObject", DeviceObject_RootItem, false);
        // The answer to get exceeds the limit, so the walk has to reach many parts, and together
        // they must still cover a good share of the tree.
        QVERIFY(Compared > 20);
        QVERIFY(ComparedBytes > 10 * 1000 * 1000);
    }

    void wholeTreeAsReference_data()
    {
        QTest::addColumn<QByteArray>("op");
        QTest::addColumn<int>("op_code");
        QTest::addColumn<int>("least");
        QTest::addColumn<bool>("changed");
        // Four rows: get and fetch, each with default and with changed values. The column least is
        // a lower bound on the bytes that must have matched.
        for (bool Changed : {false, true})
        {
            QByteArray const Values = Changed ? " changed values" : " defaults";
            QTest::newRow("get" + Values)
                << QByteArray("get") << int(CLASS_QVJ_PROTOCOL::QVJ_OP_GET) << 50 * 1000 * 1000 << Changed;
            QTest::newRow("fetch" + Values)
                << QByteArray("fetch") << int(CLASS_QVJ_PROTOCOL::QVJ_OP_FETCH) << 100000 << Changed;
        }
    }
    void wholeTreeAsReference()
    {
        QFETCH(QByteArray, op);
        QFETCH(int, op_code);
        QFETCH(int, least);
        QFETCH(bool, changed);
        // Values away from their defaults at some positions of every plain
        // variable (names, escapes, fractions), taken back after.
        QList<CLASS_VARS *> Changed;
        // Holds a reference, so it sees the list filled in later. Its destructor also runs when a
        // failed check returns early, which keeps changed values out of the next row.
        struct T_RESET
        {
            QList<CLASS_VARS *> &Vars;
            ~T_RESET()
            {
                for (CLASS_VARS *Var : Vars)
                    Var->ResetVar(VAR_EVT_SRC_INIT);
            }
        } const Reset{Changed};
        if (changed)
            Changed = ChangeValues();
        QVERIFY(!changed || Changed.size() > 100);
        T_UTILS_BYTE_SOURCE const Answer = Streamed->Ask(op, "DeviceObject").Value.value<T_UTILS_BYTE_SOURCE>();
        QVERIFY(!Answer.isNull());
        // Same item, operator, client key and terminator as the streamed request, with no
        // dimension selected. It reads the tree while producing, so the values must stay unchanged
        // until the loop ends.
        REFERENCE_TREE_ANSWER Reference(DeviceObject_RootItem, {}, false,
                                        CLASS_QVJ_PROTOCOL::ENUM_QVJ_OPERATOR(op_code), "peer", "\x04");
        // Whichever is behind produces its next slice; the bytes both hold are
        // compared and dropped.
        QByteArray Ours;
        QByteArray Theirs;
        bool OursDone = false;
        bool TheirsDone = false;
        qint64 Offset = 0;
        while (!OursDone || !TheirsDone)
        {
            // Advancing the shorter side keeps both buffers small, although the whole answer is
            // large. Once one side is done, only the other is asked.
            if (!OursDone && (TheirsDone || Ours.size() <= Theirs.size()))
                OursDone = Answer->Produce(Ours, 1024 * 1024);
            else
                TheirsDone = Reference.Produce(Theirs, 1024 * 1024);
            // With 300 bytes on one side and 200 on the other, 200 are compared and dropped and
            // 100 wait for the next round.
            int const Common = qMin(Ours.size(), Theirs.size());
            if (std::memcmp(Ours.constData(), Theirs.constData(), size_t(Common)) != 0)
            {
                int Position = 0;
                // Needs no bound, because memcmp has found a difference within the common bytes.
                while (Ours.at(Position) == Theirs.at(Position))
                    ++Position;
                // Shows up to 60 bytes before the difference. Offset adds the bytes already
                // dropped, so the position reported is that in the whole answer.
                int const From = qMax(0, Position - 60);
                QFAIL(qPrintable("differ at byte " + QString::number(Offset + Position) + ":\n" + Ours.mid(From, 120) +
                                 "\n" + Theirs.mid(From, 120)));
            }
            Ours.remove(0, Common);
            Theirs.remove(0, Common);
            Offset += Common;
        }
        // At least one side is empty here, so any rest on the other means that the answers differ
        // in length.
        QCOMPARE(Ours, Theirs);
        QVERIFY(Offset > least);
    }
};
DRX_TEST(TestDeviceObjectAnswer)

#include "tst_deviceobject_answer.moc"
