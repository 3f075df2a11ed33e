#include "drxtest.h"
#include "input_fixture.h"

#include "INPUT/INPUT_ClassInputRequest.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
QStringList const &F()
{
    return VAR_EVT_SRC_FACTORY;
}

typedef QStringList SERVED; // "<what>:<input plug>" in the order served

// The pump with its served calls recorded; the test fires its timer.
struct Pump
{
    Pump()
    {
        P.SetServedObserver([this](CLASS_INPUT_REQUEST::T_SERVED What, int Input) {
            Log.append(QString("%1:%2").arg(int(What)).arg(Input));
        });
        // The test closes the window itself.
        P.RequestTimer().setInterval(3600000);
    }
    // Delivers the queued notifications; the window is open afterwards.
    void Settle() { InputFixture_Settle(); }
    // The timer fires: one pass.
    SERVED Fire()
    {
        Log.clear();
        P.RequestTimer().stop();
        P.RequestsTimerEvent();
        return Log;
    }
    // Serves the requests that the work of a pass raises (resets deliver
    // their forced writes) until no window opens any more.
    void Drain()
    {
        for (int Round = 0; Round < 5; ++Round)
        {
            Settle();
            if (!P.RequestTimer().isActive())
                return;
            Fire();
        }
    }
    CLASS_INPUT_REQUEST P{nullptr};
    SERVED Log;
};

SERVED SignalPass(QList<int> const &Inputs)
{
    SERVED Expected;
    for (int Input : Inputs)
        Expected << QString("%1:%2").arg(int(CLASS_INPUT_REQUEST::SERVED_SIGNAL)).arg(Input)
                 << QString("%1:%2").arg(int(CLASS_INPUT_REQUEST::SERVED_NAME)).arg(Input);
    return Expected;
}

SERVED FreeSlot(int Input)
{
    return {QString("%1:%2").arg(int(CLASS_INPUT_REQUEST::SERVED_FREE_SLOT)).arg(Input)};
}

QList<int> AllInputs()
{
    QList<int> Inputs;
    for (int Input = 0; Input < 32; ++Input)
        Inputs << Input;
    return Inputs;
}
}

// The input request pump: requests recorded per input plug, served in one
// pass when the 40 ms window closes (the test fires the timer), and dropped
// before the start-up synchronisation has finished.
class TestRequestPump : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InputFixture_Start(); }
    void init() { InputFixture_Start(); }

    void timerSetUp()
    {
        CLASS_INPUT_REQUEST P(nullptr);
        QCOMPARE(P.RequestTimer().objectName(), QString("TIMER_INPUT_SETTINGS_REQUEST"));
        QCOMPARE(P.RequestTimer().interval(), 40);
        QVERIFY(P.RequestTimer().isSingleShot());
        QVERIFY(!P.RequestTimer().isActive());
        QCOMPARE(P.SignalChangeSet().size(), 32);
        QCOMPARE(P.FreeSlotSet().count(true), 0);
    }

    // A burst of changes of one input is served once, in one window that
    // later requests do not stretch.
    void burstCoalesced()
    {
        Pump T;
        xSIG_SCAN_PRESENT_Desc->LinearSetBool(F(), true, 4);
        T.Settle();
        QVERIFY(T.P.RequestTimer().isActive());
        int const Window = T.P.RequestTimer().timerId();
        xSIG_SCAN_COMPLETE_Desc->LinearSetBool(F(), true, 4);
        xSIG_SCAN_VALID_Desc->LinearSetBool(F(), true, 4);
        xSIG_FREQ_FIELD_Desc->LinearSetVarUnsigned(F(), 50000, 9);
        T.Settle();
        QCOMPARE(T.P.RequestTimer().timerId(), Window);
        QCOMPARE(T.Fire().join(' '), SERVED(SignalPass({4, 9})).join(' '));
        // Nothing left: a new request opens a new window.
        QCOMPARE(T.Fire().join(' '), SERVED(SERVED()).join(' '));
        T.Drain();
        QVERIFY(!T.P.RequestTimer().isActive());
        xSIG_SCAN_VALID_Desc->LinearSetBool(F(), false, 4);
        T.Settle();
        QVERIFY(T.P.RequestTimer().isActive());
        QCOMPARE(T.Fire().join(' '), SERVED(SignalPass({4})).join(' '));
    }

    // Each watched variable marks its input plug, once the synchronisation has finished.
    void watchedVariables_data()
    {
        QTest::addColumn<CLASS_VARS *>("Var");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<int>("Index");
        QTest::addColumn<bool>("Marks");
        QTest::newRow("scan valid") << static_cast<CLASS_VARS *>(xSIG_SCAN_VALID_Desc) << QVariant(true) << 6 << true;
        QTest::newRow("group of input 7") << static_cast<CLASS_VARS *>(xIN_GROUP_Desc) << QVariant(1) << 7 << true;
        // The timings the name is made of.
        QTest::newRow("line rate") << static_cast<CLASS_VARS *>(xSIG_FREQ_LINE_Desc) << QVariant(33750u) << 2 << true;
        QTest::newRow("format width") << static_cast<CLASS_VARS *>(xSIG_FORMAT_WIDTH_Desc) << QVariant(1280) << 3
                                      << true;
        QTest::newRow("vertical polarity") << static_cast<CLASS_VARS *>(xSIG_VPOL_Desc) << QVariant(true) << 5 << true;
        QTest::newRow("scan type") << static_cast<CLASS_VARS *>(xSIG_SCANTYPE_Desc) << QVariant(1) << 8 << true;
        // HDR signalling counts only with a valid signal.
        QTest::newRow("dynamic range, no signal")
            << static_cast<CLASS_VARS *>(xSIG_DYNAMIC_RANGE_TYPE_Desc) << QVariant(1) << 6 << false;
        // Variables the pump does not watch.
        QTest::newRow("colour space") << static_cast<CLASS_VARS *>(xSIG_COLOR_SPACE_Desc) << QVariant(2) << 6 << false;
        QTest::newRow("update notification")
            << static_cast<CLASS_VARS *>(xSET_UPDATE_Desc) << QVariant(false) << 6 << false;
    }
    void watchedVariables()
    {
        QFETCH(CLASS_VARS *, Var);
        QFETCH(QVariant, Value);
        QFETCH(int, Index);
        QFETCH(bool, Marks);
        {
            Pump T;
            InputFixture_SetSynchro(false);
            Var->LinearSet(F(), Value, Index);
            T.Settle();
            QVERIFY(!T.P.RequestTimer().isActive());
            QCOMPARE(T.Fire().join(' '), SERVED(SERVED()).join(' '));
        }
        InputFixture_Start();
        Pump T;
        Var->LinearSet(F(), Value, Index);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(Marks ? SignalPass({Index}) : SERVED()).join(' '));
    }

    void hdrWithValidSignal()
    {
        Pump T;
        InputFixture_Signal(6, *SMPTEGetFormatParameters(SMPTE_FORMAT_33));
        T.Drain();
        xSIG_DYNAMIC_RANGE_NIT_LEVEL_Desc->LinearSetVarSigned(F(), 5, 6);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(SignalPass({6})).join(' '));
    }

    // A setting change of an input without memory asks for a free memory,
    // also before the synchronisation; a signal change supersedes it.
    void settingChanges()
    {
        Pump T;
        InputFixture_SetSynchro(false);
        xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), 129, 2);
        xSET_CONTRAST_Desc->LinearSetVarSigned(F(), 100, 2);
        xSIG_SCAN_VALID_Desc->LinearSetBool(F(), true, 2);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(FreeSlot(2)).join(' '));

        InputFixture_SetSynchro(true);
        T.Settle();
        T.Fire();
        T.Drain();
        xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), 130, 3);
        xSIG_SCAN_VALID_Desc->LinearSetBool(F(), true, 3);
        xSET_HUE_Desc->LinearSetVarSigned(F(), 200, 1);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(FreeSlot(1) + SignalPass({3})).join(' '));

        // An input that uses memory 3 asks for nothing.
        xSIG_SLOTNUMBER_Desc->LinearSetVarSigned(F(), 3, 5);
        xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), 131, 5);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(SERVED()).join(' '));
    }

    // The end of the synchronisation and a custom format change re-evaluate
    // every input, in ascending order, and drop pending free-memory requests.
    void everyInput()
    {
        Pump T;
        InputFixture_SetSynchro(false);
        xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), 129, 2);
        xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(F(), true, {3});
        T.Settle();
        InputFixture_SetSynchro(true);
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(SignalPass(AllInputs())).join(' '));
        QVERIFY(!T.P.FreeSlotSet().testBit(2));
        T.Drain();
        xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(F(), false, {3});
        T.Settle();
        QCOMPARE(T.Fire().join(' '), SERVED(SignalPass(AllInputs())).join(' '));
    }

    // The work behind a pass: the input's memory and its name.
    void servedWork()
    {
        Pump T;
        InputFixture_Signal(0, *SMPTEGetFormatParameters(SMPTE_FORMAT_33));
        xSET_BRIGHTNESS_Desc->LinearSetVarSigned(F(), 129, 0);
        T.Settle();
        T.Fire();
        QCOMPARE(xSIG_SLOTNUMBER_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1);
        QCOMPARE(xSIG_CURRENT_FORMAT_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 13);
        QCOMPARE(xSETMEM_BRIGHTNESS_Desc->GetVarSigned(VAR_EVT_SRC_INTERNAL, {1}), 129);
    }
};

DRX_TEST(TestRequestPump)
#include "tst_request_pump.moc"
