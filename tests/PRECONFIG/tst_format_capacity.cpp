/*
 * Checks how many processing units the output format check reports for a format, rate, layout and
 * plug, with 0 meaning refused. The capacity table compares exact counts, while the other tests
 * mostly ask whether the result is usable, that is 1 or 2. Each table varies one rule and keeps
 * the others out of play: the frame lock is not strict outside its own test, and the signal limits
 * are reached by overwriting the parameters of a valid format before calling the lower-level
 * check.
 */
#include "drxtest.h"
#include "pc_fixture.h"

#include "PRECONFIG/PRECONFIG_OutputFormatCapacity.h"

namespace
{
// ENUM_OUTPUT_PLUG_TYPE
enum
{
    DP = 0,
    HDMI = 1,
    SDI = 2,
    SFP = 3,
    OPTIC = 4,
    SDVOE = 5
};
// ENUM_OFORMAT_NAME
enum
{
    HDTV_720P = 10,
    HDTV_1080P = 14,
    PROJ_1200P = 15,
    UHDTV_2160P = 17,
    COMPUTER_XGA = 23,
    COMPUTER_4096_1080 = 60,
    COMPUTER_5120_1440_RB = 62,
    // No test here defines this slot, so its row expects 0.
    CUSTOM_SLOT_0 = 68
};
// ENUM_OFIELDRATE_NAME
enum
{
    R23_97 = 0,
    R29_97 = 3,
    R30 = 4,
    R50 = 7,
    R59_94 = 8,
    R60 = 9
};
// In mHz, like the vertical frequencies below: 60000 is 60.000 Hz.
constexpr unsigned int Lock60 = 60000;

// The counts 4 and 7 in the capacity table are real results but too large for one output, so they
// are as unusable here as 0.
bool Usable(int Units)
{
    return Units == 1 || Units == 2;
}
}

// The format check of the output pre-configuration: layouts, DP boxes, the
// signal limits, the frame-lock match and the plug rules.
class TestOutputFormatCapacity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PcFixture::Catalogue(); }

    void capacity_data()
    {
        QTest::addColumn<int>("Format");
        QTest::addColumn<int>("Rate");
        // The row names give the codes. Group 0 is 1X1, 1 is 2X1, 3 is 2X2 and 6 is 4X1. PlugMode
        // 1 selects the DP box, whose mode 1 is 4X1 and 2 is 2X2. The DP-box rows leave Group at
        // 0.
        QTest::addColumn<int>("Group");
        QTest::addColumn<int>("PlugMode");
        QTest::addColumn<int>("DpBoxMode");
        QTest::addColumn<int>("Plug");
        QTest::addColumn<int>("Expected");
        QTest::newRow("1080p60 1X1") << int(HDTV_1080P) << int(R60) << 0 << 0 << 0 << int(HDMI) << 1;
        QTest::newRow("2160p60 1X1") << int(UHDTV_2160P) << int(R60) << 0 << 0 << 0 << int(HDMI) << 2;
        // Four 1920x1080 tiles make 3840x2160, the same picture as the single 2160p row above,
        // hence the same 2 units.
        QTest::newRow("1080p60 2X2") << int(HDTV_1080P) << int(R60) << 3 << 0 << 0 << int(DP) << 2;
        // Wide groups of a wide format: more than one output can process.
        QTest::newRow("2160p60 2X1") << int(UHDTV_2160P) << int(R60) << 1 << 0 << 0 << int(DP) << 4;
        QTest::newRow("2160p60 4X1") << int(UHDTV_2160P) << int(R60) << 6 << 0 << 0 << int(DP) << 7;
        // Four 1080p tiles in a row are 7680x1080, which has as many pixels as 3840x2160, and the
        // count is 2 again.
        QTest::newRow("1080p60 DP box 4X1") << int(HDTV_1080P) << int(R60) << 0 << 1 << 1 << int(DP) << 2;
        // 2X2 and 1X4 carry 720p as one 2560x1440 signal.
        QTest::newRow("720p60 DP box 2X2") << int(HDTV_720P) << int(R60) << 0 << 1 << 2 << int(DP) << 1;
        // 5120x720 has as many pixels as the 2560x1440 of the row above and runs at half the rate,
        // yet it needs 2 units instead of 1. The count therefore does not follow the pixel rate
        // alone.
        QTest::newRow("720p30 DP box 4X1") << int(HDTV_720P) << int(R30) << 0 << 1 << 1 << int(DP) << 2;
        QTest::newRow("720p29.97 is no DP-box base") << int(HDTV_720P) << int(R29_97) << 0 << 1 << 1 << int(DP) << 0;
        QTest::newRow("computer format on a DP box") << int(COMPUTER_XGA) << int(R60) << 0 << 1 << 1 << int(DP) << 0;
        // This format exists at 50, 59.94 and 60 in the plug table; a pair of format and rate
        // without an entry gives 0 rather than a nearby rate.
        QTest::newRow("format missing at the rate") << int(PROJ_1200P) << int(R23_97) << 0 << 0 << 0 << int(DP) << 0;
        QTest::newRow("undefined custom slot") << int(CUSTOM_SLOT_0) << int(R60) << 0 << 0 << 0 << int(DP) << 0;
    }
    void capacity()
    {
        QFETCH(int, Format);
        QFETCH(int, Rate);
        QFETCH(int, Group);
        QFETCH(int, PlugMode);
        QFETCH(int, DpBoxMode);
        QFETCH(int, Plug);
        QFETCH(int, Expected);
        QCOMPARE(OutputFormatCapacity(Format, Rate, Group, PlugMode, DpBoxMode, Plug, Lock60, false), Expected);
    }

    // The limits apply to the signal sent, edges included.
    void signalLimits_data()
    {
        // The row names carry the value under test. The clock rows stay at 60 Hz and the frequency
        // rows at 148.5 MHz, so each row can break one limit only. Both limits are inclusive.
        QTest::addColumn<quint64>("PixelClock");
        QTest::addColumn<quint32>("VerticalFreq");
        QTest::addColumn<bool>("Passes");
        QTest::newRow("600,000,000 Hz") << quint64(600000000) << quint32(60000) << true;
        QTest::newRow("600,000,001 Hz") << quint64(600000001) << quint32(60000) << false;
        QTest::newRow("145,000 mHz") << quint64(148500000) << quint32(145000) << true;
        QTest::newRow("145,001 mHz") << quint64(148500000) << quint32(145001) << false;
    }
    void signalLimits()
    {
        QFETCH(quint64, PixelClock);
        QFETCH(quint32, VerticalFreq);
        QFETCH(bool, Passes);
        T_FORMAT_SRC_TYPE Source = FORMAT_SRC_NONE;
        _FORMAT_PARAMETERS Base = FormatHlp_GetOutputFormatParameter(HDTV_1080P, R60, false, &Source, false);
        // The source is handed on to the check below, so it is pinned first; another source would
        // bring other rules into the result.
        QCOMPARE(int(Source), int(FORMAT_SRC_SMPTE));
        // Clock and frequency are overwritten independently and need not match the picture size.
        // The lock is not strict in the call below, so 145 Hz against a 60 Hz lock is not refused
        // for its rate.
        Base.PIXEL_CLK = PixelClock;
        Base.VERTICAL_FREQ = VerticalFreq;
        int const Units = OutputFormatCapacityOf(Base, Source, R60, 0, 0, 0, DP, Lock60, false);
        QCOMPARE(Usable(Units), Passes);
        // Usable is also false for counts above 2, so a refusal has to be checked as exactly 0.
        if (!Passes)
            QCOMPARE(Units, 0);
    }

    // A strict check admits a television format within 10 mHz of the frame
    // lock; table computer formats are exempt, and so is a lock of 0.
    void frameLock_data()
    {
        QTest::addColumn<int>("Format");
        QTest::addColumn<unsigned int>("Lock");
        QTest::addColumn<bool>("Passes");
        // The distance is taken on both sides of 60000 mHz: 60010 and 59990 are 10 away and pass,
        // 60011 and 59989 are 11 away and fail.
        QTest::newRow("1080p60 at 60.000") << int(HDTV_1080P) << 60000u << true;
        QTest::newRow("1080p60 at 60.010") << int(HDTV_1080P) << 60010u << true;
        QTest::newRow("1080p60 at 60.011") << int(HDTV_1080P) << 60011u << false;
        QTest::newRow("1080p60 at 59.990") << int(HDTV_1080P) << 59990u << true;
        QTest::newRow("1080p60 at 59.989") << int(HDTV_1080P) << 59989u << false;
        QTest::newRow("XGA 60 at 60.011") << int(COMPUTER_XGA) << 60011u << true;
        // Taken literally, a lock of 0 would be 60000 mHz away and refuse the format; it means
        // that there is nothing to match.
        QTest::newRow("1080p60, no lock") << int(HDTV_1080P) << 0u << true;
    }
    void frameLock()
    {
        QFETCH(int, Format);
        QFETCH(unsigned int, Lock);
        QFETCH(bool, Passes);
        QCOMPARE(Usable(OutputFormatCapacity(Format, R60, 0, 0, 0, DP, Lock, true)), Passes);
        // Without the strict flag the rate never refuses.
        QVERIFY(Usable(OutputFormatCapacity(Format, R60, 0, 0, 0, DP, Lock, false)));
    }

    void plugs_data()
    {
        QTest::addColumn<int>("Plug");
        QTest::addColumn<int>("Format");
        QTest::addColumn<int>("Rate");
        QTest::addColumn<bool>("Passes");
        // Television and projector formats pass on SDI and SFP, and computer formats do not. The
        // other plugs are the reverse for projector formats, which they refuse at each rate tried.
        QTest::newRow("SDI SMPTE") << int(SDI) << int(HDTV_1080P) << int(R60) << true;
        QTest::newRow("SDI projector 50") << int(SDI) << int(PROJ_1200P) << int(R50) << true;
        QTest::newRow("SDI projector 59.94") << int(SDI) << int(PROJ_1200P) << int(R59_94) << true;
        QTest::newRow("SDI projector 60") << int(SDI) << int(PROJ_1200P) << int(R60) << true;
        QTest::newRow("SDI DMT") << int(SDI) << int(COMPUTER_XGA) << int(R60) << false;
        // The same format and rate pass on SDVOE below, so it is the plug that refuses here and
        // not the signal.
        QTest::newRow("SDI COMMON") << int(SDI) << int(COMPUTER_4096_1080) << int(R30) << false;
        QTest::newRow("SFP SMPTE") << int(SFP) << int(UHDTV_2160P) << int(R30) << true;
        QTest::newRow("SFP projector") << int(SFP) << int(PROJ_1200P) << int(R60) << true;
        QTest::newRow("SFP DMT") << int(SFP) << int(COMPUTER_XGA) << int(R60) << false;
        QTest::newRow("DP projector") << int(DP) << int(PROJ_1200P) << int(R60) << false;
        QTest::newRow("HDMI projector") << int(HDMI) << int(PROJ_1200P) << int(R50) << false;
        QTest::newRow("OPTIC projector") << int(OPTIC) << int(PROJ_1200P) << int(R59_94) << false;
        QTest::newRow("SDVOE projector") << int(SDVOE) << int(PROJ_1200P) << int(R60) << false;
        QTest::newRow("DP DMT") << int(DP) << int(COMPUTER_XGA) << int(R60) << true;
        QTest::newRow("SDVOE 4096 wide") << int(SDVOE) << int(COMPUTER_4096_1080) << int(R30) << true;
        // The width decides: 4096 passes on this plug and 5120 does not, while the next row shows
        // the same 5120 signal accepted on HDMI.
        QTest::newRow("SDVOE 5120 wide") << int(SDVOE) << int(COMPUTER_5120_1440_RB) << int(R30) << false;
        QTest::newRow("HDMI 5120 wide") << int(HDMI) << int(COMPUTER_5120_1440_RB) << int(R30) << true;
    }
    void plugs()
    {
        QFETCH(int, Plug);
        QFETCH(int, Format);
        QFETCH(int, Rate);
        QFETCH(bool, Passes);
        QCOMPARE(Usable(OutputFormatCapacity(Format, Rate, 0, 0, 0, Plug, Lock60, false)), Passes);
    }
};

DRX_TEST(TestOutputFormatCapacity)
#include "tst_format_capacity.moc"
