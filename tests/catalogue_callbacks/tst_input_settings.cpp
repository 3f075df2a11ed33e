#include "drxtest.h"

#include "cb_fixture.h"

#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Flags.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "VARSMANAGER/VARSMANAGER_CallBack_Extern.h"
#include "catalogue/CATALOGUE_Indexes.h"
#include "catalogue/callbacks/VAR_EXT_CallbackHelpers.h"
#include "catalogue/callbacks/VAR_EXT_CallbackTable.h"

#include <QSignalSpy>

namespace
{
QString const Ext = QStringLiteral("VAR_TYPE_EXTERNAL");

// The flag words of the catalogue rows the variables stand in for.
constexpr unsigned int Status = VAR_FLAG_COMPARE | VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL |
                                VAR_FLAG_READ_EXTERN | VAR_FLAG_RESERVED_7 | VAR_FLAG_RESERVED_8;
// Leaves out VAR_FLAG_WRITE_EXTERN, so the tests fill these rows with internal writes.
constexpr unsigned int LoggedStatus = Status | VAR_FLAG_LOG_INFO;
// Accepts client writes but has no VAR_FLAG_COMPARE, so writing the value already held is
// signalled again.
constexpr unsigned int Request = VAR_FLAG_READ_INTERNAL | VAR_FLAG_WRITE_INTERNAL | VAR_FLAG_READ_EXTERN |
                                 VAR_FLAG_WRITE_EXTERN | VAR_FLAG_READ_COM_INTERN | VAR_FLAG_RESERVED_7 |
                                 VAR_FLAG_RESERVED_8 | VAR_FLAG_MOC;
constexpr unsigned int Command = Request | VAR_FLAG_LOG_INFO;
// The compare flag drops equal values. Brightness has it and signals twice in the shared-slot
// case; luma invert uses Command and signals three times.
constexpr unsigned int Setting = Command | VAR_FLAG_COMPARE;

// The range runs from 0 to Max. The id 1 and the code "c" are the same for every row, so the tests
// must reach rows by pointer, not by id.
CLASS_VARS_SIGNED<int> *MakeSigned(QString const &Name, unsigned int Flags, int Max, int Default,
                                   CLASS_VARS_INDEX const *Index)
{
    return new CLASS_VARS_SIGNED<int>(1, 1, Ext, "G", "", Name, Flags, 0, Max, Default, true, Index, nullptr, "c", "c",
                                      1, 1, "NONE", nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc,
                                      nullptr, "WORD");
}

CLASS_VARS_BOOL *MakeBool(QString const &Name, unsigned int Flags, bool Default, CLASS_VARS_INDEX const *Index)
{
    return new CLASS_VARS_BOOL(1, 1, Ext, "G", "", Name, Flags, Default, true, Index, nullptr, "c", "c", 1, 1, "NONE",
                               nullptr, nullptr, nullptr, nullptr, nullptr, &VAR_EXT_VarsFctDesc, "BOOL");
}

typedef QSignalSpy Spy;
// SIGNAL() is matched as text at run time, so the signature has to agree with the declaration. In
// a recorded signal, argument 2 is the linear index and argument 3 the value.
#define SPY(V) Spy(V, SIGNAL(SIGNAL_NewValueEvent(CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant)))
}

class TestInputSettings : public QObject
{
    Q_OBJECT

    CbVars Vars;
    // One entry per input, holding a 1-based slot number; 0 means that the input has no memory.
    CLASS_VARS_SIGNED<int> *SlotNumber = nullptr;
    CLASS_VARS_BOOL *ScanValid = nullptr;
    CLASS_VARS_BOOL *Update = nullptr;
    CLASS_VARS_BOOL *IsValid = nullptr;
    CLASS_VARS_SIGNED<int> *Brightness = nullptr;
    CLASS_VARS_SIGNED<int> *MemBrightness = nullptr;
    CLASS_VARS_BOOL *LumaInvert = nullptr;
    CLASS_VARS_BOOL *MemLumaInvert = nullptr;
    CLASS_VARS_SIGNED<int> *LumaRef = nullptr;
    CLASS_VARS_SIGNED<int> *MemLumaRef = nullptr;
    CLASS_VARS_SIGNED<int> *KeyerSource = nullptr;
    CLASS_VARS_SIGNED<int> *MemKeyerSource = nullptr;
    CLASS_VARS_SIGNED<int> *KeyerColor = nullptr;
    CLASS_VARS_SIGNED<int> *MemKeyerColor = nullptr;
    // Inputs notified by the hook since the last Reset, in the order it visited them.
    QList<int> UpdatedInputs;

    void Reset()
    {
        for (CLASS_VARS *Var : Vars.List)
            for (int i = 0; i < Var->GetItemCount(); ++i)
                Var->LinearSet(VAR_EVT_SRC_INIT, Var->LinearGetDefaultValue(i), i);
        // Cleared last, because the writes above can run set functions and through them the hook.
        UpdatedInputs.clear();
    }
    // Input on slot (valid signal or not); slot memory valid or not.
    void Use(int Input, int Slot, bool Signal)
    {
        SlotNumber->LinearSetVarSigned(VAR_EVT_SRC_INTERNAL, Slot, Input);
        ScanValid->LinearSetBool(VAR_EVT_SRC_INTERNAL, Signal, Input);
    }
    // Slot must be at least 1; slot 17 is item 16.
    void SlotValid(int Slot, bool Valid) { IsValid->LinearSetBool(VAR_EVT_SRC_INTERNAL, Valid, Slot - 1); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<SDWord>("SDWord");
        CbFixture_Foundations();
        CLASS_VARS_INDEX const *In = IDX_INPUT_PLUG_Desc;
        CLASS_VARS_INDEX const *Mem = IDX_SETTINGS_MEMORIES_Desc;
        QVERIFY(In != nullptr && Mem != nullptr);
        // The hook's loop is fixed at 32 inputs. A failure here keeps Qt Test from running any of
        // the tests.
        QCOMPARE(In->GetNumberOfItems(), 32);
        SlotNumber = Vars.Bind(xSIG_SLOTNUMBER_Desc, MakeSigned("xSIG_SLOTNUMBER", LoggedStatus, 200, 0, In));
        ScanValid = Vars.Add(MakeBool("xSIG_SCAN_VALID", LoggedStatus, false, In));
        Update = Vars.Add(MakeBool("xSET_UPDATE", Request, true, In));
        IsValid = Vars.Add(MakeBool("xSETMEM_IS_VALID", Status, false, Mem));
        Brightness = Vars.Bind(xSET_BRIGHTNESS_Desc, MakeSigned("xSET_BRIGHTNESS", Setting, 255, 128, In));
        MemBrightness = Vars.Bind(xSETMEM_BRIGHTNESS_Desc, MakeSigned("xSETMEM_BRIGHTNESS", Status, 255, 128, Mem));
        LumaInvert = Vars.Bind(xSET_LUMA_INVERT_Desc, MakeBool("xSET_LUMA_INVERT", Command, false, In));
        MemLumaInvert = Vars.Bind(xSETMEM_LUMA_INVERT_Desc, MakeBool("xSETMEM_LUMA_INVERT", Status, false, Mem));
        // The live range reaches 1023 and the memory's just 255, so 300 fits the live side only.
        LumaRef = Vars.Bind(xSET_LUMA_REFERENCE_Desc, MakeSigned("xSET_LUMA_REFERENCE", Setting, 1023, 0, In));
        MemLumaRef = Vars.Bind(xSETMEM_LUMA_REFERENCE_Desc, MakeSigned("xSETMEM_LUMA_REFERENCE", Status, 255, 0, Mem));
        // Here the memory has the wider range, 199 against 99, so 150 fits the memory only.
        KeyerSource = Vars.Bind(xSET_LUT_KEYER_SOURCE_Desc, MakeSigned("xSET_LUT_KEYER_SOURCE", Setting, 99, 0, In));
        MemKeyerSource =
            Vars.Bind(xSETMEM_LUT_KEYER_SOURCE_Desc, MakeSigned("xSETMEM_LUT_KEYER_SOURCE", Status, 199, 0, Mem));
        KeyerColor = Vars.Bind(xSET_KEYER_BACKGROUND_COLOR_R_Desc,
                               MakeSigned("xSET_KEYER_BACKGROUND_COLOR_R", Setting, 255, 0, In));
        MemKeyerColor = Vars.Bind(xSETMEM_KEYER_BACKGROUND_COLOR_R_Desc,
                                  MakeSigned("xSETMEM_KEYER_BACKGROUND_COLOR_R", Status, 255, 0, Mem));
        // Fourteen rows are made and twelve get a callback, so adding a row above can change this
        // number.
        QCOMPARE(VarExt_AttachCallbacks(Vars.List), 12);
        // Stand-in for the inputs subsystem's propagation.
        VarExtCb_Services().PropagateNewMemSettingToInput = [this](int Memory, std::function<void(int)> const &Apply) {
            // A memory not marked valid changes and notifies no input.
            if (!IsValid->LinearGetBool(VAR_EVT_SRC_INTERNAL, Memory))
                return;
            QList<int> Slot;
            // Turns the item number into the slot key that SlotNumber holds, for example item 16
            // into slot 17.
            IsValid->GetIndexInList(Memory, Slot);
            for (int Input = 0; Input < 32; ++Input)
            {
                // An input needs both a valid signal and this slot. Going upwards through the
                // inputs fixes the order of UpdatedInputs.
                if (!ScanValid->LinearGetBool(VAR_EVT_SRC_INTERNAL, Input) ||
                    SlotNumber->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Input) != Slot.first())
                    continue;
                // Whether Apply changed anything is not looked at, so an input that refuses the
                // value is notified all the same.
                Apply(Input);
                Update->LinearSetBool(VAR_EVT_SRC_INTERNAL, true, Input);
                UpdatedInputs << Input;
            }
        };
    }
    // The hook captures this, so it has to be removed before the test object goes away.
    void cleanupTestCase() { VarExtCb_Services() = T_VAR_EXT_CB_SERVICES(); }
    void init() { Reset(); }

    // Inputs 3 and 5 on valid slot 17; a client changes input 3's brightness.
    void propagationExample()
    {
        Use(3, 17, true);
        Use(5, 17, true);
        SlotValid(17, true);
        Spy Live = SPY(Brightness);
        Spy Memory = SPY(MemBrightness);
        Brightness->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(200), 3);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 3), 200);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 5), 200);
        QCOMPARE(MemBrightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 16), 200);
        // Input 3 is visited again by its own change, but it already holds 200 and the equal-value
        // filter keeps it silent.
        QCOMPARE(UpdatedInputs, (QList<int>{3, 5}));
        QCOMPARE(Memory.count(), 1);
        // Input 5 changes first (inside the chain), input 3 last; no second signal for input 3.
        QCOMPARE(Live.count(), 2);
        QCOMPARE(Live.at(0).at(2).toInt(), 5);
        QCOMPARE(Live.at(1).at(2).toInt(), 3);
    }

    void slotZeroStoresOnly()
    {
        // Slot 0 has no item in the memories; slot minus one would be -1, so the callback must
        // stop before copying.
        Use(2, 0, true);
        Spy Memory = SPY(MemBrightness);
        Brightness->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(50), 2);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 2), 50);
        QCOMPARE(Memory.count(), 0);
        // Looks at all memory items, so a copy into a wrong slot would show as well.
        QVERIFY(MemBrightness->GetAllLinearIndexDifferentsFromDefault(QString()).isEmpty());
    }

    // Slot 1 is linear index 0 of the memories, slot 200 index 199.
    void slotBounds_data()
    {
        QTest::addColumn<int>("Slot");
        QTest::newRow("first") << 1;
        QTest::newRow("last") << 200;
    }
    void slotBounds()
    {
        QFETCH(int, Slot);
        // There is no signal and the slot is not marked valid: copying into the memory depends on
        // neither.
        Use(7, Slot, false);
        Brightness->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(9), 7);
        QCOMPARE(MemBrightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Slot - 1), 9);
    }

    // No valid signal: live changes still reach the memory, memory changes skip the input.
    void inputWithoutSignal()
    {
        Use(4, 10, false);
        SlotValid(10, true);
        Brightness->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(77), 4);
        QCOMPARE(MemBrightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 9), 77);
        MemBrightness->LinearSet(VAR_EVT_SRC_MEM, QVariant(33), 9);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 4), 77);
        // Covers both writes, since the first one also went through the memory of a valid slot.
        QVERIFY(UpdatedInputs.isEmpty());
    }

    void invalidSlotIsOnlyStored()
    {
        Use(1, 12, true);
        // Update already holds true, but without a compare flag an unwanted notification would
        // still be counted.
        Spy Up = SPY(Update);
        MemBrightness->LinearSet(VAR_EVT_SRC_MEM, QVariant(90), 11);
        QCOMPARE(MemBrightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 11), 90);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 1), 128);
        QCOMPARE(Up.count(), 0);
        // Making the slot valid applies nothing by itself.
        SlotValid(12, true);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 1), 128);
    }

    // A recalled memory value is applied like any other change.
    void recalledMemoryApplied()
    {
        Use(0, 3, true);
        SlotValid(3, true);
        MemBrightness->LinearSet(VAR_EVT_SRC_MEM, QVariant(61), 2);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 61);
        QCOMPARE(UpdatedInputs, QList<int>{0});
    }

    // Luma invert has no equal-value filter: input 3 signals again.
    void lumaInvertSignalsAgain()
    {
        Use(3, 17, true);
        Use(5, 17, true);
        SlotValid(17, true);
        Spy Live = SPY(LumaInvert);
        LumaInvert->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(true), 3);
        QCOMPARE(LumaInvert->LinearGetBool(VAR_EVT_SRC_INTERNAL, 5), true);
        QCOMPARE(MemLumaInvert->LinearGetBool(VAR_EVT_SRC_INTERNAL, 16), true);
        // Two signals come from inside the chain, for inputs 3 and 5; the third is the client's
        // own write finishing.
        QCOMPARE(Live.count(), 3);
    }

    void limitsDiffer()
    {
        Use(6, 20, true);
        Use(8, 20, true);
        SlotValid(20, true);
        // Above the memory's limit: stored on the input, refused by the memory.
        LumaRef->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(300), 6);
        QCOMPARE(LumaRef->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 6), 300);
        // The value is not cut down to 255: item 19 keeps its default 0.
        QCOMPARE(MemLumaRef->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 19), 0);
        // A memory keyer source above the inputs' limit: refused, but the inputs are still notified.
        MemKeyerSource->LinearSet(VAR_EVT_SRC_MEM, QVariant(150), 19);
        QCOMPARE(KeyerSource->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 6), 0);
        QCOMPARE(KeyerSource->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 8), 0);
        // Shows a single pass of the hook: the refused 300 did not start one, the stored 150 did.
        QCOMPARE(UpdatedInputs, (QList<int>{6, 8}));
    }

    void keyerColourOfMemoryStoredOnly()
    {
        Use(2, 5, true);
        // Slot and signal are both valid, so it is the memory row's own callback that ends the
        // path here.
        SlotValid(5, true);
        MemKeyerColor->LinearSet(VAR_EVT_SRC_MEM, QVariant(40), 4);
        QCOMPARE(MemKeyerColor->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 4), 40);
        QCOMPARE(KeyerColor->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 2), 0);
        QVERIFY(UpdatedInputs.isEmpty());
        // The live colour is copied like any other setting.
        KeyerColor->LinearSet(VAR_EVT_SRC_EXTERN, QVariant(41), 2);
        QCOMPARE(MemKeyerColor->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 4), 41);
    }

    // Without the inputs subsystem a memory change is only stored.
    void noInputsSubsystem()
    {
        auto Saved = VarExtCb_Services().PropagateNewMemSettingToInput;
        VarExtCb_Services().PropagateNewMemSettingToInput = nullptr;
        Use(0, 3, true);
        SlotValid(3, true);
        MemBrightness->LinearSet(VAR_EVT_SRC_MEM, QVariant(62), 2);
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and
        // later tests need the hook.
        VarExtCb_Services().PropagateNewMemSettingToInput = Saved;
        QCOMPARE(MemBrightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 2), 62);
        QCOMPARE(Brightness->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 128);
    }
};

DRX_TEST(TestInputSettings)
#include "tst_input_settings.moc"
