#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_ClassBackgroundsPreconfig.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"

#include <memory>

using PcFixture::Bits;
using PcFixture::Get;
using PcFixture::Set;

namespace
{
typedef QList<int> INTS;

// ENUM_OUTPUT_STATUS
enum
{
    DISABLE = 0,
    AVAILABLE = 1,
    USED = 2,
    GROUPED = 3,
    DUPLICATED = 4,
    CLONED = 5
};
// ENUM_OUTPUT_CAPABILITIES / ENUM_LAYER_CAPABILITIES
enum
{
    DUAL = 1,
    CAP_4K = 2,
    CAP_8K = 8
};
// ENUM_SCREENAUX_SELECT
enum
{
    SEL_NONE = 0,
    SEL_S1 = 1,
    SEL_S2 = 2,
    SEL_A1 = 25
};
// ENUM_INPUTLAYER
enum
{
    L_NONE = 0,
    L_LIVE_1 = 1,
    L_STILL_1 = 33,
    L_SCREEN_1 = 81,
    L_SCREEN_24 = 104,
    L_NATIVE_1 = 105,
    L_NATIVE_8 = 112,
    L_COLOR = 113
};

// The native-background object on a clean catalogue; the settings it reads
// are written before it is built, so its construction pass sees them.
struct NATIVE_RIG
{
    NATIVE_RIG() { PcFixture::ResetAll(); }
    ~NATIVE_RIG()
    {
        Native.reset();
        PcFixture::Settle();
    }
    void Build()
    {
        Native.reset(new CLASS_BACKGROUNDS_PRECONFIG(nullptr));
        PcFixture::Settle();
    }
    // Writes an apply request and lets the queued slots run.
    static void Apply(CLASS_VARS *Request, bool Value = true)
    {
        Set(Request, {}, Value);
        PcFixture::Settle();
    }
    static void Output(int Output, int Status, int Capability, int ScreenAux = SEL_NONE)
    {
        Set(xCONFIGOUTPUT_STATUS_GLOBAL_Desc, {Output}, Status);
        Set(xCONFIGOUTPUT_CAPABILITY_Desc, {Output}, Capability);
        Set(xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, {Output}, ScreenAux);
    }
    static INTS Sources(int Output) { return Bits(Get(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_VALIDITY_Desc, {Output})); }
    static INTS Compatible(int Input) { return Bits(Get(xIN_IS_NATIVE_OF_COMPATIBLE_Desc, {Input})); }
    static bool Valid(int Screen, int Set, int Output)
    {
        return Get(xSCREEN_NATIVESET_OUTPUT_VALID_Desc, {Screen, Set, Output}).toBool();
    }
    std::unique_ptr<CLASS_BACKGROUNDS_PRECONFIG> Native;
};

}

// Native background sources and native-set validity on a catalogue in memory.
class TestBackgroundsPreconfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }
    void cleanup()
    {
        QStringList const Errors = PcFixture::TakeErrors();
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    }

    // The construction pass marks every entry: no output is on a screen.
    void constructionMarksEveryEntry()
    {
        NATIVE_RIG Rig;
        QVERIFY(Rig.Valid(0, 0, 5));
        Rig.Build();
        for (int Screen : {0, 23})
            for (int Set : {0, 7})
                for (int Output : {0, 5, 23})
                    QVERIFY(!Rig.Valid(Screen, Set, Output));
        // Nothing is native: no output's sources are published.
        QCOMPARE(Rig.Sources(0), INTS{});
    }

    // The construction pass with nothing hearing its changes (each stored and
    // traced alone) leaves the values and trace lines that writes through the
    // hooks leave when a watcher hears each change.
    void constructionPassHeardOrNot()
    {
        auto Pass = [](bool Watched, int *Heard) {
            NATIVE_RIG Rig;
            Rig.Output(2, AVAILABLE, DUAL, SEL_S2);
            Rig.Output(5, AVAILABLE, CAP_4K, SEL_S1);
            Rig.Output(9, AVAILABLE, DUAL, SEL_S1);
            Set(xIN_CONFIG_CAPABILITY_Desc, {0}, int(CAP_4K));
            Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {0, 3, 9}, int(L_LIVE_1));
            Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {0, 3, 5}, int(L_LIVE_1));
            Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {0, 4, 9}, int(L_STILL_1));
            Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {1, 0, 2}, int(L_COLOR));
            QObject Watcher;
            if (Watched)
                QObject::connect(xSCREEN_NATIVESET_OUTPUT_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent, &Watcher,
                                 [Heard] { ++*Heard; });
            // Without the watcher the pass takes its quiet way.
            if (VarsCallBackExtern_StatusChangeUnheard(xSCREEN_NATIVESET_OUTPUT_VALID_Desc) == Watched)
                return QStringList{"the pass would take the other way"};
            PcFixture::TakeInfos("xSCREEN_NATIVESET_OUTPUT_VALID;");
            Rig.Build();
            QStringList Result = PcFixture::TakeInfos("xSCREEN_NATIVESET_OUTPUT_VALID;");
            for (int Linear = 0; Linear < xSCREEN_NATIVESET_OUTPUT_VALID_Desc->GetItemCount(); ++Linear)
                Result << QString::number(
                    xSCREEN_NATIVESET_OUTPUT_VALID_Desc->LinearGetValue(VAR_EVT_SRC_INTERNAL, Linear).toBool());
            return Result;
        };
        int Heard = 0;
        QStringList const Hooked = Pass(true, &Heard);
        int Unheard = 0;
        QStringList const Quiet = Pass(false, &Unheard);
        int const Entries = 24 * 8 * 24;
        QCOMPARE(Hooked.size() - Entries, Heard);
        QVERIFY(Heard > Entries / 2);
        QCOMPARE(Unheard, 0);
        QCOMPARE(Quiet, Hooked);
        QVERIFY(Hooked.contains("xSCREEN_NATIVESET_OUTPUT_VALID;1,1,1;COM INTERN;false"));
        // An entry that stays valid keeps its default: no change, no line.
        QVERIFY(!Hooked.join('\n').contains("VALID;1,1,6;"));
    }

    // One entry re-evaluated when its layer source changes.
    void entryValidity_data()
    {
        QTest::addColumn<int>("screenAux");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("sourceCapability");
        QTest::addColumn<int>("outputCapability");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none on S1") << int(SEL_S1) << 0 << int(L_NONE) << 0 << int(DUAL) << true;
        QTest::newRow("colour on S1") << int(SEL_S1) << 0 << int(L_COLOR) << 0 << int(DUAL) << true;
        QTest::newRow("colour on S2, screen 1") << int(SEL_S2) << 1 << int(L_COLOR) << 0 << int(DUAL) << true;
        QTest::newRow("colour on S2, screen 0") << int(SEL_S2) << 0 << int(L_COLOR) << 0 << int(DUAL) << false;
        QTest::newRow("none on A1") << int(SEL_A1) << 0 << int(L_NONE) << 0 << int(DUAL) << false;
        QTest::newRow("colour on A1, screen 24") << int(SEL_A1) << 23 << int(L_COLOR) << 0 << int(DUAL) << false;
        QTest::newRow("colour on no screen") << int(SEL_NONE) << 0 << int(L_COLOR) << 0 << int(DUAL) << false;
        QTest::newRow("screen 1") << int(SEL_S1) << 0 << int(L_SCREEN_1) << 0 << int(CAP_8K) << false;
        QTest::newRow("screen 24") << int(SEL_S1) << 0 << int(L_SCREEN_24) << 0 << int(CAP_8K) << false;
        QTest::newRow("native 1") << int(SEL_S1) << 0 << int(L_NATIVE_1) << 0 << int(CAP_8K) << false;
        QTest::newRow("native 8") << int(SEL_S1) << 0 << int(L_NATIVE_8) << 0 << int(CAP_8K) << false;
        QTest::newRow("4K input on DUAL") << int(SEL_S1) << 0 << L_LIVE_1 + 3 << int(CAP_4K) << int(DUAL) << false;
        QTest::newRow("4K input on 4K") << int(SEL_S1) << 0 << L_LIVE_1 + 3 << int(CAP_4K) << int(CAP_4K) << true;
        QTest::newRow("4K input on 8K") << int(SEL_S1) << 0 << L_LIVE_1 + 3 << int(CAP_4K) << int(CAP_8K) << true;
        QTest::newRow("4K input on A1") << int(SEL_A1) << 0 << L_LIVE_1 + 3 << int(CAP_4K) << int(CAP_8K) << false;
        QTest::newRow("DUAL still on 4K") << int(SEL_S1) << 0 << L_STILL_1 + 47 << int(DUAL) << int(CAP_4K) << true;
        QTest::newRow("4K still on DUAL") << int(SEL_S1) << 0 << L_STILL_1 + 47 << int(CAP_4K) << int(DUAL) << false;
    }
    void entryValidity()
    {
        QFETCH(int, screenAux);
        QFETCH(int, screen);
        QFETCH(int, source);
        QFETCH(int, sourceCapability);
        QFETCH(int, outputCapability);
        QFETCH(bool, valid);
        NATIVE_RIG Rig;
        int const Output = 6;
        Rig.Output(Output, AVAILABLE, outputCapability, screenAux);
        if (source >= L_LIVE_1 && source < L_STILL_1)
            Set(xIN_CONFIG_CAPABILITY_Desc, {source - L_LIVE_1}, sourceCapability);
        if (source >= L_STILL_1 && source < L_SCREEN_1)
            Set(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, {source - L_STILL_1}, sourceCapability);
        Rig.Build();
        // A source changed after the full pass: the one entry is evaluated.
        Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {screen, 2, Output}, source);
        PcFixture::Settle();
        QCOMPARE(Rig.Valid(screen, 2, Output), valid);
        // The full pass after an apply agrees; the output is on no other screen.
        Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {screen, 3, Output}, source);
        Rig.Apply(xPRECONFIG_APPLY_Desc);
        QCOMPARE(Rig.Valid(screen, 2, Output), valid);
        QCOMPARE(Rig.Valid(screen, 3, Output), valid);
        QCOMPARE(Rig.Valid(10, 2, Output), false);
    }

    // One full pass over entries of several outputs and sources, each read
    // once per pass; the next pass sees the settings changed in between.
    void fullPassFollowsSettings()
    {
        NATIVE_RIG Rig;
        Rig.Output(0, AVAILABLE, DUAL, SEL_S1);
        Rig.Output(1, AVAILABLE, CAP_4K, SEL_S1);
        Rig.Output(2, AVAILABLE, CAP_4K, SEL_S2);
        Set(xIN_CONFIG_CAPABILITY_Desc, {0}, DUAL);
        Set(xIN_CONFIG_CAPABILITY_Desc, {1}, CAP_4K);
        Set(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, {0}, CAP_4K);
        struct ENTRY
        {
            int Screen, Set, Output, Source;
            bool Before, After;
        };
        ENTRY const Entries[] = {
            {0, 0, 0, L_LIVE_1, true, true},      {0, 1, 0, L_LIVE_1 + 1, false, true},
            {0, 1, 1, L_LIVE_1 + 1, true, false}, {0, 2, 1, L_STILL_1, true, false},
            {1, 2, 1, L_LIVE_1, false, true},     {1, 0, 2, L_STILL_1, true, false},
            {0, 0, 2, L_STILL_1, false, false},   {1, 3, 2, L_COLOR, true, true},
        };
        for (ENTRY const &E : Entries)
            Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {E.Screen, E.Set, E.Output}, E.Source);
        Rig.Build();
        for (ENTRY const &E : Entries)
            QVERIFY2(Rig.Valid(E.Screen, E.Set, E.Output) == E.Before,
                     qPrintable(QString("before %1 %2 %3").arg(E.Screen).arg(E.Set).arg(E.Output)));
        Set(xIN_CONFIG_CAPABILITY_Desc, {1}, DUAL);
        Set(xCONFIGOUTPUT_CAPABILITY_Desc, {2}, DUAL);
        Set(xCONFIGOUTPUT_SCREENAUX_SELECT_Desc, {1}, SEL_S2);
        Rig.Apply(xPRECONFIG_APPLY_Desc);
        for (ENTRY const &E : Entries)
            QVERIFY2(Rig.Valid(E.Screen, E.Set, E.Output) == E.After,
                     qPrintable(QString("after %1 %2 %3").arg(E.Screen).arg(E.Set).arg(E.Output)));
    }

    void nativeInputs()
    {
        NATIVE_RIG Rig;
        int const Statuses[] = {AVAILABLE, USED, GROUPED, DISABLE, DUPLICATED, CLONED, AVAILABLE, AVAILABLE};
        for (int Output = 0; Output < 8; ++Output)
            Rig.Output(Output, Statuses[Output], Output == 7 ? CAP_4K : DUAL);
        // Input 2 native of output 1, input 5 (4K) of output 1 and 7.
        Set(xIN_NATIVE_OF_Desc, {2}, 2);
        Set(xIN_CONFIG_CAPABILITY_Desc, {5}, CAP_4K);
        Set(xIN_NATIVE_OF_Desc, {5}, 2);
        Set(xIN_CONFIG_CAPABILITY_Desc, {9}, CAP_4K);
        Set(xIN_NATIVE_OF_Desc, {9}, 8);
        Rig.Build();
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {2}).toInt(), 2);
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {5}).toInt(), 2);
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {9}).toInt(), 8);
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {3}).toInt(), 0);
        // DISABLE and GROUPED outputs are never compatible; the others when
        // their capability is at least the input's.
        QCOMPARE(Rig.Compatible(2), (INTS{0, 1, 4, 5, 6, 7}));
        QCOMPARE(Rig.Compatible(5), INTS{7});
        QCOMPARE(Rig.Compatible(3), INTS{});
        // The 4K input gets no bit on its DUAL output, which is published
        // all the same.
        QCOMPARE(Rig.Sources(1), (INTS{0, 3}));
        QCOMPARE(Rig.Sources(7), (INTS{0, 10}));
        QCOMPARE(Rig.Sources(0), INTS{});
    }

    // A declaration removed or moved and applied stops being offered; an
    // apply written false changes nothing.
    void declarationsFollowApplies()
    {
        NATIVE_RIG Rig;
        for (int Output = 0; Output < 4; ++Output)
            Rig.Output(Output, AVAILABLE, DUAL, SEL_S1);
        Set(xIN_NATIVE_OF_Desc, {2}, 1);
        Set(xSTILL_SLOT_NATIVE_OF_Desc, {4}, 1);
        Rig.Build();
        QCOMPARE(Rig.Sources(0), (INTS{0, 3, 37}));

        Set(xIN_NATIVE_OF_Desc, {2}, 2);
        Set(xSTILL_SLOT_NATIVE_OF_Desc, {4}, 0);
        for (CLASS_VARS *Request :
             {static_cast<CLASS_VARS *>(xIN_PRECONFIG_APPLY_Desc), static_cast<CLASS_VARS *>(xPRECONFIG_APPLY_Desc),
              static_cast<CLASS_VARS *>(xSTILL_SLOT_PRECONFIG_APPLY_Desc)})
        {
            CHANGE_COUNTER Changes(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_VALIDITY_Desc);
            CHANGE_COUNTER Twins(xIN_IS_NATIVE_OF_Desc);
            Rig.Apply(Request, false);
            QCOMPARE(Changes.Count, 0);
            QCOMPARE(Twins.Count, 0);
        }
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {2}).toInt(), 1);

        // The input moves with an input apply; the still stays until a
        // still-slot apply.
        Rig.Apply(xIN_PRECONFIG_APPLY_Desc);
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {2}).toInt(), 2);
        QCOMPARE(Rig.Compatible(2), (INTS{0, 1, 2, 3}));
        QCOMPARE(Rig.Sources(0), (INTS{0, 37}));
        QCOMPARE(Rig.Sources(1), (INTS{0, 3}));
        QCOMPARE(Get(xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc, {4}).toInt(), 1);
        Rig.Apply(xSTILL_SLOT_PRECONFIG_APPLY_Desc);
        QCOMPARE(Get(xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc, {4}).toInt(), 0);
        QCOMPARE(Rig.Sources(0), INTS{0});
        QCOMPARE(Rig.Sources(1), (INTS{0, 3}));

        // Removed: twin 0, compatible array clear, bit gone.
        Set(xIN_NATIVE_OF_Desc, {2}, 0);
        Rig.Apply(xPRECONFIG_APPLY_Desc);
        QCOMPARE(Get(xIN_IS_NATIVE_OF_Desc, {2}).toInt(), 0);
        QCOMPARE(Rig.Compatible(2), INTS{});
        QCOMPARE(Rig.Sources(1), INTS{0});
    }

    // A still gets its bit only at equal capability; in a native set it is
    // valid at any capability up to the output's.
    void nativeStills_data()
    {
        QTest::addColumn<int>("stillCapability");
        QTest::addColumn<int>("outputCapability");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("valid");
        QTest::newRow("equal") << int(CAP_4K) << int(CAP_4K) << true << true;
        QTest::newRow("lower") << int(DUAL) << int(CAP_4K) << false << true;
        QTest::newRow("higher") << int(CAP_4K) << int(DUAL) << false << false;
    }
    void nativeStills()
    {
        QFETCH(int, stillCapability);
        QFETCH(int, outputCapability);
        QFETCH(bool, offered);
        QFETCH(bool, valid);
        NATIVE_RIG Rig;
        Rig.Output(3, AVAILABLE, outputCapability, SEL_S2);
        Set(xSTILL_SLOT_CONFIG_CAPABILITY_Desc, {10}, stillCapability);
        Set(xSTILL_SLOT_NATIVE_OF_Desc, {10}, 4);
        Set(xSCREEN_NATIVESET_OUTPUT_INPUTNUM_Desc, {1, 0, 3}, L_STILL_1 + 10);
        Rig.Build();
        QCOMPARE(Get(xSTILL_SLOT_STATUS_IS_NATIVE_OF_Desc, {10}).toInt(), 4);
        QCOMPARE(Rig.Sources(3), offered ? (INTS{0, 43}) : INTS{0});
        QCOMPARE(Rig.Valid(1, 0, 3), valid);
        QCOMPARE(Rig.Compatible(10), INTS{});
    }
};

DRX_TEST(TestBackgroundsPreconfig)
#include "tst_backgrounds_preconfig.moc"
