#include "drxtest.h"
#include "input_fixture.h"

#include "INPUT/INPUT_ClassInputSetting.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

#include <QSignalSpy>

namespace
{
QStringList const &F()
{
    return VAR_EVT_SRC_FACTORY;
}
QStringList const &I()
{
    return VAR_EVT_SRC_INTERNAL;
}

_FORMAT_PARAMETERS Hd1080p60()
{
    return *SMPTEGetFormatParameters(SMPTE_FORMAT_33);
}

int Slot(int Input)
{
    return xSIG_SLOTNUMBER_Desc->LinearGetVarSigned(I(), Input);
}
int Brightness(int Input)
{
    return xSET_BRIGHTNESS_Desc->LinearGetVarSigned(I(), Input);
}
int MemBrightness(int Memory)
{
    return xSETMEM_BRIGHTNESS_Desc->GetVarSigned(I(), {Memory});
}
bool Valid(int Memory)
{
    return xSETMEM_IS_VALID_Desc->GetBool(I(), {Memory});
}
quint32 Stamp(int Memory)
{
    return xSETMEM_AGE_LAST_USED_Desc->GetVarUnsigned(I(), {Memory});
}
quint32 Uses(int Memory)
{
    return xSETMEM_AGE_COUNTER_Desc->GetVarUnsigned(I(), {Memory});
}
void SetStamp(int Memory, quint32 Value)
{
    xSETMEM_AGE_LAST_USED_Desc->SetVarUnsigned(F(), Value, {Memory});
}
void SetUses(int Memory, quint32 Value)
{
    xSETMEM_AGE_COUNTER_Desc->SetVarUnsigned(F(), Value, {Memory});
}
void SetBrightness(int Input, int Value)
{
    xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), Value, Input);
}

// Input 3 receives 1080p at 60 Hz and its settings are saved into memory
// Memory with brightness Value (input 3 then detached and back at its defaults).
void MemoryOf3(CLASS_INPUT_SETTING &S, int Memory, int Value)
{
    InputFixture_Signal(3, Hd1080p60());
    SetBrightness(3, Value);
    S.SaveInputToMem(3, Memory);
    xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(I(), 0, 3);
    CLASS_INPUT_SETTING::ResetInputSetting(3);
}

// Shifts a stored identity field of a memory by Delta.
void Shift(CLASS_VARS *Field, int Memory, int Delta)
{
    InputFixture_Write(Field, Field->Get(I(), {Memory}).toLongLong() + Delta, Memory - 1);
}

// The 38 pairs of live settings and memory twins, found by name in the catalogue.
QList<QPair<CLASS_VARS *, CLASS_VARS *>> SettingPairs()
{
    static QStringList const NotSettings{"ID_", "AGE_", "IS_VALID", "LABEL", "DELETE_ALL"};
    QList<QPair<CLASS_VARS *, CLASS_VARS *>> Pairs;
    for (CLASS_VARS *Mem : VAR_EXT_Desc_List)
    {
        QString const Name = Mem->GetVarName();
        if (!Name.startsWith("xSETMEM_"))
            continue;
        QString const Rest = Name.mid(8);
        if (std::any_of(NotSettings.begin(), NotSettings.end(), [&](QString const &P) { return Rest.startsWith(P); }))
            continue;
        Pairs.append(qMakePair(InputFixture_Var("xSET_" + Rest), Mem));
    }
    return Pairs;
}
}

// The setting memories: the fit test and its tolerances, the best-match
// score and its ties, saves and loads, and the choice of a free memory.
class TestSettingMemories : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InputFixture_Start(); }
    void init() { InputFixture_Start(); }

    void tolerances_data()
    {
        QTest::addColumn<int>("VSync");
        QTest::addColumn<int>("FieldRate");
        QTest::addColumn<int>("LineRate");
        QTest::addColumn<bool>("Fits");
        QTest::newRow("identical") << 0 << 0 << 0 << true;
        QTest::newRow("all at their edges") << 1 << 20 << 50 << true;
        QTest::newRow("all at their edges, below") << -1 << -20 << -50 << true;
        QTest::newRow("vsync 2") << 2 << 0 << 0 << false;
        QTest::newRow("field 21") << 0 << 21 << 0 << false;
        QTest::newRow("field -21") << 0 << -21 << 0 << false;
        QTest::newRow("line 51") << 0 << 0 << 51 << false;
        QTest::newRow("line -51") << 0 << 0 << -51 << false;
    }
    // A memory of source number 0 made on the same input plug is loaded when
    // the measured timing lies within 1 line, 20 mHz and 50 Hz of it.
    void tolerances()
    {
        QFETCH(int, VSync);
        QFETCH(int, FieldRate);
        QFETCH(int, LineRate);
        QFETCH(bool, Fits);
        CLASS_INPUT_SETTING S(nullptr);
        MemoryOf3(S, 5, 140);
        Shift(xSETMEM_ID_VSYNC_SIZE_Desc, 5, VSync);
        Shift(xSETMEM_ID_FREQ_FIELD_Desc, 5, FieldRate);
        Shift(xSETMEM_ID_FREQ_LINE_Desc, 5, LineRate);
        QCOMPARE(DoesSlotFitMandatories(5, 3), Fits);
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), Fits ? 5 : 0);
        QCOMPARE(Brightness(3), Fits ? 140 : 128);
        // Nothing fitting and the settings at their defaults: no memory is made.
        QCOMPARE(Valid(1), false);
    }

    void sourceNumbers_data()
    {
        QTest::addColumn<int>("MemorySource");
        QTest::addColumn<int>("Input");
        QTest::addColumn<int>("InputSource");
        QTest::addColumn<bool>("OtherTiming");
        QTest::addColumn<bool>("Fits");
        QTest::newRow("source 0, same input") << 0 << 3 << 0 << false << true;
        QTest::newRow("source 0, other input") << 0 << 4 << 0 << false << false;
        QTest::newRow("source 17 follows to input 4") << 17 << 4 << 17 << true << true;
        QTest::newRow("source 17, input source 0") << 17 << 3 << 0 << false << false;
        QTest::newRow("source 0, input source 17") << 0 << 3 << 17 << false << false;
        QTest::newRow("source 17, input source 18") << 17 << 4 << 18 << false << false;
    }
    void sourceNumbers()
    {
        QFETCH(int, MemorySource);
        QFETCH(int, Input);
        QFETCH(int, InputSource);
        QFETCH(bool, OtherTiming);
        QFETCH(bool, Fits);
        CLASS_INPUT_SETTING S(nullptr);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), MemorySource, 3);
        MemoryOf3(S, 8, 150);
        _FORMAT_PARAMETERS Timing = Hd1080p60();
        if (OtherTiming)
            Timing = *SMPTEGetFormatParameters(SMPTE_FORMAT_15); // 720p: every timing differs
        InputFixture_Signal(Input, Timing);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), InputSource, Input);
        QCOMPARE(DoesSlotFitMandatories(8, Input), Fits);
        // The plug type and polarities count for every source number.
        if (Fits)
        {
            xIN_PLUG_TYPE_Desc->LinearSetVarSigned(F(), 2, Input);
            QCOMPARE(DoesSlotFitMandatories(8, Input), false);
        }
    }

    // The score ranks fitting memories; a tie goes to the higher memory
    // unless its stamp lies 1 to 21 above the use clock.
    void bestMatch_data()
    {
        QTest::addColumn<int>("LineOffA"); // memory 4
        QTest::addColumn<int>("VSyncOffA");
        QTest::addColumn<int>("LineOffB"); // memory 9
        QTest::addColumn<int>("VSyncOffB");
        QTest::addColumn<int>("StampAboveB"); // stamp of memory 9 - clock; 0: below
        QTest::addColumn<int>("Loaded");
        QTest::newRow("tie") << 3 << 0 << 3 << 0 << 0 << 9;
        QTest::newRow("0 against 1") << 0 << 0 << 1 << 0 << 0 << 4;
        QTest::newRow("1 against 0") << 1 << 0 << 0 << 0 << 0 << 9;
        QTest::newRow("vsync weighs 8 against 7") << 0 << 1 << 7 << 0 << 0 << 9;
        QTest::newRow("stamp 1 above") << 0 << 0 << 0 << 0 << 1 << 4;
        QTest::newRow("stamp 21 above") << 0 << 0 << 0 << 0 << 21 << 4;
        QTest::newRow("stamp 22 above") << 0 << 0 << 0 << 0 << 22 << 9;
    }
    void bestMatch()
    {
        QFETCH(int, LineOffA);
        QFETCH(int, VSyncOffA);
        QFETCH(int, LineOffB);
        QFETCH(int, VSyncOffB);
        QFETCH(int, StampAboveB);
        QFETCH(int, Loaded);
        CLASS_INPUT_SETTING S(nullptr);
        MemoryOf3(S, 4, 140);
        MemoryOf3(S, 9, 160);
        Shift(xSETMEM_ID_FREQ_LINE_Desc, 4, LineOffA);
        Shift(xSETMEM_ID_VSYNC_SIZE_Desc, 4, VSyncOffA);
        Shift(xSETMEM_ID_FREQ_LINE_Desc, 9, LineOffB);
        Shift(xSETMEM_ID_VSYNC_SIZE_Desc, 9, VSyncOffB);
        if (StampAboveB > 0)
            SetStamp(9, S.AgeLastUsed() + quint32(StampAboveB));
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), Loaded);
        QCOMPARE(Brightness(3), Loaded == 4 ? 140 : 160);
    }

    // With a source number the timings do not decide the fit, but still rank.
    void sourceNumberRanksByTiming()
    {
        CLASS_INPUT_SETTING S(nullptr);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 17, 3);
        MemoryOf3(S, 2, 140);
        MemoryOf3(S, 6, 160);
        Shift(xSETMEM_ID_FREQ_LINE_Desc, 2, 10);
        Shift(xSETMEM_ID_FREQ_LINE_Desc, 6, 5000);
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), 2);
    }

    // A save copies every setting and the identity, and stamps the memory;
    // a load copies them back, and counts.
    void saveAndLoad()
    {
        CLASS_INPUT_SETTING S(nullptr);
        InputFixture_Signal(0, Hd1080p60());
        xSETMEM_IS_VALID_Desc->SetBool(F(), true, {1});
        xSETMEM_AGE_LAST_USED_Desc->SetVarUnsigned(F(), 41, {1});
        CLASS_INPUT_SETTING Restarted(nullptr);
        QCOMPARE(Restarted.AgeLastUsed(), 41u); // the clock goes on from the stored stamps

        // Every live setting away from its default: its maximum, or the other truth value.
        QList<QPair<CLASS_VARS *, CLASS_VARS *>> const Pairs = SettingPairs();
        QCOMPARE(Pairs.size(), 38);
        for (auto const &Pair : Pairs)
        {
            QVERIFY2(Pair.first != nullptr, qPrintable(Pair.second->GetVarName()));
            QVariant const Default = Pair.first->LinearGetDefaultValue(0);
            QVariant const Other =
                Default.type() == QVariant::Bool ? QVariant(!Default.toBool()) : Pair.first->GetMaxValue();
            InputFixture_Write(Pair.first, Other, 0);
        }
        QCOMPARE(xSET_LUMA_REFERENCE_Desc->LinearGetVarSigned(I(), 0), 1023);
        QVERIFY(DoesInputSettingDifferFromDefault(0));
        Restarted.FindSlotForInput(0);
        // Memory 1 is taken: the lowest free one receives the input.
        QCOMPARE(Slot(0), 2);
        QCOMPARE(Valid(2), true);
        QCOMPARE(Uses(2), 1u);
        QCOMPARE(Stamp(2), 42u);
        for (auto const &Pair : Pairs)
            QCOMPARE(Pair.second->LinearGet(I(), 1).toString() + " " + Pair.second->GetVarName(),
                     Pair.first->LinearGet(I(), 0).toString() + " " + Pair.second->GetVarName());
        QCOMPARE(xSETMEM_ID_FREQ_FIELD_Desc->GetVarUnsigned(I(), {2}), 60000u);
        QCOMPARE(xSETMEM_ID_FREQ_LINE_Desc->GetVarUnsigned(I(), {2}), 67500u);
        QCOMPARE(xSETMEM_ID_VSYNC_SIZE_Desc->GetVarSigned(I(), {2}), 5);
        QCOMPARE(xSETMEM_ID_HSYNC_SIZE_Desc->GetVarSigned(I(), {2}), 44);
        QCOMPARE(xSETMEM_ID_CREATOR_INPUT_Desc->GetVarSigned(I(), {2}), 0);
        QCOMPARE(xSETMEM_ID_DYNAMIC_RANGE_NIT_LEVEL_Desc->GetVarSigned(I(), {2}), 1);

        // Loaded twice: two more uses, stamped by the clock, an update each time.
        xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(I(), 0, 0);
        CLASS_INPUT_SETTING::ResetInputSetting(0);
        QSignalSpy Updates(xSET_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Restarted.LoadMemToInput(2, 0);
        Restarted.LoadMemToInput(2, 0);
        QCOMPARE(Uses(2), 3u);
        QCOMPARE(Stamp(2), 44u);
        QCOMPARE(Restarted.AgeLastUsed(), 44u);
        QCOMPARE(Updates.count(), 2);
        for (auto const &Pair : Pairs)
            QCOMPARE(Pair.first->LinearGet(I(), 0).toString() + " " + Pair.first->GetVarName(),
                     Pair.second->LinearGet(I(), 1).toString() + " " + Pair.first->GetVarName());
        QCOMPARE(Slot(0), 2);
    }

    // Loading another memory after a source change writes nothing into the
    // memory used before.
    void detachedBeforeTheSearch()
    {
        CLASS_INPUT_SETTING S(nullptr);
        MemoryOf3(S, 12, 140);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 17, 3);
        MemoryOf3(S, 30, 170);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 0, 3);
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), 12);
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 17, 3);
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), 30);
        QCOMPARE(Brightness(3), 170);
        QCOMPARE(MemBrightness(12), 140);
        // Nothing fits, settings at their defaults: no memory.
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 18, 3);
        CLASS_INPUT_SETTING::ResetInputSetting(3);
        QCOMPARE(MemBrightness(30), 128); // the reset reached the memory in use
        S.FindSlotForInput(3);
        QCOMPARE(Slot(3), 0);
        QVERIFY(!Valid(1));
    }

    // All 200 in use: ages far apart decide, a much more recently used memory
    // with fewer uses displaces an older candidate.
    void eviction()
    {
        for (int Memory = 1; Memory <= 200; ++Memory)
        {
            xSETMEM_IS_VALID_Desc->SetBool(F(), true, {Memory});
            SetStamp(Memory, 1000);
            SetUses(Memory, 3);
            xSETMEM_ID_SOURCE_Desc->SetVarSigned(F(), 999, {Memory}); // fits no input
        }
        quint32 const Stamps[] = {990, 900, 905, 985};
        quint32 const Counts[] = {5, 50, 1, 0};
        for (int Memory = 1; Memory <= 4; ++Memory)
        {
            SetStamp(Memory, Stamps[Memory - 1]);
            SetUses(Memory, Counts[Memory - 1]);
        }
        xSETMEM_LABEL_Desc->SetString(F(), "Lectern", {4});
        CLASS_INPUT_SETTING S(nullptr);
        QCOMPARE(S.AgeLastUsed(), 1000u);
        InputFixture_Signal(0, Hd1080p60());
        SetBrightness(0, 129);
        S.AttributeFreeSlot(0);
        QCOMPARE(Slot(0), 4);
        QCOMPARE(Valid(4), true);
        QCOMPARE(MemBrightness(4), 129);
        QCOMPARE(Uses(4), 1u);
        QCOMPARE(Stamp(4), 1001u);
        QCOMPARE(xSETMEM_LABEL_Desc->GetStringValue(I(), {4}), QString("Lectern"));

        // A free memory is taken as it is, even when a valid one is older.
        xSETMEM_IS_VALID_Desc->SetBool(F(), false, {7});
        SetStamp(7, 1001);
        QSignalSpy Writes(xSETMEM_IS_VALID_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QCOMPARE(S.GetFreeSlot(), 7);
        QCOMPARE(Writes.count(), 0);
    }

    // The memory's luma reference holds the whole live range.
    void lumaReferenceRange()
    {
        CLASS_INPUT_SETTING S(nullptr);
        InputFixture_Signal(0, Hd1080p60());
        xSET_LUMA_REFERENCE_Desc->LinearSetVarSigned(F(), 700, 0);
        S.AttributeFreeSlot(0);
        QCOMPARE(Slot(0), 1);
        QCOMPARE(xSETMEM_LUMA_REFERENCE_Desc->GetVarSigned(I(), {1}), 700);
        xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(I(), 0, 0);
        CLASS_INPUT_SETTING::ResetInputSetting(0);
        S.FindSlotForInput(0);
        QCOMPARE(xSET_LUMA_REFERENCE_Desc->LinearGetVarSigned(I(), 0), 700);
    }

    // Memory numbers outside 1..200: traced, nothing written.
    void memoryOutOfRange()
    {
        CLASS_INPUT_SETTING S(nullptr);
        InputFixture_Signal(0, Hd1080p60());
        SetBrightness(0, 129);
        InputFixture_TakeErrors();
        QCOMPARE(DoesSlotFitMandatories(0, 0), false);
        S.SaveInputToMem(0, 201);
        S.LoadMemToInput(0, 0);
        QCOMPARE(Slot(0), 0);
        QCOMPARE(Brightness(0), 129);
        QStringList const Errors = InputFixture_TakeErrors().filter("INPUT/INPUT_ClassInputSetting");
        QCOMPARE(Errors.size(), 3);
        QVERIFY2(Errors.at(0).startsWith("INPUT/INPUT_ClassInputSetting DoesSlotFitMandatories() Line "),
                 qPrintable(Errors.at(0)));
        QVERIFY(Errors.at(0).endsWith(" Failed to convert idex for slot 0"));
        QVERIFY(Errors.at(1).startsWith("INPUT/INPUT_ClassInputSetting SaveInputToMem() Line "));
        QVERIFY(Errors.at(1).endsWith(" Unable to linearise the setting memory index"));
        QVERIFY(Errors.at(2).startsWith("INPUT/INPUT_ClassInputSetting LoadMemToInput() Line "));
    }
};

DRX_TEST(TestSettingMemories)
#include "tst_setting_memories.moc"
