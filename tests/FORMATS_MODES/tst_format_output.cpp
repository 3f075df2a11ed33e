/*
 * Writes catalogue variables, lets a CLASS_FORMAT_OUTPUT react, and compares the status variables
 * it publishes with values worked out by hand. Variables put before the object is constructed
 * exercise its start-up, while those put afterwards exercise its reaction to changes, which is
 * checked after Drain(). Tests that call a method of the object directly compare at once, without
 * draining. The helpers in the unnamed namespace form a second model of the colour-space limits,
 * which the validity tests hold against both the fixed rows and the object's own result.
 */
#include "drxtest.h"

#include "modes_fixture.h"
#include "modes_probe.h"

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatFramelockMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"
#include "MACHINE_CONFIG/MACHINE_CONFIG_ClassFormatOutput.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

using ModesTest::Drain;
using ModesTest::Get;
using ModesTest::Put;

namespace
{
// Values written to the plug type variables. BaseSet() and Carried() branch on them too, so the
// numbers have to agree with the catalogue's own.
constexpr int DP = 0, HDMI = 1, SDI = 2, SFP = 3, OPTIC = 4, SDVOE = 5;
// The 64-bit type matters twice: products such as 594 MHz x 3 x 10 pass 32 bits, and a Qt Test row
// must supply exactly the type its column was declared with, here quint64.
constexpr quint64 MHz = 1000000;

// Bits per component and chroma sampling (samples per pixel x 2) of the 21
// colour-space choices, as the choice names read.
int BitsOf(int Choice)
{
    // Choices 1 to 20 run in groups of four that repeat 8, 10, 12 and 16 bits, so entry 0 of the
    // table is not reached. Choice 14 gives (14 - 1) % 4 + 1 = 2, hence 10 bits. Choice 0 is
    // answered apart because -1 % 4 is -1 in C++, which would select entry 0.
    static int const Bits[] = {8, 8, 10, 12, 16};
    return Choice == 0 ? 8 : Bits[(Choice - 1) % 4 + 1];
}
int HalfSamplesOf(int Choice)
{
    // Doubling keeps the 1.5 samples of 4:2:0 an integer: 3 stands for 1.5 samples per pixel, 4
    // for the 2 of 4:2:2 and 6 for three full components. The higher bound is tested first, since
    // choices from 17 up also satisfy the second test.
    return Choice >= 17 ? 3 : Choice >= 13 ? 4 : 6;
}

// TMDS character rate: the pixel clock scaled by bits/8 (the quarter taken
// first for 10 bits), then by the share of samples 4:2:2 and 4:2:0 keep.
quint64 Tmds(quint64 Clock, int Choice)
{
    int const Bits = BitsOf(Choice);
    // The place of the division decides the rounding. At 100000003 Hz and 10 bits, 25000000 x 5
    // gives 125000000, whereas multiplying first would give 125000003.
    quint64 Rate = Bits == 10 ? Clock / 4 * 5 : Clock * quint64(Bits) / 8;
    int const Half = HalfSamplesOf(Choice);
    // Choice 15 (4:2:2, 12 bits) at 594 MHz becomes 891 MHz after the bit scaling and 594 MHz
    // here, which is why it still fits an HDMI plug when RGB at 10 bits, 742.5 MHz, does not.
    return Half == 6 ? Rate : Half == 4 ? Rate * 2 / 3 : Rate / 2;
}

// DisplayPort payload in bytes per second: samples a second x bits / 8.
quint64 Payload(quint64 Clock, int Choice)
{
    // Evaluation runs left to right with two truncating divisions: for 3 Hz, choice 2 gives 3 x 6
    // / 2 = 9, then 9 x 10 / 8 = 11. Grouping the terms differently could change the last digit.
    return Clock * quint64(HalfSamplesOf(Choice)) / 2 * quint64(BitsOf(Choice)) / 8;
}

// Choices a plug type offers before any clock limit applies. The lists are compared with the
// object's answer as whole lists, so their ascending order counts as well as their content.
QList<int> BaseSet(int PlugType)
{
    // Of the 4:2:2 choices (13 to 16) these plugs offer 15 alone, the 12-bit one. There is no 13
    // or 14 here, unlike in the DisplayPort list below.
    if (PlugType == HDMI || PlugType == OPTIC || PlugType == SDVOE)
        return {0, 1, 2, 5, 6, 9, 10, 15, 17, 18};
    if (PlugType == SDI || PlugType == SFP)
        return {0, 14};
    return {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 18, 19};
}

// The colour spaces a plug carries at a pixel clock, worked out from the
// limits: 600 MHz of character rate on HDMI plugs, 10 bits and 2,160,000,000
// bytes per second on DisplayPort, no check below 25 MHz or above 600 MHz.
QList<int> Carried(int PlugType, quint64 Clock)
{
    QList<int> Set;
    // Both bounds are inclusive: 25 MHz and 600 MHz are still checked, while 24999999 Hz and
    // 600000001 Hz give the unfiltered base set. A clock just over the top therefore yields more
    // choices than one just under it.
    bool const Checked = Clock >= 25 * MHz && Clock <= 600 * MHz;
    for (int Choice : BaseSet(PlugType))
    {
        // Choice 0 and the SDI and SFP plugs pass through unfiltered. On DisplayPort at 594 MHz,
        // RGB at 10 bits needs 2,227,500,000 bytes per second and drops out, while 4:2:2 at 10
        // bits needs 1,485,000,000 and stays. The 12-bit choices drop out at any checked clock,
        // however small their payload.
        bool Keep = true;
        if (Checked && Choice != 0 && (PlugType == HDMI || PlugType == OPTIC || PlugType == SDVOE))
            Keep = Tmds(Clock, Choice) <= 600 * MHz;
        else if (Checked && Choice != 0 && PlugType == DP)
            Keep = BitsOf(Choice) <= 10 && Payload(Clock, Choice) <= 2160 * MHz;
        if (Keep)
            Set.append(Choice);
    }
    return Set;
}

// A format of that pixel clock in the format parameters of an output: 10
// lines of 100 pixels make the clock equal to the rate in mHz.
void SetClock(bool Monitoring, int Output, quint64 Clock, int ScanType = 0)
{
    // 1000 pixels per frame times a rate in thousandths of a hertz cancel out, so 594000000
    // written here means 594 MHz. With a non-zero scan type the rate is doubled to end at the same
    // clock, which means the expected clock is half the plain product. The doubled value must
    // still fit 32 bits, so such a clock has to stay below about 2147 MHz.
    Put(Monitoring ? nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc : nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc,
        quint32(ScanType == 0 ? Clock : 2 * Clock), {Output});
    Put(Monitoring ? nMONITORING_FORMAT_PARAM_TOTAL_LINES_Desc : nOUT_FORMAT_PARAM_TOTAL_LINES_Desc, 10, {Output});
    Put(Monitoring ? nMONITORING_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc : nOUT_FORMAT_PARAM_TOTAL_PIXELS_PER_LINE_Desc,
        100, {Output});
    Put(Monitoring ? nMONITORING_FORMAT_PARAM_SCAN_TYPE_Desc : nOUT_FORMAT_PARAM_SCAN_TYPE_Desc, ScanType, {Output});
}

QList<int> Validity(bool Monitoring, int Output)
{
    // Turns the validity bit array of the output's plug 0 into a list of choices, where bit n
    // stands for choice n, so that it can be compared directly with the result of Carried().
    return ModesTest::SetBits(
        Get(Monitoring ? xMONITORING_PLUG_SIG_COLORSPACE_VALIDITY_Desc : xOUT_PLUG_SIG_COLORSPACE_VALIDITY_Desc,
            {Output, 0})
            .toBitArray());
}

int SliceIndex(int Output, int Slice)
{
    // The success flag is not looked at, so callers must pass an output and slice that exist. The
    // linear index is what the recorder counts changes by.
    bool Ok = false;
    return xOUT_SLICE_AOI_UPDATE_Desc->GetLinearIndex({Output, Slice}, &Ok);
}
} // namespace

// The simulated transmitters: format status, areas of interest and slices,
// freeze, audio, colour depth and space, DisplayPort link, colour-space
// validity and HDCP of outputs and monitoring outputs.
class TestFormatOutput : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so a row must
    // write all the inputs it depends on and cannot build on an earlier row.
    void init() { ModesTest::Fresh(); }

    void characterRate_data()
    {
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("depth");
        QTest::addColumn<quint64>("rate");
        // The code column is not the 0 to 20 choice used by the helpers: in these rows 2 and 17
        // keep the full rate, 9 and 22 keep two thirds, and 13 and 23 keep half. Depths 1 to 4
        // scale by 8, 10, 12 and 16 eighths.
        QTest::newRow("RGB 8 bits") << 594 * MHz << 2 << 1 << 594 * MHz;
        QTest::newRow("RGB 10 bits") << 594 * MHz << 2 << 2 << 742500000ull;
        QTest::newRow("4:2:2 12 bits") << 594 * MHz << 9 << 3 << 594 * MHz;
        QTest::newRow("4:2:0 8 bits") << 594 * MHz << 13 << 1 << 297 * MHz;
        QTest::newRow("4:2:0 10 bits") << 594 * MHz << 13 << 2 << 371250000ull;
        QTest::newRow("BT.2020 4:2:2 16 bits") << 148500000ull << 22 << 4 << 198 * MHz;
        QTest::newRow("BT.2020 RGB 16 bits") << 148500000ull << 17 << 4 << 297 * MHz;
        // The quarter is taken before the multiplication.
        QTest::newRow("18 bits") << 100000002ull << 2 << 0 << 75000000ull;
        QTest::newRow("10 bits, quarter first") << 100000003ull << 2 << 2 << 125000000ull;
        // 1 x 12 / 8 truncates to 1; a zero here would mean that the division came before the
        // multiplication.
        QTest::newRow("12 bits, odd clock") << 1ull << 2 << 3 << 1ull;
        QTest::newRow("4:2:2 of an odd product") << 100ull << 9 << 1 << 66ull;
        // Addition binds tighter than the stream operator, so the column receives 73. That is 9
        // modulo 64, and the expected 200 is the two thirds of 300 that code 9 keeps.
        QTest::newRow("code modulo 64") << 300ull << 64 + 9 << 1 << 200ull;
        QTest::newRow("code 23 halves") << 300ull << 23 << 1 << 150ull;
        // A depth outside the known codes leaves the clock unscaled, whereas depth 0 above scales
        // it by three quarters.
        QTest::newRow("unknown depth") << 300ull << 2 << 7 << 300ull;
    }
    void characterRate()
    {
        QFETCH(quint64, clock);
        QFETCH(int, code);
        QFETCH(int, depth);
        QFETCH(quint64, rate);
        QCOMPARE(quint64(HDMI_GetCharacterRate(clock, code, depth)), rate);
    }

    void payload_data()
    {
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("bits");
        QTest::addColumn<quint64>("payload");
        // The space column uses the codes that GetWantedColorSpace() returns, not the choices, and
        // the bits are given as a plain number. The later rows fix the samples per pixel by code:
        // 2 for code 32, 1 for code 27, and 3 for the unlisted value -1.
        QTest::newRow("RGB 8 bits 594 MHz") << 594 * MHz << 1 << 8 << 1782000000ull;
        QTest::newRow("RGB 10 bits 594 MHz") << 594 * MHz << 1 << 10 << 2227500000ull;
        QTest::newRow("4:2:2 10 bits 594 MHz") << 594 * MHz << 6 << 10 << 1485000000ull;
        QTest::newRow("4:2:0 10 bits 594 MHz") << 594 * MHz << 7 << 10 << 1113750000ull;
        QTest::newRow("RGB 8 bits 148.5 MHz") << 148500000ull << 1 << 8 << 445500000ull;
        QTest::newRow("floor of 9 x 10 / 8") << 3ull << 1 << 10 << 11ull;
        QTest::newRow("601 4:2:0 of 1 Hz") << 1ull << 4 << 8 << 1ull;
        QTest::newRow("2020 4:2:2 full scale") << 100ull << 32 << 8 << 200ull;
        QTest::newRow("Y only") << 100ull << 27 << 8 << 100ull;
        QTest::newRow("negative space") << 100ull << -1 << 8 << 300ull;
        QTest::newRow("2020 RGB") << 100ull << 34 << 8 << 300ull;
    }
    void payload()
    {
        QFETCH(quint64, clock);
        QFETCH(int, space);
        QFETCH(int, bits);
        QFETCH(quint64, payload);
        CLASS_FORMAT_OUTPUT Transmitters;
        QCOMPARE(quint64(Transmitters.DISPLAYPORT_GetSignalBandwidth(clock, space, bits)), payload);
    }

    void validity_data()
    {
        QTest::addColumn<int>("plugType");
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<int>("scanType");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("monitoring");
        QTest::addColumn<QList<int>>("carried");
        // Base set of the HDMI plugs without 2, 6 and 10, the 10-bit choices with full sampling,
        // which need 742.5 MHz. At 600 MHz the list is the same, because choices 1, 5, 9 and 15
        // land exactly on the limit and the comparison allows equality.
        QList<int> const Hdmi594{0, 1, 5, 9, 15, 17, 18};
        QTest::newRow("HDMI 594 MHz") << HDMI << 594 * MHz << 0 << 0 << false << Hdmi594;
        QTest::newRow("HDMI 600 MHz") << HDMI << 600 * MHz << 0 << 0 << false << Hdmi594;
        QTest::newRow("HDMI 600 MHz + 1") << HDMI << 600 * MHz + 1 << 0 << 0 << false << BaseSet(HDMI);
        QTest::newRow("HDMI interlaced 594 MHz") << HDMI << 594 * MHz << 1 << 0 << false << Hdmi594;
        QTest::newRow("HDMI BT.2020") << HDMI << 594 * MHz << 0 << 2 << false << Hdmi594;
        QTest::newRow("OPTIC 594 MHz") << OPTIC << 594 * MHz << 0 << 0 << false << Hdmi594;
        QTest::newRow("SDVOE 594 MHz") << SDVOE << 594 * MHz << 0 << 1 << false << Hdmi594;
        QTest::newRow("HDMI 148.5 MHz") << HDMI << 148500000ull << 0 << 0 << false << BaseSet(HDMI);
        QTest::newRow("DP 24.999999 MHz") << DP << 24999999ull << 0 << 0 << false << BaseSet(DP);
        QTest::newRow("DP 25 MHz") << DP << 25 * MHz << 0 << 0 << false
                                   << QList<int>{0, 1, 2, 5, 6, 9, 10, 13, 14, 17, 18};
        QTest::newRow("DP 594 MHz") << DP << 594 * MHz << 0 << 0 << false << QList<int>{0, 1, 5, 9, 13, 14, 17, 18};
        QTest::newRow("SDI 594 MHz") << SDI << 594 * MHz << 0 << 0 << false << QList<int>{0, 14};
        QTest::newRow("SFP 1 MHz") << SFP << 1 * MHz << 0 << 0 << false << QList<int>{0, 14};
        QTest::newRow("monitoring HDMI 594 MHz") << HDMI << 594 * MHz << 0 << 0 << true << Hdmi594;
        QTest::newRow("monitoring DP 594 MHz")
            << DP << 594 * MHz << 0 << 0 << true << QList<int>{0, 1, 5, 9, 13, 14, 17, 18};
    }
    void validity()
    {
        QFETCH(int, plugType);
        QFETCH(quint64, clock);
        QFETCH(int, scanType);
        QFETCH(int, encoding);
        QFETCH(bool, monitoring);
        QFETCH(QList<int>, carried);
        // Index 1 exists for outputs as well as for monitoring outputs, so one constant serves
        // both kinds of row.
        int const Output = 1;
        CLASS_FORMAT_OUTPUT Transmitters;
        Put(monitoring ? xMONITORING_PLUG_TYPE_Desc : xOUT_PLUG_TYPE_Desc, plugType, {Output, 0});
        Put(monitoring ? xMONITORING_PLUG_SIG_COLOR_ENCODING_Desc : xOUT_PLUG_SIG_COLOR_ENCODING_Desc, encoding,
            {Output, 0});
        SetClock(monitoring, Output, clock, scanType);
        // The method is called directly on the parameters just stored, so neither the update flag
        // nor Drain() is needed.
        Transmitters.UpdateSigValidity(Output, monitoring);
        QCOMPARE(Validity(monitoring, Output), carried);
        // Ties the helper model to the hand-written rows. The sweep below has no fixed
        // expectations and relies on this agreement.
        QCOMPARE(Carried(plugType, clock), carried);
    }

    // The validity follows the limits over a sweep of pixel clocks.
    void validitySweep()
    {
        CLASS_FORMAT_OUTPUT Transmitters;
        for (int PlugType : {DP, HDMI, SDI})
        {
            Put(xOUT_PLUG_TYPE_Desc, PlugType, {0, 0});
            // The step gives 81 clocks per plug type. The first, 20 MHz, lies below the checked
            // range and the last five, from about 601.7 MHz, lie above it, so both unchecked
            // regions are visited. The uneven step also makes the divisions round in varying ways.
            for (quint64 Clock = 20 * MHz; Clock <= 640 * MHz; Clock += 7654321)
            {
                SetClock(false, 0, Clock);
                Transmitters.UpdateSigValidity(0, false);
                QVERIFY2(Validity(false, 0) == Carried(PlugType, Clock),
                         qPrintable(QString("plug %1 clock %2").arg(PlugType).arg(Clock)));
            }
        }
    }

    void plugStatus_data()
    {
        QTest::addColumn<int>("plugType");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("forceDvi");
        QTest::addColumn<quint64>("clock");
        QTest::addColumn<QList<int>>("status"); // depth, HDMI mode, colour space, lanes, link rate
        // Lanes and rate start at 1 (2_LANE) and 1 (HBR); depth at 0, HDMI mode at false.
        QTest::newRow("DP RGB 8 bits 148.5 MHz") << DP << 1 << false << 148500000ull << QList<int>{1, 0, 1, 2, 0};
        QTest::newRow("DP RGB 8 bits 594 MHz") << DP << 1 << false << 594 * MHz << QList<int>{1, 0, 1, 2, 2};
        // 2,227,500,000 bytes per second exceed the 2,160,000,000 limit, so lanes and rate keep
        // their seeds of 1 and 1, while depth and colour space are still reported.
        QTest::newRow("DP RGB 10 bits 594 MHz, no link") << DP << 2 << false << 594 * MHz << QList<int>{2, 0, 1, 1, 1};
        QTest::newRow("DP RGB 12 bits") << DP << 3 << false << 148500000ull << QList<int>{2, 0, 1, 2, 1};
        QTest::newRow("DP RGB 16 bits") << DP << 4 << false << 148500000ull << QList<int>{4, 0, 1, 2, 1};
        QTest::newRow("DP 4:2:2 10 bits 594 MHz") << DP << 14 << false << 594 * MHz << QList<int>{2, 0, 6, 2, 2};
        QTest::newRow("DP 4:2:0 8 bits") << DP << 17 << false << 148500000ull << QList<int>{1, 0, 7, 1, 0};
        QTest::newRow("DP AUTO") << DP << 0 << false << 148500000ull << QList<int>{1, 0, 35, 2, 0};
        QTest::newRow("HDMI RGB 12 bits") << HDMI << 3 << false << 148500000ull << QList<int>{3, 1, 1, 1, 1};
        // Forcing DVI reports depth 1 and clears the HDMI mode although the choice asks for 10
        // bits. The colour space still follows the choice.
        QTest::newRow("HDMI DVI 4:2:2 10 bits") << HDMI << 14 << true << 148500000ull << QList<int>{1, 0, 6, 1, 1};
        QTest::newRow("OPTIC AUTO") << OPTIC << 0 << false << 148500000ull << QList<int>{1, 1, 35, 1, 1};
        QTest::newRow("SDI 4:2:2 10 bits") << SDI << 14 << false << 148500000ull << QList<int>{2, 0, 6, 1, 1};
        QTest::newRow("SFP RGB limited 16 bits") << SFP << 8 << false << 148500000ull << QList<int>{4, 0, 0, 1, 1};
        QTest::newRow("SDVOE: no depth") << SDVOE << 3 << false << 148500000ull << QList<int>{0, 0, 1, 1, 1};
    }
    void plugStatus()
    {
        QFETCH(int, plugType);
        QFETCH(int, choice);
        QFETCH(bool, forceDvi);
        QFETCH(quint64, clock);
        QFETCH(QList<int>, status);
        int const Output = 3;
        CLASS_FORMAT_OUTPUT Transmitters;
        std::vector<int> const Plug{Output, 0};
        Put(xOUT_PLUG_TYPE_Desc, plugType, Plug);
        Put(xOUT_PLUG_SIG_COLORSPACE_Desc, choice, Plug);
        Put(xOUT_PLUG_FORCE_DVI_MODE_Desc, forceDvi, Plug);
        Put(nOUT_FORMAT_PARAM_PIXEL_CLK_Desc, quint32(clock), {Output});
        // These four statuses are seeded after construction and after the inputs, directly before
        // the call. A result equal to its seed can then mean that the call left it alone, as with
        // the lanes of the HDMI rows or the depth of the SDVOE row. A seed placed earlier could be
        // overwritten by the constructor.
        Put(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, 0, Plug);
        Put(xOUT_PLUG_IS_IN_HDMI_MODE_Desc, false, Plug);
        Put(xOUT_PLUG_DP_LINK_COUNT_Desc, 1, Plug);
        Put(xOUT_PLUG_DP_LINK_RATE_Desc, 1, Plug);
        Transmitters.UpdateParameters(Output, 0);
        QList<int> const Actual{
            Get(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, Plug).toInt(), Get(xOUT_PLUG_IS_IN_HDMI_MODE_Desc, Plug).toInt(),
            Get(xOUT_PLUG_SIG_COLORSPACE_STATUS_Desc, Plug).toInt(), Get(xOUT_PLUG_DP_LINK_COUNT_Desc, Plug).toInt(),
            Get(xOUT_PLUG_DP_LINK_RATE_Desc, Plug).toInt()};
        QCOMPARE(Actual, status);
    }

    void colorSpace_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("signalType");
        QTest::addColumn<bool>("monitoring");
        QTest::addColumn<int>("space");
        // Kinds run 0 SDTV, 1 EDTV, 2 HDTV, 3 UHDTV and 4 computer. The two lowest share one set
        // of codes and the next two another: 4:2:2 gives 3 for SDTV and 6 for UHDTV, and 4:2:0
        // gives 4 for EDTV and 7 for UHDTV.
        QTest::newRow("AUTO computer") << 0 << 4 << 0 << false << 1;
        QTest::newRow("AUTO HDTV") << 0 << 2 << 0 << false << 35;
        QTest::newRow("AUTO UHDTV") << 0 << 3 << 0 << false << 35;
        QTest::newRow("AUTO SDTV") << 0 << 0 << 0 << false << 2;
        QTest::newRow("AUTO EDTV") << 0 << 1 << 0 << false << 2;
        QTest::newRow("RGB full 10 bits HLG") << 2 << 2 << 2 << false << 35;
        // Same inputs as the row above except for the monitoring flag: the HDR signal type turns
        // RGB full range into 35 on an output but leaves it at 1 on a monitoring output.
        QTest::newRow("RGB full 10 bits HLG, monitoring") << 2 << 2 << 2 << true << 1;
        QTest::newRow("RGB full 16 bits SDR") << 4 << 4 << 0 << false << 1;
        QTest::newRow("RGB limited 8 bits HDR10") << 5 << 4 << 1 << false << 34;
        // Signal type 3 matches no known range and falls back to code 0, where type 1 in the row
        // above leads to 34.
        QTest::newRow("RGB limited 12 bits unknown range") << 7 << 2 << 3 << false << 0;
        QTest::newRow("4:4:4 HDTV HLG") << 9 << 2 << 2 << false << 5;
        QTest::newRow("4:4:4 SDTV") << 12 << 0 << 0 << false << 2;
        QTest::newRow("4:2:2 SDTV") << 13 << 0 << 0 << false << 3;
        QTest::newRow("4:2:2 UHDTV, monitoring") << 16 << 3 << 0 << true << 6;
        QTest::newRow("4:2:0 UHDTV") << 20 << 3 << 0 << false << 7;
        QTest::newRow("4:2:0 EDTV") << 17 << 1 << 0 << false << 4;
    }
    void colorSpace()
    {
        QFETCH(int, choice);
        QFETCH(int, kind);
        QFETCH(int, signalType);
        QFETCH(bool, monitoring);
        QFETCH(int, space);
        int const Output = 1;
        CLASS_FORMAT_OUTPUT Transmitters;
        Put(monitoring ? nMONITORING_FORMAT_PARAM_FORMAT_TYPE_Desc : nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc, kind,
            {Output});
        // Written to the output variable even in the monitoring rows, so that those rows show that
        // the value has no influence there.
        Put(xOUT_PLUG_HDR_DYNAMIC_RANGE_SIGNAL_TYPE_Desc, signalType, {Output, 0});
        QCOMPARE(Transmitters.GetWantedColorSpace(choice, Output, monitoring), space);
    }

    // Start-up: the stored commands become the live format variables; HDCP,
    // plug status and audio of available plugs.
    void startUp()
    {
        // Three cases for the start-up pass: an available HDMI plug, an available SDI plug, and a
        // plug that is not marked available. The last gets the same policy and choice as the
        // first, so its untouched statuses can be put down to availability alone.
        std::vector<int> const Hdmi{0, 0}, Sdi{1, 0}, Missing{2, 0};
        for (std::vector<int> const &Plug : {Hdmi, Sdi})
        {
            Put(xOUT_PLUG_AVAILABLE_Desc, true, Plug);
            Put(xOUT_PLUG_HDCP_ENABLE_Desc, 2, Plug);
        }
        Put(xOUT_PLUG_TYPE_Desc, HDMI, Hdmi);
        Put(xOUT_PLUG_TYPE_Desc, SDI, Sdi);
        Put(xOUT_PLUG_SIG_COLORSPACE_Desc, 3, Hdmi);
        Put(xOUT_PLUG_HDCP_ENABLE_Desc, 2, Missing);
        Put(xOUT_PLUG_SIG_COLORSPACE_Desc, 3, Missing);
        Put(xOUT_CMD_FORMAT_MODE_Desc, 1, {0});
        Put(xOUT_CMD_MASTER_FORMAT_Desc, 43, {0});
        Put(xOUT_CMD_INTERNAL_FORMAT_Desc, 10, {2});
        Put(xMONITORING_CMD_FORMAT_MODE_Desc, 1, {1});
        Put(xMONITORING_CMD_MASTER_FORMAT_Desc, 20, {1});
        Put(xMONITORING_CMD_FORMAT_MODE_Desc, 0, {0});
        Put(xMONITORING_CMD_INTERNAL_FORMAT_Desc, 12, {0});
        Put(xMONITORING_PLUG_HDCP_ENABLE_Desc, 2, {1, 0});
        // All commands have to be stored before this line, because the checks that follow run
        // without Drain() and see what the constructor itself published.
        CLASS_FORMAT_OUTPUT Transmitters;

        QCOMPARE(Get(xOUT_FORMAT_MODE_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(xOUT_MASTER_FORMAT_Desc, {0}).toInt(), 43);
        // Format mode 1 makes the status follow the master format, here 43. Output 2 had no mode
        // written and follows its internal format 10, as monitoring output 0 does with its
        // explicit mode 0.
        QCOMPARE(Get(xOUT_STATUS_FORMAT_Desc, {0}).toInt(), 43);
        QCOMPARE(Get(xOUT_INTERNAL_FORMAT_Desc, {2}).toInt(), 10);
        QCOMPARE(Get(xOUT_STATUS_FORMAT_Desc, {2}).toInt(), 10);
        QCOMPARE(Get(xMONITORING_FORMAT_MODE_Desc, {1}).toInt(), 1);
        QCOMPARE(Get(xMONITORING_MASTER_FORMAT_Desc, {1}).toInt(), 20);
        QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {1}).toInt(), 20);
        QCOMPARE(Get(xMONITORING_FORMAT_MODE_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(xMONITORING_INTERNAL_FORMAT_Desc, {0}).toInt(), 12);
        QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {0}).toInt(), 12);

        QCOMPARE(Get(xOUT_PLUG_ISHDCP_Desc, Hdmi).toInt(), 1);
        // The SDI plug starts at 0 in spite of policy 2. The same policy written later in the loop
        // gives 1, so plug type counts at start-up but not on a change.
        QCOMPARE(Get(xOUT_PLUG_ISHDCP_Desc, Sdi).toInt(), 0);
        QCOMPARE(Get(xOUT_PLUG_ISHDCP_Desc, Missing).toInt(), 0);
        QCOMPARE(Get(xMONITORING_PLUG_ISHDCP_Desc, {1, 0}).toInt(), 1);
        QCOMPARE(Get(xMONITORING_PLUG_ISHDCP_Desc, {0, 0}).toInt(), 2);
        QCOMPARE(Get(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, Hdmi).toInt(), 3);
        QCOMPARE(Get(xOUT_PLUG_IS_IN_HDMI_MODE_Desc, Hdmi).toBool(), true);
        QCOMPARE(Get(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, Missing).toInt(), 1); // catalogue default
        QCOMPARE(Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, Hdmi).toInt(), 4);
        QCOMPARE(Get(xOUT_PLUG_AUDIO_MODE_STATUS_Desc, Missing).toInt(), 0);
        QCOMPARE(Get(xMONITORING_PLUG_AUDIO_MODE_STATUS_Desc, {0, 0}).toInt(), 4);
        QCOMPARE(Get(xMONITORING_PLUG_IS_IN_HDMI_MODE_Desc, {0, 0}).toBool(), true);

        // The policy drives the status on every change, whatever the plug type.
        for (int Policy : {0, 3, 2, 1})
        {
            Put(xOUT_PLUG_HDCP_ENABLE_Desc, Policy, Sdi);
            Put(xMONITORING_PLUG_HDCP_ENABLE_Desc, Policy, {0, 0});
            Drain();
            int const Status = Policy == 0 ? 0 : Policy == 2 ? 1 : 2;
            QCOMPARE(Get(xOUT_PLUG_ISHDCP_Desc, Sdi).toInt(), Status);
            QCOMPARE(Get(xMONITORING_PLUG_ISHDCP_Desc, {0, 0}).toInt(), Status);
        }
        // Colour-space choice and DVI switch update the plug status.
        Put(xOUT_PLUG_FORCE_DVI_MODE_Desc, true, Hdmi);
        Put(xMONITORING_PLUG_SIG_COLORSPACE_Desc, 14, {1, 0});
        Drain();
        QCOMPARE(Get(xOUT_PLUG_IS_IN_HDMI_MODE_Desc, Hdmi).toBool(), false);
        QCOMPARE(Get(xOUT_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, Hdmi).toInt(), 1);
        QCOMPARE(Get(xMONITORING_PLUG_SIG_COLOR_DEPTH_STATUS_Desc, {1, 0}).toInt(), 2);
        QCOMPARE(Get(xMONITORING_PLUG_SIG_COLORSPACE_STATUS_Desc, {1, 0}).toInt(), 6);
    }

    // The formats the modes applied before the transmitters existed are in
    // the status at once, without waiting for another update.
    void startUpFormatsPublished()
    {
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 50000u);
        Put(xOUT_PLUG_TYPE_Desc, HDMI, {4, 0});
        // Construction order is the point of the test: both modes apply the 50000 mHz rate first,
        // and the transmitters come last and must pick up what is already stored. A Drain() before
        // the checks would hide a start-up that waits for a later update.
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        CLASS_MONITORING_FORMAT_FRAMELOCK_MODE Framelock;
        CLASS_FORMAT_OUTPUT Transmitters;
        for (int Output : {0, 4, 23})
        {
            QCOMPARE(Get(xOUT_STATUS_RATE_Desc, {Output}).toUInt(), 50000u);
            QCOMPARE(Get(xOUT_STATUS_TOTAL_H_Desc, {Output}).toInt(), 2640);
            QCOMPARE(Get(xOUT_STATUS_FORMAT_Desc, {Output}).toInt(), 14);
        }
        QCOMPARE(Get(xMONITORING_STATUS_RATE_Desc, {1}).toUInt(), 50000u);
        QCOMPARE(Get(xMONITORING_STATUS_TOTAL_H_Desc, {1}).toInt(), 2640);
        QCOMPARE(Validity(false, 4), BaseSet(HDMI));
    }

    void outputStatus()
    {
        int const Output = 6;
        CLASS_FORMAT_OUTPUT Transmitters;
        ModesTest::OutputProbe Probe;
        _FORMAT_PARAMETERS Format;
        Format.VERTICAL_FREQ = 50000;
        Format.TOTAL_PIXELS_PER_LINE = 2640;
        Format.TOTAL_LINES = 1125;
        Format.H_ACTIVE_PIXEL_PER_LINE = 1920;
        Format.V_ACTIVE_LINES_ODD = 540;
        Format.FORMAT_TYPE = FORMAT_TYPE_COMPUTER;
        Format.SCAN_TYPE = FORMAT_SCAN_TYPE_INTERLACED_TOP_FIRST;
        Format.PIXEL_REPEAT_COEFF = 1;
        // Created before the first update so that this one is counted. The later counts are totals
        // since this point, not per step.
        ModesTest::Recorder Changes({xOUT_SLICE_AOI_UPDATE_Desc});
        Probe.UpdateVarFormatParameters(Format, 12, Output);
        Drain();
        QCOMPARE(Get(xOUT_STATUS_RATE_Desc, {Output}).toUInt(), 50000u);
        QCOMPARE(Get(xOUT_STATUS_MODE_Desc, {Output}).toInt(), 1);
        QCOMPARE(Get(xOUT_STATUS_TOTAL_H_Desc, {Output}).toInt(), 2640);
        QCOMPARE(Get(xOUT_STATUS_TOTAL_V_Desc, {Output}).toInt(), 1125);
        QCOMPARE(Get(xOUT_STATUS_FORMAT_KIND_Desc, {Output}).toInt(), 4);
        QCOMPARE(Get(xOUT_STATUS_ASPECT_RATIO_Desc, {Output}).toInt(), 0);
        QCOMPARE(Get(xOUT_STATUS_FORMAT_IS_INTERLACED_Desc, {Output}).toBool(), true);
        // A single active size feeds the format status, the area of interest and its maxima. The
        // height is the 540 lines of the odd field, not the full interlaced frame.
        for (CLASS_VARS *Var : QList<CLASS_VARS *>{xOUT_STATUS_SIZE_H_Desc, xOUT_AOI_STATUS_SLICE_MAX_SIZE_H_Desc,
                                                   xOUT_AOI_STATUS_MAX_SIZE_H_Desc, xOUT_AOI_STATUS_SIZE_H_Desc})
            QCOMPARE(Get(Var, {Output}).toInt(), 1920);
        for (CLASS_VARS *Var : QList<CLASS_VARS *>{xOUT_STATUS_SIZE_V_Desc, xOUT_AOI_STATUS_SLICE_MAX_SIZE_V_Desc,
                                                   xOUT_AOI_STATUS_MAX_SIZE_V_Desc, xOUT_AOI_STATUS_SIZE_V_Desc})
            QCOMPARE(Get(Var, {Output}).toInt(), 540);
        for (int Slice = 0; Slice < 4; ++Slice)
        {
            QCOMPARE(Get(xOUT_SLICE_AOI_STATUS_SIZE_H_Desc, {Output, Slice}).toInt(), 1920);
            QCOMPARE(Get(xOUT_SLICE_AOI_STATUS_SIZE_V_Desc, {Output, Slice}).toInt(), 540);
            QCOMPARE(Changes.Count(xOUT_SLICE_AOI_UPDATE_Desc, SliceIndex(Output, Slice)), 1);
            // The neighbouring output must see no slice update, which catches a publication sent
            // to the wrong index.
            QCOMPARE(Changes.Count(xOUT_SLICE_AOI_UPDATE_Desc, SliceIndex(Output + 1, Slice)), 0);
        }
        // The flag's value is not looked at: false republishes, slices included.
        Format.SCAN_TYPE = FORMAT_SCAN_TYPE_SEGMENTED_FRAME;
        // The probe call and the write of false each have to publish once more, raising the slice
        // count from 1 to 3. Segmented frames count as interlaced in the status, so that flag
        // stays true until the progressive format below.
        Probe.UpdateInternalVarFormatParameters(Format, Output);
        Put(nOUT_FORMAT_PARAM_UPDATE_Desc, false, {Output});
        Drain();
        QCOMPARE(Changes.Count(xOUT_SLICE_AOI_UPDATE_Desc, SliceIndex(Output, 3)), 3);
        QCOMPARE(Get(xOUT_STATUS_FORMAT_IS_INTERLACED_Desc, {Output}).toBool(), true);
        Format.SCAN_TYPE = FORMAT_SCAN_TYPE_PROGRESSIVE;
        Probe.UpdateVarFormatParameters(Format, 12, Output);
        Drain();
        QCOMPARE(Get(xOUT_STATUS_FORMAT_IS_INTERLACED_Desc, {Output}).toBool(), false);
    }

    void monitoringStatus_data()
    {
        QTest::addColumn<int>("plugMode");
        QTest::addColumn<int>("dpBoxMode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // The 3840 x 1080 stored in the parameters is published as 1920 x 2160 for a 2X2 box: half
        // the width, twice the height. The last row keeps box mode 2 but sets plug mode 0, and
        // there the size passes unchanged.
        QTest::newRow("DP box 2X2") << 1 << 2 << 1920 << 2160;
        QTest::newRow("DP box 4X1") << 1 << 1 << 3840 << 1080;
        QTest::newRow("group, 2X2 DP-box mode") << 0 << 2 << 3840 << 1080;
    }
    void monitoringStatus()
    {
        QFETCH(int, plugMode);
        QFETCH(int, dpBoxMode);
        QFETCH(int, width);
        QFETCH(int, height);
        CLASS_FORMAT_OUTPUT Transmitters;
        for (int Output : {0, 1})
        {
            Put(xMONITORING_CONFIG_PLUG_MODE_Desc, plugMode, {Output});
            Put(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, dpBoxMode, {Output});
            Put(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, 3840, {Output});
            Put(nMONITORING_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, 1080, {Output});
            // Each monitoring output gets its own rate, 30000 and 30001, so swapped or shared
            // statuses would show.
            Put(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, 30000u + Output, {Output});
        }
        // A write of false publishes nothing; true at either index publishes both.
        Put(nMONITORING_FORMAT_PARAM_UPDATE_Desc, false, {0});
        Drain();
        // The status still holds 60000 although 30000 is already stored, which shows that false
        // did not publish. This differs from the update flag of the outputs, where false publishes
        // too.
        QCOMPARE(Get(xMONITORING_STATUS_RATE_Desc, {0}).toUInt(), 60000u);
        Put(nMONITORING_FORMAT_PARAM_UPDATE_Desc, true, {1});
        Drain();
        for (int Output : {0, 1})
        {
            QCOMPARE(Get(xMONITORING_STATUS_RATE_Desc, {Output}).toUInt(), 30000u + Output);
            QCOMPARE(Get(xMONITORING_STATUS_SIZE_H_Desc, {Output}).toInt(), width);
            QCOMPARE(Get(xMONITORING_STATUS_SIZE_V_Desc, {Output}).toInt(), height);
        }
    }

    void freezeRelay()
    {
        CLASS_FORMAT_OUTPUT Transmitters;
        Put(xOUT_FREEZE_Desc, true, {5});
        Drain();
        QCOMPARE(Get(xOUT_STATUS_FREEZE_Desc, {5}).toBool(), true);
        // Outputs 4 and 6 stay false, so the relay must act on the written index and not on its
        // neighbours or the whole array.
        QCOMPARE(Get(xOUT_STATUS_FREEZE_Desc, {4}).toBool(), false);
        QCOMPARE(Get(xOUT_STATUS_FREEZE_Desc, {6}).toBool(), false);
        Put(xOUT_FREEZE_Desc, false, {5});
        Drain();
        QCOMPARE(Get(xOUT_STATUS_FREEZE_Desc, {5}).toBool(), false);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file rather
// than a header; without it the class would lack its meta-object code.
DRX_TEST(TestFormatOutput)
#include "tst_format_output.moc"
