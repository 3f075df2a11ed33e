/*
 * Drives the input pre-configuration manager through its variables: a test writes pending or
 * applied settings and a request flag, lets the notifications arrive, then runs the evaluation by
 * hand and compares the status variables written back. The settings sit in shared variables, not
 * in the manager, so the fixture is started again before each test and tests build the manager
 * before they write a request. Evaluation has a pending part, which checks a proposed set, and an
 * applied part, which publishes the timings in use. The free functions for capability and position
 * are also called directly, both as subjects and as the reference for the published validity
 * arrays.
 */
#include "drxtest.h"
#include "input_fixture.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "INPUT/INPUT_ClassInputPreConfig.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QSignalSpy>

namespace
{
// Event source passed with the writes of these tests; I() goes with the reads.
QStringList const &F()
{
    return VAR_EVT_SRC_FACTORY;
}
QStringList const &I()
{
    return VAR_EVT_SRC_INTERNAL;
}

// ENUM_INPUT_STATUS, ENUM_INPUT_GROUP, ENUM_OFORMAT_NAME, ENUM_OFIELDRATE_NAME, ENUM_IN_PLUG_TYPE
constexpr int DISABLE = 0, USED = 2, GROUPED = 3;
// Enumerator values repeated by hand: renumbering an enum does not break the build, it only makes
// the comparisons here wrong. The group values also serve as bit numbers in the group validity
// array, where bit 0 is G1X1.
constexpr int G1X1 = 0, G2X1 = 1, G1X2 = 2, G2X2 = 3, G1X4 = 7;
// CUSTOM_1 stands for custom slot 0 and the other slots follow it, so slot 3 is 68 + 3 = 71.
constexpr int HDTV_720P = 10, HDTV_1080P = 14, PROJ_1200P = 15, UHDTV_2160P = 17, COMPUTER_1080P = 43,
              COMPUTER_5120_1440_RB = 62, CUSTOM_1 = 68;
constexpr int R50 = 7, R59_94 = 8, R60 = 9, R120 = 15;
constexpr int DP = 0, HDMI = 1, SDI = 2, SFP = 3, SDVOE = 5;

int Signed(CLASS_VARS_SIGNED<int> *Var, int Index)
{
    return Var->LinearGetVarSigned(I(), Index);
}
// Takes Index before Value, the reverse of the setter it calls. Both are int, so swapped arguments
// still compile.
void Write(CLASS_VARS_SIGNED<int> *Var, int Index, int Value)
{
    Var->LinearSetVarSigned(F(), Value, Index);
}
// Index stays 0 for the flags that concern the whole set; auto-detect takes the number of its
// input. A false is really written and notified, but asks the manager for nothing.
void Request(CLASS_VARS_BOOL *Var, bool Value = true, int Index = 0)
{
    Var->LinearSetBool(F(), Value, Index);
}

// Inputs not listed keep what the fixture gave them. With a manager alive each of these writes
// also asks for both evaluations, so tests call this before they build one.
void Available(QList<int> const &Inputs)
{
    for (int Input : Inputs)
        xIN_AVAILABLE_Desc->LinearSetBool(F(), true, Input);
}

// A manager whose evaluation timer the test fires.
struct PreConfig
{
    // One hour in milliseconds: the timer still starts and can be checked as active, but does not
    // expire while a test runs. Evaluation then happens only where Fire() is called.
    PreConfig() { P.EvaluationTimer().setInterval(3600000); }
    // Until the notifications of earlier writes are served, the manager's request flags do not
    // reflect those writes.
    void Settle() { InputFixture_Settle(); }
    void Fire()
    {
        // Requests must reach the manager first, or the evaluation would run without them.
        Settle();
        // Calling TimerEvent() directly does not end the running timer as a real timeout of a
        // single-shot timer would, so it is stopped here. Otherwise it would still look active
        // after the evaluation.
        P.EvaluationTimer().stop();
        P.TimerEvent();
        Settle();
    }
    // Held by value, so the manager ends with the test that made it. One left alive would go on
    // serving the requests of later tests, as twoInstances() shows for two at once.
    CLASS_INPUT_PRECONFIG P{nullptr};
};

// Custom output format slot 0: Width x 1080 active in HTotal x 1200 at Rate.
void CustomSlot(int Width, int HTotal, quint32 Rate)
{
    // Rate is in mHz, so the pixel clock is HTotal x 1200 x Rate / 1000. With 2200 and 60000 that
    // is 158.4 MHz.
    std::vector<int> const Slot{0};
    xCUSTOM_FORMAT_HUTIL_Desc->SetVarSigned(F(), Width, Slot);
    xCUSTOM_FORMAT_VUTIL_Desc->SetVarSigned(F(), 1080, Slot);
    xCUSTOM_FORMAT_HTOTAL_Desc->SetVarSigned(F(), HTotal, Slot);
    xCUSTOM_FORMAT_VTOTAL_Desc->SetVarSigned(F(), 1200, Slot);
    xCUSTOM_FORMAT_RATE_Desc->SetVarUnsigned(F(), Rate, Slot);
    // Written last, when the timing is complete. A living manager takes this write as a request
    // for a pending evaluation.
    xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(F(), true, Slot);
}

// A measured CVT reduced-blanking signal on input plug Input, named by the guess as Format.
void MeasuredSignal(int Input, quint16 Width, quint16 Height, quint32 Rate, int Format)
{
    T_CVT_CONFIG_DATA Config;
    Config.H_ACTIVE = Width;
    Config.V_ACTIVE = Height;
    Config.RATE = Rate;
    // Reduced blanking keeps the totals close to the active size, which holds the pixel clock of
    // large formats down.
    Config.REDUCED_BLK = CVT_BLANKING_REDUCED_V1;
    Config.EXACT_RATE = 1;
    _FORMAT_PARAMETERS Timing;
    CVTGetFormatParameters(&Config, &Timing);
    InputFixture_Signal(Input, Timing);
    // The detected format is set directly instead of being guessed, so a row can pair any value
    // with any timing, such as 33 with 1360x768.
    xSIG_CURRENT_FORMAT_Desc->LinearSetVarSigned(F(), Format, Input);
}
}

// The input pre-configuration: requests and their debounce, the pending and
// applied evaluations, apply and recall, the format capability rules, and
// auto-detection from the measured signal.
class TestPreConfig : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs a _data function before init(), and requests_data() already uses the variable
    // pointers, so the first start has to happen here.
    void initTestCase() { InputFixture_Start(); }
    // Runs before each test function and each data row. Tests lean on the defaults this restores:
    // rows of autoDetect() expect R60 though they write no rate.
    void init() { InputFixture_Start(); }

    // Each request asks for its part of the evaluation; writes of false ask nothing.
    void requests_data()
    {
        QTest::addColumn<CLASS_VARS *>("Var");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<bool>("Pending");
        QTest::addColumn<bool>("Applied");
        // QtTest matches row values to columns by exact type and does not convert a derived
        // pointer, hence the casts to CLASS_VARS *.
        QTest::newRow("pending update") << static_cast<CLASS_VARS *>(xIN_PRECONFIG_UPDATE_Desc) << QVariant(true)
                                        << true << false;
        QTest::newRow("applied update") << static_cast<CLASS_VARS *>(xIN_CONFIG_UPDATE_Desc) << QVariant(true) << false
                                        << true;
        QTest::newRow("availability") << static_cast<CLASS_VARS *>(xIN_AVAILABLE_Desc) << QVariant(true) << true
                                      << true;
        QTest::newRow("internal rate") << static_cast<CLASS_VARS *>(xINT_FRM_RATE_STATUS_RATE_Desc) << QVariant(50000u)
                                       << true << false;
        QTest::newRow("custom format") << static_cast<CLASS_VARS *>(xCUSTOM_FORMAT_WAS_SETTED_Desc) << QVariant(true)
                                       << true << false;
        // GetVarName() keeps the row names distinct and tells which flag failed.
        for (CLASS_VARS *Var :
             std::vector<CLASS_VARS *>{xIN_PRECONFIG_UPDATE_Desc, xIN_PRECONFIG_APPLY_Desc, xIN_PRECONFIG_RECALL_Desc,
                                       xIN_PRECONFIG_AUTODETECT_Desc, xIN_CONFIG_UPDATE_Desc})
            QTest::newRow(qPrintable(Var->GetVarName() + " false")) << Var << QVariant(false) << false << false;
    }
    void requests()
    {
        QFETCH(CLASS_VARS *, Var);
        QFETCH(QVariant, Value);
        QFETCH(bool, Pending);
        QFETCH(bool, Applied);
        PreConfig T;
        QSignalSpy Updates(xIN_PRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        QSignalSpy ConfigUpdates(xIN_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Var->LinearSet(F(), Value, 0);
        // Only the notifications are served. Fire() would clear the two request flags before they
        // could be compared.
        T.Settle();
        QCOMPARE(T.P.PendingEvaluationRequested(), Pending);
        QCOMPARE(T.P.AppliedEvaluationRequested(), Applied);
        // The timer must run exactly when at least one part is asked for; a false write must not
        // start it.
        QCOMPARE(T.P.EvaluationTimer().isActive(), Pending || Applied);
        // The 50000 of the internal rate row converts to true, so only the false rows enter here.
        // The spies also see the test's own write: it counts 1 for the two update flags and 0 for
        // the other three.
        if (!Value.toBool())
        {
            // Apply, recall and auto-detect wrote no request of their own.
            QCOMPARE(Updates.count() + ConfigUpdates.count(),
                     Var == xIN_PRECONFIG_UPDATE_Desc || Var == xIN_CONFIG_UPDATE_Desc ? 1 : 0);
        }
    }

    // One evaluation per burst: the first request starts the timer, later
    // ones do not restart it; the evaluation clears the requests.
    void debounce()
    {
        PreConfig T;
        QCOMPARE(T.P.EvaluationTimer().objectName(), QString("TIMER_INPUT_PRECONFIG_MANAGER"));
        QVERIFY(T.P.EvaluationTimer().isSingleShot());
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Settle();
        // Restarting a QTimer registers it anew under another id, so an unchanged id proves that
        // the first window is still running.
        int const Window = T.P.EvaluationTimer().timerId();
        Request(xIN_PRECONFIG_UPDATE_Desc);
        // Asks for the other part inside the same window: one timeout has to serve and clear both
        // flags.
        Request(xIN_CONFIG_UPDATE_Desc);
        T.Settle();
        QCOMPARE(T.P.EvaluationTimer().timerId(), Window);
        T.Fire();
        QVERIFY(!T.P.PendingEvaluationRequested());
        QVERIFY(!T.P.AppliedEvaluationRequested());
        QVERIFY(!T.P.EvaluationTimer().isActive());
        // A window that has ended must not block the next one: a new request starts the timer
        // again.
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Settle();
        QVERIFY(T.P.EvaluationTimer().isActive());
        // The evaluation timer of a fresh manager interval.
        CLASS_INPUT_PRECONFIG Fresh(nullptr);
        // The wrapper overrides the interval, so the default of 250 ms can only be read from a
        // manager built without it.
        QCOMPARE(Fresh.EvaluationTimer().interval(), 250);
    }

    // Groups by position, covered inputs, refused inputs and the error flag.
    void pendingGroups()
    {
        // Input 5 is left out on purpose: it is the unavailable one expected as DISABLE below.
        Available({0, 1, 2, 3, 4});
        PreConfig T;
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 3), USED);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_CAPABILITY_Desc, 3), 1);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 5), DISABLE);

        // Input 3 may not head a 2X1: refused, its other statuses kept.
        Write(xIN_PRECONFIG_GROUP_Desc, 3, G2X1);
        // Changed together with the refused group, to show that a refused input keeps its earlier
        // capability of 1 instead of getting a new one.
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 3, HDTV_720P);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(xIN_PRECONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0), true);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 3), DISABLE);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GROUP_Desc, 3), G1X1);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_CAPABILITY_Desc, 3), 1);
        QBitArray Position3(8);
        Position3.setBit(0);
        // Input 3 is the last of its four, so only G1X1, bit 0, is open to it. QBitArray also
        // compares sizes, so the published array must have 8 bits.
        QCOMPARE(xIN_PRECONFIG_STATUS_GROUP_VALIDITY_Desc->LinearGetBoolArrayValue(I(), 3), Position3);

        // Input 0 heads a 2X2: inputs 1 to 3 covered.
        Write(xIN_PRECONFIG_GROUP_Desc, 3, G1X1);
        Write(xIN_PRECONFIG_GROUP_Desc, 0, G2X2);
        // A covered input may hold a group of its own: it is ignored, and input 1 comes out
        // GROUPED without raising the error flag.
        Write(xIN_PRECONFIG_GROUP_Desc, 1, G1X2);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(xIN_PRECONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0), false);
        QList<int> Statuses;
        for (int Input = 0; Input < 5; ++Input)
            Statuses << Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, Input);
        QCOMPARE(Statuses, QList<int>({USED, GROUPED, GROUPED, GROUPED, USED}));
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GROUP_Desc, 0), G2X2);
        // Nothing has been applied yet, so the pending 2X2 differs from the applied set.
        QCOMPARE(xIN_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->LinearGetBool(I(), 0), true);

        // A format input 1 cannot carry (an unset custom slot): error, input 1 refused.
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 1, CUSTOM_1);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(xIN_PRECONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0), true);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 1), DISABLE);
        // Refusing input 1 does not break up the group: input 2 is still covered by input 0.
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 2), GROUPED);

        // An input that is not available is refused even when covered.
        xIN_AVAILABLE_Desc->LinearSetBool(F(), false, 2);
        // No update request is needed, since a change of availability asks for both evaluations
        // itself.
        T.Fire();
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 2), DISABLE);
    }

    void applyAndRecall()
    {
        Available({0, 1, 2, 3});
        PreConfig T;
        Write(xIN_PRECONFIG_GROUP_Desc, 0, G2X1);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        // Right after a pending update, before its evaluation: the new format,
        // rate and IP plug type with the capability and group last evaluated.
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 0, HDTV_720P);
        Write(xIN_PRECONFIG_HELPER_RATE_Desc, 0, R50);
        Write(xIN_PRECONFIG_GROUP_Desc, 0, G1X2);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        // Settle() and not Fire(): the request is known to the manager, but G1X2 has not been
        // evaluated when apply arrives.
        T.Settle();
        QSignalSpy ConfigUpdates(xIN_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xIN_PRECONFIG_APPLY_Desc);
        T.Settle();
        QCOMPARE(ConfigUpdates.count(), 1);
        QCOMPARE(Signed(xIN_CONFIG_HELPER_FORMAT_Desc, 0), HDTV_720P);
        QCOMPARE(Signed(xIN_CONFIG_HELPER_RATE_Desc, 0), R50);
        // The pending variable already says G1X2. Apply takes the group from the last evaluation,
        // G2X1, while format and rate come from the pending variables.
        QCOMPARE(Signed(xIN_CONFIG_GROUP_Desc, 0), G2X1);
        // Serves both open requests in one run: the pending one from before the apply and the
        // applied one that the apply wrote.
        T.Fire();
        // The applied part of the run ends with no pending change shown.
        QCOMPARE(xIN_PRECONFIG_STATUS_CONFIG_CHANGED_Desc->LinearGetBool(I(), 0), false);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 0), USED);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 1), GROUPED);

        // With the pending error set, apply writes nothing.
        Write(xIN_PRECONFIG_GROUP_Desc, 2, G2X2);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QVERIFY(xIN_PRECONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0));
        // Drops the update counted for the first apply, so that 0 below speaks for the refused one
        // alone.
        ConfigUpdates.clear();
        Request(xIN_PRECONFIG_APPLY_Desc);
        T.Settle();
        QCOMPARE(ConfigUpdates.count(), 0);
        QCOMPARE(Signed(xIN_CONFIG_GROUP_Desc, 0), G2X1);

        // Recall: the applied set back into the pending variables.
        QSignalSpy Updates(xIN_PRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xIN_PRECONFIG_RECALL_Desc);
        T.Settle();
        QCOMPARE(Signed(xIN_PRECONFIG_GROUP_Desc, 0), G2X1);
        QCOMPARE(Signed(xIN_PRECONFIG_HELPER_FORMAT_Desc, 0), HDTV_720P);
        // The refused G2X2 is overwritten by the applied G1X1: recall also covers inputs whose
        // pending setting was in error.
        QCOMPARE(Signed(xIN_PRECONFIG_GROUP_Desc, 2), G1X1);
        // One update for the whole set, not one per input.
        QCOMPARE(Updates.count(), 1);
    }

    // In the applied set only the capability counts, not the position; the
    // timing of each input of a group is published, up to the last input.
    void appliedTimings()
    {
        Available({3, 6, 7, 31});
        PreConfig T;
        // The pending evaluation refuses this same group on input 3; here it is used as it stands.
        Write(xIN_CONFIG_GROUP_Desc, 3, G2X1);
        Write(xIN_CONFIG_GROUP_Desc, 6, G2X1);
        Write(xIN_CONFIG_HELPER_FORMAT_Desc, 6, HDTV_720P);
        Write(xIN_CONFIG_GROUP_Desc, 31, G1X4);
        Request(xIN_CONFIG_UPDATE_Desc);
        T.Settle();
        QSignalSpy Published(nIN_PRECONFIG_FORMAT_PARAM_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        T.Fire();
        QList<int> Written;
        for (QList<QVariant> const &Call : Published)
            Written << Call.at(2).toInt();
        // Input 3 spans 3 and 4, and 4 is published although it is not available. Input 6 spans 6
        // and 7. The 1X4 on 31 would reach 34 and is cut at the last input, 31.
        QCOMPARE(Written, QList<int>({3, 4, 6, 7, 31}));
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 3), USED);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 6), USED);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 7), GROUPED);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 31), USED);
        for (int Input : {6, 7})
        {
            QCOMPARE(nIN_PRECONFIG_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc->LinearGetVarSigned(I(), Input), 1280);
            QCOMPARE(nIN_PRECONFIG_FORMAT_PARAM_VERTICAL_FREQ_Desc->LinearGetVarUnsigned(I(), Input), 60000u);
            // The format was written to input 6 only; input 7 gets the timing of its head. For
            // 720p at 60 Hz the clock is 1650 x 750 x 60 = 74250000.
            QCOMPARE(nIN_PRECONFIG_FORMAT_PARAM_PIXEL_CLK_Desc->LinearGetVarUnsigned(I(), Input), 74250000u);
        }
        QCOMPARE(xIN_CONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0), false);
    }

    // More than 600 MHz is refused by the pending evaluation only.
    void pixelClockLimit()
    {
        Available({0});
        // 8000 x 1200 x 70 Hz = 672000000. The wide blanking alone passes the limit, so the
        // refusal cannot come from the active size of 1000 x 1080.
        CustomSlot(1000, 8000, 70000); // 672 MHz, one unit
        PreConfig T;
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 0, CUSTOM_1);
        Write(xIN_CONFIG_HELPER_FORMAT_Desc, 0, CUSTOM_1);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        Request(xIN_CONFIG_UPDATE_Desc);
        T.Fire();
        QVERIFY(xIN_PRECONFIG_STATUS_ERROR_Desc->LinearGetBool(I(), 0));
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 0), DISABLE);
        // The refused pending set does not hold back the timing, because the applied part of the
        // same run publishes it.
        QCOMPARE(nIN_PRECONFIG_FORMAT_PARAM_PIXEL_CLK_Desc->LinearGetVarUnsigned(I(), 0), 672000000u);
        QCOMPARE(Signed(xIN_CONFIG_STATUS_GLOBAL_Desc, 0), USED);
    }

    void formatCapability_data()
    {
        QTest::addColumn<int>("Format");
        QTest::addColumn<int>("Rate");
        QTest::addColumn<int>("Plug");
        QTest::addColumn<bool>("Acceptable");
        QTest::newRow("SDI, SMPTE 1080p") << HDTV_1080P << R60 << SDI << true;
        QTest::newRow("SFP, SMPTE 1080p") << HDTV_1080P << R59_94 << SFP << true;
        QTest::newRow("SDI, DMT 1080p") << COMPUTER_1080P << R60 << SDI << false;
        QTest::newRow("SDI, projector 1200p") << PROJ_1200P << R60 << SDI << true;
        QTest::newRow("HDMI, projector 1200p") << PROJ_1200P << R60 << HDMI << false;
        QTest::newRow("DP, projector 1200p") << PROJ_1200P << R50 << DP << false;
        QTest::newRow("HDMI, CEA 1080p") << HDTV_1080P << R60 << HDMI << true;
        QTest::newRow("HDMI, DMT 1080p") << COMPUTER_1080P << R60 << HDMI << true;
        // Differs from the next row in the plug type alone, so the refusal there is due to the
        // plug.
        QTest::newRow("DP, 5120 wide") << COMPUTER_5120_1440_RB << R60 << DP << true;
        QTest::newRow("SDVOE, 5120 wide") << COMPUTER_5120_1440_RB << R60 << SDVOE << false;
        QTest::newRow("HDMI, 2160p 120") << UHDTV_2160P << R120 << HDMI << false;
        // Relies on the fixture start leaving slot 0 unset; no timing stands behind the format
        // then.
        QTest::newRow("unset custom slot") << CUSTOM_1 << R60 << HDMI << false;
    }
    void formatCapability()
    {
        QFETCH(int, Format);
        QFETCH(int, Rate);
        QFETCH(int, Plug);
        QFETCH(bool, Acceptable);
        // The processing rate and the 1X1 group are the same for each row, so only format, rate
        // and plug decide. A result of 1 or 2 is the number of units needed; another value means
        // the format cannot be carried.
        int const Units = PreConfig_GetFormatCapability(Format, Rate, 9, G1X1, Plug);
        QCOMPARE(Units == 1 || Units == 2, Acceptable);
    }

    // Records evaluated in one pass share validity only when their rate,
    // group, plug type (and format, for the rates) match; a later pass sees a
    // custom slot set in between.
    void validityPerRecord()
    {
        Available({0, 1, 4, 8, 12});
        xIN_PLUG_TYPE_Desc->SetVarSigned(F(), SDI, {8, 0});
        PreConfig T;
        // Inputs 1, 4, 8 and 12 each differ from input 0 in one thing: rate, group, plug type (set
        // above) and format. A result wrongly shared between two records therefore points to the
        // property that was not compared.
        Write(xIN_PRECONFIG_HELPER_RATE_Desc, 1, R50);
        Write(xIN_PRECONFIG_GROUP_Desc, 4, G2X1);
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 12, UHDTV_2160P);
        // Reference result: asks the capability function for each bit of one input, sharing
        // nothing between inputs. It reads the same pending variables as the evaluation, so it
        // must be called before they change again.
        auto Expected = [](int Input) {
            int const Rate = Signed(xIN_PRECONFIG_HELPER_RATE_Desc, Input);
            int const Group = Signed(xIN_PRECONFIG_GROUP_Desc, Input);
            int const Format = Signed(xIN_PRECONFIG_HELPER_FORMAT_Desc, Input);
            int const Plug = xIN_PLUG_TYPE_Desc->GetVarSigned(I(), {Input, 0});
            // The format bits use the current internal rate as processing rate.
            int const Processing =
                int(FormatGetRoundedNormalizedRate(xINT_FRM_RATE_STATUS_RATE_Desc->LinearGetVarUnsignedValue(I(), 0)));
            QBitArray Formats(xIN_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->LinearGetBoolArrayValue(I(), Input).size());
            for (int Name = 0; Name < Formats.size(); ++Name)
            {
                int const Units = PreConfig_GetFormatCapability(Name, Rate, Processing, Group, Plug);
                Formats.setBit(Name, Units == 1 || Units == 2);
            }
            QBitArray Rates(xIN_PRECONFIG_HELPER_RATE_VALIDITY_Desc->LinearGetBoolArrayValue(I(), Input).size());
            for (int Name = 0; Name < Rates.size(); ++Name)
            {
                // For the rate bits the input's own format and rate stay fixed, and the tested
                // name takes the place of the processing rate.
                int const Units = PreConfig_GetFormatCapability(
                    Format, Rate, int(FormatHlp_ConvertEnumFieldRateNameToFormatFieldrate(Name)), Group, Plug);
                Rates.setBit(Name, Units == 1 || Units == 2);
            }
            return qMakePair(Formats, Rates);
        };
        QList<QPair<QBitArray, QBitArray>> Seen;
        for (int Custom : {0, 1})
        {
            // The first pass runs without the custom slot. Validity kept from that pass would miss
            // the slot in the second.
            if (Custom == 1)
                CustomSlot(1920, 2200, 60000);
            Request(xIN_PRECONFIG_UPDATE_Desc);
            T.Fire();
            for (int Input : {0, 1, 4, 8, 12})
            {
                QPair<QBitArray, QBitArray> const Want = Expected(Input);
                QCOMPARE(xIN_PRECONFIG_HELPER_FORMAT_VALIDITY_Desc->LinearGetBoolArrayValue(I(), Input), Want.first);
                QCOMPARE(xIN_PRECONFIG_HELPER_RATE_VALIDITY_Desc->LinearGetBoolArrayValue(I(), Input), Want.second);
                Seen << Want;
            }
        }
        // The cases differ from each other, so sharing across them would show.
        for (int K = 1; K < 5; ++K)
            QVERIFY(Seen.at(K) != Seen.at(0));
        QVERIFY(!Seen.at(0).first.testBit(CUSTOM_1));
        // Seen holds five inputs per pass, so index 5 is input 0 again, now with slot 0 set.
        QVERIFY(Seen.at(5).first.testBit(CUSTOM_1));
    }

    void positionsAndSpans()
    {
        QList<int> Allowed;
        for (int Input = 0; Input < 8; ++Input)
            Allowed << PreConfig_GetGroupCapabilityByIndex(Input).count(true);
        // The position repeats every four inputs and leaves 4, 3, 2 or 1 inputs up to the end of
        // the block. Of the spans listed below, 8, 5, 3 and 1 groups fit these: input 2 has two
        // inputs left, and only the spans 1, 2 and 2 fit.
        QCOMPARE(Allowed, QList<int>({8, 5, 3, 1, 8, 5, 3, 1}));
        QList<int> Spans;
        for (int Group = 0; Group < 8; ++Group)
            Spans << PreConfig_GetGroupCapability(Group);
        QCOMPARE(Spans, QList<int>({1, 2, 2, 4, 3, 3, 4, 4}));
        // Empties the error list, so that the two errors counted below come from the two calls
        // that follow.
        InputFixture_TakeErrors();
        QCOMPARE(PreConfig_GetGroupCapabilityByIndex(-1).count(true), 0);
        // A group outside 0 to 7 is traced and counts as a single input, whereas a bad input index
        // gives an array with no group allowed.
        QCOMPARE(PreConfig_GetGroupCapability(8), 1);
        QStringList const Errors = InputFixture_TakeErrors();
        QCOMPARE(Errors.size(), 2);
        // The comparison stops before the line number, which moves with edits of the source.
        QVERIFY(Errors.at(0).startsWith("INPUT/INPUT_ClassInputPreConfig PreConfig_GetGroupCapabilityByIndex() Line "));
        QVERIFY(Errors.at(0).endsWith(" Input index not handled: -1"));
        QVERIFY(Errors.at(1).endsWith(" Failed to get group capability for group type: 8"));
    }

    // On an IP board the IP plug type is the status and the plug type.
    void ipBoard()
    {
        Available({0, 8});
        xCARD_FEBE_TYPE_Desc->SetVarSigned(F(), 21, {1, 0}); // inputs 0 to 3
        PreConfig T;
        Write(xIN_PRECONFIG_IP_PLUG_TYPE_Desc, 0, 1);
        // Input 8 is not on the IP board, so the same written value must leave its status at 0.
        Write(xIN_PRECONFIG_IP_PLUG_TYPE_Desc, 8, 1);
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 0, COMPUTER_1080P);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_IP_PLUG_TYPE_Desc, 0), 1);
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_IP_PLUG_TYPE_Desc, 8), 0);
        // Evaluated as plug type 1: DMT formats are accepted.
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_GLOBAL_Desc, 0), USED);
        Write(xIN_PRECONFIG_IP_PLUG_TYPE_Desc, 0, 0);
        Request(xIN_PRECONFIG_UPDATE_Desc);
        T.Fire();
        QCOMPARE(Signed(xIN_PRECONFIG_STATUS_IP_PLUG_TYPE_Desc, 0), 0);
    }

    // Both instances serve every request: an apply writes the applied update twice.
    void twoInstances()
    {
        Available({0});
        PreConfig First;
        PreConfig Second;
        Request(xIN_PRECONFIG_UPDATE_Desc);
        First.Fire();
        // The request reached both managers, but each has its own timer and flags and has to be
        // fired itself.
        Second.Fire();
        QSignalSpy ConfigUpdates(xIN_CONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xIN_PRECONFIG_APPLY_Desc);
        First.Settle();
        QCOMPARE(ConfigUpdates.count(), 2);
        QVERIFY(First.P.AppliedEvaluationRequested());
        QVERIFY(Second.P.AppliedEvaluationRequested());
    }

    void autoDetect_data()
    {
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<uint>("Rate");
        QTest::addColumn<int>("Detected");
        QTest::addColumn<int>("Format"); // -1: none
        QTest::addColumn<int>("RateName"); // written when a format is proposed
        QTest::newRow("HDTV 1080p 59.94") << 1920 << 1080 << 59940u << 13 << HDTV_1080P << R59_94;
        QTest::newRow("unknown, one unit") << 1280 << 720 << 60000u << 2 << COMPUTER_1080P << R60;
        // Same size as the 100 Hz row below: for an unknown format the measured rate also decides
        // which format is proposed.
        QTest::newRow("unknown, two units, 30 Hz") << 3840 << 2160 << 30000u << 2 << 18 << 4;
        QTest::newRow("unknown, two units, 100 Hz") << 3840 << 2160 << 100000u << 2 << COMPUTER_1080P << 13;
        QTest::newRow("CPU 1360x768, no direct proposal") << 1360 << 768 << 60000u << 33 << COMPUTER_1080P << R60;
        // A rate nearest 75 Hz has no name: -1, refused by the variable, and the 60 Hz branch.
        QTest::newRow("unknown, two units, 75 Hz") << 3840 << 2160 << 75000u << 2 << 18 << R60;
        // In the rows with format -1 no rate is written either; R60 is the default still in place.
        QTest::newRow("unknown, no unit fits") << 7680 << 4320 << 60000u << 2 << -1 << R60;
        QTest::newRow("no signal") << 0 << 0 << 0u << 13 << -1 << R60;
    }
    void autoDetect()
    {
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(uint, Rate);
        QFETCH(int, Detected);
        QFETCH(int, Format);
        QFETCH(int, RateName);
        PreConfig T;
        // No row expects HDTV_720P as a proposal, so finding it afterwards means that the format
        // was left alone.
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 2, HDTV_720P);
        // The row of width 0 leaves input 2 without a signal, and its Detected value is then not
        // written.
        if (Width > 0)
            MeasuredSignal(2, quint16(Width), quint16(Height), Rate, Detected);
        QSignalSpy Updates(xIN_PRECONFIG_UPDATE_Desc, &CLASS_VARS::SIGNAL_NewValueEvent);
        Request(xIN_PRECONFIG_AUTODETECT_Desc, true, 2);
        T.Settle();
        QCOMPARE(Signed(xIN_PRECONFIG_HELPER_FORMAT_Desc, 2), Format < 0 ? HDTV_720P : Format);
        QCOMPARE(Signed(xIN_PRECONFIG_HELPER_RATE_Desc, 2), RateName);
        // Auto-detect asks for one pending update even when it proposes nothing.
        QCOMPARE(Updates.count(), 1);
        QVERIFY(T.P.PendingEvaluationRequested());
    }

    // A custom detected format is proposed as the custom slot of its size and name.
    void autoDetectCustom()
    {
        PreConfig T;
        // Only size and name are filled in, as these are what the match goes by. Slot 3 rather
        // than 0 shows that the slot number is added to the format.
        std::vector<int> const Slot{3};
        xCUSTOM_FORMAT_HUTIL_Desc->SetVarSigned(F(), 1280, Slot);
        xCUSTOM_FORMAT_VUTIL_Desc->SetVarSigned(F(), 720, Slot);
        xCUSTOM_FORMAT_USERNAME_Desc->SetString(F(), "Side screen", Slot);
        // 85 is the value the name guess gives for a custom format; the slot itself has to be
        // found from the signal.
        MeasuredSignal(1, 1280, 720, 60000, 85);
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearSetString(F(), "Side screen", 1);
        Request(xIN_PRECONFIG_AUTODETECT_Desc, true, 1);
        T.Settle();
        QCOMPARE(Signed(xIN_PRECONFIG_HELPER_FORMAT_Desc, 1), CUSTOM_1 + 3);
        // Another name: no proposal.
        Write(xIN_PRECONFIG_HELPER_FORMAT_Desc, 1, HDTV_720P);
        xSIG_CURRENT_FORMAT_NAME_Desc->LinearSetString(F(), "Back screen", 1);
        // This write asks for nothing, so only the true after it starts a second detection.
        Request(xIN_PRECONFIG_AUTODETECT_Desc, false, 1);
        Request(xIN_PRECONFIG_AUTODETECT_Desc, true, 1);
        T.Settle();
        QCOMPARE(Signed(xIN_PRECONFIG_HELPER_FORMAT_Desc, 1), HDTV_720P);
    }
};

DRX_TEST(TestPreConfig)
#include "tst_preconfig.moc"
