#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/PRESET_ClassMasterPresetMonitor.h"
#include "PRESET/PRESET_ClassPresetMonitor.h"
#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QSet>

#include <algorithm>

namespace
{
using PresetFixture::All;
using PresetFixture::Get;
using PresetFixture::Only;
using PresetFixture::Request;
using PresetFixture::Set;

CLASS_PRESET_MONITOR *Monitor()
{
    return MasterPresetMonitorObj->GetPresetMonitor();
}

// A value of the variable that differs from its default at Index, within its
// live range; Seed (1..3) picks one of several.
QVariant NonDefault(CLASS_VARS *Var, int Linear, int Seed)
{
    QVariant const Default = Var->LinearGetDefaultValue(Linear);
    switch (Var->GetItemType())
    {
    case CLASS_VARS::BOOL_ARRAY:
    {
        QBitArray Bits = Default.toBitArray();
        Bits.toggleBit(Seed % Bits.size());
        return Bits;
    }
    case CLASS_VARS::FLOAT:
        return Default.toFloat() + Seed + 0.5f;
    case CLASS_VARS::UNSIGNED:
        return Default.toUInt() + static_cast<unsigned int>(Seed);
    default:
        for (int Value : {Default.toInt() + Seed, Default.toInt() - Seed, Default.toInt() + 1, Default.toInt() - 1})
            if (Value >= Var->GetMinValue().toInt() && Value <= Var->GetMaxValue().toInt())
                return Value;
        return Default;
    }
}

// Every family of one layer of a live preset to a value other than its default.
void FillLayer(int Screen, int Preset, int Layer, int Seed)
{
    for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
    {
        CLASS_VARS *Live = PresetModel_FamilyVars()[F].Live;
        bool Ok = false;
        int const Linear = Live->GetLinearIndex({Screen, Preset, Layer}, &Ok);
        Live->LinearSet(VAR_EVT_SRC_INIT, NonDefault(Live, Linear, Seed), Linear);
    }
}

// (variable name, linear index) of every change recorded.
QSet<QString> Written(CHANGE_RECORDER const &Recorder)
{
    QSet<QString> Result;
    for (CHANGE_RECORDER::CHANGE const &Change : Recorder.Changes)
        Result << Change.Var->GetVarName() + "@" + QString::number(Change.LinearIndex);
    return Result;
}

QStringList NamesInOrder(CHANGE_RECORDER const &Recorder, QString const &Prefix)
{
    QStringList Result;
    for (CHANGE_RECORDER::CHANGE const &Change : Recorder.Changes)
        if (Change.Var->GetVarName().startsWith(Prefix))
            Result << Change.Var->GetVarName().mid(Prefix.size());
    return Result;
}

unsigned int PresetId(int Screen, int Preset)
{
    return Get(xSCREEN_PRESET_ID_Desc, {Screen, Preset}).toUInt();
}

bool Unmodified(int Screen, int Preset)
{
    return Get(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc, {Screen, Preset}).toBool();
}

// The variable of Bank named by the first word of Text.
CLASS_VARS *VarNamed(QList<CLASS_VARS *> const &Bank, QString const &Text)
{
    QString const Name = Text.section(' ', 0, 0);
    for (CLASS_VARS *Var : Bank)
        if (Var->GetVarName() == Name)
            return Var;
    return nullptr;
}

QList<CLASS_VARS *> SlotVars()
{
    return {xPEMEM_BANK_WAS_SETTED_Desc,
            xPEMEM_BANK_DURATION_Desc,
            xPEMEM_BANK_SCREEN_WIDTH_Desc,
            xPEMEM_BANK_SCREEN_HEIGHT_Desc,
            xPEMEM_BANK_FILTER_CATEGORY_Desc,
            xPEMEM_BANK_FILTER_LAYER_Desc,
            xPEMEM_BANK_LABEL_Desc,
            xSCREEN_PRESET_ID_Desc,
            xSCREEN_PRESET_STATUS_UNMODIFIED_Desc,
            xPEMEM_RECALLING_Desc,
            xSCREENAUXGROUP_TAKE_UP_TIME_Desc,
            xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc};
}
}

// The screen preset manager in the test process: save, recall, shadow bank,
// requests and the identity of the live presets.
class TestPresetMonitor : public QObject
{
    Q_OBJECT
private slots:
    void init() { PresetFixture::Reset(); }

    // Preview of a group at AT_DOWN is its up preset B; values at the edges of
    // their ranges are stored unchanged, with the screen's size, the take time
    // of preview and the layer's capability; the label and the other live
    // presets' identities are left alone.
    void saveStoresTheDesignatedLivePreset()
    {
        Set(xPE_POSH_Desc, {0, 1, 0}, -131072.0f);
        Set(xPE_MASK_CURVE_Desc, {0, 1, 5}, 4294967295u);
        Set(xPE_BORDER_SHADOW_POS_H_Desc, {0, 1, 128}, -512);
        Set(xPE_EFFECT_FLAGS_Desc, {0, 1, 5}, Only(7, {1, 6}));
        Set(xPE_POSH_Desc, {0, 0, 1}, 77.0f);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {0, 5}, 2);
        Set(xSCREEN_STATUS_SIZE_H_Desc, {0}, 3840);
        Set(xSCREEN_STATUS_SIZE_V_Desc, {0}, 2160);
        Set(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, {0}, 37);
        Set(xPEMEM_BANK_LABEL_Desc, {5}, "Keep");
        Set(xSCREEN_PRESET_ID_Desc, {0, 0}, 9u);
        Set(xSCREEN_PRESET_ID_Desc, {0, 2}, 5u);
        Request(xPEMEM_SAVE_Desc, {0, 1, 5});

        QCOMPARE(Get(xPEMEM_BANK_POSH_Desc, {5, 0}).toFloat(), -131072.0f);
        QCOMPARE(Get(xPEMEM_BANK_MASK_CURVE_Desc, {5, 5}).toUInt(), 4294967295u);
        QCOMPARE(Get(xPEMEM_BANK_BORDER_SHADOW_POS_H_Desc, {5, 128}).toInt(), -512);
        QCOMPARE(Get(xPEMEM_BANK_EFFECT_FLAGS_Desc, {5, 5}).toBitArray(), Only(7, {1, 6}));
        QCOMPARE(Get(xPEMEM_BANK_POSH_Desc, {5, 1}).toFloat(), 960.0f);
        QCOMPARE(Get(xPEMEM_BANK_LAYER_CAPABILITY_Desc, {5, 5}).toInt(), 2);
        QCOMPARE(Get(xPEMEM_BANK_SCREEN_WIDTH_Desc, {5}).toInt(), 3840);
        QCOMPARE(Get(xPEMEM_BANK_SCREEN_HEIGHT_Desc, {5}).toInt(), 2160);
        QCOMPARE(Get(xPEMEM_BANK_DURATION_Desc, {5}).toInt(), 37);
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {5}).toString(), QString("Keep"));
        QCOMPARE(Get(xPEMEM_BANK_WAS_SETTED_Desc, {5}).toBool(), true);
        QCOMPARE(PresetId(0, 1), 5u);
        QVERIFY(Unmodified(0, 1));
        QCOMPARE(PresetId(0, 0), 9u);
        QCOMPARE(PresetId(0, 2), 5u);
        QVERIFY(!Unmodified(0, 0));

        // Saving again: the slot reads empty and the identity 0 while it copies;
        // at AT_UP the preview is the down preset A.
        Set(xSCREENAUXGROUP_STATUS_Desc, {0}, 1);
        ScreenFixture::Settle();
        CHANGE_RECORDER Recorder({xPEMEM_BANK_WAS_SETTED_Desc, xSCREEN_PRESET_ID_Desc});
        Monitor()->SavePresetToBank(0, 1, 5, All(13), All(129));
        QCOMPARE(Recorder.Values(xPEMEM_BANK_WAS_SETTED_Desc), QStringList({"false", "true"}));
        QCOMPARE(Recorder.Values(xSCREEN_PRESET_ID_Desc), QStringList({"0", "5"}));
        QCOMPARE(Get(xPEMEM_BANK_POSH_Desc, {5, 1}).toFloat(), 77.0f);
        QCOMPARE(PresetId(0, 0), 5u);
    }

    // Exactly the positions the filters select are written, whatever else
    // the live preset holds.
    void saveFilters_data()
    {
        QTest::addColumn<QBitArray>("Categories");
        QTest::addColumn<QBitArray>("Layers");
        QTest::addColumn<QStringList>("LayerWrites");
        QTest::newRow("no category") << Only(13, {}) << All(129) << QStringList();
        QTest::newRow("no layer") << All(13) << Only(129, {}) << QStringList();
        QTest::newRow("layer 0 opacity") << Only(13, {3}) << Only(129, {0})
                                         << QStringList(
                                                {"xPEMEM_BANK_OPACITY@258", "xPEMEM_BANK_LAYER_CAPABILITY@258"});
        QTest::newRow("layer 1 mask") << Only(13, {12}) << Only(129, {1})
                                      << QStringList(
                                             {"xPEMEM_BANK_CROP_MASK_TOP@259", "xPEMEM_BANK_CROP_MASK_BOTTOM@259",
                                              "xPEMEM_BANK_CROP_MASK_LEFT@259", "xPEMEM_BANK_CROP_MASK_RIGHT@259",
                                              "xPEMEM_BANK_LAYER_CAPABILITY@259"});
    }
    void saveFilters()
    {
        QFETCH(QBitArray, Categories);
        QFETCH(QBitArray, Layers);
        QFETCH(QStringList, LayerWrites);
        for (int Layer : {0, 1, 2})
        {
            FillLayer(4, 0, Layer, 1);
            Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {4, Layer}, 3);
        }
        CHANGE_RECORDER Layered(PresetFixture::BankLayerVars());
        CHANGE_RECORDER Slot(SlotVars());
        Monitor()->SavePresetToBank(4, 0, 3, Categories, Layers);
        QCOMPARE(Written(Layered), QSet<QString>(LayerWrites.begin(), LayerWrites.end()));
        // The slot's own values and the identity are written in every case.
        QCOMPARE(Get(xPEMEM_BANK_FILTER_CATEGORY_Desc, {3}).toBitArray(), Categories);
        QCOMPARE(Get(xPEMEM_BANK_FILTER_LAYER_Desc, {3}).toBitArray(), Layers);
        QCOMPARE(Slot.Values(xPEMEM_BANK_WAS_SETTED_Desc), QStringList({"true"}));
        QCOMPARE(PresetId(4, 0), 3u);
        QVERIFY(Unmodified(4, 0));
    }

    // A narrower save overlays the slot: what it leaves out keeps the values
    // of the earlier save, while the stored filters become the new ones.
    void saveOverlaysTheSlot()
    {
        Set(xPE_INPUTNUM_Desc, {2, 0, 0}, 7);
        Set(xPE_INPUTNUM_Desc, {2, 0, 1}, 8);
        Set(xPE_POSH_Desc, {2, 0, 1}, 11.0f);
        Monitor()->SavePresetToBank(2, 0, 9, All(13), All(129));
        Set(xPE_INPUTNUM_Desc, {2, 0, 0}, 17);
        Set(xPE_INPUTNUM_Desc, {2, 0, 1}, 18);
        Set(xPE_POSH_Desc, {2, 0, 1}, 21.0f);
        Monitor()->SavePresetToBank(2, 0, 9, Only(13, {0}), Only(129, {1}));
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {9, 0}).toInt(), 7);
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {9, 1}).toInt(), 18);
        QCOMPARE(Get(xPEMEM_BANK_POSH_Desc, {9, 1}).toFloat(), 11.0f);
        QCOMPARE(Get(xPEMEM_BANK_FILTER_CATEGORY_Desc, {9}).toBitArray(), Only(13, {0}));
        QCOMPARE(Get(xPEMEM_BANK_FILTER_LAYER_Desc, {9}).toBitArray(), Only(129, {1}));
    }

    // The copy order of the categories whose order matters: the save writes
    // the ratio of the timing last; the recall writes the rescaled positions
    // after the rest of their category.
    void copyOrders()
    {
        FillLayer(3, 0, 0, 1);
        CHANGE_RECORDER Saved(PresetFixture::BankLayerVars());
        Monitor()->SavePresetToBank(3, 0, 4, Only(13, {1, 9}), Only(129, {0}));
        QCOMPARE(
            NamesInOrder(Saved, "xPEMEM_BANK_"),
            QStringList({"POSH", "POSV", "POSZ", "ANCHOR", "ROTH", "ROTV", "ROTZ", "OPENING_START_OFFSET",
                         "OPENING_END_OFFSET", "CLOSING_START_OFFSET", "CLOSING_END_OFFSET", "OPENING_CLOSING_RATIO"}));
        FillLayer(3, 0, 0, 2);
        QList<CLASS_VARS *> Live;
        for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
            Live << PresetModel_FamilyVars()[F].Live;
        CHANGE_RECORDER Recalled(Live);
        Monitor()->RecallPresetFromBank(3, 0, 4, Only(13, {1, 9}), All(129), false);
        QCOMPARE(
            NamesInOrder(Recalled, "xPE_"),
            QStringList({"ANCHOR", "POSZ", "ROTH", "ROTV", "ROTZ", "POSH", "POSV", "OPENING_START_OFFSET",
                         "OPENING_END_OFFSET", "CLOSING_START_OFFSET", "CLOSING_END_OFFSET", "OPENING_CLOSING_RATIO"}));
    }

    // A request that cannot be linearised stops before anything is written.
    void refusedIndexes_data()
    {
        QTest::addColumn<bool>("Shadow");
        QTest::addColumn<bool>("Save");
        QTest::addColumn<int>("Screen");
        QTest::addColumn<int>("Mode");
        QTest::addColumn<int>("Slot");
        QTest::addColumn<QString>("Message");
        QString const Screen = "Unable to linearise the ScreenAux index";
        QString const Slot = "Unable to linearise the Preset Mem Slot index";
        QString const Preset = "Unable to linearise the ScreenAux Preset index";
        QTest::newRow("save slot 0") << false << true << 0 << 0 << 0 << Slot;
        QTest::newRow("save slot 1001") << false << true << 0 << 0 << 1001 << Slot;
        QTest::newRow("save screen 48") << false << true << 48 << 0 << 5 << Screen;
        QTest::newRow("save mode 2") << false << true << 0 << 2 << 5 << Preset;
        QTest::newRow("recall slot 1001") << false << false << 0 << 0 << 1001 << Slot;
        QTest::newRow("recall mode 2") << false << false << 0 << 2 << 5 << Preset;
        QTest::newRow("shadow save slot 24049") << true << true << 0 << 0 << 24049 << Slot;
        QTest::newRow("shadow save screen -1") << true << true << -1 << 0 << 48 << Screen;
        QTest::newRow("shadow recall slot 0") << true << false << 0 << 0 << 0 << Slot;
        QTest::newRow("shadow recall mode 2") << true << false << 0 << 2 << 48 << Preset;
    }
    void refusedIndexes()
    {
        QFETCH(bool, Shadow);
        QFETCH(bool, Save);
        QFETCH(int, Screen);
        QFETCH(int, Mode);
        QFETCH(int, Slot);
        QFETCH(QString, Message);
        // Slot 5 and shadow slot 48 hold a save, so that a recall would write.
        Monitor()->SavePresetToBank(0, 0, 5, All(13), All(129));
        Monitor()->SavePresetToBankShadow(0, 0, 48, All(13), All(129));
        ScreenFixture::Settle();
        ScreenFixture::TakeErrors();
        CHANGE_RECORDER Recorder(PresetFixture::Vars());
        if (Save)
            (Monitor()->*(Shadow ? &CLASS_PRESET_MONITOR::SavePresetToBankShadow
                                 : &CLASS_PRESET_MONITOR::SavePresetToBank))(Screen, Mode, Slot, All(13), All(129));
        else
            (Monitor()->*(Shadow ? &CLASS_PRESET_MONITOR::RecallPresetFromBankShadow
                                 : &CLASS_PRESET_MONITOR::RecallPresetFromBank))(Screen, Mode, Slot, All(13), All(129),
                                                                                 false);
        QCOMPARE(Recorder.Changes.size(), 0);
        QStringList Mine;
        for (QString const &Line : ScreenFixture::TakeErrors())
            if (Line.startsWith("PRESET/PRESET_ClassPresetMonitor "))
                Mine << Line;
        QCOMPARE(Mine.size(), 1);
        QVERIFY2(Mine.first().endsWith(" " + Message), qPrintable(Mine.first()));
        QString const Function = Save ? (Shadow ? "SavePresetToBankShadow" : "SavePresetToBank")
                                      : (Shadow ? "RecallPresetFromBankShadow" : "RecallPresetFromBank");
        QVERIFY2(Mine.first().startsWith("PRESET/PRESET_ClassPresetMonitor " + Function + "() Line "),
                 qPrintable(Mine.first()));
    }

    // A slot never saved recalls nothing at all.
    void recallOfAnEmptySlotDoesNothing()
    {
        Set(xSCREEN_PRESET_ID_Desc, {0, 1}, 6u);
        CHANGE_RECORDER Recorder(PresetFixture::Vars());
        Request(xPEMEM_RECALL_Desc, {6, 0, 1});
        QCOMPARE(Written(Recorder), QSet<QString>({"xSCREENAUXGROUP_UPDATE_ALL@0"}));
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
    }

    // With an empty layer filter the recall still hands over the take time and
    // the identity, and raises and lowers its recalling flag.
    void recallWithoutLayers()
    {
        Set(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {7}, 45);
        Monitor()->SavePresetToBank(7, 0, 12, All(13), All(129));
        Set(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {7}, 20);
        Set(xPE_INPUTNUM_Desc, {7, 0, 0}, 4);
        ScreenFixture::Settle();
        QVERIFY(!Unmodified(7, 0));
        CHANGE_RECORDER Recorder({xPEMEM_RECALLING_Desc, xSCREEN_PRESET_ID_Desc});
        Monitor()->RecallPresetFromBank(7, 0, 12, All(13), Only(129, {}), false);
        QCOMPARE(Get(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {7}).toInt(), 45);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {7, 0, 0}).toInt(), 4);
        QCOMPARE(Recorder.Values(xSCREEN_PRESET_ID_Desc), QStringList({"0", "12"}));
        // [slot 12, screen 7, program]
        QCOMPARE(Recorder.Values(xPEMEM_RECALLING_Desc, (11 * 48 + 7) * 2), QStringList({"true", "false"}));
        QVERIFY(Unmodified(7, 0));
    }

    // A layer comes back when both layer filters select it and its capability
    // is not OFF; the native layer 0 comes back whatever its capability.
    // Categories: the argument selects them, provided it shares one with the
    // stored filter.
    void recallLayersAndCategories_data()
    {
        QTest::addColumn<QBitArray>("Categories");
        QTest::addColumn<QList<int>>("Recalled");
        QTest::addColumn<bool>("Positions");
        QTest::newRow("common category") << Only(13, {0, 1}) << QList<int>({0, 4}) << true;
        QTest::newRow("stored category only") << Only(13, {0}) << QList<int>({0, 4}) << false;
        QTest::newRow("nothing in common") << Only(13, {1}) << QList<int>() << false;
    }
    void recallLayersAndCategories()
    {
        QFETCH(QBitArray, Categories);
        QFETCH(QList<int>, Recalled);
        QFETCH(bool, Positions);
        for (int Layer : {0, 2, 3, 4})
        {
            Set(xPE_INPUTNUM_Desc, {1, 1, Layer}, 10 + Layer);
            Set(xPE_POSV_Desc, {1, 1, Layer}, 10.0f + Layer);
        }
        for (int Layer : {2, 4})
            Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {1, Layer}, 1);
        Monitor()->SavePresetToBank(1, 1, 20, All(13), All(129));
        // The slot's own filters: source only, every layer but 2.
        Monitor()->SavePresetToBank(1, 1, 20, Only(13, {0}), Only(129, {0, 1, 3, 4}));
        for (int Layer : {0, 2, 3, 4})
        {
            Set(xPE_INPUTNUM_Desc, {1, 1, Layer}, 1);
            Set(xPE_POSV_Desc, {1, 1, Layer}, 1.0f);
        }
        Monitor()->RecallPresetFromBank(1, 1, 20, Categories, All(129), false);
        for (int Layer : {0, 2, 3, 4})
        {
            bool const Back = Recalled.contains(Layer);
            QCOMPARE(Get(xPE_INPUTNUM_Desc, {1, 1, Layer}).toInt(), Back && Categories.testBit(0) ? 10 + Layer : 1);
            QCOMPARE(Get(xPE_POSV_Desc, {1, 1, Layer}).toFloat(), Back && Positions ? 10.0f + Layer : 1.0f);
        }
    }

    // Positions and sizes follow the screen size only when the screen asks for
    // it, is not disabled and the caller allows it.
    void recallRescaling_data()
    {
        QTest::addColumn<bool>("Autoscale");
        QTest::addColumn<int>("ScreenMode");
        QTest::addColumn<bool>("NoRescale");
        QTest::addColumn<bool>("Rescaled");
        QTest::newRow("freestyle") << true << 1 << false << true;
        QTest::newRow("stacked") << true << 2 << false << true;
        QTest::newRow("autoscale off") << false << 1 << false << false;
        QTest::newRow("disabled") << true << 0 << false << false;
        QTest::newRow("no-rescale flag") << true << 1 << true << false;
    }
    void recallRescaling()
    {
        QFETCH(bool, Autoscale);
        QFETCH(int, ScreenMode);
        QFETCH(bool, NoRescale);
        QFETCH(bool, Rescaled);
        Set(xPE_POSH_Desc, {6, 1, 0}, 100.7f);
        Set(xPE_POSV_Desc, {6, 1, 0}, -10.25f);
        Set(xPE_SIZEV_Desc, {6, 1, 0}, 1080.0f);
        Set(xPE_POSZ_Desc, {6, 1, 0}, 3.5f);
        Set(xPE_BORDER_EDGE_SIZE_H_Desc, {6, 1, 0}, 100);
        Monitor()->SavePresetToBank(6, 1, 30, All(13), All(129));
        Set(xSCREEN_STATUS_SIZE_H_Desc, {6}, 3840);
        Set(xSCREEN_STATUS_SIZE_V_Desc, {6}, 2160);
        Set(xSCREEN_STATUS_MODE_Desc, {6}, ScreenMode);
        Set(xPEMEM_AUTOSCALE_Desc, {6}, Autoscale);
        Set(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, {6}, 99);
        FillLayer(6, 1, 0, 2);
        Monitor()->RecallPresetFromBank(6, 1, 30, All(13), All(129), NoRescale);
        QCOMPARE(Get(xPE_POSH_Desc, {6, 1, 0}).toFloat(), Rescaled ? 201.0f : 100.7f);
        QCOMPARE(Get(xPE_POSV_Desc, {6, 1, 0}).toFloat(), Rescaled ? -21.0f : -10.25f);
        QCOMPARE(Get(xPE_SIZEH_Desc, {6, 1, 0}).toFloat(), Rescaled ? 3840.0f : 1920.0f);
        QCOMPARE(Get(xPE_SIZEV_Desc, {6, 1, 0}).toFloat(), Rescaled ? 2160.0f : 1080.0f);
        QCOMPARE(Get(xPE_POSZ_Desc, {6, 1, 0}).toFloat(), 3.5f);
        QCOMPARE(Get(xPE_BORDER_EDGE_SIZE_H_Desc, {6, 1, 0}).toInt(), 100);
        // Preview at AT_DOWN is the up side: the up take time comes back.
        QCOMPARE(Get(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, {6}).toInt(), 10);
    }

    // A stored value beyond the live range is refused alone; the rest of the
    // layer comes back.
    void recallRefusesValuesBeyondTheLiveRange()
    {
        Monitor()->SavePresetToBank(0, 0, 40, All(13), All(129));
        Set(xPEMEM_BANK_OPENING_TRANSITION_Desc, {40, 0}, 6);
        Set(xPEMEM_BANK_BORDER_EDGE_SIZE_H_Desc, {40, 0}, 300);
        Set(xPEMEM_BANK_CLOSING_TRANSITION_Desc, {40, 0}, 3);
        Set(xPEMEM_BANK_INPUTNUM_Desc, {40, 0}, 12);
        ScreenFixture::TakeErrors();
        Monitor()->RecallPresetFromBank(0, 0, 40, All(13), All(129), false);
        QCOMPARE(Get(xPE_OPENING_TRANSITION_Desc, {0, 0, 0}).toInt(), 1);
        QCOMPARE(Get(xPE_BORDER_EDGE_SIZE_H_Desc, {0, 0, 0}).toInt(), 10);
        QCOMPARE(Get(xPE_CLOSING_TRANSITION_Desc, {0, 0, 0}).toInt(), 3);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {0, 0, 0}).toInt(), 12);
        QString const Errors = ScreenFixture::TakeErrors().join('\n');
        QVERIFY2(Errors.contains("Wrong value for xPE_OPENING_TRANSITION"), qPrintable(Errors));
        QVERIFY2(Errors.contains("Wrong value for xPE_BORDER_EDGE_SIZE_H"), qPrintable(Errors));
        QCOMPARE(PresetId(0, 0), 40u);
    }

    // The second of two recalls changes no live value, yet moves the identity
    // through 0 again and pulses the recalling flag.
    void recallTwice()
    {
        Set(xPE_SIZEH_Desc, {9, 0, 0}, 640.0f);
        Monitor()->SavePresetToBank(9, 0, 2, All(13), All(129));
        Set(xPE_SIZEH_Desc, {9, 0, 0}, 320.0f);
        Monitor()->RecallPresetFromBank(9, 0, 2, All(13), All(129), false);
        QList<CLASS_VARS *> Watched{xSCREEN_PRESET_ID_Desc, xPEMEM_RECALLING_Desc};
        for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
            Watched << PresetModel_FamilyVars()[F].Live;
        CHANGE_RECORDER Recorder(Watched);
        Monitor()->RecallPresetFromBank(9, 0, 2, All(13), All(129), false);
        QCOMPARE(Recorder.Values(xSCREEN_PRESET_ID_Desc), QStringList({"0", "2"}));
        QCOMPARE(Recorder.Values(xPEMEM_RECALLING_Desc), QStringList({"true", "false"}));
        QCOMPARE(Recorder.Changes.size(), 4);
    }

    // Requests act on true only, every time; a save uses the screen's own
    // filters, a recall the slot's stored ones and then updates the groups.
    void requests()
    {
        CHANGE_RECORDER Recorder(PresetFixture::Vars());
        for (CLASS_VARS *Var :
             {static_cast<CLASS_VARS *>(xPEMEM_SAVE_Desc), static_cast<CLASS_VARS *>(xPEMEM_RECALL_Desc)})
            Var->Set(VAR_EVT_SRC_EXTERN, false, {0, 0, 1});
        xPEMEM_BANK_ERASE_Desc->Set(VAR_EVT_SRC_EXTERN, false, {1});
        xPEMEM_BANK_ERASE_ALL_Desc->Set(VAR_EVT_SRC_EXTERN, false, {});
        ScreenFixture::Settle();
        QCOMPARE(Recorder.Changes.size(), 0);

        Set(xPEMEM_FILTER_CATEGORY_Desc, {3}, Only(13, {0}));
        Set(xPEMEM_FILTER_LAYER_Desc, {3}, Only(129, {2}));
        Set(xPE_INPUTNUM_Desc, {3, 1, 2}, 5);
        Set(xPE_INPUTNUM_Desc, {3, 1, 3}, 6);
        Set(xPE_OPACITY_Desc, {3, 1, 2}, 7);
        Request(xPEMEM_SAVE_Desc, {3, 1, 8});
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {8, 2}).toInt(), 5);
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {8, 3}).toInt(), 0);
        QCOMPARE(Get(xPEMEM_BANK_OPACITY_Desc, {8, 2}).toInt(), 256);
        // The same request again is served again.
        CHANGE_RECORDER Again({xPEMEM_BANK_WAS_SETTED_Desc});
        Request(xPEMEM_SAVE_Desc, {3, 1, 8});
        QCOMPARE(Again.Values(xPEMEM_BANK_WAS_SETTED_Desc), QStringList({"false", "true"}));

        // Recall onto screen 10 (own filters all set) with the slot's filters.
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {10, 2}, 1);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {10, 3}, 1);
        Set(xPE_INPUTNUM_Desc, {10, 0, 3}, 9);
        Set(xPE_OPACITY_Desc, {10, 0, 2}, 9);
        CHANGE_RECORDER Update({xSCREENAUXGROUP_UPDATE_ALL_Desc});
        Request(xPEMEM_RECALL_Desc, {8, 10, 0});
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {10, 0, 2}).toInt(), 5);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {10, 0, 3}).toInt(), 9);
        QCOMPARE(Get(xPE_OPACITY_Desc, {10, 0, 2}).toInt(), 9);
        QCOMPARE(PresetId(10, 0), 8u);
        QCOMPARE(Update.Values(xSCREENAUXGROUP_UPDATE_ALL_Desc), QStringList({"true"}));
    }

    // Erasing a slot clears the identity of exactly the live presets that name
    // it and every value of the slot; an unsaved slot is left alone.
    void eraseOneSlot()
    {
        Set(xPE_INPUTNUM_Desc, {0, 0, 7}, 3);
        Monitor()->SavePresetToBank(1, 1, 5, All(13), All(129));
        Monitor()->SavePresetToBank(0, 0, 5, All(13), All(129));
        Monitor()->SavePresetToBank(2, 0, 6, All(13), All(129));
        Set(xPEMEM_BANK_LABEL_Desc, {5}, "Five");
        Set(xPEMEM_BANK_LABEL_Desc, {6}, "Six");
        Set(xSCREEN_PRESET_ID_Desc, {47, 2}, 7u);
        ScreenFixture::Settle();

        // Slot 7 was never saved: the live preset naming it keeps its identity.
        CHANGE_RECORDER Quiet(PresetFixture::Vars());
        Request(xPEMEM_BANK_ERASE_Desc, {7});
        QCOMPARE(Quiet.Changes.size(), 0);

        Request(xPEMEM_BANK_ERASE_Desc, {5});
        QCOMPARE(PresetId(0, 0), 0u);
        QCOMPARE(PresetId(1, 1), 0u);
        QCOMPARE(PresetId(2, 0), 6u);
        QCOMPARE(PresetId(47, 2), 7u);
        QVERIFY(Unmodified(0, 0));
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {5, 7}).toInt(), 0);
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {5}).toString(), QString());
        QCOMPARE(Get(xPEMEM_BANK_WAS_SETTED_Desc, {5}).toBool(), false);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {0, 0, 7}).toInt(), 3);
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {6}).toString(), QString("Six"));
        QCOMPARE(PresetFixture::StoredEntries(PresetFixture::BankLayerVars()), 0);
        QVERIFY(Get(xPEMEM_BANK_WAS_SETTED_Desc, {6}).toBool());
    }

    // Erase all returns the bank and every identity to their defaults and
    // leaves the shadow bank; on an empty bank it writes nothing.
    void eraseAll()
    {
        for (int Layer : {0, 1, 2, 9, 10, 100, 128})
            Set(xPE_INPUTNUM_Desc, {5, 0, Layer}, 3);
        Monitor()->SavePresetToBank(5, 0, 1, All(13), All(129));
        Monitor()->SavePresetToBank(5, 1, 1000, All(13), All(129));
        Monitor()->SavePresetToBankShadow(5, 0, 300, All(13), All(129));
        Set(xPEMEM_BANK_LABEL_Desc, {1000}, "Last");
        Set(xSCREEN_PRESET_ID_Desc, {40, 2}, 77u);
        QList<CLASS_VARS *> Bank = PresetFixture::BankLayerVars();
        Bank << SlotVars().mid(0, 8);
        // Every stored entry is announced once, with its default, variable
        // by variable in the store's listing order, as one reset per entry did.
        QStringList Expected;
        for (CLASS_VARS *Var : Bank)
            for (int Linear : Var->GetAllLinearIndexDifferentsFromDefault(QString()))
                Expected << Var->GetVarName() + " " + QString::number(Linear) + " " +
                                Var->LinearGetDefaultValue(Linear).toString();
        QVERIFY(Expected.size() >= 12);
        CHANGE_RECORDER Erasing(Bank);
        Request(xPEMEM_BANK_ERASE_ALL_Desc, {});
        QStringList Announced;
        for (CHANGE_RECORDER::CHANGE const &Change : Erasing.Changes)
            Announced << Change.Var->GetVarName() + " " + QString::number(Change.LinearIndex) + " " +
                             Change.Value.toString();
        QStringList Sorted = Announced;
        std::stable_sort(Sorted.begin(), Sorted.end(), [&Bank](QString const &A, QString const &B) {
            return Bank.indexOf(VarNamed(Bank, A)) < Bank.indexOf(VarNamed(Bank, B));
        });
        QCOMPARE(Sorted, Expected);
        QCOMPARE(PresetFixture::StoredEntries(Bank), 0);
        QCOMPARE(Get(xPEMEM_SHADOW_BANK_INPUTNUM_Desc, {300, 9}).toInt(), 3);
        QVERIFY(Get(xPEMEM_SHADOW_BANK_WAS_SETTED_Desc, {300}).toBool());

        CHANGE_RECORDER Recorder(PresetFixture::Vars());
        Request(xPEMEM_BANK_ERASE_ALL_Desc, {});
        QCOMPARE(Recorder.Changes.size(), 0);
    }

    // Any stored change of a live parameter marks its live preset modified,
    // on any layer; an equal value and a second change send nothing.
    void identityFollowsLiveChanges()
    {
        for (int Linear = 141; Linear <= 143; ++Linear)
            xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, Linear);
        xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, 139);
        CHANGE_RECORDER Recorder({xSCREEN_PRESET_STATUS_UNMODIFIED_Desc});
        xPE_ROTZ_Desc->SetFloat(VAR_EVT_SRC_EXTERN, 0.0f, {47, 1, 128});
        QCOMPARE(Recorder.Changes.size(), 0);
        xPE_ROTZ_Desc->SetFloat(VAR_EVT_SRC_EXTERN, 12.0f, {47, 1, 128});
        xPE_ROTZ_Desc->SetFloat(VAR_EVT_SRC_EXTERN, 13.0f, {47, 1, 0});
        QCOMPARE(Recorder.Changes.size(), 1);
        QCOMPARE(Recorder.Changes.first().LinearIndex, 142);
        QCOMPARE(Recorder.Changes.first().Value.toBool(), false);
        for (int Linear : {139, 141, 143})
            QVERIFY(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc->LinearGetBoolValue(VAR_EVT_SRC_INTERNAL, Linear));

        // A recall that changes values: modified during the copy, unmodified at its end.
        Monitor()->SavePresetToBank(47, 1, 3, All(13), All(129));
        Set(xPEMEM_BANK_ROTZ_Desc, {3, 0}, 5.0f);
        Monitor()->RecallPresetFromBank(47, 1, 3, All(13), All(129), false);
        QCOMPARE(Get(xPE_ROTZ_Desc, {47, 1, 0}).toFloat(), 5.0f);
        QCOMPARE(Recorder.Values(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc, 142),
                 QStringList({"false", "true", "false", "true"}));
    }

    // The shadow bank: a save keeps the live preset's identity and never
    // shows the slot empty; a recall leaves the live preset naming no slot
    // and asks the screen manager to mark it unmodified, every time.
    void shadowBank()
    {
        Set(xSCREEN_PRESET_ID_Desc, {1, 0}, 4u);
        Set(xPE_INPUTNUM_Desc, {1, 0, 0}, 21);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {1, 6}, 4);
        CHANGE_RECORDER Saving(
            {xPEMEM_SHADOW_BANK_WAS_SETTED_Desc, xSCREEN_PRESET_ID_Desc, xSCREEN_PRESET_STATUS_UNMODIFIED_Desc});
        for (int Slot : {1, 48, 24047, 24048})
            Monitor()->SavePresetToBankShadow(1, 0, Slot, Only(13, {0}), All(129));
        Monitor()->SavePresetToBankShadow(1, 0, 48, Only(13, {0}), All(129));
        QCOMPARE(Saving.Values(xPEMEM_SHADOW_BANK_WAS_SETTED_Desc), QStringList({"true", "true", "true", "true"}));
        QCOMPARE(Saving.Values(xSCREEN_PRESET_ID_Desc), QStringList());
        QCOMPARE(Saving.Values(xSCREEN_PRESET_STATUS_UNMODIFIED_Desc), QStringList());
        for (int Slot : {1, 48, 24047, 24048})
        {
            QCOMPARE(Get(xPEMEM_SHADOW_BANK_INPUTNUM_Desc, {Slot, 0}).toInt(), 21);
            QCOMPARE(Get(xPEMEM_SHADOW_BANK_LAYER_CAPABILITY_Desc, {Slot, 6}).toInt(), 4);
        }
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {48, 0}).toInt(), 0);

        // A category filter with no bit: the slot's own values only.
        CHANGE_RECORDER Nothing(PresetFixture::ShadowLayerVars());
        Set(xPE_INPUTNUM_Desc, {1, 0, 0}, 22);
        Monitor()->SavePresetToBankShadow(1, 0, 100, Only(13, {}), All(129));
        QCOMPARE(Nothing.Changes.size(), 0);
        QVERIFY(Get(xPEMEM_SHADOW_BANK_WAS_SETTED_Desc, {100}).toBool());

        // Never saved: nothing, not even the take time.
        CHANGE_RECORDER Quiet(PresetFixture::Vars());
        Monitor()->RecallPresetFromBankShadow(1, 0, 101, All(13), All(129), false);
        QCOMPARE(Quiet.Changes.size(), 0);

        CHANGE_RECORDER Recalling(
            {xSCREEN_PRESET_ID_Desc, xSCREEN_PRESET_SET_UNMODIFIED_Desc, xPEMEM_RECALLING_Desc, xPE_INPUTNUM_Desc});
        Monitor()->RecallPresetFromBankShadow(1, 0, 48, Only(13, {0}), All(129), false);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {1, 0, 0}).toInt(), 21);
        Monitor()->RecallPresetFromBankShadow(1, 0, 48, Only(13, {0}), All(129), false);
        QCOMPARE(Recalling.Values(xSCREEN_PRESET_ID_Desc), QStringList({"0"}));
        QCOMPARE(Recalling.Values(xSCREEN_PRESET_SET_UNMODIFIED_Desc, 3), QStringList({"true", "true"}));
        QCOMPARE(Recalling.Values(xPE_INPUTNUM_Desc), QStringList({"21"}));
        QCOMPARE(Recalling.Values(xPEMEM_RECALLING_Desc), QStringList());

        // No category in common: the take time, the identity and the request only.
        Set(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {1}, 50);
        Set(xSCREEN_PRESET_ID_Desc, {1, 0}, 4u);
        Set(xPE_INPUTNUM_Desc, {1, 0, 0}, 23);
        Monitor()->RecallPresetFromBankShadow(1, 0, 48, Only(13, {1}), All(129), false);
        QCOMPARE(Get(xPE_INPUTNUM_Desc, {1, 0, 0}).toInt(), 23);
        QCOMPARE(Get(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {1}).toInt(), 10);
        QCOMPARE(PresetId(1, 0), 0u);
        QCOMPARE(Recalling.Values(xSCREEN_PRESET_SET_UNMODIFIED_Desc, 3).size(), 3);
    }

    // A full save into a shadow slot stores at most one entry per layer and
    // family (and capability), nothing more.
    void shadowSaveStaysSparse()
    {
        for (int Layer = 0; Layer <= 128; ++Layer)
        {
            FillLayer(20, 0, Layer, 1 + Layer % 3);
            Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {20, Layer}, 8);
        }
        QList<CLASS_VARS *> const Shadow = PresetFixture::ShadowLayerVars();
        int const Before = PresetFixture::StoredEntries(Shadow);
        Monitor()->SavePresetToBankShadow(20, 0, 24000, All(13), All(129));
        QCOMPARE(PresetFixture::StoredEntries(Shadow) - Before, 129 * 69);
        Monitor()->SavePresetToBankShadow(20, 0, 24000, All(13), All(129));
        QCOMPARE(PresetFixture::StoredEntries(Shadow) - Before, 129 * 69);
    }
};

DRX_TEST(TestPresetMonitor)
#include "tst_preset_monitor.moc"
