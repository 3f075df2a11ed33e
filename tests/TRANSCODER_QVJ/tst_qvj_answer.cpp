// Answers to get and fetch of tree nodes written while they are produced must
// be byte for byte the answers prepared whole, whatever the slices.

#include "drxtest.h"
#include "qvj_fixture.h"

#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreeAnswer.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/TREEMODEL/TREEMODEL_ClassVarsTreePlanRun.h"
#include "QT_VARSMANAGER/TRANSCODER/QVJ/VARSMANAGER_ClassQvjTranscoderDevice.h"

#include <QJsonArray>


typedef CLASS_VARS_TRANSCODER::T_EVT_INFO Event;

namespace
{
// The fixture's tree plus what makes key order and omission subtle: children
// of one name, labels that sort apart from their values or repeat, an
// enumerated dimension below a selected element, a leaf that cannot fold its
// index, and texts and numbers that need escaping or Qt's number form.
struct AnswerFixture : QvjFixture
{
    QMap<int, QString> const OrderNames{{0, "b"}, {1, "a"}, {2, "a"}, {4, "Z"}};
    CLASS_VARS_ENUM OrderEnum{"ENUM_ORDER", &OrderNames, &OrderNames, nullptr, 0};
    CLASS_VARS_DIM OrderDim{"DIM_ORDER", 0, 4, &OrderEnum, 0};
    CLASS_VARS_DIM WideDim{"DIM_WIDE", 0, 11, nullptr, 0};
    CLASS_VARS_INDEX OrderIndex{"IDX_ORDER", {&OrderDim}, 0};
    CLASS_VARS_INDEX WideIndex{"IDX_WIDE", {&WideDim}, 0};
    CLASS_VARS_INDEX MemOrderIndex{"IDX_MEM_ORDER", {&MemDim, &OrderDim}, 0};

    std::unique_ptr<CLASS_VARS_STRING> Text{new CLASS_VARS_STRING(
        20, 20, "VAR_TYPE_EXTERNAL", "G", "S", "xTEXT", ReadWrite, QString("plain"), true, &WideIndex, nullptr, "TX",
        "TX", 1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 64, "STRING")};
    std::unique_ptr<CLASS_VARS_FLOAT> Gain{new CLASS_VARS_FLOAT(
        21, 21, "VAR_TYPE_EXTERNAL", "G", "S", "xGAIN", ReadWrite, -1e30f, 1e30f, 0.0f, true, &WideIndex, nullptr, "GN",
        "GN", 1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "FLOAT")};
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Ordered{new CLASS_VARS_SIGNED<int>(
        22, 22, "VAR_TYPE_EXTERNAL", "G", "S", "xORDERED", ReadWrite, -5, 5, 0, true, &OrderIndex, nullptr, "OR", "OR",
        1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};
    std::unique_ptr<CLASS_VARS_SIGNED<int>> PerMem{new CLASS_VARS_SIGNED<int>(
        23, 23, "VAR_TYPE_EXTERNAL", "G", "S", "xPERMEM", ReadWrite, -5, 5, 0, true, &MemOrderIndex, nullptr, "PM",
        "PM", 1, 1, "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};
    std::unique_ptr<CLASS_VARS_SIGNED<int>> First{new CLASS_VARS_SIGNED<int>(
        24, 24, "VAR_TYPE_EXTERNAL", "G", "S", "xFIRST", ReadWrite, -5, 5, 0, true, nullptr, nullptr, "F1", "F1", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};
    std::unique_ptr<CLASS_VARS_SIGNED<int>> Second{new CLASS_VARS_SIGNED<int>(
        25, 25, "VAR_TYPE_EXTERNAL", "G", "S", "xSECOND", ReadWrite, -5, 5, 0, true, nullptr, nullptr, "F2", "F2", 1, 1,
        "CAT", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD")};

    // Unfolded: with the leaf that cannot fold its index.
    explicit AnswerFixture(bool Unfolded = true)
    {
        auto *Extra = Node(Root.get(), "extra");
        // Declared out of key order, with names met twice.
        auto *Wide = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Extra, "$wide"), "@items",
                                                        static_cast<CLASS_VARS_DIM const *>(&WideDim));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Wide, "text", static_cast<CLASS_VARS *>(Text.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Wide, "gain", static_cast<CLASS_VARS *>(Gain.get()));
        auto *Orders = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Extra, "$order"), "@items",
                                                          static_cast<CLASS_VARS_DIM const *>(&OrderDim));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Orders, "value", static_cast<CLASS_VARS *>(Ordered.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Extra, "dup", static_cast<CLASS_VARS *>(First.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Extra, "dup", static_cast<CLASS_VARS *>(Second.get()));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(Extra, "twice", static_cast<CLASS_VARS *>(First.get()));
        Node(Extra, "twice");
        Node(Extra, "empty");
        // A leaf whose index no dimension node above gives.
        if (Unfolded)
            Add<CLASS_VARS_TREE_ITEM_LEAF>(Extra, "unfolded", static_cast<CLASS_VARS *>(Text.get()));
        // An enumerated collection below each memory.
        CLASS_VARS_TREE_ITEM *Mems = Root->GetChilds().at(1)->GetChilds().at(0)->GetChilds().at(0);
        auto *PerMems = Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Node(Mems, "$order"), "@items",
                                                           static_cast<CLASS_VARS_DIM const *>(&OrderDim));
        Add<CLASS_VARS_TREE_ITEM_LEAF>(PerMems, "x", static_cast<CLASS_VARS *>(PerMem.get()));

        QStringList const Texts{"with \"quotes\" and \\",
                                QString("tab\there\nline"),
                                QString::fromUtf8("caf\xc3\xa9"),
                                QString::fromUtf8("\xf0\x9f\x8e\xac clap"),
                                QString(QChar(0x7f)),
                                "/slash",
                                "",
                                QString(QChar(0x2028))};
        for (int Position = 0; Position < Texts.size(); ++Position)
            Text->LinearSetString(Src, Texts.at(Position), Position);
        QList<float> const Numbers{0.1f, -2.5f, 1e-7f, 3e20f, 16777216.0f, -0.0f, 123456.0f, 1e30f};
        for (int Position = 0; Position < Numbers.size(); ++Position)
            Gain->LinearSetFloat(Src, Numbers.at(Position), Position);
        Ordered->LinearSetVarSigned(Src, 3, 2);
        Ordered->LinearSetVarSigned(Src, -1, 4);
        PerMem->LinearSetVarSigned(Src, 2, 5);
        Bright->LinearSetVarSigned(Src, -7, 0);
        Avail->LinearSetBool(Src, true, 3);
        Level->LinearSetFloat(Src, 0.25f, 2);
        Label->LinearSetString(Src, "two", 1);
    }
};

struct Side
{
    CLASS_QVJ_TRANSCODER_DEVICE Transcoder;
    explicit Side(CLASS_VARS_TREE_ITEM *Root, bool Streamed)
        : Transcoder(Root, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT, CLASS_QVJ_TRANSCODER::TERM_MODE_EOT)
    {
        Transcoder.SetStreamedAnswers(Streamed);
        Transcoder.RegisterBufferKey("peer");
    }
    QList<Event> Decode(QByteArray const &Request)
    {
        QList<Event> Events;
        QByteArray Answer;
        Transcoder.NewDataReceived(Request + '\x04', Answer, "peer");
        while (Transcoder.Decode(Events, Answer, "peer"))
        {
        }
        return Events;
    }
};

// Every byte of a source, in slices of at most Nanoseconds of work and
// about MaxBytes of text; each slice appended to the slices before it in one
// array when Accumulated.
QByteArray Drain(T_UTILS_BYTE_SOURCE const &Source, qint64 Nanoseconds, int MaxBytes, int *Slices = nullptr,
                 bool Accumulated = false)
{
    static_cast<CLASS_VARS_TREE_ANSWER *>(Source.data())->SetSliceTime(Nanoseconds);
    QByteArray All;
    int Count = 0;
    bool Done = false;
    while (!Done && Accumulated)
    {
        int const Before = All.size();
        Done = Source->Produce(All, MaxBytes);
        ++Count;
        if (All.size() - Before > MaxBytes + 1024)
            return "slice of " + QByteArray::number(All.size() - Before) + " bytes";
    }
    while (!Done)
    {
        QByteArray Slice;
        Done = Source->Produce(Slice, MaxBytes);
        ++Count;
        // One member may pass the size; no slice is much larger.
        if (Slice.size() > MaxBytes + 1024)
            return "slice of " + QByteArray::number(Slice.size()) + " bytes";
        All += Slice;
    }
    if (Slices != nullptr)
        *Slices = Count;
    return All;
}
// Empty when Request's answer is Expected in slices ending anywhere
// (within a key, a value, an empty object that is taken back later),
// written each into a fresh array or one after the other into the same one;
// else the first slicing's answer.
QByteArray SlicedMismatch(Side &Streamed, QByteArray const &Request, QByteArray const &Expected)
{
    for (int MaxBytes : {1, 7, 100, 4096})
        for (bool Accumulated : {false, true})
        {
            QByteArray const Got = Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(),
                                         10 * 1000 * 1000, MaxBytes, nullptr, Accumulated);
            if (Got != Expected)
                return "in slices of " + QByteArray::number(MaxBytes) + ": " + Got;
        }
    return QByteArray();
}

// The prepared answer to a get of Path, and whether the streamed one runs
// the tree's plan.
QByteArray PreparedGet(CLASS_VARS_TREE_ITEM *Root, QString const &Path)
{
    Side Prepared(Root, false);
    QList<Event> const Whole = Prepared.Decode("{\"op\":\"get\",\"path\":\"" + Path.toUtf8() + "\"}");
    return Whole.size() == 1 ? Whole.first().Value.toByteArray() + '\x04' : QByteArray();
}
CLASS_VARS_TREE_ITEM *WideItems(AnswerFixture &F)
{
    CLASS_VARS_TREE_ITEM *Extra = F.Root->GetChilds().last();
    return Extra->GetChilds().first()->GetChilds().first();
}
// The fixture's tree as planAsWalk changes it.
enum T_SHAPE
{
    PLAIN,
    REFUSED_LEAF,
    DIMENSION_AGAIN,
    SPREAD,
    EMPTY_ENDS,
    CALLBACK,
};

bool RunsPlan(Side &Streamed, QString const &Path)
{
    QList<Event> const Events = Streamed.Decode("{\"op\":\"get\",\"path\":\"" + Path.toUtf8() + "\"}");
    return Events.size() == 1 &&
           static_cast<CLASS_VARS_TREE_ANSWER *>(Events.first().Value.value<T_UTILS_BYTE_SOURCE>().data())->RunsPlan();
}
// Plans made while one lives are cut into segments of its steps.
// The helpers of answers dropped early are done before the fixture goes.
struct HelpersDone
{
    ~HelpersDone() { CLASS_VARS_TREE_PLAN_RUN::WaitIdle(); }
};
struct SegmentSteps
{
    void Set(int Steps) { CLASS_VARS_TREE_PLAN::SetSegmentSteps(Steps); }
    ~SegmentSteps() { Set(0); }
};
bool RunsInSegments(Side &Streamed, QString const &Path)
{
    QList<Event> const Events = Streamed.Decode("{\"op\":\"get\",\"path\":\"" + Path.toUtf8() + "\"}");
    return Events.size() == 1 &&
           static_cast<CLASS_VARS_TREE_ANSWER *>(Events.first().Value.value<T_UTILS_BYTE_SOURCE>().data())
               ->RunsInSegments();
}

void PlanAsWalk(int shape, QString const &path, bool planned, int Steps)
{
    AnswerFixture F(shape == REFUSED_LEAF);
    HelpersDone Done;
    CLASS_VARS_TREE_ITEM *Wide = WideItems(F);
    CLASS_VARS_TREE_ITEM *Mems = F.Root->GetChilds().at(1)->GetChilds().at(0)->GetChilds().at(0);
    switch (shape)
    {
    case DIMENSION_AGAIN:
        F.Add<CLASS_VARS_TREE_ITEM_LEAF>(
            F.Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(Wide, "again", static_cast<CLASS_VARS_DIM const *>(&F.WideDim)),
            "text", static_cast<CLASS_VARS *>(F.Text.get()));
        break;
    case SPREAD:
        for (char const *Name : {"b", "a", "c"})
            F.Add<CLASS_VARS_TREE_ITEM_LEAF>(F.Node(F.Node(Wide, Name), "inner"), "gain",
                                             static_cast<CLASS_VARS *>(F.Gain.get()));
        F.Add<CLASS_VARS_TREE_ITEM_LEAF>(F.Node(Mems, "again"), "level", static_cast<CLASS_VARS *>(F.Level.get()));
        F.Add<CLASS_VARS_TREE_ITEM_LEAF>(F.Node(F.Root.get(), "mirror"), "text0",
                                         static_cast<CLASS_VARS *>(F.First.get()));
        break;
    case EMPTY_ENDS:
        for (CLASS_VARS_TREE_ITEM *Parent : {Wide, Mems, static_cast<CLASS_VARS_TREE_ITEM *>(F.Root.get())})
        {
            F.Node(F.Node(Parent, "aaa"), "inner");
            F.Add<CLASS_VARS_TREE_ITEM_LEAF>(F.Node(Parent, "zzz"), "none", static_cast<CLASS_VARS *>(nullptr));
            F.Node(F.Add<CLASS_VARS_TREE_ITEM_NODE_DIM>(F.Node(Parent, "zzzz"), "@items",
                                                        static_cast<CLASS_VARS_DIM const *>(&F.OrderDim)),
                   "hollow");
        }
        break;
    case CALLBACK:
    {
        auto *Other = F.First.get();
        F.Gain->SetGetFunction([Other](CLASS_VARS_FLOAT *, QStringList *, int Index) {
            return float(Index) * 0.5f + float(Other->LinearGetValue(QStringList(), 0).toInt());
        });
        F.First->LinearSet(QStringList(), 3, 0);
        break;
    }
    default:
        break;
    }
    QByteArray const Expected = PreparedGet(F.Root.get(), path);
    QVERIFY(!Expected.isEmpty());
    QVERIFY(shape != CALLBACK || Expected.contains("\"gain\":3.5,"));
    Side Streamed(F.Root.get(), true);
    QCOMPARE(RunsPlan(Streamed, path), planned);
    // Uncut by default; the whole tree in segments of a few steps.
    if (planned && (Steps == 0 || (Steps <= 3 && path == "DeviceObject")))
        QCOMPARE(RunsInSegments(Streamed, path), Steps > 0);
    QCOMPARE(Drain(Streamed.Decode("{\"op\":\"get\",\"path\":\"" + path.toUtf8() + "\"}")
                       .first()
                       .Value.value<T_UTILS_BYTE_SOURCE>(),
                   10 * 1000 * 1000, 256 * 1024),
             Expected);
    QCOMPARE(SlicedMismatch(Streamed, "{\"op\":\"get\",\"path\":\"" + path.toUtf8() + "\"}", Expected), QByteArray());
}

} // namespace

class TestQvjAnswer : public QObject
{
    Q_OBJECT
private slots:
    void sameBytesAsPrepared_data()
    {
        QTest::addColumn<QString>("path");
        QString const Card = "DeviceObject/system/hardware/$card/@items";
        QString const Mem = "DeviceObject/memories/$mem/@items";
        for (QString const &Path :
             {QString("DeviceObject"), QString("DeviceObject/system"), QString("DeviceObject/system/hardware"), Card,
              Card + "/slotB", Card + "/slotA/$febe/@items", Card + "/slotA/$febe/@items/1",
              Card + "/slotC/$febe/@items/0/@props", QString("DeviceObject/memories"), Mem, Mem + "/3",
              Mem + "/2/$order/@items", Mem + "/2/$order/@items/a", QString("DeviceObject/extra"),
              QString("DeviceObject/extra/$wide/@items"), QString("DeviceObject/extra/$wide/@items/3"),
              QString("DeviceObject/extra/$order/@items"), QString("DeviceObject/extra/$order/@items/Z"),
              QString("DeviceObject/extra/empty")})
            for (char const *Op : {"get", "fetch"})
                QTest::newRow(qPrintable(QString(Op) + " " + Path))
                    << QString("{\"op\":\"%1\",\"path\":\"%2\"}").arg(Op, Path);
    }
    void sameBytesAsPrepared()
    {
        QFETCH(QString, path);
        AnswerFixture F;
        Side Prepared(F.Root.get(), false);
        Side Streamed(F.Root.get(), true);
        QList<Event> const Whole = Prepared.Decode(path.toUtf8());
        QList<Event> const Sliced = Streamed.Decode(path.toUtf8());
        QCOMPARE(Whole.size(), 1);
        QCOMPARE(Sliced.size(), 1);
        QCOMPARE(int(Sliced.first().EvtType), int(Whole.first().EvtType));
        QVERIFY(Sliced.first().VarDesc == nullptr);
        QCOMPARE(Sliced.first().LinearIndex, Whole.first().LinearIndex);
        QVERIFY(Sliced.first().Value.canConvert<T_UTILS_BYTE_SOURCE>());
        QByteArray const Expected = Whole.first().Value.toByteArray() + '\x04';
        T_UTILS_BYTE_SOURCE const Source = Sliced.first().Value.value<T_UTILS_BYTE_SOURCE>();
        QCOMPARE(Drain(Source, 10 * 1000 * 1000, 256 * 1024), Expected);
        // The same request again, a few steps or a few bytes per slice.
        int Slices = 0;
        QCOMPARE(
            Drain(Streamed.Decode(path.toUtf8()).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 256 * 1024, &Slices),
            Expected);
        QVERIFY(Slices >= 1);
        QCOMPARE(Drain(Streamed.Decode(path.toUtf8()).first().Value.value<T_UTILS_BYTE_SOURCE>(), 10 * 1000 * 1000, 64,
                       &Slices),
                 Expected);
        QVERIFY(Slices >= Expected.size() / 200);
        QCOMPARE(SlicedMismatch(Streamed, path.toUtf8(), Expected), QByteArray());
    }

    // A get of a whole form runs the tree's flat plan where it can hold the
    // tree exactly, else walks the items: the same bytes either way.
    void planAsWalk_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("planned");
        QTest::newRow("whole tree") << int(PLAIN) << "DeviceObject" << true;
        QTest::newRow("a collection as the form") << int(PLAIN) << "DeviceObject/extra/$order/@items" << true;
        QTest::newRow("labels repeated, enumerated below a collection")
            << int(PLAIN) << "DeviceObject/memories" << true;
        QTest::newRow("a dimension value selected") << int(PLAIN) << "DeviceObject/extra/$wide/@items/3" << false;
        QTest::newRow("an element's collection")
            << int(PLAIN) << "DeviceObject/memories/$mem/@items/2/$order/@items" << false;
        QTest::newRow("a leaf refused its index") << int(REFUSED_LEAF) << "DeviceObject" << false;
        QTest::newRow("the plan beside a refused leaf") << int(REFUSED_LEAF) << "DeviceObject/system" << true;
        QTest::newRow("a dimension met again below itself") << int(DIMENSION_AGAIN) << "DeviceObject" << false;
        QTest::newRow("one variable's leaves over several objects") << int(SPREAD) << "DeviceObject" << true;
        QTest::newRow("empty objects first, last and in every element") << int(EMPTY_ENDS) << "DeviceObject" << true;
        QTest::newRow("a form of empty objects only") << int(EMPTY_ENDS) << "DeviceObject/aaa" << true;
        QTest::newRow("values read through a callback reading another variable")
            << int(CALLBACK) << "DeviceObject" << true;
    }
    // Also cut into segments that helper threads write, of one step, a few
    // and more (cuts inside keys' runs, loops and their last values).
    void planAsWalk()
    {
        QFETCH(int, shape);
        QFETCH(QString, path);
        QFETCH(bool, planned);
        SegmentSteps Restored;
        for (int Steps : {0, 1, 3, 64})
        {
            Restored.Set(Steps);
            PlanAsWalk(shape, path, planned, Steps);
            if (QTest::currentTestFailed())
            {
                qWarning("with segments of %d steps", Steps);
                return;
            }
        }
    }

    // A plan made once follows its tree: a child appended anywhere, a leaf
    // that leaves the tree without a plan, a tree made anew in its place; an
    // answer begun before a change ends as it began.
    void planFollowsTree()
    {
        QByteArray const Request = "{\"op\":\"get\",\"path\":\"DeviceObject\"}";
        std::unique_ptr<AnswerFixture> F(new AnswerFixture(false));
        {
            Side Streamed(F->Root.get(), true);
            QByteArray const Before = PreparedGet(F->Root.get(), "DeviceObject");
            QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64), Before);
            T_UTILS_BYTE_SOURCE const Begun = Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>();
            QByteArray Head;
            Begun->Produce(Head, 16);
            // Deep inside a collection, then at the root.
            CLASS_VARS_TREE_ITEM *Wide = WideItems(*F);
            F->Add<CLASS_VARS_TREE_ITEM_LEAF>(Wide, "added", static_cast<CLASS_VARS *>(F->Gain.get()));
            F->Add<CLASS_VARS_TREE_ITEM_LEAF>(F->Root.get(), "late", static_cast<CLASS_VARS *>(F->First.get()));
            QByteArray const After = PreparedGet(F->Root.get(), "DeviceObject");
            QVERIFY(After.contains("\"added\":") && After.contains("\"late\":"));
            QVERIFY(RunsPlan(Streamed, "DeviceObject"));
            QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64), After);
            QCOMPARE(Head + Drain(Begun, 10 * 1000 * 1000, 256 * 1024), Before);
            // A leaf that no plan holds: the walk answers.
            F->Add<CLASS_VARS_TREE_ITEM_LEAF>(F->Root.get(), "unfolded", static_cast<CLASS_VARS *>(F->Text.get()));
            QVERIFY(!RunsPlan(Streamed, "DeviceObject"));
            QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64),
                     PreparedGet(F->Root.get(), "DeviceObject"));
        }
        // Another tree in place of the first, of another shape.
        F.reset();
        F.reset(new AnswerFixture(false));
        F->Node(F->Node(F->Root.get(), "aaa"), "inner");
        Side Streamed(F->Root.get(), true);
        QVERIFY(RunsPlan(Streamed, "DeviceObject"));
        QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64),
                 PreparedGet(F->Root.get(), "DeviceObject"));
    }

    // Segments written by helpers while this thread writes a value they read
    // between slices: each answer holds the old value or the new, whole.
    // An answer is dropped with segments being written.
    void segmentsBesideWrites()
    {
        SegmentSteps Restored;
        Restored.Set(2);
        AnswerFixture F(false);
        HelpersDone Done;
        QByteArray const Request = "{\"op\":\"get\",\"path\":\"DeviceObject\"}";
        F.Gain->LinearSetFloat(F.Src, 0.5f, 0);
        QByteArray const Low = PreparedGet(F.Root.get(), "DeviceObject");
        F.Gain->LinearSetFloat(F.Src, 2.5f, 0);
        QByteArray const High = PreparedGet(F.Root.get(), "DeviceObject");
        QVERIFY(Low != High);
        Side Streamed(F.Root.get(), true);
        QVERIFY(RunsInSegments(Streamed, "DeviceObject"));
        for (int Round = 0; Round < 40; ++Round)
        {
            T_UTILS_BYTE_SOURCE Source = Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>();
            QByteArray All;
            int Slices = 0;
            while (!Source->Produce(All, 8))
                F.Gain->LinearSetFloat(F.Src, ++Slices % 2 ? 0.5f : 2.5f, 0);
            QVERIFY2(All == Low || All == High, All.constData());
            Source = Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>();
            QByteArray Head;
            for (int Slice = 0; Slice < 3; ++Slice)
                Source->Produce(Head, 8);
            Source.reset();
        }
    }

    // Values the helpers cannot read are left to the answer's thread: those
    // of a variable whose lock that thread holds (a write whose hooks send to
    // the asking client, which may drop its answer), and those of one given a
    // callback once the plan was made.
    void segmentsLeaveHoles()
    {
        SegmentSteps Restored;
        Restored.Set(3);
        AnswerFixture F(false);
        HelpersDone Done;
        QByteArray const Request = "{\"op\":\"get\",\"path\":\"DeviceObject\"}";
        QByteArray const Expected = PreparedGet(F.Root.get(), "DeviceObject");
        Side Streamed(F.Root.get(), true);
        QVERIFY(RunsInSegments(Streamed, "DeviceObject"));
        QVERIFY(F.Gain->TryHoldForReads());
        QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64), Expected);
        T_UTILS_BYTE_SOURCE Dropped = Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>();
        QByteArray Head;
        for (int Slice = 0; Slice < 3; ++Slice)
            Dropped->Produce(Head, 8);
        Dropped.reset();
        F.Gain->ReleaseReads();
        QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64), Expected);
        F.Gain->SetGetFunction([](CLASS_VARS_FLOAT *, QStringList *, int Index) { return float(Index) + 0.5f; });
        QByteArray const Called = PreparedGet(F.Root.get(), "DeviceObject");
        QVERIFY(Called.contains("\"gain\":3.5,"));
        QCOMPARE(Drain(Streamed.Decode(Request).first().Value.value<T_UTILS_BYTE_SOURCE>(), 0, 64), Called);
    }

    // Leaves keep their prepared answers; replace is not an answer.
    void leavesAndReplaceUnchanged()
    {
        AnswerFixture F;
        Side Streamed(F.Root.get(), true);
        for (char const *Op : {"get", "fetch"})
        {
            QList<Event> const Events =
                Streamed.Decode(QByteArray("{\"op\":\"") + Op + "\",\"path\":\"DeviceObject/system/brightness\"}");
            QCOMPARE(Events.size(), 1);
            QVERIFY(!Events.first().Value.canConvert<T_UTILS_BYTE_SOURCE>());
        }
        QList<Event> const Writes =
            Streamed.Decode("{\"op\":\"replace\",\"path\":\"DeviceObject/system\",\"value\":{\"brightness\":2}}");
        QCOMPARE(Writes.size(), 1);
        QCOMPARE(int(Writes.first().EvtType), int(CLASS_VARS_TRANSCODER::WRITE_IDX));
    }
};
DRX_TEST(TestQvjAnswer)

#include "tst_qvj_answer.moc"
