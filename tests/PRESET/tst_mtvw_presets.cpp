/*
 * Saves multiviewer layouts into bank slots, recalls them onto an output and erases them, checking
 * after each request which variables changed and to what. A test first puts a layout and its
 * options into the live variables, then sends a save, recall or erase request or calls the monitor
 * directly, then reads the bank or live variables back. Change recorders catch writes that should
 * not happen, so they are created just before the step they watch. The variables are shared by the
 * whole process, which is why they are reset before each test.
 */
#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/PRESET_ClassMtvwPresetMonitor.h"

#include "catalogue/CATALOGUE_External.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

namespace
{
using PresetFixture::Get;
using PresetFixture::Only;
using PresetFixture::Request;
using PresetFixture::Set;

// The seven live variables watched while a recall runs; a change recorder on them shows which
// categories the recall touched.
QList<CLASS_VARS *> LiveVars()
{
    return {xMTVW_WIDGET_ENABLE_Desc, xMTVW_WIDGET_SOURCE_Desc, xMTVW_WIDGET_POSH_Desc,    xMTVW_WIDGET_POSV_Desc,
            xMTVW_WIDGET_SIZEH_Desc,  xMTVW_WIDGET_SIZEV_Desc,  xMTVW_WIDGET_SHOW_OSD_Desc};
}

// Everything stored per slot, with the slot as first index. The save filter and the autoscale
// option are not listed, so erase() can ask for zero stored entries here while those two keep
// their values.
QList<CLASS_VARS *> BankVars()
{
    return {xMTVW_BANK_WIDGET_ENABLE_Desc,         xMTVW_BANK_WIDGET_SOURCE_Desc, xMTVW_BANK_WIDGET_POSH_Desc,
            xMTVW_BANK_WIDGET_POSV_Desc,           xMTVW_BANK_WIDGET_SIZEH_Desc,  xMTVW_BANK_WIDGET_SIZEV_Desc,
            xMTVW_BANK_WIDGET_SHOW_OSD_Desc,       xMTVW_BANK_OUTPUT_SIZEH_Desc,  xMTVW_BANK_OUTPUT_SIZEV_Desc,
            xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc, xMTVW_BANK_LABEL_Desc,         xMTVW_BANK_WAS_SETTED_Desc};
}

// A set drops order and repeats: a variable written for several widgets counts once, so the
// comparison tells which variables changed, not how often.
QSet<QString> Names(CHANGE_RECORDER const &Recorder)
{
    QSet<QString> Result;
    for (CHANGE_RECORDER::CHANGE const &Change : Recorder.Changes)
        Result << Change.Var->GetVarName();
    return Result;
}

// Widget 2 of output 0 as the multiviewer shows it.
void Layout(int Output, int Widget, int PosH, int PosV, int SizeH, int SizeV)
{
    // Enable, position and size go to the status variables, source and OSD to the command
    // variables, because a save takes each value from that side. Setting the other side would
    // leave the saved slot without the layout.
    Set(xMTVW_WIDGET_STATUS_ENABLE_Desc, {Output, Widget}, true);
    Set(xMTVW_WIDGET_SOURCE_Desc, {Output, Widget}, 5);
    Set(xMTVW_WIDGET_SHOW_OSD_Desc, {Output, Widget}, 1);
    Set(xMTVW_WIDGET_STATUS_POSH_Desc, {Output, Widget}, PosH);
    Set(xMTVW_WIDGET_STATUS_POSV_Desc, {Output, Widget}, PosV);
    Set(xMTVW_WIDGET_STATUS_SIZEH_Desc, {Output, Widget}, SizeH);
    Set(xMTVW_WIDGET_STATUS_SIZEV_Desc, {Output, Widget}, SizeV);
}
}

// The multiviewer preset manager in the test process.
class TestMtvwPresets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row, so a row
    // never sees the slots or options left by the one before.
    void init() { PresetFixture::Reset(); }

    // Saved from output 0 with POS_SIZE only, recalled onto output 1: only
    // positions and sizes are written; the save reads the applied layout
    // (status) for enable, position and size, the commands for the rest.
    void saveAndRecallByCategory()
    {
        Layout(0, 2, 100, 50, 640, 360);
        // Three category bits with only bit 0 set, so the source is left out of the slot: it is 5
        // on the output, yet the bank is expected to still read 0 below.
        Set(xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc, {}, Only(3, {0}));
        Set(xMONITORING_STATUS_SIZE_H_Desc, {0}, 1280);
        // A save is indexed by output then slot, here output 0 into slot 7; the recall below is
        // indexed the other way round, slot 7 onto output 1.
        Request(xMTVW_BANK_SAVE_Desc, {0, 7});
        QCOMPARE(Get(xMTVW_BANK_WIDGET_POSH_Desc, {7, 2}).toInt(), 100);
        QCOMPARE(Get(xMTVW_BANK_WIDGET_SIZEV_Desc, {7, 2}).toInt(), 360);
        QCOMPARE(Get(xMTVW_BANK_WIDGET_SOURCE_Desc, {7, 2}).toInt(), 0);
        QCOMPARE(Get(xMTVW_BANK_OUTPUT_SIZEH_Desc, {7}).toInt(), 1280);
        QCOMPARE(Get(xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc, {7}).toBitArray(), Only(3, {0}));
        QVERIFY(Get(xMTVW_BANK_WAS_SETTED_Desc, {7}).toBool());

        // Created after the save, so it holds only the writes of the recall.
        CHANGE_RECORDER Recorder(LiveVars());
        Request(xMTVW_BANK_RECALL_Desc, {7, 1});
        QCOMPARE(Names(Recorder),
                 QSet<QString>({"xMTVW_WIDGET_POSH", "xMTVW_WIDGET_POSV", "xMTVW_WIDGET_SIZEH", "xMTVW_WIDGET_SIZEV"}));
        QCOMPARE(Get(xMTVW_WIDGET_POSH_Desc, {1, 2}).toInt(), 100);
        QCOMPARE(Get(xMTVW_WIDGET_SIZEH_Desc, {1, 2}).toInt(), 640);

        // Saved again with ENABLED and OSD: the recall restores those only.
        Set(xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc, {}, Only(3, {1, 2}));
        Request(xMTVW_BANK_SAVE_Desc, {0, 7});
        // 11 differs from the 100 that the first save stored, so a recall that still wrote
        // positions would show up in the last check.
        Set(xMTVW_WIDGET_POSH_Desc, {1, 2}, 11);
        Request(xMTVW_BANK_RECALL_Desc, {7, 1});
        QCOMPARE(Get(xMTVW_WIDGET_SOURCE_Desc, {1, 2}).toInt(), 5);
        QCOMPARE(Get(xMTVW_WIDGET_ENABLE_Desc, {1, 2}).toBool(), true);
        QCOMPARE(Get(xMTVW_WIDGET_SHOW_OSD_Desc, {1, 2}).toInt(), 1);
        QCOMPARE(Get(xMTVW_WIDGET_POSH_Desc, {1, 2}).toInt(), 11);
    }

    // Autoscale on: positions and sizes follow the output size, truncated;
    // what the live range refuses keeps the live value. The start-up recall
    // never rescales.
    void recallRescales_data()
    {
        // The expected numbers fit a layout saved at 1920 x 1080. For 1280 x 720, a width of 500
        // becomes 500 * 1280 / 1920 = 333 and a height of 200 becomes 200 * 720 / 1080 = 133.
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<QList<int>>("Saved");
        QTest::addColumn<QList<int>>("Expected");
        // (posh, posv, sizeh, sizev); the live values before are (1, 2, 170, 95).
        QTest::newRow("x2") << 3840 << 2160 << QList<int>({100, 50, 640, 360}) << QList<int>({200, 100, 1280, 720});
        // 20000 doubles to 40000, which the live range refuses, so the position stays at 1 while
        // the three other values are scaled and written.
        QTest::newRow("x2 refused") << 3840 << 2160 << QList<int>({20000, 50, 640, 360})
                                    << QList<int>({1, 100, 1280, 720});
        QTest::newRow("x2/3") << 1280 << 720 << QList<int>({0, 0, 500, 200}) << QList<int>({0, 0, 333, 133});
        // 200 scales to 133 and 120 to 80; both are refused, so the size stays at 170 x 95. Each
        // value is refused alone, and the two positions of 0 are still written.
        QTest::newRow("x2/3 refused") << 1280 << 720 << QList<int>({0, 0, 200, 120}) << QList<int>({0, 0, 170, 95});
    }
    void recallRescales()
    {
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(QList<int>, Saved);
        QFETCH(QList<int>, Expected);
        Layout(0, 63, Saved.at(0), Saved.at(1), Saved.at(2), Saved.at(3));
        Request(xMTVW_BANK_SAVE_Desc, {0, 50});
        QList<CLASS_VARS *> const Geometry{xMTVW_WIDGET_POSH_Desc, xMTVW_WIDGET_POSV_Desc, xMTVW_WIDGET_SIZEH_Desc,
                                           xMTVW_WIDGET_SIZEV_Desc};
        QList<int> const Before{1, 2, 170, 95};
        // Puts known values back before each of the two recalls, so a value that was refused can
        // be told from one that was written.
        auto Reset = [&]() {
            for (int I = 0; I < 4; ++I)
                Set(Geometry.at(I), {1, 63}, Before.at(I));
        };
        auto Current = [&]() {
            QList<int> Values;
            for (CLASS_VARS *Var : Geometry)
                Values << Get(Var, {1, 63}).toInt();
            return Values;
        };
        Set(xMONITORING_STATUS_SIZE_H_Desc, {1}, Width);
        Set(xMONITORING_STATUS_SIZE_V_Desc, {1}, Height);
        Set(xMTVW_BANK_AUTOSCALE_Desc, {}, true);

        Reset();
        // The direct call takes the output first and then the slot, and its last argument marks
        // the start-up recall. Autoscale is already on here, so unchanged sizes show that this
        // flag overrides it.
        QVERIFY(MtvwPresetMonitorObj->LoadMtvwPresetFromBank(1, 50, true));
        QList<int> Unscaled = Saved;
        // Unscaled values can be out of the live range too; for those the value set by Reset() is
        // expected. The limits are read from the variables instead of being repeated here.
        for (int I = 0; I < 4; ++I)
            if (Unscaled.at(I) > Geometry.at(I)->GetMaxValue().toInt() ||
                Unscaled.at(I) < Geometry.at(I)->GetMinValue().toInt())
                Unscaled[I] = Before.at(I);
        QCOMPARE(Current(), Unscaled);

        Reset();
        Request(xMTVW_BANK_RECALL_Desc, {50, 1});
        QCOMPARE(Current(), Expected);
        // Takes out the errors gathered during the recalls, so they are not left for a later
        // check.
        ScreenFixture::TakeErrors();
    }

    // Nothing is written for an empty save filter, a free slot or a slot
    // saved with no category; a stored output size of 0 divides by 1.
    void refusedAndEdgeSlots()
    {
        // Watches the bank from before the save, so that even one write to any slot by the refused
        // save is counted.
        CHANGE_RECORDER Bank(BankVars());
        Set(xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc, {}, Only(3, {}));
        Request(xMTVW_BANK_SAVE_Desc, {1, 3});
        QCOMPARE(Bank.Changes.size(), 0);
        QVERIFY(!MtvwPresetMonitorObj->LoadMtvwPresetFromBank(0, 3, false));

        // Marks slot 4 as saved by hand, without a save request, to get a slot that is in use but
        // has no category.
        Set(xMTVW_BANK_WAS_SETTED_Desc, {4}, true);
        Set(xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc, {4}, Only(3, {}));
        CHANGE_RECORDER Live(LiveVars());
        QVERIFY(!MtvwPresetMonitorObj->LoadMtvwPresetFromBank(0, 4, false));
        QCOMPARE(Live.Changes.size(), 0);

        Set(xMTVW_BANK_FILTER_CATEGORY_SAVED_Desc, {4}, Only(3, {0}));
        // With a stored width of 0 the divisor becomes 1: position 2 on an output 100 wide gives 2
        // * 100 / 1 = 200.
        Set(xMTVW_BANK_OUTPUT_SIZEH_Desc, {4}, 0);
        Set(xMTVW_BANK_WIDGET_POSH_Desc, {4, 0}, 2);
        Set(xMONITORING_STATUS_SIZE_H_Desc, {0}, 100);
        Set(xMTVW_BANK_AUTOSCALE_Desc, {}, true);
        QVERIFY(MtvwPresetMonitorObj->LoadMtvwPresetFromBank(0, 4, false));
        QCOMPARE(Get(xMTVW_WIDGET_POSH_Desc, {0, 0}).toInt(), 200);
    }

    // An erase frees the slot and clears its label; erase all returns every
    // slot to its defaults and keeps the save filter and the autoscale option.
    void erase()
    {
        Layout(1, 0, 10, 20, 400, 300);
        Request(xMTVW_BANK_SAVE_Desc, {1, 1});
        Request(xMTVW_BANK_SAVE_Desc, {1, 2});
        Set(xMTVW_BANK_LABEL_Desc, {1}, "One");
        // Slot 3 gets a label but is never saved, so erase all has to clear slots that are not
        // marked as saved as well.
        Set(xMTVW_BANK_LABEL_Desc, {3}, "Three");
        Request(xMTVW_BANK_ERASE_Desc, {1});
        // Looks at each stored entry that differs from its default and turns its linear index back
        // into separate indexes. The first of them is the slot, so none may be 1 after slot 1 was
        // erased; entries of slots 2 and 3 are allowed.
        for (CLASS_VARS *Var : BankVars())
            for (int Linear : Var->GetAllLinearIndexDifferentsFromDefault(QString()))
            {
                QList<int> Index;
                Var->GetIndexInList(Linear, Index);
                QVERIFY2(Index.first() != 1, qPrintable(Var->GetVarName()));
            }
        QVERIFY(Get(xMTVW_BANK_WAS_SETTED_Desc, {2}).toBool());

        // Both options are moved to known values first, so that the checks after erase all can
        // tell whether they were kept.
        Set(xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc, {}, Only(3, {1}));
        Set(xMTVW_BANK_AUTOSCALE_Desc, {}, true);
        Request(xMTVW_BANK_ERASE_ALL_Desc, {});
        QCOMPARE(PresetFixture::StoredEntries(BankVars()), 0);
        QCOMPARE(Get(xMTVW_BANK_SAVE_FILTER_CATEGORY_Desc, {}).toBitArray(), Only(3, {1}));
        QVERIFY(Get(xMTVW_BANK_AUTOSCALE_Desc, {}).toBool());
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }
};

// The moc output is included below because a class with Q_OBJECT is declared in this source file.
DRX_TEST(TestMtvwPresets)
#include "tst_mtvw_presets.moc"
