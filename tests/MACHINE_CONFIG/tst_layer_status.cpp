/*
 * Checks the down and up status that CLASS_PROC_LAYER_STATUS gives to screen layers. Capabilities
 * fixes what the sources need, Source places one on a layer of a preset, and Down and Up read the
 * outcome. On a screen, a layer's capability is compared with the need of its source; on an
 * auxiliary screen, a source also takes the layers after its own. The later tests check which
 * changes refresh at once and which wait for the timer.
 */
#include "drxtest.h"

#include "mc_fixture.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassProcLayerStatus.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

namespace
{
typedef QList<int> INTS;
// The typedef also lets QFETCH take the type, as the comma in QMap<int, int> would split the
// macro's arguments.
typedef QMap<int, int> LAYERS; // layer -> ENUM_INPUTLAYER source

// On a screen a layer that fits reads OFF, on an auxiliary screen it reads OPEN, so the two kinds
// of test expect different values for a good layer.
constexpr int OFF = 0;
constexpr int OPEN = 1;
constexpr int PREEMPTED = 6;
constexpr int OUT_OF_CAPACITY = 8;

// Sources: LIVE_1 (input 0) needs 4K (2), LIVE_2 (input 1) needs 3, LIVE_3
// (input 2) DUAL (1); STILL_1 needs DUAL, STILL_2 4K; SCREEN_1 offers 2
// outputs' worth, SCREEN_2 8.
void Capabilities()
{
    xIN_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {0});
    xIN_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 3, {1});
    xIN_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 1, {2});
    xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 1, {0});
    xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {1});
    xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {0});
    xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 8, {1});
}

// Value counts from 1 within each kind of source, while the capability variables count from 0: 1
// to 3 are inputs 0 to 2, 33 and 34 are stills 0 and 1, 81 and 82 are screens 0 and 1.
void Source(int Screen, int Preset, int Layer, int Value)
{
    xPE_INPUTNUM_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Value, {Screen, Preset, Layer});
}

int Down(int Screen, int Layer)
{
    return McFixture_Get(xSCREENLAYER_STATUS_LAYER_DOWN_Desc, {Screen, Layer}).toInt();
}

int Up(int Screen, int Layer)
{
    return McFixture_Get(xSCREENLAYER_STATUS_LAYER_UP_Desc, {Screen, Layer}).toInt();
}

INTS Downs(int Screen, int Count)
{
    INTS List;
    for (int Layer = 0; Layer < Count; ++Layer)
        List << Down(Screen, Layer);
    return List;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
}

// Layer statuses of screens (capability against need) and auxiliary screens
// (layers occupied by each source).
class TestLayerStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { McFixture_Catalogue(); }
    void init()
    {
        McFixture_Reset();
        Capabilities();
        // Delivers what these writes have queued before a test builds its CLASS_PROC_LAYER_STATUS.
        Settle();
    }

    void screenLayer_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("status");
        // The input needs 2, more than 0, but a layer whose capability is OFF is not reported as
        // out of capacity.
        QTest::newRow("capability OFF") << 0 << 1 << OFF;
        QTest::newRow("DUAL layer, 4K input") << 1 << 1 << OUT_OF_CAPACITY;
        QTest::newRow("DUAL layer, DUAL input") << 1 << 3 << OFF;
        QTest::newRow("4K layer, 4K input") << 2 << 1 << OFF;
        QTest::newRow("DUAL layer, DUAL still") << 1 << 33 << OFF;
        QTest::newRow("DUAL layer, 4K still") << 1 << 34 << OUT_OF_CAPACITY;
        QTest::newRow("NONE") << 1 << 0 << OFF;
        QTest::newRow("COLOR") << 1 << 113 << OFF;
        QTest::newRow("native") << 1 << 105 << OFF;
        // SCREEN_2 has a capability of 8, yet a layer of capability 1 stays OFF: on a screen, this
        // kind of source is not compared.
        QTest::newRow("screen on a screen") << 1 << 82 << OFF;
    }
    void screenLayer()
    {
        QFETCH(int, capability);
        QFETCH(int, source);
        QFETCH(int, status);
        CLASS_PROC_LAYER_STATUS Layers(nullptr);
        // Down preset 0 shows the source, up preset 1 a 4K input.
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, capability, {3, 10});
        Source(3, 0, 10, source);
        Source(3, 1, 10, 1);
        // The layer comes first and the screen second, the reverse of Source, Down and Up. Both
        // are plain ints, so the compiler would not notice a swap.
        Layers.RefreshLayerStatut(10, 3);
        QCOMPARE(Down(3, 10), status);
        // The up preset's input needs 2: capability 1 is too small, 2 suffices, and 0 is the OFF
        // case.
        QCOMPARE(Up(3, 10), capability == 1 ? OUT_OF_CAPACITY : OFF);
    }

    void auxScreen_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<LAYERS>("sources");
        QTest::addColumn<INTS>("statuses");
        // In these rows a source at layer L that needs N layers fits when L + N - 1 is at most the
        // count. Here 1 + 2 - 1 = 2 fits, so layer 2 is PREEMPTED. Layer 3, one past the count, is
        // written too.
        QTest::newRow("4K input on two layers") << 2 << LAYERS{{1, 1}} << INTS{OPEN, OPEN, PREEMPTED, OPEN};
        // 2 + 3 - 1 = 4 exceeds 3, so layer 2 is out of capacity and preempts nothing. Layer 3 is
        // refused for its own source, as 3 + 2 - 1 = 4.
        QTest::newRow("need 3 at layer 2 of 3")
            << 3 << LAYERS{{2, 2}, {3, 1}} << INTS{OPEN, OPEN, OUT_OF_CAPACITY, OUT_OF_CAPACITY, OPEN};
        QTest::newRow("need 3 fits at layer 1 of 3")
            << 3 << LAYERS{{1, 2}} << INTS{OPEN, OPEN, PREEMPTED, PREEMPTED, OPEN};
        QTest::newRow("no layers") << 0 << LAYERS{} << INTS{OPEN, OPEN};
        QTest::newRow("no layers, DUAL source after them") << 0 << LAYERS{{1, 3}} << INTS{OPEN, OUT_OF_CAPACITY};
        QTest::newRow("screen and still sources")
            << 4 << LAYERS{{0, 81}, {2, 34}, {4, 33}} << INTS{OPEN, PREEMPTED, OPEN, PREEMPTED, OPEN, OPEN};
        // 0 + 8 - 1 = 7 exceeds 4. The refused source leaves the layers after it OPEN.
        QTest::newRow("screen needing 8 of 4")
            << 4 << LAYERS{{0, 82}} << INTS{OUT_OF_CAPACITY, OPEN, OPEN, OPEN, OPEN, OPEN};
    }
    void auxScreen()
    {
        QFETCH(int, count);
        QFETCH(LAYERS, sources);
        QFETCH(INTS, statuses);
        CLASS_PROC_LAYER_STATUS Layers(nullptr);
        int const Screen = 30;
        xSCREEN_STATUS_LAYER_COUNT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, count, {Screen});
        for (auto It = sources.cbegin(); It != sources.cend(); ++It)
            Source(Screen, 0, It.key(), It.value());
        // A status past the written layers is left as it is.
        xSCREENLAYER_STATUS_LAYER_DOWN_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 3, {Screen, count + 2});
        Layers.RefreshAuxScreenLayerStatut(Screen);
        // The expected list has count + 2 entries, so this covers layers 0 to count + 1.
        QCOMPARE(Downs(Screen, statuses.size()), statuses);
        QCOMPARE(Down(Screen, count + 2), 3);
        // The up preset (1) has no sources: every written layer is OPEN.
        for (int Layer = 0; Layer < statuses.size(); ++Layer)
            QCOMPARE(Up(Screen, Layer), OPEN);
    }

    // A selector change of a screen refreshes layers 0 to 127 at once; the
    // full refresh reaches layer 128 too. Layer contents and capabilities
    // refresh their layer, or the whole auxiliary screen.
    void changesRefreshAtOnce()
    {
        CLASS_PROC_LAYER_STATUS Layers(nullptr);
        for (int Layer : {0, 127, 128})
        {
            xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {5, Layer});
            // Preset 2 is not yet the up preset, so these sources have no effect on Up until the
            // selector changes.
            Source(5, 2, Layer, 1);
        }
        Settle();
        QCOMPARE(Up(5, 0), OFF);
        xSCREENAUXGROUP_PRESET_UP_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2, {5});
        Settle();
        QCOMPARE(Up(5, 0), OUT_OF_CAPACITY);
        QCOMPARE(Up(5, 127), OUT_OF_CAPACITY);
        // Layer 128 has the same capability and source as the other two, so OFF here is the status
        // from before the selector change.
        QCOMPARE(Up(5, 128), OFF);
        QCOMPARE(Down(5, 0), OFF);
        Layers.RefreshAllScreen();
        QCOMPARE(Up(5, 128), OUT_OF_CAPACITY);

        // Content change of the down preset of screen 6, layer 4.
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {6, 4});
        // Settling here keeps the capability change apart from the content change that follows,
        // which alone must bring the new status.
        Settle();
        Source(6, 0, 4, 34);
        Settle();
        QCOMPARE(Down(6, 4), OUT_OF_CAPACITY);

        // Auxiliary screen 40: a capability change of any layer recomputes it.
        xSCREEN_STATUS_LAYER_COUNT_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 2, {40});
        Settle();
        QCOMPARE(Downs(40, 4), (INTS{OPEN, OPEN, OPEN, OPEN}));
        xPE_INPUTNUM_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 81, {40, 0, 0});
        Settle();
        QCOMPARE(Downs(40, 4), (INTS{OPEN, PREEMPTED, OPEN, OPEN}));
        // A screen's output capability is not watched.
        xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 3, {0});
        Settle();
        QCOMPARE(Downs(40, 4), (INTS{OPEN, PREEMPTED, OPEN, OPEN}));
        // Layer 60 lies outside the layers compared, but its change makes the screen read the need
        // of 3 written above. 0 + 3 - 1 = 2 fits the count of 2, so layer 2 becomes PREEMPTED as
        // well.
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 2, {40, 60});
        Settle();
        QCOMPARE(Downs(40, 4), (INTS{OPEN, PREEMPTED, PREEMPTED, OPEN}));
    }

    // A burst of input and still capability changes gives one full refresh,
    // 20 ms after the first.
    void capabilityBurstRefreshesOnce()
    {
        CLASS_PROC_LAYER_STATUS Layers(nullptr);
        xSCREENLAYER_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_COM_INTERN, 1, {0, 0});
        Source(0, 0, 0, 3);
        Settle();
        QCOMPARE(Down(0, 0), OFF);
        QSignalSpy Refreshes(&Layers.RefreshTimer(), &QTimer::timeout);
        QVERIFY(!Layers.RefreshTimer().isActive());
        // Each value differs from the one before, so each write is a real change. The layer has
        // capability 1, so any of these needs is too large.
        for (int Capability : {2, 3, 4, 5})
            xIN_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Capability, {2});
        xSTILL_SLOT_CONFIG_STATUS_CAPABILITY_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 4, {0});
        Settle();
        QVERIFY(Layers.RefreshTimer().isActive());
        // The status is still the old one: the timer runs, but the refresh has not happened.
        QCOMPARE(Down(0, 0), OFF);
        // Polls while running the event loop, so the timer can fire.
        QTRY_COMPARE(Down(0, 0), OUT_OF_CAPACITY);
        // Three times the timer's 20 ms, long enough for a second refresh to be counted if one had
        // been started.
        QTest::qWait(60);
        QCOMPARE(Refreshes.count(), 1);
        QVERIFY(!Layers.RefreshTimer().isActive());
    }
};

DRX_TEST(TestLayerStatus)
#include "tst_layer_status.moc"
