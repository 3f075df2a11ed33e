/*
 * Drives CLASS_SIGNAL_INPUT in the test process, with the catalogue variables as its only inputs
 * and outputs besides a few direct calls. A test writes configuration variables, constructs the
 * object, whose constructor already runs one pass over the inputs, and reads the published xSIG_,
 * xFRAMELOCK_ or xINT_FRM_RATE_STATUS_ variables back. What is written after construction shows up
 * only once a further pass, UpdateFreqRef() or the event loop has dealt with it. The variables are
 * global and outlive the object, so init() resets them and plugs all 32 inputs before each test
 * and data row.
 */
#include "drxtest.h"

#include "mc_fixture.h"

#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassSignalInput.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
typedef QList<int> INTS;

// Value of xIN_CONFIG_STATUS_GLOBAL that makes an input follow the one before it. Group() writes
// it to the followers and leaves the leader's own status alone.
constexpr int GROUPED = 3;
constexpr int CUSTOM_1 = 68; // ENUM_OFORMAT_NAME of custom slot 0
constexpr int XGA = 23; // COMPUTER_XGA, 1024 x 768

// Reads an input's variable with the second index fixed at 0, the same pair that Plug() writes.
int Sig(CLASS_VARS *Var, int Input)
{
    return McFixture_Get(Var, {Input, 0}).toInt();
}

void Plug(int Input, bool Available)
{
    xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, Available, {Input, 0});
}

// Makes Leader the first of a run of consecutive inputs. Members holds the inputs per mode, leader
// included, and Mode indexes it unchecked, so it must be 0 to 7. The run is cut at input 31:
// leader 29 with mode 6 asks for four inputs but marks only 30 and 31. Mode 0 marks none.
void Group(int Leader, int Mode)
{
    xIN_CONFIG_GROUP_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Mode, {Leader});
    static int const Members[] = {1, 2, 2, 4, 3, 3, 4, 4};
    for (int Member = Leader + 1; Member < Leader + Members[Mode] && Member < 32; ++Member)
        xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, GROUPED, {Member});
}

// Custom slot 0 as a progressive format at a field rate in mHz.
void CustomRate(unsigned int Rate)
{
    xCUSTOM_FORMAT_WAS_SETTED_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {0});
    xCUSTOM_FORMAT_HTOTAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 2200, {0});
    // The total line count ties the line rate to the field rate: frameLock() expects Rate * 1125 /
    // 1000, so a change here must be made there too.
    xCUSTOM_FORMAT_VTOTAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1125, {0});
    xCUSTOM_FORMAT_HUTIL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1920, {0});
    xCUSTOM_FORMAT_VUTIL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1080, {0});
    xCUSTOM_FORMAT_RATE_Desc->SetVarUnsigned(VAR_EVT_SRC_FACTORY, Rate, {0});
}

// Reference 0 is the genlock and n stands for input n - 1. Factor 0 halves the reference rate, 1
// keeps it and 2 doubles it. Nothing is recomputed here for certain, so the tests call
// UpdateFreqRef() afterwards.
void FrameLock(int Reference, int Factor)
{
    xFRAMELOCK_REF_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Reference, {});
    xFRAMELOCK_FACTOR_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Factor, {});
    xINT_FRM_RATE_MODE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1, {});
}

unsigned int Unsigned(CLASS_VARS *Var)
{
    return McFixture_Get(Var).toUInt();
}
}

// The simulated input signals: formats, group sizes and positions, HDCP and
// colour space, internal rate and frame lock.
class TestSignalInput : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first init().
    void initTestCase() { McFixture_Catalogue(); }
    void init()
    {
        // The reset has to come before the plugs, or it would undo them.
        McFixture_Reset();
        for (int Input = 0; Input < 32; ++Input)
            Plug(Input, true);
    }

    void publishesConfiguredFormat()
    {
        // Both exceptions are set before the constructor because its own pass is the one under
        // test; no other pass runs in this function.
        Plug(31, false);
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, XGA, {2});
        CLASS_SIGNAL_INPUT Signals(nullptr);
        // Default configuration: 1080p at 60 Hz.
        QCOMPARE(Sig(xSIG_FREQ_FIELD_Desc, 0), 60000);
        // 60 fields per second times 1125 total lines gives 67500 lines per second.
        QCOMPARE(Sig(xSIG_FREQ_LINE_Desc, 0), 67500);
        QCOMPARE(Sig(xSIG_VSYNC_SIZE_Desc, 0), 5);
        // Signal sizes include the blanking, 2200 x 1125, while the format and plug sizes below
        // are the visible 1920 x 1080.
        QCOMPARE(Sig(xSIG_SIGNAL_WIDTH_Desc, 0), 2200);
        QCOMPARE(Sig(xSIG_SIGNAL_HEIGHT_Desc, 0), 1125);
        QCOMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 0), 1920);
        QCOMPARE(Sig(xSIG_IMAGE_PLUG_HEIGHT_Desc, 0), 1080);
        QVERIFY(McFixture_Get(xSIG_SCAN_VALID_Desc, {0, 0}).toBool());
        QCOMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 2), 1024);
        QCOMPARE(Sig(xSIG_FORMAT_KIND_Desc, 2), 4);
        // Without a plug the start values stay, LED green all the same.
        QVERIFY(!McFixture_Get(xSIG_SCAN_VALID_Desc, {31, 0}).toBool());
        QCOMPARE(McFixture_Get(xSIG_CURRENT_FORMAT_NAME_Desc, {31, 0}).toString(), QString("NO SIGNAL"));
        QCOMPARE(Sig(xSIG_FORMAT_KIND_Desc, 31), 4);
        QCOMPARE(Sig(xSIG_COLOR_DEPTH_Desc, 31), 1);
        for (int Input = 0; Input < 32; ++Input)
            QCOMPARE(Sig(xIN_PLUG_LED_COLOR_STATUS_Desc, Input), 2);
        // Bit 0 is the genlock and bit n is input n - 1, hence 33 bits for 32 inputs. Input 31 was
        // unplugged above, which clears bit 32.
        QBitArray References = McFixture_Get(xFRAMELOCK_REF_AVAILABLE_Desc).toBitArray();
        QCOMPARE(References.size(), 33);
        QVERIFY(!References.testBit(0)); // no genlock input
        QVERIFY(References.testBit(1) && References.testBit(31) && !References.testBit(32));
        // The second pass is still pending here: a timer fires only from an event loop.
        QVERIFY(Signals.StartupTimer().isActive());
        QCOMPARE(Signals.StartupTimer().interval(), 250);
        QVERIFY(Signals.StartupTimer().isSingleShot());
    }

    // Leader sizes and member positions of every group mode, from the second pass on.
    void groups_data()
    {
        QTest::addColumn<int>("leader");
        QTest::addColumn<int>("mode");
        QTest::addColumn<INTS>("leaderSize");
        QTest::addColumn<INTS>("positions"); // x, y of each member, leader first
        // Modes are named columns X rows, and the leader's size is the whole group's: 3X1 gives 3
        // * 1920 by 1080, 1X3 gives 1920 by 3 * 1080.
        QTest::newRow("1X1") << 4 << 0 << INTS{1920, 1080} << INTS{0, 0};
        QTest::newRow("2X1") << 4 << 1 << INTS{3840, 1080} << INTS{0, 0, 1920, 0};
        QTest::newRow("1X2") << 4 << 2 << INTS{1920, 2160} << INTS{0, 0, 0, 1080};
        // Members fill the group column by column: the second one sits below the leader, the third
        // starts the right column.
        QTest::newRow("2X2") << 4 << 3 << INTS{3840, 2160} << INTS{0, 0, 0, 1080, 1920, 0, 1920, 1080};
        QTest::newRow("3X1") << 4 << 4 << INTS{5760, 1080} << INTS{0, 0, 1920, 0, 3840, 0};
        QTest::newRow("1X3") << 4 << 5 << INTS{1920, 3240} << INTS{0, 0, 0, 1080, 0, 2160};
        QTest::newRow("4X1") << 4 << 6 << INTS{7680, 1080} << INTS{0, 0, 1920, 0, 3840, 0, 5760, 0};
        QTest::newRow("1X4") << 4 << 7 << INTS{1920, 4320} << INTS{0, 0, 0, 1080, 0, 2160, 0, 3240};
        // Past the last input only the existing members count.
        QTest::newRow("4X1 on input 29") << 29 << 6 << INTS{5760, 1080} << INTS{0, 0, 1920, 0, 3840, 0};
        // Input 31 has no successor, so the pair shrinks to the leader with its single size.
        QTest::newRow("2X1 on input 31") << 31 << 1 << INTS{1920, 1080} << INTS{0, 0};
    }
    void groups()
    {
        QFETCH(int, leader);
        QFETCH(int, mode);
        QFETCH(INTS, leaderSize);
        QFETCH(INTS, positions);
        Group(leader, mode);
        // Followers receive the leader's format whatever their own configuration says.
        for (int Member = leader + 1; Member < 32; ++Member)
            xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, XGA, {Member});
        CLASS_SIGNAL_INPUT Signals(nullptr);
        // Takes the place of the start-up timer's pass, so the test needs no event loop. The
        // leader can add up its followers only after a pass has published their sizes.
        Signals.SLOT_UpdateAllInputSignals();
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((INTS{Sig(xSIG_IMAGE_WIDTH_Desc, leader), Sig(xSIG_IMAGE_HEIGHT_Desc, leader)}), leaderSize);
        INTS Positions;
        // The list holds an x and a y for each member, so half its length is the number of
        // existing inputs in the group.
        for (int Member = 0; Member < positions.size() / 2; ++Member)
        {
            int const Input = leader + Member;
            Positions << Sig(xSIG_IMAGE_PLUG_POS_H_Desc, Input) << Sig(xSIG_IMAGE_PLUG_POS_V_Desc, Input);
            // A follower still on its own XGA setting would show 1024 here.
            QCOMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, Input), 1920);
            QCOMPARE(Sig(xSIG_IMAGE_PLUG_WIDTH_Desc, Input), 1920);
        }
        QCOMPARE(Positions, positions);
        // A further pass changes nothing.
        Signals.SLOT_UpdateAllInputSignals();
        QCOMPARE((INTS{Sig(xSIG_IMAGE_WIDTH_Desc, leader), Sig(xSIG_IMAGE_HEIGHT_Desc, leader)}), leaderSize);
    }

    // The constructor's pass sees the follower at its start values (1920 + 0);
    // the start-up timer's pass settles the group.
    void firstPassAndStartupTimer()
    {
        Group(10, 1);
        CLASS_SIGNAL_INPUT Signals(nullptr);
        QCOMPARE(Sig(xSIG_IMAGE_WIDTH_Desc, 10), 1920);
        QCOMPARE(Sig(xSIG_IMAGE_PLUG_POS_H_Desc, 11), 0);
        // Runs the event loop while it waits, which lets the 250 ms timer fire.
        QTRY_COMPARE(Sig(xSIG_IMAGE_WIDTH_Desc, 10), 3840);
        QCOMPARE(Sig(xSIG_IMAGE_PLUG_POS_H_Desc, 11), 1920);
        QVERIFY(!Signals.StartupTimer().isActive());
    }

    // A leader whose plug stops reporting keeps its group size instead of
    // adding the members' widths again at every pass.
    void leaderWithoutPlugDoesNotGrow()
    {
        Group(0, 1);
        CLASS_SIGNAL_INPUT Signals(nullptr);
        // The group must have settled at 3840 before the plug goes, otherwise there is no group
        // size to keep.
        Signals.SLOT_UpdateAllInputSignals();
        QCOMPARE(Sig(xSIG_IMAGE_WIDTH_Desc, 0), 3840);
        Plug(0, false);
        // Adding the follower's 1920 at each pass would end at 3840 + 3 * 1920 = 9600.
        for (int Pass = 0; Pass < 3; ++Pass)
            Signals.SLOT_UpdateAllInputSignals();
        QCOMPARE(Sig(xSIG_IMAGE_WIDTH_Desc, 0), 3840);
        QCOMPARE(Sig(xSIG_IMAGE_HEIGHT_Desc, 0), 1080);
    }

    // A configuration change reaches the inputs with the next update request
    // (the second start-up round) or status change, not by itself.
    void answersConfigurationUpdates()
    {
        CLASS_SIGNAL_INPUT Signals(nullptr);
        // The timer's pass has to be over first, as it would pick up the new format by itself and
        // spoil the check below.
        QTRY_VERIFY(!Signals.StartupTimer().isActive());
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, XGA, {9});
        // Gives a reaction to the format write time to show; the width must still be the old one
        // afterwards.
        QTest::qWait(50);
        QCOMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 9), 1920);
        xIN_CONFIG_UPDATE_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
        QTRY_COMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 9), 1024);
        // This format is 1920 wide, so the way back from 1024 is visible. The update request is
        // not repeated: the status write alone has to trigger the change.
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 14, {9});
        xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 2, {9});
        QTRY_COMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 9), 1920);
    }

    // Input 0 has no input before it: grouped, it keeps its own format.
    void groupedFirstInputKeepsItsFormat()
    {
        // Written directly because Group() marks only inputs behind a leader and so cannot reach
        // input 0.
        xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, GROUPED, {0});
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, XGA, {0});
        CLASS_SIGNAL_INPUT Signals(nullptr);
        QCOMPARE(Sig(xSIG_FORMAT_WIDTH_Desc, 0), 1024);
        QCOMPARE(Sig(xSIG_FORMAT_HEIGHT_Desc, 0), 768);
    }

    // The HDCP and colour mappings are independent; each row pairs one case of both, so four rows
    // cover settings 0 to 3 of each.
    void hdcpAndColorSpace_data()
    {
        QTest::addColumn<int>("hdcpSetting");
        QTest::addColumn<int>("hdcpStatus");
        QTest::addColumn<int>("signalType");
        QTest::addColumn<int>("colorSpace");
        QTest::newRow("NONE, DIG_RGB_0_255") << 0 << 0 << 2 << 1;
        QTest::newRow("DEFAULT, DIG_RGB_16_235") << 1 << 2 << 3 << 0;
        QTest::newRow("HDCP_1X_ONLY, AUTO") << 2 << 1 << 0 << 28;
        QTest::newRow("HDCP_1X_AND_2X, DIG_YUV_16_235") << 3 << 2 << 1 << 28;
    }
    void hdcpAndColorSpace()
    {
        QFETCH(int, hdcpSetting);
        QFETCH(int, hdcpStatus);
        QFETCH(int, signalType);
        QFETCH(int, colorSpace);
        CLASS_SIGNAL_INPUT Signals(nullptr);
        QCOMPARE(Sig(xSIG_COLOR_SPACE_Desc, 6), 5); // before the first signal-type change
        QCOMPARE(Sig(xSIG_HDCP_Desc, 6), 2); // DEFAULT at construction
        xIN_PLUG_HDCP_ENABLE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, hdcpSetting, {6, 0});
        xIN_PLUG_SIG_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, signalType, {6, 0});
        // No row expects the start value 5, so this wait cannot end before the signal type was
        // handled. HDCP was written first and is therefore compared without a wait of its own; two
        // rows expect the value it already had.
        QTRY_COMPARE(Sig(xSIG_COLOR_SPACE_Desc, 6), colorSpace);
        QCOMPARE(Sig(xSIG_HDCP_Desc, 6), hdcpStatus);
        // Holds the lookup table to the same expectation as the published status.
        QCOMPARE(EnumHdcpCompatibilityToHdcpStatus.value(hdcpSetting, 0), hdcpStatus);
    }

    // The format name is the plain one at the first pass and after a format
    // change; a pass that changes no format leaves a name written since.
    void formatNameKeptUntilTheFormatChanges()
    {
        CLASS_SIGNAL_INPUT Signals(nullptr);
        QString const Plain = McFixture_Get(xSIG_CURRENT_FORMAT_NAME_Desc, {3, 0}).toString();
        QVERIFY(!Plain.isEmpty() && Plain != "NO SIGNAL");
        // Stands for a name that something else wrote after the first pass.
        xSIG_CURRENT_FORMAT_NAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "GUESSED", {3, 0});
        xIN_PLUG_HDCP_ENABLE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {3, 0});
        // The status starts at 2, so reaching 0 proves that the HDCP change was handled before the
        // name is checked.
        QTRY_COMPARE(Sig(xSIG_HDCP_Desc, 3), 0);
        Signals.SLOT_UpdateAllInputSignals();
        QCOMPARE(McFixture_Get(xSIG_CURRENT_FORMAT_NAME_Desc, {3, 0}).toString(), QString("GUESSED"));
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, XGA, {3});
        Signals.SLOT_UpdateAllInputSignals();
        QString const Xga = McFixture_Get(xSIG_CURRENT_FORMAT_NAME_Desc, {3, 0}).toString();
        // Compared by difference only, so the test does not depend on the wording of the format
        // names.
        QVERIFY(Xga != "GUESSED" && Xga != Plain && !Xga.isEmpty());
    }

    void masterRate_data()
    {
        QTest::addColumn<int>("rateName");
        QTest::addColumn<unsigned int>("milliHertz");
        unsigned int const Rates[] = {23970, 24000, 25000, 29970, 30000,  47950,  48000,  50000, 59940,
                                      60000, 72000, 95900, 96000, 100000, 119880, 120000, 144000};
        // The rate name is the index into Rates, so the order of the list matters, and the bound
        // must match its 17 entries.
        for (int Name = 0; Name < 17; ++Name)
            QTest::newRow(qPrintable(QString::number(Name))) << Name << Rates[Name];
    }
    void masterRate()
    {
        QFETCH(int, rateName);
        QFETCH(unsigned int, milliHertz);
        CLASS_SIGNAL_INPUT Signals(nullptr);
        xINT_FRM_RATE_MASTER_RATE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, rateName, {});
        Signals.UpdateFreqRef();
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_RATE_Desc), milliHertz);
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_MODE_Desc), 0u);
        // Names outside 0 to 16 fall back to 60 Hz.
        QCOMPARE(CLASS_SIGNAL_INPUT::MasterRateToMilliHertz(17), 60000u);
        QCOMPARE(CLASS_SIGNAL_INPUT::MasterRateToMilliHertz(-1), 60000u);
    }

    // Frame lock on input 3 receiving custom slot 0 at a field rate.
    void frameLock_data()
    {
        QTest::addColumn<int>("factor");
        QTest::addColumn<unsigned int>("fieldRate");
        QTest::addColumn<int>("validity");
        QTest::addColumn<unsigned int>("rate");
        // The bounds of 20000 and 61000 mHz, both included, apply after the factor: 59940 / 2 =
        // 29970 is valid (1), 59940 * 2 = 119880 is too high (2), 23970 / 2 = 11985 is too low
        // (3). The 0 in the failing rows is never compared.
        QTest::newRow("X1_2 on 59940") << 0 << 59940u << 1 << 29970u;
        QTest::newRow("X1_2 on 23970") << 0 << 23970u << 3 << 0u;
        QTest::newRow("X2 on 30000") << 2 << 30000u << 1 << 60000u;
        QTest::newRow("X2 on 59940") << 2 << 59940u << 2 << 0u;
        QTest::newRow("lower bound 20000") << 0 << 40000u << 1 << 20000u;
        QTest::newRow("below the lower bound") << 0 << 39999u << 3 << 0u;
        QTest::newRow("upper bound 61000") << 1 << 61000u << 1 << 61000u;
        QTest::newRow("above the upper bound") << 1 << 61001u << 2 << 0u;
    }
    void frameLock()
    {
        QFETCH(int, factor);
        QFETCH(unsigned int, fieldRate);
        QFETCH(int, validity);
        QFETCH(unsigned int, rate);
        // The slot is filled before the constructor, whose pass reads the format that input 3
        // points to.
        CustomRate(fieldRate);
        xIN_CONFIG_HELPER_FORMAT_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, CUSTOM_1, {3});
        CLASS_SIGNAL_INPUT Signals(nullptr);
        // A marker that no row yields as a rate. It is written after the constructor, so nothing
        // done there can replace it.
        xINT_FRM_RATE_STATUS_RATE_Desc->SetVarUnsigned(VAR_EVT_SRC_COM_INTERN, 12345, {});
        FrameLock(4, factor); // IN_4: input 3
        Signals.UpdateFreqRef();
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_V_Desc), fieldRate);
        // The reference is reported as received, before the factor. The division drops the
        // fraction: 23970 * 1125 / 1000 gives 26966.
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_H_Desc), fieldRate * 1125 / 1000);
        QCOMPARE(McFixture_Get(xFRAMELOCK_VALIDITY_Desc).toInt(), validity);
        // The mode reports frame lock even when the rate is refused.
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_MODE_Desc), 1u);
        // Out of the bounds the rate status keeps its last value.
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_RATE_Desc), validity == 1 ? rate : 12345u);
    }

    void frameLockWithoutSignal()
    {
        // Unplugged before construction, so that no pass ever publishes a signal for it; values
        // from an earlier pass might otherwise remain.
        Plug(20, false);
        CLASS_SIGNAL_INPUT Signals(nullptr);
        FrameLock(21, 1); // input 20, never available
        Signals.UpdateFreqRef();
        QCOMPARE(McFixture_Get(xFRAMELOCK_VALIDITY_Desc).toInt(), 0);
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_V_Desc), 0u);
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_H_Desc), 0u);
        // The genlock reference reports 60 Hz whether or not a genlock is there.
        FrameLock(0, 1);
        Signals.UpdateFreqRef();
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_V_Desc), 60000u);
        QCOMPARE(Unsigned(xFRAMELOCK_FREQ_H_Desc), 67500u);
        QVERIFY(!McFixture_Get(xGENLCK_IN_IS_VALID_Desc).toBool());
        // Validity 0 means no usable reference, even though a frequency is reported.
        QCOMPARE(McFixture_Get(xFRAMELOCK_VALIDITY_Desc).toInt(), 0);
        xGENLCK_IN_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {});
        Signals.UpdateFreqRef();
        QVERIFY(McFixture_Get(xGENLCK_IN_IS_VALID_Desc).toBool());
        QCOMPARE(McFixture_Get(xFRAMELOCK_VALIDITY_Desc).toInt(), 1);
        // Factor 1 passes both genlock frequencies on unchanged.
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_RATE_Desc), 60000u);
        QCOMPARE(Unsigned(xINT_FRM_RATE_STATUS_H_FREQ_Desc), 67500u);
    }
};

DRX_TEST(TestSignalInput)
#include "tst_signal_input.moc"
