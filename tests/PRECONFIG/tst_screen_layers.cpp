/*
 * Checks how a screen's list of scaler units becomes tables of layers, without a device or an
 * allocation run. A test builds a screen by hand with a mixing layout and unit sizes, passes it to
 * the pending or the applied expansion, and compares the returned rows as compact text. The
 * pending tests look at the external table alone, the applied ones also at the internal table and
 * the mappings between the two. Separate cases cover the areas, tables too short for the layers,
 * and the lookup of a scaler's capability.
 */
#include "drxtest.h"
#include "pc_prematrix.h"

#include "PRECONFIG/PRECONFIG_ScreenLayers.h"

// QTest can hold a screen in a data column and QFETCH can read it back only if the type is known
// to the meta-type system.
Q_DECLARE_METATYPE(TPreDataScreen)

namespace
{
constexpr int CapabilityMax = 8;
// Used both as the length of the area bit arrays and as the modulus in Units, which keeps the
// shifted bit within an int.
constexpr int Areas = 24;

// The layouts of the five mixing modes.
void Layout(TPreDataScreen &S, QString const &Mode)
{
    // The mode reaches the expansion as two flags only. SPLIT and SPLIT_WITH_GHOST set the same
    // pair, so their rows must be equal, and SPLIT_INCREASED_CAPABILITY is the case with neither
    // flag.
    S.isSeamless = Mode == "MIXER_SEAMLESS" || Mode == "MIXER_WITH_GHOST";
    S.isUsingGhost = Mode == "MIXER_WITH_GHOST" || Mode == "SPLIT" || Mode == "SPLIT_WITH_GHOST";
}

TPreDataScreen Units(QString const &Mode, QVector<int> const &AllUnits, bool Paired = false,
                     QVector<bool> const &CutAndFill = {})
{
    TPreDataScreen S;
    Layout(S, Mode);
    S.paired = Paired;
    S.allUnits = AllUnits;
    S.allUnitCutAndFill = CutAndFill.isEmpty() ? QVector<bool>(AllUnits.size(), false) : CutAndFill;
    // Unit n gets area n alone, so a layer's areas tell which unit made it. Past 24 units the
    // areas repeat: unit 24 has area 0 again.
    for (int Unit = 0; Unit < AllUnits.size(); ++Unit)
        S.allUnitAreas << PcMatrix::Areas(1 << (Unit % Areas));
    return S;
}

// Rows 1..count as "capability[*][+][>mapping]": * cut-and-fill, + added.
QString Rows(QVector<T_LAYER_ROW> const &Table, int Count, bool Mapping)
{
    QStringList Out;
    // Starts at 1 because row 0 is the native background. The count may exceed the table, as the
    // counters run on when it is full, so the table size bounds the loop too.
    for (int Row = 1; Row <= Count && Row < Table.size(); ++Row)
    {
        T_LAYER_ROW const &L = Table.at(Row);
        QString Text = QString::number(L.capability) + (L.cutAndFill ? "*" : "") + (L.added ? "+" : "");
        // 255 means no mapping and is left out of the text.
        if (Mapping && L.mapping != 255)
            Text += ">" + QString::number(L.mapping);
        Out << Text;
    }
    return Out.join(';');
}
}

// The external (and internal) layers that a screen's units expand into, in
// the five mixing layouts, for the pending and the applied statuses.
class TestScreenLayers : public QObject
{
    Q_OBJECT
private slots:
    void pendingLayers_data()
    {
        QTest::addColumn<TPreDataScreen>("Screen");
        QTest::addColumn<QString>("External");
        // Here 2 1 is one layer on two scalers and the last 1 a layer on one. Without ghost only
        // the heads 2 and 1 show, with ghost the inner unit appears as an added layer, split
        // repeats each head as added, and increased capability doubles the heads to 4 and 2.
        QVector<int> const Simple{2, 1, 1};
        QTest::newRow("seamless, 2 1 1") << Units("MIXER_SEAMLESS", Simple) << "2;1";
        QTest::newRow("ghost, 2 1 1") << Units("MIXER_WITH_GHOST", Simple) << "2;1+;1";
        QTest::newRow("split, 2 1 1") << Units("SPLIT", Simple) << "2;2+;1;1+";
        QTest::newRow("split with ghost, 2 1 1") << Units("SPLIT_WITH_GHOST", Simple) << "2;2+;1;1+";
        QTest::newRow("increased, 2 1 1") << Units("SPLIT_INCREASED_CAPABILITY", Simple) << "4;2";
        QTest::newRow("split paired, head 3") << Units("SPLIT", {3}, true) << "4;4+";
        // The limit of 8 applies here and to the doubled 5 below (10 becomes 8), but the mixer
        // with ghost passes 12 through unchanged.
        QTest::newRow("split paired, head 12") << Units("SPLIT", {12}, true) << "8;8+";
        QTest::newRow("increased, head 5") << Units("SPLIT_INCREASED_CAPABILITY", {5}) << "8";
        QTest::newRow("ghost, head 12") << Units("MIXER_WITH_GHOST", {12}) << "12";
        QVector<int> const Four{4, 3, 2, 1};
        // Cut-and-fill halves the head from 4 to 2 in the seamless and split layouts. The mixer
        // with ghost and increased capability keep neither the halving nor the mark.
        QVector<bool> const Cut{true, false, false, false};
        QTest::newRow("seamless, cut-and-fill 4") << Units("MIXER_SEAMLESS", Four, false, Cut) << "2*";
        QTest::newRow("split, cut-and-fill 4") << Units("SPLIT", Four, false, Cut) << "2*;2*+";
        QTest::newRow("split with ghost, cut-and-fill 4") << Units("SPLIT_WITH_GHOST", Four, false, Cut) << "2*;2*+";
        QTest::newRow("ghost, cut-and-fill 4") << Units("MIXER_WITH_GHOST", Four, false, Cut) << "4;3+;2+;1+";
        QTest::newRow("increased, cut-and-fill 4") << Units("SPLIT_INCREASED_CAPABILITY", Four, false, Cut) << "8";
        QTest::newRow("no units") << Units("SPLIT", {}) << "";
    }

    void pendingLayers()
    {
        QFETCH(TPreDataScreen, Screen);
        QFETCH(QString, External);
        T_SCREEN_LAYERS const Layers = PRECONFIG_PendingLayers(Screen, 258, CapabilityMax, Areas);
        QCOMPARE(Rows(Layers.external, Layers.externalCount, false), External);
        // An empty string has no separator but also no row, so it can't go through the count plus
        // one.
        QCOMPARE(Layers.externalCount, External.isEmpty() ? 0 : External.count(';') + 1);
        // Row 0, the native background, stays empty.
        QCOMPARE(Layers.external.at(0).capability, 0);
        QCOMPARE(Layers.external.at(0).areas, QBitArray(Areas));
        QCOMPARE(Layers.external.size(), 258);
    }

    // Mappings are row numbers starting at 1 and point both ways. For "split, head 2", external
    // row 2 maps to internal row 3, the head of the second sweep, and internal row 3 maps back to
    // external row 2.
    void appliedLayers_data()
    {
        QTest::addColumn<TPreDataScreen>("Screen");
        QTest::addColumn<QString>("External");
        QTest::addColumn<QString>("Internal");
        QVector<int> const Four{4, 3, 2, 1};
        QTest::newRow("seamless, 4 3 2 1") << Units("MIXER_SEAMLESS", Four) << "4>1"
                                           << "4>1;3;2;1";
        QTest::newRow("seamless, cut-and-fill 4")
            << Units("MIXER_SEAMLESS", Four, false, {true, false, false, false}) << "2*>1"
            << "4*>1;3;2;1";
        QTest::newRow("seamless ghost, 2 1") << Units("MIXER_WITH_GHOST", {2, 1}) << "2>1;1+>2"
                                             << "2>1;1>2";
        QTest::newRow("split, head 2") << Units("SPLIT", {2, 1}) << "2>1;2+>3"
                                       << "2>1;1;2>2;1";
        QTest::newRow("split paired, head 4") << Units("SPLIT", {4, 2}, true) << "4>1;4+>3"
                                              << "4>1;2;4>2;2";
        // A single paired unit of 3 must give the same rows as the units 4 and 2 above: the size
        // is raised to 4 and the inner row of 2 is added.
        QTest::newRow("split paired, head 3") << Units("SPLIT", {3}, true) << "4>1;4+>3"
                                              << "4>1;2;4>2;2";
        // Only the external capability is halved, the internal heads stay 4. Each sweep takes four
        // internal rows, so the second one starts at row 5.
        QTest::newRow("split, cut-and-fill 4")
            << Units("SPLIT_WITH_GHOST", Four, false, {true, false, false, false}) << "2*>1;2*+>5"
            << "4*>1;3;2;1;4*>2;3;2;1";
        // Sweep A doubles (capped at 8), sweep B runs the sizes again.
        QTest::newRow("increased, head 3") << Units("SPLIT_INCREASED_CAPABILITY", {3, 2, 1}) << "6>1"
                                           << "6>1;4;2;3;2;1";
        QTest::newRow("increased paired, head 4") << Units("SPLIT_INCREASED_CAPABILITY", {4, 2}, true) << "8>1"
                                                  << "8>1;4;4;2";
        QTest::newRow("no units") << Units("MIXER_SEAMLESS", {}) << ""
                                  << "";
    }

    void appliedLayers()
    {
        QFETCH(TPreDataScreen, Screen);
        QFETCH(QString, External);
        QFETCH(QString, Internal);
        T_SCREEN_LAYERS const Layers = PRECONFIG_AppliedLayers(Screen, 129, CapabilityMax, Areas);
        QCOMPARE(Rows(Layers.external, Layers.externalCount, true), External);
        QCOMPARE(Rows(Layers.internal, Layers.internalCount, true), Internal);
        QCOMPARE(Layers.internalCount, Internal.isEmpty() ? 0 : Internal.count(';') + 1);
        // Rows no layer filled: capability 0, mapping 255, area 0 alone.
        T_LAYER_ROW const &Free = Layers.external.at(Layers.externalCount + 1);
        QCOMPARE(Free.capability, 0);
        QCOMPARE(Free.mapping, 255);
        // Unlike the pending table, whose row 0 has no area set, unfilled applied rows keep area
        // 0.
        QCOMPARE(Free.areas, PcMatrix::Areas(1));
        QCOMPARE(Layers.internal.at(0).areas, PcMatrix::Areas(1));
    }

    // Each layer takes the areas of the unit that made it.
    void areas()
    {
        TPreDataScreen const S = Units("SPLIT", {1, 1});
        T_SCREEN_LAYERS const Layers = PRECONFIG_AppliedLayers(S, 129, CapabilityMax, Areas);
        // Split makes two layers of a unit before going on to the next, so unit 0 fills rows 1 and
        // 2, and unit 1 rows 3 and 4.
        QCOMPARE(Layers.external.at(1).areas, PcMatrix::Areas(1));
        QCOMPARE(Layers.external.at(3).areas, PcMatrix::Areas(2));
        QCOMPARE(Layers.internal.at(4).areas, PcMatrix::Areas(2));
    }

    // More layers than rows (a perspective screen is not allocated and may
    // bring up to 129 units): the counters keep counting, nothing is stored
    // beyond the table, mapping included.
    void overflow()
    {
        TPreDataScreen const S = Units("SPLIT", QVector<int>(129, 1));
        T_SCREEN_LAYERS const Applied = PRECONFIG_AppliedLayers(S, 129, CapabilityMax, Areas);
        // 129 units make two layers each, but with row 0 reserved a table of 129 rows stores only
        // 128 of them.
        QCOMPARE(Applied.externalCount, 258);
        QCOMPARE(Applied.internalCount, 258);
        QCOMPARE(Applied.external.size(), 129);
        QCOMPARE(Applied.external.at(128).capability, 1);
        QCOMPARE(Applied.external.at(128).mapping, 128);
        T_SCREEN_LAYERS const Pending = PRECONFIG_PendingLayers(S, 258, CapabilityMax, Areas);
        QCOMPARE(Pending.externalCount, 258);
        // Row 256 is the added layer of the 128th unit and row 257 the first layer of the 129th,
        // whose added layer no longer fits.
        QCOMPARE(Pending.external.at(256).added, true);
        QCOMPARE(Pending.external.at(257).added, false);
    }

    // The capability a scaler serves, looked up with range checks.
    void unitCapability()
    {
        TPreData Data = PcMatrix::Empty();
        Data.screens[3].allUnits = {4, 2};
        TPreDataScaler Scaler;
        Scaler.screen = 3;
        Scaler.unit = 1;
        QCOMPARE(PRECONFIG_UnitCapability(Data, Scaler), 2);
        // Unit 2 is one past the two units of screen 3. An index out of range must give capability
        // 0.
        Scaler.unit = 2;
        QCOMPARE(PRECONFIG_UnitCapability(Data, Scaler), 0);
        Scaler.screen = 24;
        Scaler.unit = 0;
        QCOMPARE(PRECONFIG_UnitCapability(Data, Scaler), 0);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
DRX_TEST(TestScreenLayers)
#include "tst_screen_layers.moc"
