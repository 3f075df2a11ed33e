/*
 * Saves, recalls and erases master presets by writing request variables or calling the monitor
 * objects directly, then compares the live, bank and report variables with expected values. A save
 * takes its screens, categories, bank slot numbers and mode from variables, so the tests set those
 * first and send the request last. Several tests then overwrite the live values with a marker, so
 * that a recalled value can be told from one left untouched. The variables are shared by the
 * tests, hence the reset before each one. Where a recall takes a linear index, it is (slot - 1) *
 * 2 + mode, with mode 0 for program and 1 for preview.
 */
#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/PRESET_ClassMasterPresetMonitor.h"
#include "PRESET/PRESET_ClassPresetMonitor.h"
#include "VARS_IF/SYNCHRO/VARS_IF_ClassSignalSynchroMocFinish.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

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

// Gives direct access to SavePresetToBank, so a test can refill a screen's bank slot without going
// through a master save.
CLASS_PRESET_MONITOR *Monitor()
{
    return MasterPresetMonitorObj->GetPresetMonitor();
}

int Int(CLASS_VARS *Var, std::vector<int> const &Index)
{
    return Get(Var, Index).toInt();
}

// Slot number reported for program (0) or preview (1); the tests read 0 as no report. The result
// is unsigned and QCOMPARE wants equal types, hence literals such as 7u.
unsigned int LastLoaded(int Mode)
{
    return Get(xMASTER_PRESET_LAST_LOADED_Desc, {Mode}).toUInt();
}

// Layer 0 of screens 0 and 30 with distinct sources on A (program) and B
// (preview); the next bank-mode save of those screens uses bank slots 3 and 4.
void TwoScreens()
{
    // Gives four different sources, 10 and 40 on A, 20 and 50 on B, so a stored number tells both
    // its screen and its preset. None is 0, which is what an unwritten bank slot reads.
    for (int Screen : {0, 30})
    {
        Set(xPE_INPUTNUM_Desc, {Screen, 0, 0}, 10 + Screen);
        Set(xPE_INPUTNUM_Desc, {Screen, 1, 0}, 20 + Screen);
    }
    Set(xMASTERMEM_SCREEN_PEMEM_Desc, {0}, 3);
    Set(xMASTERMEM_SCREEN_PEMEM_Desc, {30}, 4);
    Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {0, 30}));
    // INPUTNUM is stored under category 0, and a one-bit filter can be told from the full 13-bit
    // filter that an unsaved bank slot shows.
    Set(xMASTERMEM_FILTER_CATEGORY_Desc, {}, Only(13, {0}));
}

// Slot counts from 1. The mode has to be written before the request, which carries only the slot.
// Modes 0 and 3 store program, 1 and 4 store preview, and 2 stores no screen preset.
void SaveMaster(int Slot, int Mode)
{
    Set(xMASTERMEM_SAVE_MODE_Desc, {}, Mode);
    Request(xMASTERMEM_SAVE_Desc, {Slot});
}
}

// The master preset manager: save modes, recall, erase and the report of the
// master preset last loaded.
class TestMasterPresets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so rows can reuse the same
    // slot numbers.
    void init() { PresetFixture::Reset(); }

    void saveModes_data()
    {
        QTest::addColumn<int>("SaveMode");
        QTest::addColumn<bool>("Shadow");
        // The preset that is stored and then reported as last loaded; -1 equals neither mode, so
        // that row expects no report at all.
        QTest::addColumn<int>("PresetMode");
        QTest::newRow("SAVE_FROM_PGM") << 0 << false << 0;
        QTest::newRow("SAVE_FROM_PRW") << 1 << false << 1;
        QTest::newRow("USE_EXISTING_MEMORIES") << 2 << false << -1;
        QTest::newRow("SAVE_FROM_PGM_SHADOW") << 3 << true << 0;
        QTest::newRow("SAVE_FROM_PRW_SHADOW") << 4 << true << 1;
    }
    void saveModes()
    {
        QFETCH(int, SaveMode);
        QFETCH(bool, Shadow);
        QFETCH(int, PresetMode);
        TwoScreens();
        SaveMaster(7, SaveMode);

        QCOMPARE(Get(xMASTERMEM_BANK_WAS_SETTED_Desc, {7}).toBool(), true);
        QCOMPARE(Get(xMASTERMEM_BANK_SHADOW_Desc, {7}).toBool(), Shadow);
        // A save fills the screen filter of its own kind only; on a fresh slot the other kind's
        // filter stays empty.
        QCOMPARE(Get(xMASTERMEM_BANK_FILTER_SCREEN_Desc, {7}).toBitArray(), Shadow ? Only(48, {}) : Only(48, {0, 30}));
        QCOMPARE(Get(xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc, {7}).toBitArray(),
                 Shadow ? Only(48, {0, 30}) : Only(48, {}));
        for (int Screen : {0, 30})
        {
            int const BankSlot = Screen == 0 ? 3 : 4;
            // Each master slot has 48 shadow slots, one per screen, so slot 7 uses 336 for screen
            // 0 and 366 for screen 30.
            int const ShadowSlot = 48 * 7 + Screen;
            // Screen 30 saved from preview gives 20 + 30 = 50; with existing memories nothing is
            // copied and the bank slot still reads 0.
            int const Saved = PresetMode < 0 ? 0 : (PresetMode == 0 ? 10 : 20) + Screen;
            // 1 is the default of both slot number tables, so it marks the table that this kind of
            // save left alone.
            QCOMPARE(Int(xMASTERMEM_BANK_SCREEN_PEMEM_Desc, {7, Screen}), Shadow ? 1 : BankSlot);
            QCOMPARE(Int(xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc, {7, Screen}), Shadow ? ShadowSlot : 1);
            QCOMPARE(Int(xPEMEM_BANK_INPUTNUM_Desc, {BankSlot, 0}), Shadow ? 0 : Saved);
            QCOMPARE(Get(xPEMEM_BANK_WAS_SETTED_Desc, {BankSlot}).toBool(), !Shadow && PresetMode >= 0);
            QCOMPARE(Int(xPEMEM_SHADOW_BANK_INPUTNUM_Desc, {ShadowSlot, 0}), Shadow ? Saved : 0);
            // An unsaved bank slot already shows all 13 categories, so a full filter does not mean
            // that the slot was saved.
            QCOMPARE(Get(xPEMEM_BANK_FILTER_CATEGORY_Desc, {BankSlot}).toBitArray(),
                     !Shadow && PresetMode >= 0 ? Only(13, {0}) : All(13));
        }
        for (int Mode : {0, 1})
        {
            bool const Reported = Mode == PresetMode;
            QCOMPARE(LastLoaded(Mode), Reported ? 7u : 0u);
            QCOMPARE(Get(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {Mode}).toBitArray(),
                     Reported ? Only(48, {0, 30}) : Only(48, {}));
        }
    }

    // A master preset of existing memories follows later saves into its bank
    // slots; a shadow save over a bank-mode slot keeps the bank numbers, and
    // the recall follows the kind of the last save.
    void recallFollowsTheSlotKind()
    {
        TwoScreens();
        SaveMaster(8, 2);
        // Bank slots 3 and 4 are filled only after the master save, which recorded just their
        // numbers. The recall below must therefore read them at recall time to bring back 10 and
        // 40.
        Monitor()->SavePresetToBank(0, 0, 3, All(13), All(129));
        Monitor()->SavePresetToBank(30, 0, 4, All(13), All(129));
        // Marker value: without it the live sources would already be 10 and 40 and the recall
        // would prove nothing.
        Set(xPE_INPUTNUM_Desc, {0, 0, 0}, 1);
        Set(xPE_INPUTNUM_Desc, {30, 0, 0}, 1);
        QVERIFY(MasterPresetMonitorObj->LoadMasterPresetFromBank((8 - 1) * 2 + 0, false));
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {0, 0, 0}), 10);
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {30, 0, 0}), 40);

        Set(xPE_INPUTNUM_Desc, {0, 1, 0}, 60);
        // Narrowing the filter to screen 0 makes the shadow save differ from the earlier bank-mode
        // save in its screens as well as its source.
        Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {0}));
        SaveMaster(8, 4);
        QCOMPARE(Int(xMASTERMEM_BANK_SCREEN_PEMEM_Desc, {8, 30}), 4);
        QCOMPARE(Get(xMASTERMEM_BANK_FILTER_SCREEN_Desc, {8}).toBitArray(), Only(48, {0, 30}));
        Set(xPE_INPUTNUM_Desc, {0, 0, 0}, 1);
        Set(xPE_INPUTNUM_Desc, {30, 0, 0}, 1);
        QVERIFY(MasterPresetMonitorObj->LoadMasterPresetFromBank((8 - 1) * 2 + 0, false));
        // 60 can only come from the shadow slot, as bank slot 3 still holds 10.
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {0, 0, 0}), 60);
        // Screen 30 is still in the bank filter but not in the shadow filter, and the last save
        // was a shadow one, so its marker stays.
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {30, 0, 0}), 1);
        QCOMPARE(Get(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {0}).toBitArray(), Only(48, {0}));
    }

    // The linear index of the recall request names (slot, mode).
    void recallIndexes_data()
    {
        QTest::addColumn<int>("Linear");
        QTest::addColumn<int>("Slot");
        QTest::addColumn<int>("Mode");
        // Slots count from 1 and modes from 0: slot 500 on program is 499 * 2 + 0 = 998, and 999
        // is the last valid index.
        QTest::newRow("slot 1 preview") << 1 << 1 << 1;
        QTest::newRow("slot 500 program") << 998 << 500 << 0;
        QTest::newRow("slot 500 preview") << 999 << 500 << 1;
    }
    void recallIndexes()
    {
        QFETCH(int, Linear);
        QFETCH(int, Slot);
        QFETCH(int, Mode);
        Set(xPE_POSZ_Desc, {47, 0, 0}, 4.0f);
        // Preview gets another value than program, so the 4.0 expected after the recall shows that
        // save mode 3 read program, even when the recall goes to preview.
        Set(xPE_POSZ_Desc, {47, 1, 0}, 5.0f);
        Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {47}));
        SaveMaster(Slot, 3);
        Set(xPE_POSZ_Desc, {47, 0, 0}, 0.0f);
        Set(xPE_POSZ_Desc, {47, 1, 0}, 0.0f);
        // The save has already reported this slot for program; clearing that leaves only what the
        // recall reports.
        xMASTER_PRESET_LAST_LOADED_Desc->ResetVar(VAR_EVT_SRC_INIT);
        CHANGE_RECORDER Recorder({xMASTERMEM_RECALLING_Desc, xSCREENAUXGROUP_UPDATE_ALL_Desc});
        Request(xMASTERMEM_RECALL_Desc, {Slot, Mode});
        QCOMPARE(LastLoaded(Mode), static_cast<unsigned int>(Slot));
        QCOMPARE(LastLoaded(1 - Mode), 0u);
        QCOMPARE(Get(xPE_POSZ_Desc, {47, Mode, 0}).toFloat(), 4.0f);
        // The preset that was not asked for keeps its marker, so a recall writes to one preset
        // only.
        QCOMPARE(Get(xPE_POSZ_Desc, {47, 1 - Mode, 0}).toFloat(), 0.0f);
        // Values are taken at this linear index alone, so a flag raised for another slot or mode
        // would give an empty list and fail.
        QCOMPARE(Recorder.Values(xMASTERMEM_RECALLING_Desc, Linear), QStringList({"true", "false"}));
        QCOMPARE(Recorder.Values(xSCREENAUXGROUP_UPDATE_ALL_Desc), QStringList({"true"}));
    }

    // Unsaved slots and indexes out of range recall nothing.
    void recallRefused()
    {
        // Created before the calls, so that a refused recall is also shown to write nothing to the
        // recorded variables.
        CHANGE_RECORDER Recorder(PresetFixture::Vars());
        // Index 5 is slot 3 on preview, a valid index whose slot is unsaved: it is refused without
        // an error message.
        QVERIFY(!MasterPresetMonitorObj->LoadMasterPresetFromBank(5, false));
        QCOMPARE(ScreenFixture::TakeErrors(), QStringList());
        // The values just outside 0 to 999; unlike the unsaved slot, each of them logs one error.
        for (int Linear : {-1, 1000})
            QVERIFY(!MasterPresetMonitorObj->LoadMasterPresetFromBank(Linear, false));
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.filter("Unable to linearise the Master Preset Mem Slot index").size(), 2);
        QCOMPARE(Recorder.Changes.size(), 0);
    }

    // An empty screen filter still makes a saved master preset that recalls
    // to its end; a screen whose bank slot was erased since keeps its live
    // preset while the others come back.
    void emptyAndErasedScreens()
    {
        Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {}));
        SaveMaster(10, 1);
        QVERIFY(Get(xMASTERMEM_BANK_WAS_SETTED_Desc, {10}).toBool());
        // Saving from preview reports slot 10 for preview only, so the same number on program
        // further down must come from the recall.
        QCOMPARE(LastLoaded(1), 10u);
        CHANGE_RECORDER Recorder({xMASTERMEM_RECALLING_Desc, xSCREENAUXGROUP_UPDATE_ALL_Desc});
        QVERIFY(MasterPresetMonitorObj->LoadMasterPresetFromBank(9 * 2 + 0, false));
        QCOMPARE(Recorder.Values(xMASTERMEM_RECALLING_Desc), QStringList({"true", "false"}));
        QCOMPARE(Recorder.Values(xSCREENAUXGROUP_UPDATE_ALL_Desc), QStringList({"true"}));
        QCOMPARE(LastLoaded(0), 10u);
        QCOMPARE(Get(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {0}).toBitArray(), Only(48, {}));

        TwoScreens();
        SaveMaster(11, 0);
        // Only the screen's bank slot goes; master slot 11 still lists screen 0 and still points
        // to slot 3.
        Request(xPEMEM_BANK_ERASE_Desc, {3});
        Set(xPE_INPUTNUM_Desc, {0, 0, 0}, 2);
        Set(xPE_INPUTNUM_Desc, {30, 0, 0}, 2);
        // Index 20 is slot 11 on program. The recall returns true although one of its two screens
        // has nothing to load.
        QVERIFY(MasterPresetMonitorObj->LoadMasterPresetFromBank(10 * 2 + 0, false));
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {0, 0, 0}), 2);
        QCOMPARE(Int(xPE_INPUTNUM_Desc, {30, 0, 0}), 40);
        // The report follows the screen filter of the master preset, so it includes screen 0 even
        // though its live preset was kept.
        QCOMPARE(Get(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {0}).toBitArray(), Only(48, {0, 30}));
    }

    // A recall through the request rescales to the current screen size; the
    // start-up recall does not.
    void noRescaleFlag_data()
    {
        QTest::addColumn<int>("SaveMode");
        QTest::newRow("bank") << 0;
        QTest::newRow("shadow") << 3;
    }
    void noRescaleFlag()
    {
        QFETCH(int, SaveMode);
        // A fraction shows up both outcomes: unscaled it returns as 100.7, while doubling gives
        // 201.4, which is floored to 201.
        Set(xPE_POSH_Desc, {2, 0, 0}, 100.7f);
        Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {2}));
        Set(xMASTERMEM_SCREEN_PEMEM_Desc, {2}, 50);
        SaveMaster(12, SaveMode);
        Set(xSCREEN_STATUS_SIZE_H_Desc, {2}, 3840);
        Set(xSCREEN_STATUS_MODE_Desc, {2}, 1);
        Set(xPE_POSH_Desc, {2, 0, 0}, 1.0f);
        // The second argument turns rescaling off, so the wider screen set above has no effect on
        // the position.
        QVERIFY(MasterPresetMonitorObj->LoadMasterPresetFromBank(11 * 2, true));
        QCOMPARE(Get(xPE_POSH_Desc, {2, 0, 0}).toFloat(), 100.7f);
        Request(xMASTERMEM_RECALL_Desc, {12, 0});
        QCOMPARE(Get(xPE_POSH_Desc, {2, 0, 0}).toFloat(), 201.0f);
    }

    // Erasing one saved slot resets its own values only; an unsaved slot keeps
    // its label; erase all clears every label.
    void erase()
    {
        TwoScreens();
        SaveMaster(13, 0);
        // Saving slot 13 in both kinds fills its bank and shadow values, so the erase has to reset
        // the two sets.
        SaveMaster(13, 3);
        // Slot 14 is saved last and is therefore the one reported for program. It also shares bank
        // slots 3 and 4 with slot 13, which shows that erasing 13 leaves them usable.
        SaveMaster(14, 0);
        Set(xMASTERMEM_BANK_LABEL_Desc, {13}, "Thirteen");
        Set(xMASTERMEM_BANK_LABEL_Desc, {14}, "Fourteen");
        Set(xMASTERMEM_BANK_LABEL_Desc, {15}, "Unsaved");
        Request(xMASTERMEM_BANK_ERASE_Desc, {15});
        QCOMPARE(Get(xMASTERMEM_BANK_LABEL_Desc, {15}).toString(), QString("Unsaved"));

        Request(xMASTERMEM_BANK_ERASE_Desc, {13});
        QCOMPARE(Get(xMASTERMEM_BANK_WAS_SETTED_Desc, {13}).toBool(), false);
        QCOMPARE(Get(xMASTERMEM_BANK_SHADOW_Desc, {13}).toBool(), false);
        QCOMPARE(Get(xMASTERMEM_BANK_LABEL_Desc, {13}).toString(), QString());
        QCOMPARE(Get(xMASTERMEM_BANK_FILTER_SCREEN_Desc, {13}).toBitArray(), Only(48, {}));
        QCOMPARE(Get(xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc, {13}).toBitArray(), Only(48, {}));
        QCOMPARE(Int(xMASTERMEM_BANK_SCREEN_PEMEM_Desc, {13, 30}), 1);
        QCOMPARE(Int(xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc, {13, 30}), 1);
        // The stored screen presets and the report stay.
        QCOMPARE(Int(xPEMEM_SHADOW_BANK_INPUTNUM_Desc, {48 * 13 + 30, 0}), 40);
        QCOMPARE(Int(xPEMEM_BANK_INPUTNUM_Desc, {4, 0}), 40);
        QCOMPARE(LastLoaded(0), 14u);
        QCOMPARE(Get(xMASTERMEM_BANK_LABEL_Desc, {14}).toString(), QString("Fourteen"));
        QCOMPARE(Int(xMASTERMEM_BANK_SCREEN_PEMEM_Desc, {14, 30}), 4);

        Request(xMASTERMEM_BANK_ERASE_ALL_Desc, {});
        // Slot 15 was never saved but has a label, so the label table is empty only if erase all
        // also covers unsaved slots.
        for (CLASS_VARS *Var : {static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SCREEN_PEMEM_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_FILTER_SCREEN_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_LABEL_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_WAS_SETTED_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_SCREEN_PEMEM_Desc),
                                static_cast<CLASS_VARS *>(xMASTERMEM_BANK_SHADOW_FILTER_SCREEN_Desc)})
            QVERIFY2(Var->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty(), qPrintable(Var->GetVarName()));
        // Erase all leaves the report at 14 although that slot is now empty, and the screen
        // presets in the bank stay as well.
        QCOMPARE(LastLoaded(0), 14u);
        QCOMPARE(Int(xPEMEM_BANK_INPUTNUM_Desc, {4, 0}), 40);
    }

    // A change of group 4's status that swaps program and preview withdraws
    // the report when screen 4 belongs to the master preset on program. A
    // second change follows with screen 4 on program and the report restored:
    // the first change is remembered whether or not it withdrew anything.
    void groupStatusChanges_data()
    {
        QTest::addColumn<bool>("CopyMode");
        QTest::addColumn<bool>("OnProgram");
        // Of the changes listed, 0 to 1 and 1 to 0 swap the presets, while 0 to 2 and 1 to 3 do
        // not. A Second of -1 means that there is no further change.
        QTest::addColumn<int>("First");
        QTest::addColumn<int>("Second");
        // Expected reports: 5 and 6 are the values put in by Report, 0 means withdrawn. In copy
        // mode a swap withdraws program only, so preview keeps 6.
        QTest::addColumn<unsigned int>("Program");
        QTest::addColumn<unsigned int>("Preview");
        QTest::newRow("0 to 2") << false << true << 2 << -1 << 5u << 6u;
        QTest::newRow("0 to 1") << false << true << 1 << -1 << 0u << 0u;
        QTest::newRow("0 to 1 copy mode") << true << true << 1 << -1 << 0u << 6u;
        QTest::newRow("0 to 1 to 3") << false << true << 1 << 3 << 5u << 6u;
        QTest::newRow("not on program, 0 to 1 to 3") << false << false << 1 << 3 << 5u << 6u;
        // If the first change were forgotten, the second would compare 0 with 0, find no swap and
        // leave 5 and 6.
        QTest::newRow("not on program, 0 to 1 to 0") << false << false << 1 << 0 << 0u << 0u;
    }
    void groupStatusChanges()
    {
        QFETCH(bool, CopyMode);
        QFETCH(bool, OnProgram);
        QFETCH(int, First);
        QFETCH(int, Second);
        QFETCH(unsigned int, Program);
        QFETCH(unsigned int, Preview);
        // Puts both reports back and chooses whether screen 4 or an unrelated screen, 40, belongs
        // to the master preset on program.
        auto Report = [](bool Screen4) {
            Set(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {0}, Only(48, {Screen4 ? 4 : 40}));
            Set(xMASTER_PRESET_LAST_LOADED_Desc, {0}, 5u);
            Set(xMASTER_PRESET_LAST_LOADED_Desc, {1}, 6u);
        };
        Set(xSCREENAUXGROUP_PRESET_COPY_MODE_Desc, {4}, CopyMode);
        Set(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {1}, Only(48, {4}));
        Report(OnProgram);
        Set(xSCREENAUXGROUP_STATUS_Desc, {4}, First);
        ScreenFixture::Settle();
        if (Second >= 0)
        {
            // Runs after the first change has settled, so the values checked at the end show the
            // effect of the second change alone.
            Report(true);
            Set(xSCREENAUXGROUP_STATUS_Desc, {4}, Second);
            ScreenFixture::Settle();
        }
        QCOMPARE(LastLoaded(0), Program);
        QCOMPARE(LastLoaded(1), Preview);
        // The report of the screens is never changed by a take.
        QCOMPARE(Get(xMASTER_PRESET_STATUS_SCREENAUX_Desc, {1}).toBitArray(), Only(48, {4}));
    }

    // With the start-up screen mode 1 the end of the configuration bridge
    // recalls the start-up master preset into program, then preview, without
    // rescaling; it happens once.
    void startupRecall()
    {
        CLASS_SIGNAL_SYNCHRO_MOC_FINISH Synchro(nullptr);
        Set(xPE_POSH_Desc, {5, 0, 0}, 100.7f);
        Set(xMASTERMEM_FILTER_SCREEN_Desc, {}, Only(48, {5}));
        Set(xMASTERMEM_SCREEN_PEMEM_Desc, {5}, 70);
        SaveMaster(3, 0);
        // The width changes after the save, so a rescaling recall would give a position other than
        // 100.7.
        Set(xSCREEN_STATUS_SIZE_H_Desc, {5}, 3840);
        Set(xSCREEN_STATUS_MODE_Desc, {5}, 1);
        Set(xPE_POSH_Desc, {5, 0, 0}, 1.0f);
        // The save reported slot 3 for program; with that cleared, the start-up recall shows up as
        // a change on both modes.
        xMASTER_PRESET_LAST_LOADED_Desc->ResetVar(VAR_EVT_SRC_INIT);
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, 1);
        Set(xSTARTUP_MEM_SCREEN_MASTERMEM_Desc, {}, 3);
        ScreenFixture::Settle();
        CHANGE_RECORDER Recorder({xMASTER_PRESET_LAST_LOADED_Desc});
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, true);
        ScreenFixture::Settle();
        QCOMPARE(Recorder.Values(xMASTER_PRESET_LAST_LOADED_Desc, 0), QStringList({"3"}));
        QCOMPARE(Recorder.Values(xMASTER_PRESET_LAST_LOADED_Desc, 1), QStringList({"3"}));
        // Linear index 0 is program, so this checks that program is loaded before preview.
        QCOMPARE(Recorder.Changes.first().LinearIndex, 0);
        QCOMPARE(Get(xPE_POSH_Desc, {5, 0, 0}).toFloat(), 100.7f);
        QCOMPARE(Get(xPE_POSH_Desc, {5, 1, 0}).toFloat(), 100.7f);

        // Lowers and raises the flag again with the start-up mode still 1; the report staying at 0
        // shows that no second recall took place.
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, false);
        xMASTER_PRESET_LAST_LOADED_Desc->ResetVar(VAR_EVT_SRC_INIT);
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, true);
        ScreenFixture::Settle();
        QCOMPARE(LastLoaded(0), 0u);
        Set(nPRECONFIG_BRIDGE_DONE_Desc, {}, false);
        Set(xSTARTUP_MEM_SCREEN_MODE_Desc, {}, 0);
        ScreenFixture::Settle();
    }
};

DRX_TEST(TestMasterPresets)
#include "tst_master_presets.moc"
