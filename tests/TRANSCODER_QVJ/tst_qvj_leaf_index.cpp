#include "drxtest.h"
#include "drxtraces.h"
#include "qvj_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"

#include <thread>
#include <vector>

// The index of leaves by variable name is built at its first look-up: it must
// hold every tree added before a look-up, in the order they were added.
class TestQvjLeafIndex : public QObject
{
    Q_OBJECT

    typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

    static QByteArray Push(CLASS_QVJ_TRANSCODER_DEVICE &Transcoder, CLASS_VARS *Var, QVariant const &Value)
    {
        QByteArray Out;
        Transcoder.Encode(Event{CLASS_VARS_TRANSCODER::WRITE_IDX, Var, 0, Value}, Out);
        return Out;
    }

private slots:
    void treeAddedAfterALookUp()
    {
        QvjFixture F;
        CLASS_QVJ_TRANSCODER_DEVICE Transcoder(F.Root.get(), CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                               CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
        QCOMPARE(Push(Transcoder, F.Bright.get(), 1), Q("{'path':'DeviceObject/system/brightness','value':1}\x04"));
        QVERIFY(Transcoder.GetLeafItem("xORPHAN") == nullptr);

        // A tree added after the index was built: its leaves are found, and
        // the later leaf of a name wins.
        CLASS_VARS_TREE_ITEM_ROOT Other("Other");
        auto *Bright = new CLASS_VARS_TREE_ITEM_LEAF("bright", F.Bright.get(), &Other);
        auto *Orphan = new CLASS_VARS_TREE_ITEM_LEAF("orphan", F.Orphan.get(), &Other);
        Other.AppendChild(Bright);
        Other.AppendChild(Orphan);
        Transcoder.SetDeviceObjectRootItem(&Other);
        QCOMPARE(Transcoder.GetLeafItem("xORPHAN"), Orphan);
        QCOMPARE(Transcoder.GetLeafItem("xBRIGHT"), Bright);
        QCOMPARE(Push(Transcoder, F.Orphan.get(), 2), Q("{'path':'Other/orphan','value':2}\x04"));
        // Leaves of the first tree that the second does not hide stay.
        QVERIFY(Transcoder.GetLeafItem("xMODE") != nullptr);

        // Two trees added between look-ups are indexed in their order.
        CLASS_VARS_TREE_ITEM_ROOT Third("Third");
        auto *ThirdBright = new CLASS_VARS_TREE_ITEM_LEAF("bright", F.Bright.get(), &Third);
        Third.AppendChild(ThirdBright);
        Transcoder.PopulateDeviceObjecLeafItemsList(&Third);
        Transcoder.PopulateDeviceObjecLeafItemsList(&Other);
        QCOMPARE(Transcoder.GetLeafItem("xBRIGHT"), Bright);
    }

    // Unbound leaves are traced when the tree is added, not at the first
    // look-up, and only once.
    void unboundLeavesTracedWhenAdded()
    {
        CLASS_VARS_TREE_ITEM_ROOT Root("DeviceObject");
        Root.AppendChild(new CLASS_VARS_TREE_ITEM_LEAF("ghost", nullptr, &Root));
        std::unique_ptr<CLASS_QVJ_TRANSCODER_DEVICE> Transcoder;
        QStringList const AtAdd = DrxTest::ErrorTraces([&] {
            Transcoder.reset(new CLASS_QVJ_TRANSCODER_DEVICE(&Root, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                                             CLASS_QVJ_TRANSCODER::TERM_MODE_EOT));
        });
        QCOMPARE(AtAdd.size(), 1);
        QVERIFY2(AtAdd.first().contains("PopulateDeviceObjecLeafItemsList() Line ") &&
                     AtAdd.first().endsWith("Property \"ghost\" has uninitialized variable pointer"),
                 qPrintable(AtAdd.first()));
        QStringList const AtLookUp = DrxTest::ErrorTraces([&] { QVERIFY(Transcoder->GetLeafItem("x") == nullptr); });
        QCOMPARE(AtLookUp, QStringList());
    }

    // The first look-ups may come from several threads at once (pushes are
    // encoded in the thread that sets the variable).
    void firstLookUpsFromSeveralThreads()
    {
        QvjFixture F;
        QList<CLASS_VARS *> const Vars{F.Name.get(),  F.Bright.get(), F.Mode.get(),  F.Avail.get(),
                                       F.Level.get(), F.Label.get(),  F.Flags.get(), F.Bits.get()};
        for (int Round = 0; Round < 20; ++Round)
        {
            CLASS_QVJ_TRANSCODER_DEVICE Transcoder(F.Root.get(), CLASS_QVJ_TRANSCODER::TERM_MODE_EOT,
                                                   CLASS_QVJ_TRANSCODER::TERM_MODE_EOT);
            std::vector<int> Found(4, 0);
            std::vector<std::thread> Threads;
            for (int T = 0; T < 4; ++T)
                Threads.emplace_back([&, T] {
                    for (CLASS_VARS *Var : Vars)
                    {
                        CLASS_VARS_TREE_ITEM_LEAF *Leaf = Transcoder.GetLeafItem(Var->GetVarName());
                        if (Leaf != nullptr && Leaf->GetVarObj() == Var)
                            ++Found[T];
                    }
                });
            for (std::thread &Thread : Threads)
                Thread.join();
            QCOMPARE(Found, std::vector<int>(4, Vars.size()));
        }
    }
};
DRX_TEST(TestQvjLeafIndex)

#include "tst_qvj_leaf_index.moc"
