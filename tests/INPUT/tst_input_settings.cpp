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

int Slot(int Input)
{
    return xSIG_SLOTNUMBER_Desc->LinearGetVarSigned(I(), Input);
}
int Brightness(int Input)
{
    return xSET_BRIGHTNESS_Desc->LinearGetVarSigned(I(), Input);
}
int Crop(int Input)
{
    return xSET_CROP_LEFT_Desc->LinearGetVarSigned(I(), Input);
}
int MemBrightness(int Memory)
{
    return xSETMEM_BRIGHTNESS_Desc->GetVarSigned(I(), {Memory});
}
bool Valid(int Memory)
{
    return xSETMEM_IS_VALID_Desc->GetBool(I(), {Memory});
}

// Input plugs whose update notification was written, in order.
QList<int> UpdatedInputs(QSignalSpy const &Spy)
{
    QList<int> Inputs;
    for (QList<QVariant> const &Call : Spy)
        Inputs << Call.at(2).toInt();
    return Inputs;
}

// Input Input carries 1080p at 60 Hz and uses memory Memory (made from its
// settings, brightness Value).
void UsesMemory(CLASS_INPUT_SETTING &S, int Input, int Memory, int Value)
{
    InputFixture_Signal(Input, *SMPTEGetFormatParameters(SMPTE_FORMAT_33));
    xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), Value, Input);
    S.SaveInputToMem(Input, Memory);
}
}

// The requests around the memories: resets, signal changes, memories made
// invalid, the propagation of memory edits and the deletion of every memory.
class TestInputSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InputFixture_Start(); }
    void init() { InputFixture_Start(); }

    // A reset writes the defaults through the memory in use to every other
    // input with a valid signal that uses it.
    void resetThroughTheMemory()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 2, 5, 150);
        xSET_CROP_LEFT_Desc->LinearSetVarSigned(F(), 40, 2);
        InputFixture_Signal(6, *SMPTEGetFormatParameters(SMPTE_FORMAT_33));
        S.LoadMemToInput(5, 6);
        QCOMPARE(Brightness(6), 150);
        QCOMPARE(Crop(6), 40);
        InputFixture_Settle();

        QSignalSpy Updates(xSET_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        xSET_DEFAULT_Desc->LinearSetBool(F(), false, 2);
        InputFixture_Settle();
        QCOMPARE(Brightness(2), 150);
        QVERIFY(Updates.isEmpty());
        xSET_DEFAULT_Desc->LinearSetBool(F(), true, 2);
        InputFixture_Settle();
        QCOMPARE(Brightness(2), 128);
        QCOMPARE(Crop(2), 0);
        QCOMPARE(MemBrightness(5), 128);
        QCOMPARE(Brightness(6), 128);
        QCOMPARE(Crop(6), 0);
        QCOMPARE(Slot(2), 5);
        QVERIFY(UpdatedInputs(Updates).contains(2));
    }

    void signalChanges()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 1, 7, 150);
        // Memory 7 still fits: nothing is written.
        QSignalSpy Updates(xSET_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QSignalSpy Slots(xSIG_SLOTNUMBER_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        S.InputSignalChanged(1);
        QVERIFY(Updates.isEmpty());
        QVERIFY(Slots.isEmpty());

        // No valid signal: detached and reset; the memory keeps its values.
        InputFixture_NoSignal(1);
        S.InputSignalChanged(1);
        QCOMPARE(Slot(1), 0);
        QCOMPARE(Brightness(1), 128);
        QCOMPARE(MemBrightness(7), 150);
        // Signal back: memory 7 fits again and is loaded.
        InputFixture_Signal(1, *SMPTEGetFormatParameters(SMPTE_FORMAT_33));
        S.InputSignalChanged(1);
        QCOMPARE(Slot(1), 7);
        QCOMPARE(Brightness(1), 150);

        // Memory 7 invalid: detached, reset, then searched again (nothing fits).
        xSETMEM_IS_VALID_Desc->SetBool(F(), false, {7});
        S.InputSignalChanged(1);
        QCOMPARE(Slot(1), 0);
        QCOMPARE(Brightness(1), 128);
        QVERIFY(!Valid(1));
    }

    // A memory made invalid re-evaluates the inputs with a valid signal that use it.
    void memoryMadeInvalid()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 1, 9, 150);
        UsesMemory(S, 4, 9, 150);
        S.LoadMemToInput(9, 1);
        InputFixture_NoSignal(4);
        InputFixture_Settle();
        xSETMEM_IS_VALID_Desc->SetBool(I(), false, {9});
        InputFixture_Settle();
        // Input 1 searched again: its settings saved into a free memory.
        QCOMPARE(Slot(1), 1);
        QCOMPARE(MemBrightness(1), 150);
        QCOMPARE(Slot(4), 9);
    }

    void propagation()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 0, 3, 150);
        UsesMemory(S, 1, 3, 150);
        InputFixture_NoSignal(1);
        QSignalSpy Updates(xSET_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        xSETMEM_BRIGHTNESS_Desc->SetVarSigned(I(), 170, {3});
        QCOMPARE(Brightness(0), 170);
        QCOMPARE(Brightness(1), 150);
        QCOMPARE(UpdatedInputs(Updates), QList<int>({0}));
        // The keyer background colours of a memory are only stored.
        xSETMEM_KEYER_BACKGROUND_COLOR_R_Desc->SetVarSigned(I(), 9, {3});
        QCOMPARE(xSET_KEYER_BACKGROUND_COLOR_R_Desc->LinearGetVarSigned(I(), 0), 0);
        // An invalid memory is applied to nobody.
        xSETMEM_IS_VALID_Desc->SetBool(F(), false, {3});
        Updates.clear();
        xSETMEM_BRIGHTNESS_Desc->SetVarSigned(I(), 180, {3});
        QCOMPARE(Brightness(0), 170);
        QVERIFY(Updates.isEmpty());
    }

    void deleteAllMemories()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 0, 1, 150);
        UsesMemory(S, 5, 2, 160);
        xSETMEM_LABEL_Desc->SetString(F(), "Camera 1", {1});
        quint32 const Clock = S.AgeLastUsed();
        InputFixture_Settle();
        QSignalSpy Updates(xSET_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        xSETMEM_DELETE_ALL_Desc->LinearSetBool(F(), false, 0);
        InputFixture_Settle();
        QVERIFY(Updates.isEmpty());
        xSETMEM_DELETE_ALL_Desc->LinearSetBool(F(), true, 0);
        InputFixture_Settle();
        for (int Input : {0, 5})
        {
            QCOMPARE(Slot(Input), 0);
            QCOMPARE(Brightness(Input), 128);
        }
        for (int Memory : {1, 2})
        {
            QVERIFY(!Valid(Memory));
            QCOMPARE(MemBrightness(Memory), 128);
            QCOMPARE(xSETMEM_ID_FREQ_FIELD_Desc->GetVarUnsigned(I(), {Memory}), 0u);
            QCOMPARE(xSETMEM_AGE_LAST_USED_Desc->GetVarUnsigned(I(), {Memory}), 0u);
        }
        QCOMPARE(xSETMEM_LABEL_Desc->GetStringValue(I(), {1}), QString("Camera 1"));
        QList<int> Expected;
        for (int Input = 0; Input < 32; ++Input)
            Expected << Input;
        QCOMPARE(UpdatedInputs(Updates), Expected);
        // The use clock goes on.
        QCOMPARE(S.AgeLastUsed(), Clock);
    }

    // A new source number searches again, whatever the signal.
    void sourceNumberChange()
    {
        CLASS_INPUT_SETTING S(nullptr);
        UsesMemory(S, 0, 4, 150);
        InputFixture_Settle();
        xIN_PLUG_SOURCE_Desc->LinearSetVarSigned(F(), 17, 0);
        InputFixture_Settle();
        // Memory 4 belongs to source 0: the settings go into a new memory of source 17.
        QCOMPARE(Slot(0), 1);
        QCOMPARE(xSETMEM_ID_SOURCE_Desc->GetVarSigned(I(), {1}), 17);
        QCOMPARE(MemBrightness(4), 150);
    }
};

DRX_TEST(TestInputSettings)
#include "tst_input_settings.moc"
