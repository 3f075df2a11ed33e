#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

namespace
{
using PresetFixture::All;
using PresetFixture::Get;
using PresetFixture::Only;
using PresetFixture::Request;
using PresetFixture::Set;

// A value other than the default of the live family at Linear; Seed picks one.
QVariant Other(CLASS_VARS *Var, int Linear, int Seed)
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
        return static_cast<float>(Default.toFloat() + Seed);
    case CLASS_VARS::UNSIGNED:
        return Default.toUInt() - static_cast<unsigned int>(Seed);
    default:
        for (int Value : {Default.toInt() + Seed, Default.toInt() - Seed})
            if (Value >= Var->GetMinValue().toInt() && Value <= Var->GetMaxValue().toInt())
                return Value;
        return Default;
    }
}

int LiveIndex(int Screen, int Preset, int Layer)
{
    bool Ok = false;
    return xPE_POSH_Desc->GetLinearIndex({Screen, Preset, Layer}, &Ok);
}

void FillLayer(int Screen, int Preset, int Layer, int Seed)
{
    for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
    {
        CLASS_VARS *Live = PresetModel_FamilyVars()[F].Live;
        int const Linear = LiveIndex(Screen, Preset, Layer);
        Live->LinearSet(VAR_EVT_SRC_INIT, Other(Live, Linear, Seed), Linear);
    }
}

QVariant Live(int Family, int Screen, int Preset, int Layer)
{
    return PresetModel_FamilyVars()[Family].Live->LinearGet(VAR_EVT_SRC_INTERNAL, LiveIndex(Screen, Preset, Layer));
}

QList<CLASS_VARS *> LiveVars()
{
    QList<CLASS_VARS *> List;
    for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
        List << PresetModel_FamilyVars()[F].Live;
    return List;
}

QList<CLASS_VARS *> SlotVars()
{
    QList<CLASS_VARS *> List;
    for (int F = 0; F < PRESET_FAMILY_COUNT; ++F)
        if (PresetModel_FamilyVars()[F].LayerMem != nullptr)
            List << PresetModel_FamilyVars()[F].LayerMem;
    return List << xLAYERMEM_BANK_LAYER_CAPABILITY_Desc << xLAYERMEM_BANK_FILTER_CATEGORY_Desc
                << xLAYERMEM_BANK_SCREEN_WIDTH_Desc << xLAYERMEM_BANK_SCREEN_HEIGHT_Desc << xLAYERMEM_BANK_LABEL_Desc
                << xLAYERMEM_BANK_WAS_SETTED_Desc;
}

QBitArray StoredFilter(int Slot)
{
    return Get(xLAYERMEM_BANK_FILTER_CATEGORY_Desc, {Slot}).toBitArray();
}

QList<int> Range(int From, int To)
{
    QList<int> List;
    for (int Value = From; Value <= To; ++Value)
        List << Value;
    return List;
}
}

// The layer memory manager in the test process: save, recall with its
// rescaling, the MASK crops, erase and erase all.
class TestLayerMemories : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        PresetFixture::Reset();
        Set(xLAYERMEM_AUTOSCALE_Desc, {0}, false);
        Set(xLAYERMEM_AUTOSCALE_Desc, {3}, false);
    }

    // Preview of S1 (B) layer 4 into slot 9 with every category, then into
    // program of S4 (A) layer 100: the 64 families of the slot come back; the
    // MASK crops of the destination stay, since the slot keeps CUT_AND_FILL.
    void saveAndRecallEveryCategory()
    {
        FillLayer(0, 1, 4, 1);
        FillLayer(3, 0, 100, 2);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {0, 4}, 4);
        Set(xSCREEN_STATUS_SIZE_H_Desc, {0}, 1280);
        Set(xSCREEN_STATUS_SIZE_V_Desc, {0}, 720);
        Set(xLAYERMEM_BANK_LABEL_Desc, {9}, "Kept");
        Request(xLAYERMEM_SAVE_Desc, {0, 1, 4, 9});

        QCOMPARE(StoredFilter(9), Only(13, Range(0, 11)));
        QCOMPARE(Get(xLAYERMEM_BANK_LAYER_CAPABILITY_Desc, {9}).toInt(), 4);
        QCOMPARE(Get(xLAYERMEM_BANK_SCREEN_WIDTH_Desc, {9}).toInt(), 1280);
        QCOMPARE(Get(xLAYERMEM_BANK_SCREEN_HEIGHT_Desc, {9}).toInt(), 720);
        QCOMPARE(Get(xLAYERMEM_BANK_LABEL_Desc, {9}).toString(), QString("Kept"));
        QVERIFY(Get(xLAYERMEM_BANK_WAS_SETTED_Desc, {9}).toBool());
        for (int F = 0; F < PF_CROP_MASK_TOP; ++F)
            QVERIFY2(PresetModel_FamilyVars()[F].LayerMem->Get(VAR_EVT_SRC_INTERNAL, {9}) == Live(F, 0, 1, 4),
                     PRESET_FamilyTable[F].Suffix);

        QList<QVariant> MaskCrops;
        for (int F = PF_CROP_MASK_TOP; F < PRESET_FAMILY_COUNT; ++F)
            MaskCrops << Live(F, 3, 0, 100);
        CHANGE_RECORDER Recorder({xLAYERMEM_RECALLING_Desc, xSCREENAUXGROUP_UPDATE_ALL_Desc});
        Request(xLAYERMEM_RECALL_Desc, {9, 3, 0, 100});
        for (int F = 0; F < PF_CROP_MASK_TOP; ++F)
            QVERIFY2(Live(F, 3, 0, 100) == Live(F, 0, 1, 4), PRESET_FamilyTable[F].Suffix);
        for (int F = PF_CROP_MASK_TOP; F < PRESET_FAMILY_COUNT; ++F)
            QCOMPARE(Live(F, 3, 0, 100), MaskCrops.at(F - PF_CROP_MASK_TOP));
        QCOMPARE(Recorder.Values(xLAYERMEM_RECALLING_Desc), QStringList({"true", "false"}));
        QCOMPARE(Recorder.Values(xSCREENAUXGROUP_UPDATE_ALL_Desc), QStringList({"true"}));
        // The recall flag is raised at the request's own index.
        bool Ok = false;
        QCOMPARE(Recorder.Changes.first().LinearIndex, xLAYERMEM_RECALL_Desc->GetLinearIndex({9, 3, 0, 100}, &Ok));
    }

    // MASK without CUT_AND_FILL is kept in the CUT_AND_FILL crops of the slot
    // and comes back into the live MASK families only.
    void maskAloneUsesTheCutAndFillCrops()
    {
        Set(xPE_CROP_MASK_TOP_Desc, {0, 0, 2}, 40);
        Set(xPE_CROP_MASK_RIGHT_Desc, {0, 0, 2}, 41);
        Set(xPE_MASK_CROP_TOP_Desc, {0, 0, 2}, 7);
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {0}, Only(13, {12}));
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 2, 1});
        QCOMPARE(StoredFilter(1), Only(13, {12}));
        QCOMPARE(Get(xLAYERMEM_BANK_MASK_CROP_TOP_Desc, {1}).toInt(), 40);
        QCOMPARE(Get(xLAYERMEM_BANK_MASK_CROP_RIGHT_Desc, {1}).toInt(), 41);

        Request(xLAYERMEM_RECALL_Desc, {1, 0, 1, 3});
        QCOMPARE(Get(xPE_CROP_MASK_TOP_Desc, {0, 1, 3}).toInt(), 40);
        QCOMPARE(Get(xPE_CROP_MASK_RIGHT_Desc, {0, 1, 3}).toInt(), 41);
        QCOMPARE(Get(xPE_MASK_CROP_TOP_Desc, {0, 1, 3}).toInt(), 0);

        // Both selected: the CUT_AND_FILL crops are kept, MASK is not recorded.
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {0}, Only(13, {11, 12}));
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 2, 1});
        QCOMPARE(StoredFilter(1), Only(13, {11}));
        QCOMPARE(Get(xLAYERMEM_BANK_MASK_CROP_TOP_Desc, {1}).toInt(), 7);
        Request(xLAYERMEM_RECALL_Desc, {1, 0, 1, 4});
        QCOMPARE(Get(xPE_MASK_CROP_TOP_Desc, {0, 1, 4}).toInt(), 7);
        QCOMPARE(Get(xPE_CROP_MASK_TOP_Desc, {0, 1, 4}).toInt(), 0);
    }

    // Rescaled positions and sizes on recall, floored; ANCHOR, POSZ and the
    // rotations never; a value beyond the live limits keeps the live value.
    void recallRescales_data()
    {
        QTest::addColumn<bool>("Autoscale");
        QTest::addColumn<int>("SavedWidth");
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<float>("PosH");
        QTest::addColumn<float>("PosV");
        QTest::addColumn<float>("SizeH");
        QTest::addColumn<float>("ExpectedPosH");
        QTest::addColumn<float>("ExpectedPosV");
        QTest::addColumn<float>("ExpectedSizeH");
        // Saved at 1920 x 1080 unless SavedWidth says otherwise.
        QTest::newRow("double size") << true << 1920 << 3840 << 2160 << 960.0f << 540.0f << 100.5f << 1920.0f << 1080.0f
                                     << 201.0f;
        QTest::newRow("same size floors")
            << true << 1920 << 1920 << 1080 << 100.7f << -0.5f << 10.2f << 100.0f << -1.0f << 10.0f;
        QTest::newRow("autoscale off") << false << 1920 << 3840 << 2160 << 100.7f << -0.5f << 10.2f << 100.7f << -0.5f
                                       << 10.2f;
        QTest::newRow("width 0") << true << 1920 << 0 << 1080 << 100.7f << 5.0f << 300.0f << 0.0f << 5.0f << 0.0f;
        // 40000 x 2 is beyond 65535: the live SIZEH keeps its previous value.
        QTest::newRow("beyond limits") << true << 1000 << 2000 << 1080 << 10.0f << 5.0f << 40000.0f << 20.0f << 5.0f
                                       << 1920.0f;
    }
    void recallRescales()
    {
        QFETCH(bool, Autoscale);
        QFETCH(int, SavedWidth);
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(float, PosH);
        QFETCH(float, PosV);
        QFETCH(float, SizeH);
        Set(xPE_POSH_Desc, {0, 0, 1}, PosH);
        Set(xPE_POSV_Desc, {0, 0, 1}, PosV);
        Set(xPE_SIZEH_Desc, {0, 0, 1}, SizeH);
        Set(xPE_ROTZ_Desc, {0, 0, 1}, 10.5f);
        Set(xSCREEN_STATUS_SIZE_H_Desc, {0}, SavedWidth);
        Set(xSCREEN_STATUS_SIZE_V_Desc, {0}, 1080);
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 1, 50});

        Set(xSCREEN_STATUS_SIZE_H_Desc, {3}, Width);
        Set(xSCREEN_STATUS_SIZE_V_Desc, {3}, Height);
        Set(xLAYERMEM_AUTOSCALE_Desc, {3}, Autoscale);
        Request(xLAYERMEM_RECALL_Desc, {50, 3, 1, 0});
        // Preview of S4 is B.
        QTEST(Get(xPE_POSH_Desc, {3, 1, 0}).toFloat(), "ExpectedPosH");
        QTEST(Get(xPE_POSV_Desc, {3, 1, 0}).toFloat(), "ExpectedPosV");
        QCOMPARE(Get(xPE_ROTZ_Desc, {3, 1, 0}).toFloat(), 10.5f);
        QTEST(Get(xPE_SIZEH_Desc, {3, 1, 0}).toFloat(), "ExpectedSizeH");
        QCOMPARE(ScreenFixture::TakeErrors().join('\n').contains("xPE_SIZEH"),
                 QString(QTest::currentDataTag()) == "beyond limits");
    }

    // A save without a category writes the size, the empty filter and the
    // flag only; its recall changes no live value but still raises the flag
    // and updates the groups. The stored filter decides, not the screen's.
    void emptyAndNarrowFilters()
    {
        FillLayer(0, 0, 0, 1);
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {0}, Only(13, {}));
        Set(xSCREEN_STATUS_SIZE_H_Desc, {0}, 800);
        CHANGE_RECORDER Slot(SlotVars());
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 0, 2});
        QStringList Names;
        for (CHANGE_RECORDER::CHANGE const &Change : Slot.Changes)
            Names << Change.Var->GetVarName();
        QCOMPARE(Names, QStringList({"xLAYERMEM_BANK_SCREEN_WIDTH", "xLAYERMEM_BANK_FILTER_CATEGORY",
                                     "xLAYERMEM_BANK_WAS_SETTED"}));

        CHANGE_RECORDER Lives(LiveVars());
        CHANGE_RECORDER Flags({xLAYERMEM_RECALLING_Desc, xSCREENAUXGROUP_UPDATE_ALL_Desc});
        Request(xLAYERMEM_RECALL_Desc, {2, 1, 0, 0});
        QCOMPARE(Lives.Changes.size(), 0);
        QCOMPARE(Flags.Changes.size(), 3);

        // Saved with every category, then again with POS only: the other
        // families keep their values, but a recall now applies POS only.
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {0}, All(13));
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 0, 2});
        QVariant const Opacity = Get(xLAYERMEM_BANK_OPACITY_Desc, {2});
        Set(xPE_OPACITY_Desc, {0, 0, 0}, 3);
        Set(xPE_POSZ_Desc, {0, 0, 0}, 12.0f);
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {0}, Only(13, {1}));
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 0, 2});
        QCOMPARE(Get(xLAYERMEM_BANK_OPACITY_Desc, {2}), Opacity);
        // The destination screen's own filter plays no part.
        Set(xLAYERMEM_FILTER_CATEGORY_Desc, {1}, Only(13, {3}));
        Request(xLAYERMEM_RECALL_Desc, {2, 1, 0, 7});
        QCOMPARE(Get(xPE_POSZ_Desc, {1, 0, 7}).toFloat(), 12.0f);
        QCOMPARE(Get(xPE_OPACITY_Desc, {1, 0, 7}), xPE_OPACITY_Desc->GetDefaultValue({1, 0, 7}));
    }

    // An empty slot is neither recalled nor erased (its label stays); an
    // erase of a saved slot and an erase of all return every value to its
    // default, labels of unsaved slots included.
    void eraseAndEmptySlots()
    {
        Set(xLAYERMEM_BANK_LABEL_Desc, {4}, "Label");
        CHANGE_RECORDER Nothing({xLAYERMEM_RECALLING_Desc, xSCREENAUXGROUP_UPDATE_ALL_Desc});
        Request(xLAYERMEM_RECALL_Desc, {4, 0, 0, 0});
        Request(xLAYERMEM_BANK_ERASE_Desc, {4});
        QCOMPARE(Nothing.Changes.size(), 0);
        QCOMPARE(Get(xLAYERMEM_BANK_LABEL_Desc, {4}).toString(), QString("Label"));

        FillLayer(0, 0, 0, 1);
        Set(xSCREENLAYER_STATUS_CAPABILITY_Desc, {0, 0}, 8);
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 0, 5});
        Request(xLAYERMEM_SAVE_Desc, {0, 0, 0, 6});
        Set(xLAYERMEM_BANK_LABEL_Desc, {5}, "Five");
        QVERIFY(PresetFixture::StoredEntries(SlotVars()) > 100);
        Request(xLAYERMEM_BANK_ERASE_Desc, {5});
        for (CLASS_VARS *Var : SlotVars())
            QVERIFY2(Var->GetAllLinearIndexDifferentsFromDefault(QString()).indexOf(4) < 0,
                     qPrintable(Var->GetVarName()));
        QVERIFY(Get(xLAYERMEM_BANK_WAS_SETTED_Desc, {6}).toBool());

        Request(xLAYERMEM_BANK_ERASE_ALL_Desc, {});
        QCOMPARE(PresetFixture::StoredEntries(SlotVars()), 0);
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }
};

DRX_TEST(TestLayerMemories)
#include "tst_layer_memories.moc"
