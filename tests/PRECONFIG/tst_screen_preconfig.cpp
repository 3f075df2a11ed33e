#include "drxtest.h"
#include "pc_fixture.h"
#include "pc_prematrix.h"

#include "PRECONFIG/PRECONFIG_ClassOutputPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassScreenPreconfig.h"
#include "PRECONFIG/PRECONFIG_ClassTimer.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using PcFixture::Bits;
using PcFixture::Get;
using PcFixture::Set;

namespace
{
constexpr int HDMI = 1;
// ENUM_SCREEN_MODE
constexpr int DISABLED = 0;
constexpr int FREESTYLE = 1;
constexpr int STACKED = 2;
// ENUM_OUTPUT_STATUS
constexpr int DISABLE = 0;
constexpr int AVAILABLE = 1;
constexpr int USED = 2;
constexpr int GROUPED = 3;
constexpr int DUPLICATED = 4;

struct LAYER
{
    int Capability; // ENUM_LAYER_CAPABILITIES as the pending command
    int Areas; // area mask
    bool CutAndFill;
};

// The output and screen pre-configurations on HDMI outputs, with the
// processing cards (5 to 8) given present.
struct SCREEN_RIG
{
    explicit SCREEN_RIG(QList<int> const &Outputs = {0, 1, 2, 3}, QList<int> const &Cards = {5},
                        std::function<void()> const &Before = {})
    {
        PcFixture::ResetAll();
        if (Before)
            Before();
        for (int Card : Cards)
            Set(xCARD_STATUS_Desc, {Card}, true);
        PcFixture::Outputs(Outputs, HDMI);
        nPRECONFIG_BRIDGE_DONE_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, false, {});
        nPRECONFIG_BRIDGE_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {});
        Out.reset(new CLASS_OUT_PRECONFIG(nullptr));
        Screens.reset(new CLASS_SCREEN_PRECONFIG(Out.get(), nullptr));
        PcFixture::Settle();
    }
    ~SCREEN_RIG()
    {
        Screens.reset();
        Out.reset();
        PcFixture::Settle();
    }
    // A screen of the pending set: mode, layers 1.. and its area selection.
    static void Screen(int Screen, int Mode, QVector<LAYER> const &Layers = {}, int Areas = 1)
    {
        Set(xPRESCREEN_MODE_Desc, {Screen}, Mode);
        Set(xPRESCREEN_AREA_SELECTION_Desc, {Screen}, PcMatrix::Areas(Areas));
        for (int Layer = 1; Layer <= Layers.size(); ++Layer)
        {
            Set(xPRESCREEN_LAYER_CAPABILITIES_Desc, {Screen, Layer}, Layers.at(Layer - 1).Capability);
            Set(xPRESCREEN_LAYER_AREA_SELECT_Desc, {Screen, Layer}, PcMatrix::Areas(Layers.at(Layer - 1).Areas));
            Set(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc, {Screen, Layer}, Layers.at(Layer - 1).CutAndFill);
        }
    }
    // An output of the pending set on a screen (S1 is 1) or auxiliary screen.
    static void Output(int Output, int Select, int Area = 0)
    {
        Set(xPREOUTPUT_SCREENAUX_SELECT_Desc, {Output}, Select);
        Set(xPREOUTPUT_AREA_SELECT_Desc, {Output}, Area);
    }
    // The pending pass of the outputs, then of the screens.
    bool Pending()
    {
        PcFixture::Settle();
        Out->PreConfigUpdate();
        Screens->PreConfigUpdate();
        Out->OutputProcess();
        return Screens->ScreenProcess();
    }
    // Apply, then the applied passes.
    bool Apply()
    {
        Set(xPRECONFIG_APPLY_Desc, {}, true);
        PcFixture::Settle();
        Out->OutputProcess();
        return Screens->ScreenProcess();
    }
    TOutputData *P(int Output) const { return Out->GetOutputPreconfigData(Output); }
    TPreDataScreen const &Matrix(int Screen) const { return Screens->PreData.screens.at(Screen); }
    std::unique_ptr<CLASS_OUT_PRECONFIG> Out;
    std::unique_ptr<CLASS_SCREEN_PRECONFIG> Screens;
};

int Signed(CLASS_VARS *Var, std::vector<int> const &Index = {})
{
    return Get(Var, Index).toInt();
}
}

// The screen pre-configuration on the catalogue: records and requests, the
// screen load, the processing pass with its output statuses, and the
// pending and applied publications.
class TestScreenPreconfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }

    // Both sets start from the defaults; the requests reload the modes, each
    // of its own set.
    void records()
    {
        SCREEN_RIG Rig({0}, {5}, [] {
            Set(xPRESCREEN_MODE_Desc, {3}, FREESTYLE);
            Set(xPRESCREEN_IS_PERSPECTIVE_Desc, {3}, true);
            Set(xCONFIGSCREEN_MIXING_MODE_Desc, {3}, 2);
        });
        QCOMPARE(Rig.Screens->GetScreenCount(), 24);
        QCOMPARE(Rig.Screens->GetScreenEntry(3)->Pending.Mode, 0);
        QCOMPARE(Rig.Screens->GetScreenEntry(3)->Applied.MixingMode, 0);
        QCOMPARE(Rig.Screens->GetScreenEntry(3)->Pending.LayerCapabilities.size(), 128);

        QSignalSpy Need(Rig.Screens.get(), &CLASS_SCREEN_PRECONFIG::SIGNAL_NeedUpdate);
        Rig.Screens->PreConfigUpdate();
        TScreenEntry const *Entry = Rig.Screens->GetScreenEntry(3);
        QCOMPARE(Entry->Pending.Mode, FREESTYLE);
        QCOMPARE(Entry->Pending.IsPerspective, 1);
        QCOMPARE(Entry->Pending.MixingMode, 0);
        QCOMPARE(Entry->Applied.Mode, 0);
        QVERIFY(Rig.Screens->IsPendingDirty());
        Rig.Screens->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, false);
        QVERIFY(!Rig.Screens->IsAppliedDirty());
        Rig.Screens->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QCOMPARE(Entry->Applied.MixingMode, 2);
        QCOMPARE(Entry->Applied.Mode, 0);
        QCOMPARE(Entry->Applied.IsPerspective, 0);
        QCOMPARE(Entry->Pending.MixingMode, 0);
        QCOMPARE(Need.count(), 2);

        // The output passes mark a set dirty once.
        QVERIFY(Rig.Screens->ScreenProcess());
        Rig.Screens->SLOT_OutputconfigHasChanged(true);
        Rig.Screens->SLOT_OutputconfigHasChanged(true);
        QCOMPARE(Need.count(), 3);
        QVERIFY(Rig.Screens->IsPendingDirty());
        QVERIFY(!Rig.Screens->IsAppliedDirty());

        // Unscrambled result false asks for scrambled pending results.
        Set(xPRECONFIG_UNSCRAMBLED_RESULT_Desc, {}, false);
        PcFixture::Settle();
        QVERIFY(Rig.Screens->ScrambleState);
        Set(xPRECONFIG_UNSCRAMBLED_RESULT_Desc, {}, true);
        PcFixture::Settle();
        QVERIFY(!Rig.Screens->ScrambleState);
    }

    // Stacked screens, the layers up to the first OFF one, cut-and-fill
    // sizes and the outputs a screen counts.
    void load()
    {
        SCREEN_RIG Rig;
        SCREEN_RIG::Screen(0, STACKED, {{1, 1, false}});
        SCREEN_RIG::Screen(1, STACKED, {{1, 1, false}});
        SCREEN_RIG::Screen(2, DISABLED);
        SCREEN_RIG::Screen(3, STACKED, {{2, 1, false}, {1, 2, true}, {2, 1, true}});
        Set(xPRESCREEN_LAYER_CAPABILITIES_Desc, {3, 5}, 1);
        SCREEN_RIG::Screen(4, FREESTYLE, {{1, 1, false}});
        for (int Output = 0; Output < 4; ++Output)
            SCREEN_RIG::Output(Output, 5, Output);
        QVERIFY(Rig.Pending());

        QCOMPARE(Rig.Matrix(0).mode, DISABLED);
        QVERIFY(Rig.Matrix(0).layerScalers.isEmpty());
        QVERIFY(Rig.Matrix(0).outputPipes.isEmpty());
        // A stacked screen over a disabled one is disabled, its layers loaded.
        QCOMPARE(Rig.Matrix(1).mode, DISABLED);
        QCOMPARE(Rig.Matrix(1).layerScalers, QVector<int>{1});
        QCOMPARE(Rig.Matrix(3).mode, DISABLED);
        QCOMPARE(Rig.Matrix(3).layerScalers, (QVector<int>{2, 2, 4}));
        QCOMPARE(Rig.Matrix(3).layerCutAndFill, (QVector<int>{0, 1, 1}));
        QCOMPARE(Rig.Matrix(3).layerAreas.at(1), PcMatrix::Areas(2));
        QCOMPARE(Rig.Screens->GetScreenEntry(3)->Pending.StatusMode, STACKED);

        // Outputs 0 to 3 select S5; output 1 is grouped under output 0 and
        // output 2 has no capability: outputs 0 and 3 count, in output order.
        Rig.P(1)->StatusGlobal = GROUPED;
        Rig.P(2)->StatusCapability = 0;
        Rig.P(3)->StatusGlobal = USED;
        Rig.Screens->ConfigCleanAll();
        Rig.Screens->PreData.screens[4].mode = FREESTYLE;
        Rig.Screens->PreConfigLoadScreen(4, true);
        QCOMPARE(Rig.Matrix(4).outputPipes, (QVector<int>{1, 1}));
        QCOMPARE(Rig.Matrix(4).outputAreas, (QVector<int>{0, 3}));
        QCOMPARE(Rig.Matrix(4).screenAreas, PcMatrix::Areas(1));
        QVERIFY(Rig.Matrix(4).isSeamless);
    }

    void mixingFlags_data()
    {
        QTest::addColumn<int>("Mixing");
        QTest::addColumn<bool>("Seamless");
        QTest::addColumn<bool>("Ghost");
        QTest::newRow("MIXER_SEAMLESS") << 0 << true << false;
        QTest::newRow("SPLIT") << 1 << false << true;
        QTest::newRow("MIXER_WITH_GHOST") << 2 << true << true;
        QTest::newRow("SPLIT_INCREASED_CAPABILITY") << 3 << false << false;
        QTest::newRow("SPLIT_WITH_GHOST") << 4 << false << true;
    }

    void mixingFlags()
    {
        QFETCH(int, Mixing);
        QFETCH(bool, Seamless);
        QFETCH(bool, Ghost);
        SCREEN_RIG Rig({0});
        Rig.Screens->ConfigCleanAll();
        Rig.Screens->PreData.screens[0].mixingMode = Mixing;
        Rig.Screens->PreConfigLoadScreen(0, true);
        QCOMPARE(Rig.Matrix(0).isSeamless, Seamless);
        QCOMPARE(Rig.Matrix(0).isUsingGhost, Ghost);
    }

    void outputStatusRule_data()
    {
        QTest::addColumn<int>("Screen4Mode");
        QTest::addColumn<int>("Status");
        QTest::addColumn<int>("Select");
        QTest::addColumn<int>("ExpectedStatus");
        QTest::addColumn<int>("ExpectedSelect");
        QTest::newRow("S5, screen 5 stacked") << STACKED << AVAILABLE << 5 << AVAILABLE << 0;
        QTest::newRow("S5, screen 5 disabled") << DISABLED << AVAILABLE << 5 << AVAILABLE << 0;
        QTest::newRow("S5, screen 5 freestyle") << FREESTYLE << AVAILABLE << 5 << USED << 5;
        QTest::newRow("A1") << DISABLED << AVAILABLE << 25 << USED << 25;
        QTest::newRow("no selection") << FREESTYLE << AVAILABLE << 0 << AVAILABLE << 0;
        QTest::newRow("disabled output") << FREESTYLE << DISABLE << 5 << DISABLE << 0;
        QTest::newRow("duplicated output") << FREESTYLE << DUPLICATED << 5 << DUPLICATED << 5;
    }

    // Output 0 as given, output 1 grouped under it; output 2 unavailable.
    void outputStatusRule()
    {
        QFETCH(int, Screen4Mode);
        QFETCH(int, Status);
        QFETCH(int, Select);
        QFETCH(int, ExpectedStatus);
        QFETCH(int, ExpectedSelect);
        SCREEN_RIG Rig({0, 1});
        SCREEN_RIG::Screen(4, Screen4Mode);
        PcFixture::Settle();
        Rig.Screens->PreConfigUpdate();
        Rig.P(0)->StatusGlobal = Status;
        Rig.P(0)->StatusScreenAuxSelect = Select;
        Rig.P(1)->StatusGlobal = GROUPED;
        Rig.P(1)->StatusOutputRef = 0;
        Rig.P(1)->StatusScreenAuxSelect = 9;
        Rig.P(2)->StatusGlobal = USED;
        Rig.P(2)->StatusScreenAuxSelect = 0;
        Set(xPREOUTPUT_STATUS_GLOBAL_Desc, {2}, DUPLICATED);
        QVERIFY(Rig.Screens->ScreenProcess());
        QCOMPARE(Rig.P(0)->StatusGlobal, ExpectedStatus);
        QCOMPARE(Signed(xPREOUTPUT_STATUS_GLOBAL_Desc, {0}), ExpectedStatus);
        QCOMPARE(Signed(xPREOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {0}), ExpectedSelect);
        QCOMPARE(Signed(xPREOUTPUT_STATUS_SCREENAUX_SELECT_Desc, {1}), ExpectedSelect);
        QCOMPARE(Signed(xPREOUTPUT_STATUS_GLOBAL_Desc, {1}), GROUPED);
        // An unavailable output gets its selection, not its status.
        QCOMPARE(Signed(xPREOUTPUT_STATUS_GLOBAL_Desc, {2}), DUPLICATED);
        // A status that differs from the applied one is a change.
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), true);
    }

    void auxLayers_data()
    {
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Capability");
        QTest::addColumn<bool>("Advanced");
        QTest::addColumn<int>("Count");
        QTest::addColumn<QList<int>>("Layers");
        QTest::newRow("5K advanced") << 1 << 4 << true << 4 << QList<int>{0, 1, 1, 1, 1, 0};
        QTest::newRow("5K simple") << 1 << 4 << false << 1 << QList<int>{0, 4, 0, 0, 0, 0};
        QTest::newRow("capability 0, simple") << 1 << 0 << false << 1 << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("screen output") << 0 << 4 << true << 0 << QList<int>{0, 0, 0, 0, 0, 0};
    }

    // Each set publishes from its own record and its own advanced flag, the
    // other set's flag set the other way.
    void auxLayers()
    {
        QFETCH(int, Mode);
        QFETCH(int, Capability);
        QFETCH(bool, Advanced);
        QFETCH(int, Count);
        QFETCH(QList<int>, Layers);
        for (bool Applied : {false, true})
        {
            SCREEN_RIG Rig({0});
            CLASS_VARS *const LayerVar =
                Applied ? static_cast<CLASS_VARS *>(xCONFIGOUTPUT_STATUS_AUX_LAYER_CAPABILITIES_Desc)
                        : xPREOUTPUT_STATUS_AUX_LAYER_CAPABILITIES_Desc;
            for (int Layer : {0, 1, 5, 128})
                Set(LayerVar, {0, Layer}, 2);
            Set(xPREOUTPUT_AUX_ADVANCED_Desc, {0}, Advanced != Applied);
            Set(xCONFIGOUTPUT_AUX_ADVANCED_Desc, {0}, Advanced == Applied);
            TOutputData *Record = Applied ? Rig.Out->GetOutputConfigData(0) : Rig.P(0);
            Record->StatusMode = Mode;
            Record->StatusAuxCapability = Capability;
            Rig.Screens->SLOT_OutputconfigHasChanged(!Applied);
            QVERIFY(Rig.Screens->ScreenProcess());
            QCOMPARE(
                Signed(Applied ? xCONFIGOUTPUT_STATUS_AUX_LAYER_COUNT_Desc : xPREOUTPUT_STATUS_AUX_LAYER_COUNT_Desc,
                       {0}),
                Count);
            QList<int> Published;
            for (int Layer = 0; Layer < Layers.size(); ++Layer)
                Published << Signed(LayerVar, {0, Layer});
            QCOMPARE(Published, Layers);
            QCOMPARE(Signed(LayerVar, {0, 128}), 0);
            QVERIFY(PcFixture::TakeErrors().filter("PRECONFIG/").isEmpty());
        }
    }

    // A call with nothing requested writes nothing and arms nothing; both
    // requests run both passes and leave "changed" false.
    void requests()
    {
        SCREEN_RIG Rig({0});
        CHANGE_COUNTER Scalers(xPRESCALER_STATUS_AVAILABLE_Desc);
        CHANGE_COUNTER Error(xPRECONFIG_STATUS_CONFIG_ERROR_Desc);
        QVERIFY(Rig.Screens->ScreenProcess());
        PRECONFIG_ClockAdvance(1000);
        QCOMPARE(Scalers.Count + Error.Count, 0);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_DONE_Desc).toBool(), false);

        SCREEN_RIG::Screen(0, FREESTYLE, {{1, 1, false}});
        SCREEN_RIG::Output(0, 1);
        Rig.Screens->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QVERIFY(Rig.Pending());
        QVERIFY(!Rig.Screens->IsAppliedDirty());
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
        // The pending statuses are published: cell 0 alone is present.
        QCOMPARE(Get(xPRESCALER_STATUS_AVAILABLE_Desc, {7}).toBool(), true);
        QCOMPARE(Get(xPRESCALER_STATUS_AVAILABLE_Desc, {8}).toBool(), false);
        QCOMPARE(Get(xPRESCALER_STATUS_ENABLE_Desc, {0}).toBool(), true);
        QCOMPARE(Signed(xPREOUTPUT_STATUS_GLOBAL_Desc, {0}), USED);
        // The applied set is still the default one: screen 0 disabled.
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_MODE_Desc, {0}), DISABLED);
    }

    // The bridge is done 500 ms after each applied pass, also after one that
    // did not fit; that pass skips the applied layer publication.
    void bridge()
    {
        SCREEN_RIG Rig({0});
        Set(xCONFIGSCREEN_MODE_Desc, {0}, FREESTYLE);
        Set(xCONFIGSCREEN_LAYER_CAPABILITIES_Desc, {0, 1}, 1);
        Set(xCONFIGSCREEN_LAYER_AREA_SELECT_Desc, {0, 1}, PcMatrix::Areas(1));
        Rig.Screens->SLOT_ConfigUpdate(xCONFIGCONFIG_UPDATE_Desc, VAR_EVT_SRC_INTERNAL, 0, true);
        QVERIFY(Rig.Screens->ScreenProcess());
        // A layer and no output: no pipes for its unit.
        QVERIFY(Rig.Screens->IsConfigInError());
        QCOMPARE(Get(xCONFIGCONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), true);
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_MODE_Desc, {0}), FREESTYLE);
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_LAYER_COUNT_Desc, {0}), 0);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_UPDATE_Desc).toBool(), true);
        PRECONFIG_ClockAdvance(499);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_DONE_Desc).toBool(), false);
        PRECONFIG_ClockAdvance(1);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_DONE_Desc).toBool(), true);

        // Passes 200 ms apart arm a shot each.
        nPRECONFIG_BRIDGE_DONE_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, false, {});
        Rig.Screens->SLOT_OutputconfigHasChanged(false);
        QVERIFY(Rig.Screens->ScreenProcess());
        PRECONFIG_ClockAdvance(200);
        Rig.Screens->SLOT_OutputconfigHasChanged(false);
        QVERIFY(Rig.Screens->ScreenProcess());
        PRECONFIG_ClockAdvance(300);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_DONE_Desc).toBool(), true);
        nPRECONFIG_BRIDGE_DONE_Desc->SetBool(VAR_EVT_SRC_COM_INTERN, false, {});
        PRECONFIG_ClockAdvance(200);
        QCOMPARE(Get(nPRECONFIG_BRIDGE_DONE_Desc).toBool(), true);
    }

    // Pending statuses of a set that fits, then of one that does not.
    void pendingStatuses()
    {
        SCREEN_RIG Rig({0, 1});
        SCREEN_RIG::Screen(0, FREESTYLE, {{1, 1, false}});
        SCREEN_RIG::Output(0, 1);
        QVERIFY(Rig.Pending());
        QVERIFY(!Rig.Screens->IsPreconfigInError());
        QCOMPARE(Signed(xPRESCREEN_STATUS_OUTPUT_COUNT_Desc, {0}), 1);
        QCOMPARE(Signed(xPRESCREEN_STATUS_OUTPUT_CAPABILITIES_Desc, {0}), 1);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_COUNT_Desc, {0}), 1);
        QCOMPARE(Bits(Get(xPRESCREEN_STATUS_AREA_VALIDITY_Desc, {0})), QList<int>{0});
        // Capacity left in the one cell present.
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_REMAINS_Desc, {0, 1}), 7);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_REMAINS_Desc, {0, 2}), 3);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_CUTNFILL_REMAINS_Desc, {0, 1}), 3);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_CUTNFILL_REMAINS_Desc, {0, 2}), 1);
        QCOMPARE(Signed(xPRESCREEN_STATUS_OUTPUT_CAPABILITIES_REMAINS_Desc, {0}), 7);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_CAPABILITIES_Desc, {0, 0}), 0);
        QCOMPARE(Bits(Get(xPRESCREEN_STATUS_LAYER_AREA_SELECT_Desc, {0, 0})), QList<int>());
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_CAPABILITIES_Desc, {0, 1}), 1);
        QCOMPARE(Bits(Get(xPRESCREEN_STATUS_LAYER_AREA_SELECT_Desc, {0, 1})), QList<int>{0});
        QCOMPARE(Signed(xPRESCALER_STATUS_PIPE_1_Desc, {0}), 1);
        QCOMPARE(Signed(xPRESCALER_STATUS_LAYER_CAPABILITIES_Desc, {0}), 1);
        QCOMPARE(Get(xPRESCALER_STATUS_PIPE_USED_Desc, {0}).toBool(), true);
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), false);
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), true);

        // A second layer on area 1, which has no pipe: the set does not fit.
        SCREEN_RIG::Screen(0, FREESTYLE, {{1, 1, false}, {1, 2, false}});
        QVERIFY(Rig.Pending());
        QVERIFY(Rig.Screens->IsPreconfigInError());
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_ERROR_Desc).toBool(), true);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_REMAINS_Desc, {0, 1}), 0);
        QCOMPARE(Signed(xPRESCREEN_STATUS_OUTPUT_CAPABILITIES_REMAINS_Desc, {0}), 0);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_ERRORS_Desc, {0}), 0);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_COUNT_Desc, {0}), 2);
        QCOMPARE(Signed(xPRESCREEN_STATUS_LAYER_CAPABILITIES_Desc, {0, 2}), 1);
        QCOMPARE(Bits(Get(xPRESCREEN_STATUS_LAYER_AREA_SELECT_Desc, {0, 2})), QList<int>());

        // The screens refuse to apply a pending set in error (the outputs
        // apply theirs).
        QVERIFY(Rig.Apply());
        QCOMPARE(Signed(xCONFIGSCREEN_MODE_Desc, {0}), DISABLED);
        QCOMPARE(Signed(xCONFIGSCREEN_LAYER_CAPABILITIES_Desc, {0, 1}), 0);
    }

    // Apply sends the modes of the last pending pass and the perspective
    // flag as set; recall copies the applied set back.
    void applyAndRecall()
    {
        SCREEN_RIG Rig({0});
        SCREEN_RIG::Screen(0, FREESTYLE, {{2, 1, true}});
        Set(xPRESCREEN_MIXING_MODE_Desc, {0}, 3);
        SCREEN_RIG::Output(0, 1);
        QVERIFY(Rig.Pending());
        Set(xPRESCREEN_MODE_Desc, {0}, STACKED);
        Set(xPRESCREEN_IS_PERSPECTIVE_Desc, {0}, true);
        Rig.Screens->PreConfigUpdate();
        Set(xPRECONFIG_APPLY_Desc, {}, false);
        PcFixture::Settle();
        QCOMPARE(Signed(xCONFIGSCREEN_MODE_Desc, {0}), DISABLED);
        CHANGE_COUNTER Update(xCONFIGCONFIG_UPDATE_Desc);
        Set(xPRECONFIG_APPLY_Desc, {}, true);
        PcFixture::Settle();
        QVERIFY(Update.Count >= 1);
        QCOMPARE(Signed(xCONFIGSCREEN_MODE_Desc, {0}), FREESTYLE);
        QCOMPARE(Signed(xCONFIGSCREEN_MIXING_MODE_Desc, {0}), 3);
        QCOMPARE(Get(xCONFIGSCREEN_IS_PERSPECTIVE_Desc, {0}).toBool(), true);
        QCOMPARE(Signed(xCONFIGSCREEN_LAYER_CAPABILITIES_Desc, {0, 1}), 2);
        QCOMPARE(Get(xCONFIGSCREEN_LAYER_CUTNFILL_CAPABILITY_Desc, {0, 1}).toBool(), true);
        QCOMPARE(Bits(Get(xCONFIGSCREEN_AREA_SELECTION_Desc, {0})), QList<int>{0});
        QCOMPARE(Rig.Screens->GetScreenEntry(0)->Applied.Mode, FREESTYLE);

        Set(xPRESCREEN_MODE_Desc, {0}, DISABLED);
        Set(xPRESCREEN_LAYER_CAPABILITIES_Desc, {0, 1}, 0);
        Set(xPRESCREEN_LAYER_AREA_SELECT_Desc, {0, 1}, PcMatrix::Areas(4));
        // Pending layers of screen 1 where the applied set holds its defaults.
        Set(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc, {1, 2}, true);
        Set(xPRESCREEN_LAYER_CAPABILITIES_Desc, {1, 3}, 1);
        CHANGE_COUNTER PendingUpdate(xPRECONFIG_UPDATE_Desc);
        Set(xPRECONFIG_RECALL_Desc, {}, true);
        PcFixture::Settle();
        // One pending update from the output recall, one from the screens'.
        QCOMPARE(PendingUpdate.Count, 2);
        QCOMPARE(Signed(xPRESCREEN_MODE_Desc, {0}), FREESTYLE);
        QCOMPARE(Signed(xPRESCREEN_LAYER_CAPABILITIES_Desc, {0, 1}), 2);
        QCOMPARE(Bits(Get(xPRESCREEN_LAYER_AREA_SELECT_Desc, {0, 1})), QList<int>{0});
        QCOMPARE(Get(xPRESCREEN_LAYER_CUTNFILL_CAPABILITY_Desc, {1, 2}).toBool(), false);
        QCOMPARE(Signed(xPRESCREEN_LAYER_CAPABILITIES_Desc, {1, 3}), 0);
    }

    // The applied publication: screen statuses, the bridge, a stacked
    // screen, a screen without pipes and the auxiliary screens.
    void appliedStatuses()
    {
        SCREEN_RIG Rig({0, 1, 2, 3, 4, 5, 6, 7}, {5, 6});
        SCREEN_RIG::Screen(0, FREESTYLE, {{1, 1, false}});
        SCREEN_RIG::Screen(1, STACKED, {{1, 1, false}});
        SCREEN_RIG::Screen(2, FREESTYLE);
        // Screen 4 on area 23: the bridge bit field (0..65535) refuses it.
        SCREEN_RIG::Screen(3, FREESTYLE, {{1, 1 << 23, false}}, 1 << 23);
        SCREEN_RIG::Output(0, 1);
        SCREEN_RIG::Output(1, 4, 23);
        for (int Output : {4, 6})
        {
            Set(xPREOUTPUT_MODE_Desc, {Output}, 1);
            SCREEN_RIG::Output(Output, 27);
        }
        Set(xPREOUTPUT_AUX_CAPABILITY_Desc, {6}, 4);
        QVERIFY(Rig.Pending());
        QVERIFY(!Rig.Screens->IsPreconfigInError());
        QVERIFY(!Rig.Out->IsOutputPreconfigInError());
        int const Bitfield = Signed(nPRECONFIG_SCREEN_LAYER_AREAS_BITFIELD_Desc, {3, 1});
        QVERIFY(Rig.Apply());
        QVERIFY(!Rig.Screens->IsConfigInError());

        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_OUTPUT_COUNT_Desc, {0}), 1);
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_LAYER_COUNT_Desc, {0}), 1);
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_OUTPUT_CAPABILITIES_Desc, {0}), 1);
        QCOMPARE(Signed(xSCREEN_STATUS_MODE_Desc, {0}), FREESTYLE);
        QCOMPARE(Signed(xSCREEN_STATUS_LAYER_COUNT_Desc, {0}), 1);
        QCOMPARE(Get(xSCREEN_STATUS_IS_SEAMLESS_Desc, {0}).toBool(), true);
        QCOMPARE(Get(xSCREEN_STATUS_IS_AUX_ADVANCED_Desc, {0}).toBool(), true);
        QCOMPARE(Bits(Get(xSCREEN_STATUS_AREA_VALIDITY_Desc, {0})), QList<int>{0});
        QCOMPARE(Signed(xSCREENLAYER_STATUS_CAPABILITY_Desc, {0, 1}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_MODE_Desc, {0}), FREESTYLE);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_COUNT_INT_Desc, {0}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_MAPPING_EXT_TO_INT_Desc, {0, 1}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_MAPPING_EXT_TO_INT_Desc, {0, 2}), 255);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_AREAS_BITFIELD_Desc, {0, 1}), 1);
        // A row no layer filled keeps area 0, except in the status of a layer
        // without capability.
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_AREAS_BITFIELD_Desc, {0, 9}), 1);
        QCOMPARE(Bits(Get(xSCREENLAYER_STATUS_AREA_SELECT_Desc, {0, 9})), QList<int>{0});
        QCOMPARE(Bits(Get(xCONFIGSCREEN_STATUS_LAYER_AREA_SELECT_Desc, {0, 9})), QList<int>());

        // Screen 1 stacked on screen 0: its output count only in the status.
        QCOMPARE(Signed(nPRECONFIG_SCREEN_IS_STACKED_Desc, {1}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_OUTPUT_COUNT_Desc, {1}), 0);
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_OUTPUT_COUNT_Desc, {1}), 1);
        QCOMPARE(Signed(xSCREEN_STATUS_CAPABILITIES_COUNT_Desc, {1}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_CAPABILITIES_COUNT_Desc, {1}), 1);
        // Its scalers: screen 0's layer stays with screen 0 once handed back.
        QCOMPARE(Signed(xCONFIGSCALER_STATUS_SCREEN_Desc, {0}), 0);
        QCOMPARE(Signed(xCONFIGSCALER_STATUS_SCREEN_Desc, {1}), 1);
        QCOMPARE(Signed(xCONFIGSCALER_STATUS_LAYER_Desc, {1}), 0);
        QCOMPARE(Signed(nPRECONFIG_SEAMLESS_SCREEN_Desc, {1}), 1);
        QCOMPARE(Signed(nPRECONFIG_SEAMLESS_ENABLE_Desc, {1}), 1);

        // Screen 2 has no output: mode 0 in the status, its mode in the bridge.
        QCOMPARE(Signed(xSCREEN_STATUS_MODE_Desc, {2}), DISABLED);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_MODE_Desc, {2}), FREESTYLE);

        QCOMPARE(Bits(Get(xCONFIGSCREEN_STATUS_LAYER_AREA_SELECT_Desc, {3, 1})), QList<int>{23});
        QCOMPARE(Signed(nPRECONFIG_SCREEN_LAYER_AREAS_BITFIELD_Desc, {3, 1}), Bitfield);

        // A3 shows outputs 5 and 7, the later output's capability remains.
        QCOMPARE(Signed(xSCREEN_STATUS_MODE_Desc, {26}), FREESTYLE);
        QCOMPARE(Signed(xSCREENLAYER_STATUS_CAPABILITY_Desc, {26, 1}), 4);
        QCOMPARE(Signed(xSCREEN_STATUS_OUTPUT_COUNT_Desc, {26}), 1);
        QCOMPARE(Signed(xSCREEN_STATUS_LAYER_COUNT_Desc, {26}), 1);
        QCOMPARE(Signed(xSCREEN_STATUS_CAPABILITIES_COUNT_Desc, {26}), 1);
        QCOMPARE(Signed(xSCREEN_STATUS_MODE_Desc, {25}), DISABLED);
        QCOMPARE(Signed(xSCREENLAYER_STATUS_CAPABILITY_Desc, {25, 1}), 0);
        // Output bridge and hardware status.
        QCOMPARE(Signed(nPRECONFIG_OUTPUT_SCREEN_AUX_SELECT_Desc, {4}), 27);
        QCOMPARE(Signed(nPRECONFIG_OUTPUT_CAPABILITY_Desc, {4}), 2);
        QCOMPARE(Signed(nPRECONFIG_OUTPUT_AUX_ADVANCED_Desc, {4}), 1);
        QCOMPARE(Signed(nPRECONFIG_OUTPUT_AREA_SELECT_Desc, {1}), 23);
        QCOMPARE(Signed(xOUT_AOI_STATUS_GLOBAL_Desc, {0}), USED);
        QCOMPARE(Signed(xCONFIGOUTPUT_STATUS_AUX_LAYER_COUNT_Desc, {4}), 2);
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
        QVERIFY(PcFixture::TakeErrors().filter("PRECONFIG/").isEmpty());

        // The pending set now equals the applied one but for one bit of the
        // area validity of screen 0.
        QVERIFY(Rig.Pending());
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), false);
        Set(xCONFIGSCREEN_STATUS_AREA_VALIDITY_Desc, {0}, PcMatrix::Areas(3));
        QVERIFY(Rig.Pending());
        QCOMPARE(Get(xPRECONFIG_STATUS_CONFIG_CHANGED_Desc).toBool(), true);
    }

    // A perspective screen takes no scalers, however many units it brings:
    // 128 layers in a split layout make 256 layers, more than the tables.
    void perspectiveOverflow()
    {
        SCREEN_RIG Rig({0});
        SCREEN_RIG::Screen(0, FREESTYLE, QVector<LAYER>(128, {1, 1, false}));
        Set(xPRESCREEN_MIXING_MODE_Desc, {0}, 1);
        Set(xPRESCREEN_IS_PERSPECTIVE_Desc, {0}, true);
        SCREEN_RIG::Output(0, 1);
        QVERIFY(Rig.Pending());
        QVERIFY(!Rig.Screens->IsPreconfigInError());
        QCOMPARE(Rig.Matrix(0).allUnits.size(), 128);
        QCOMPARE(Get(xPRESCREEN_STATUS_LAYER_ADDED_Desc, {0, 128}).toBool(), true);
        QVERIFY(Rig.Apply());
        QCOMPARE(Signed(xCONFIGSCREEN_STATUS_LAYER_CAPABILITIES_Desc, {0, 128}), 1);
        QCOMPARE(Signed(nPRECONFIG_SCREEN_IS_PERSPECTIVE_Desc, {0}), 1);
        QCOMPARE(Get(xSCREEN_STATUS_IS_PERSPECTIVE_Desc, {0}).toBool(), true);
        QCOMPARE(Get(xCONFIGSCALER_STATUS_ENABLE_Desc, {0}).toBool(), false);
        PcFixture::TakeErrors();
    }
};

DRX_TEST(TestScreenPreconfig)
#include "tst_screen_preconfig.moc"
