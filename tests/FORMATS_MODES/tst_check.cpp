/*
 * Runs table-driven tests of CheckFormatValidity, called on probes of the output and monitoring
 * bases. Each data row writes the status variables of one output, asks for the reason code of one
 * format and compares it, 0 standing for acceptance. Limits are tried at the last accepted value
 * and one step beyond, and rows with two failing figures pin the order of the tests. The last test
 * covers a plug mode the checks do not handle, where error traces are expected besides the codes.
 */
#include "drxtest.h"

#include "formats_fixture.h"
#include "formats_records.h"
#include "modes_fixture.h"
#include "modes_probe.h"

#include "catalogue/CATALOGUE_External.h"

using ModesTest::Put;
using ModesTest::Record;
using ModesTest::WithStandard;

namespace
{
// _FORMAT_STANDARD, _FORMAT_TYPE, ENUM_OUTPUT_PLUG_TYPE
constexpr int SMPTE = 0, DMT = 1, CEA = 2, CVT = 3, GTF = 4, COMMON = 5;
// Type 2 has no name here; it is the default of WithStandard.
constexpr int SDTV = 0, EDTV = 1, UHDTV = 3, COMPUTER = 4;
constexpr int DP = 0, HDMI = 1, SDI = 2, SFP = 3, OPTIC = 4, SDVOE = 5;

_FORMAT_PARAMETERS Kind(int Type)
{
    _FORMAT_PARAMETERS F = Record();
    F.FORMAT_TYPE = _FORMAT_TYPE(Type);
    return F;
}

_FORMAT_PARAMETERS Row(int Standard, int Number)
{
    // SMPTE goes through default, and so would any standard without a case, so another table needs
    // its own case here.
    switch (Standard)
    {
    case DMT:
        return FormatsTest::Dmt(Number);
    case COMMON:
        return FormatsTest::Common(Number);
    case CEA:
        return FormatsTest::Cea(Number);
    default:
        return FormatsTest::Smpte(Number);
    }
}
} // namespace

// The reason codes of the format checks of both bases: inclusive limits,
// the order of the tests, the capability, kind, plug-type and DP-box rules.
class TestFormatCheck : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so status values written for
    // one row do not reach the next.
    void init() { ModesTest::Fresh(); }

    // Codes expected by the rows: 1 and 2 for a clock too low or too high, 3 and 4 likewise for
    // the rate, 7 for too few pixels, 9 for too many lines, 11 for the capability, 12 for a kind,
    // standard or width the plug does not take.
    void output_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("plugType");
        // Needs the Q_DECLARE_METATYPE in modes_fixture.h; without it the record cannot travel
        // through the table.
        QTest::addColumn<_FORMAT_PARAMETERS>("format");
        QTest::addColumn<int>("code");
        QTest::newRow("1080p60") << 1 << 0 << DP << Record() << 0;
        // The limit of 8192 lines is shared by the rows of a group: 1X2 has two, leaving 8192 / 2
        // = 4096 lines each, while 2X1 has one and keeps 8192.
        QTest::newRow("8192 lines") << 1 << 0 << DP << Record(148500000, 60000, 8192) << 0;
        QTest::newRow("8193 lines") << 1 << 0 << DP << Record(148500000, 60000, 8193) << 9;
        QTest::newRow("1X2, 4096 lines") << 1 << 2 << DP << Record(148500000, 60000, 4096) << 0;
        QTest::newRow("1X2, 4097 lines") << 1 << 2 << DP << Record(148500000, 60000, 4097) << 9;
        QTest::newRow("2X1, 8192 lines") << 1 << 1 << DP << Record(148500000, 60000, 8192) << 0;
        QTest::newRow("120 pixels") << 1 << 0 << DP << Record(148500000, 60000, 1125, 120) << 0;
        QTest::newRow("119 pixels") << 1 << 0 << DP << Record(148500000, 60000, 1125, 119) << 7;
        QTest::newRow("10 MHz") << 1 << 0 << DP << Record(10000000) << 0;
        QTest::newRow("10 MHz - 1") << 1 << 0 << DP << Record(9999999) << 1;
        QTest::newRow("600 MHz") << 1 << 0 << DP << Record(600000000) << 0;
        QTest::newRow("600 MHz + 1") << 1 << 0 << DP << Record(600000001) << 2;
        QTest::newRow("20 Hz") << 1 << 0 << DP << Record(148500000, 20000) << 0;
        QTest::newRow("20 Hz - 1 mHz") << 1 << 0 << DP << Record(148500000, 19999) << 3;
        QTest::newRow("145 Hz") << 1 << 0 << DP << Record(148500000, 145000) << 0;
        QTest::newRow("145 Hz + 1 mHz") << 1 << 0 << DP << Record(148500000, 145001) << 4;
        QTest::newRow("capability OFF") << 0 << 0 << DP << Record() << 11;
        // Of the values tried here, 1, 3 and 8 are taken while 5 is refused like OFF, so the
        // capability is matched against known values and not against a range.
        QTest::newRow("capability 5") << 5 << 0 << DP << Record() << 11;
        QTest::newRow("capability 3") << 3 << 0 << DP << Record() << 0;
        QTest::newRow("capability 8K") << 8 << 0 << DP << Record() << 0;
        // The first failing test decides.
        QTest::newRow("OFF before lines") << 0 << 0 << DP << Record(148500000, 60000, 9000) << 11;
        // 9000 lines and 100 pixels both break a limit, and 9 shows that lines are tested first.
        // The next rows chain on in the same way, giving the order lines, width, clock, rate,
        // kind.
        QTest::newRow("lines before width") << 1 << 0 << DP << Record(148500000, 60000, 9000, 100) << 9;
        QTest::newRow("width before clock") << 1 << 0 << DP << Record(5000000, 60000, 1125, 100) << 7;
        QTest::newRow("clock before rate") << 1 << 0 << DP << Record(700000000, 150000) << 2;
        QTest::newRow("rate before kind")
            << 1 << 0 << DP << WithStandard(Record(148500000, 150000), SMPTE, 33, SDTV) << 4;
        QTest::newRow("SDTV") << 1 << 0 << HDMI << Kind(SDTV) << 12;
        QTest::newRow("EDTV") << 1 << 0 << HDMI << Kind(EDTV) << 12;
        QTest::newRow("UHDTV") << 1 << 0 << HDMI << Kind(UHDTV) << 0;
        QTest::newRow("COMPUTER") << 1 << 0 << HDMI << Kind(COMPUTER) << 0;
        QTest::newRow("SDI SMPTE") << 1 << 0 << SDI << Record() << 0;
        // The timing is still the accepted 1080p60 one, so the standard alone causes the 12 on SDI
        // and SFP.
        QTest::newRow("SDI DMT") << 1 << 0 << SDI << WithStandard(Record(), DMT, 71, COMPUTER) << 12;
        QTest::newRow("SDI CEA-861") << 1 << 0 << SDI << WithStandard(Record(), CEA, 31) << 12;
        QTest::newRow("SDI CVT") << 1 << 0 << SDI << WithStandard(Record(), CVT, 255, COMPUTER) << 12;
        QTest::newRow("SFP GTF") << 1 << 0 << SFP << WithStandard(Record(), GTF, 255, COMPUTER) << 12;
        // COMMON rows 106 to 108 belong to SDI and SFP: 105 and 109 mark the edges on those plugs,
        // and the rows below show numbers from that range refused on HDMI, DP and OPTIC.
        QTest::newRow("SFP COMMON 105") << 1 << 0 << SFP << WithStandard(Record(), COMMON, 105) << 12;
        QTest::newRow("SFP COMMON 106") << 1 << 0 << SFP << WithStandard(Record(), COMMON, 106) << 0;
        QTest::newRow("SDI COMMON 108") << 1 << 0 << SDI << WithStandard(Record(), COMMON, 108) << 0;
        QTest::newRow("SDI COMMON 109") << 1 << 0 << SDI << WithStandard(Record(), COMMON, 109) << 12;
        QTest::newRow("HDMI COMMON 107") << 1 << 0 << HDMI << WithStandard(Record(), COMMON, 107) << 12;
        QTest::newRow("DP COMMON 106") << 1 << 0 << DP << WithStandard(Record(), COMMON, 106) << 12;
        QTest::newRow("OPTIC COMMON 108") << 1 << 0 << OPTIC << WithStandard(Record(), COMMON, 108) << 12;
        QTest::newRow("HDMI COMMON 105") << 1 << 0 << HDMI << WithStandard(Record(), COMMON, 105) << 0;
        // The SDVOE width limit of 4096 gives 12, the plug code, and not the width code 8; 4097
        // pixels still pass on HDMI.
        QTest::newRow("SDVOE 4096") << 1 << 0 << SDVOE << Record(148500000, 60000, 1125, 4096) << 0;
        QTest::newRow("SDVOE 4097") << 1 << 0 << SDVOE << Record(148500000, 60000, 1125, 4097) << 12;
        QTest::newRow("HDMI 4097") << 1 << 0 << HDMI << Record(148500000, 60000, 1125, 4097) << 0;
    }
    void output()
    {
        QFETCH(int, capability);
        QFETCH(int, group);
        QFETCH(int, plugType);
        QFETCH(_FORMAT_PARAMETERS, format);
        QFETCH(int, code);
        int const Output = 5;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, capability, {Output});
        Put(xOUT_AOI_STATUS_GROUP_Desc, group, {Output});
        ModesTest::OutputProbe Probe;
        QCOMPARE(Probe.CheckFormatValidity(format, Output, plugType), code);
    }

    // DP-box plug mode: the composite is checked against the capability, and
    // only the formats that have a composite pass.
    void outputDpBox_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("code");
        // Each of these passes with capability 2. Rows 33 and 15 come back below with capability
        // 1, so there the capability alone makes the difference.
        for (int Smpte : {10, 12, 13, 14, 15, 26, 28, 31, 32, 33})
            QTest::addRow("SMPTE %d", Smpte) << 2 << SMPTE << Smpte << 0;
        // Code 12 here means that the row has no composite, not that its own timing is out of
        // range.
        QTest::newRow("SMPTE 11") << 2 << SMPTE << 11 << 12;
        QTest::newRow("SMPTE 24") << 2 << SMPTE << 24 << 12;
        QTest::newRow("SMPTE 56") << 2 << SMPTE << 56 << 12;
        QTest::newRow("DMT 54") << 2 << DMT << 54 << 0;
        QTest::newRow("DMT 72") << 2 << DMT << 72 << 0;
        QTest::newRow("DMT 71") << 2 << DMT << 71 << 12;
        QTest::newRow("COMMON 44") << 2 << COMMON << 44 << 0;
        QTest::newRow("COMMON 46") << 2 << COMMON << 46 << 0;
        QTest::newRow("COMMON 15") << 2 << COMMON << 15 << 12;
        // The 7680-pixel composite of 1080p needs two units of width, and
        // 567 MHz two units of clock.
        QTest::newRow("1080p60 composite, capability 1") << 1 << SMPTE << 33 << 8;
        // Width is tested before the clock, so 8 is reported whether or not the clock would fail
        // too.
        QTest::newRow("720p60 composite, capability 1") << 1 << SMPTE << 15 << 8;
    }
    void outputDpBox()
    {
        QFETCH(int, capability);
        QFETCH(int, standard);
        QFETCH(int, row);
        QFETCH(int, code);
        int const Output = 3;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, capability, {Output});
        Put(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, 1, {Output});
        Put(xCONFIGOUTPUT_DP_BOX_MODE_Desc, 1, {Output});
        // The group is not used in DP-box plug mode.
        Put(xOUT_AOI_STATUS_GROUP_Desc, 7, {Output});
        ModesTest::OutputProbe Probe;
        QCOMPARE(Probe.CheckFormatValidity(Row(standard, row), Output, DP), code);
    }

    void monitoring_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<int>("global");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("plugType");
        QTest::addColumn<_FORMAT_PARAMETERS>("format");
        QTest::addColumn<int>("code");
        // Global status 2. In the rows below, 0 gives 11 even with capability 2, while 1 already
        // passes.
        int const Used = 2;
        QTest::newRow("1080p60") << 1 << Used << 0 << HDMI << Record() << 0;
        QTest::newRow("DISABLE, 4K") << 2 << 0 << 0 << HDMI << Record() << 11;
        QTest::newRow("AVAILABLE") << 1 << 1 << 0 << HDMI << Record() << 0;
        // The limits grow with the capability and shrink with the group: one unit is worth 8192
        // pixels and 300 MHz, so capability 2 allows 16384 pixels and 600 MHz, and 2X1 leaves each
        // output 4096 pixels and 150 MHz.
        QTest::newRow("8192 pixels") << 1 << Used << 0 << HDMI << Record(148500000, 60000, 1125, 8192) << 0;
        QTest::newRow("8193 pixels") << 1 << Used << 0 << HDMI << Record(148500000, 60000, 1125, 8193) << 8;
        QTest::newRow("4K, 16384 pixels") << 2 << Used << 0 << HDMI << Record(148500000, 60000, 1125, 16384) << 0;
        QTest::newRow("2X1, 4096 pixels") << 1 << Used << 1 << HDMI << Record(148500000, 60000, 1125, 4096) << 0;
        QTest::newRow("2X1, 4097 pixels") << 1 << Used << 1 << HDMI << Record(148500000, 60000, 1125, 4097) << 8;
        QTest::newRow("300 MHz") << 1 << Used << 0 << HDMI << Record(300000000) << 0;
        QTest::newRow("300 MHz + 1") << 1 << Used << 0 << HDMI << Record(300000001) << 2;
        QTest::newRow("4K, 600 MHz") << 2 << Used << 0 << HDMI << Record(600000000) << 0;
        QTest::newRow("2X1, 150 MHz") << 1 << Used << 1 << HDMI << Record(150000000) << 0;
        QTest::newRow("2X1, 150 MHz + 1") << 1 << Used << 1 << HDMI << Record(150000001) << 2;
        // Width and clock come before the lines, unlike on the outputs.
        QTest::newRow("width before lines") << 1 << Used << 0 << HDMI << Record(148500000, 60000, 9000, 8193) << 8;
        QTest::newRow("clock before lines") << 1 << Used << 0 << HDMI << Record(300000001, 60000, 9000) << 2;
        QTest::newRow("8193 lines") << 1 << Used << 0 << HDMI << Record(148500000, 60000, 8193) << 9;
        QTest::newRow("1X2, 4097 lines") << 1 << Used << 2 << HDMI << Record(100000000, 60000, 4097) << 9;
        QTest::newRow("119 pixels") << 1 << Used << 0 << HDMI << Record(148500000, 60000, 1125, 119) << 7;
        QTest::newRow("10 MHz - 1") << 1 << Used << 0 << HDMI << Record(9999999) << 1;
        QTest::newRow("145 Hz + 1 mHz") << 1 << Used << 0 << HDMI << Record(148500000, 145001) << 4;
        QTest::newRow("20 Hz - 1 mHz") << 1 << Used << 0 << HDMI << Record(148500000, 19999) << 3;
        QTest::newRow("EDTV") << 1 << Used << 0 << HDMI << Kind(EDTV) << 12;
        QTest::newRow("SDI DMT") << 1 << Used << 0 << SDI << WithStandard(Record(), DMT, 71, COMPUTER) << 12;
        QTest::newRow("HDMI COMMON 106") << 1 << Used << 0 << HDMI << WithStandard(Record(), COMMON, 106) << 12;
    }
    void monitoring()
    {
        QFETCH(int, capability);
        QFETCH(int, global);
        QFETCH(int, group);
        QFETCH(int, plugType);
        QFETCH(_FORMAT_PARAMETERS, format);
        QFETCH(int, code);
        int const Output = 1;
        Put(xMONITORING_CONFIG_STATUS_CAPABILITY_Desc, capability, {Output});
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, global, {Output});
        Put(xMONITORING_CONFIG_STATUS_GROUP_Desc, group, {Output});
        ModesTest::MonitoringProbe Probe;
        QCOMPARE(Probe.CheckFormatValidity(format, Output, plugType), code);
    }

    // The monitoring DP box takes only the rows with a composite, and the
    // capacity tests see the composite: 297 MHz for 720p, 576 MHz for UXGA.
    void monitoringDpBox()
    {
        // The capability is not written here, so the check uses the value left by Fresh.
        int const Output = 0;
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 2, {Output});
        Put(xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc, 1, {Output});
        Put(xMONITORING_CONFIG_STATUS_DP_BOX_MODE_Desc, 1, {Output});
        ModesTest::MonitoringProbe Probe;
        // 297 MHz stays under the 300 MHz of one capability unit, 576 MHz does not. Dmt(54)
        // therefore fails with 2 although it has a composite; in the output table it passes with
        // capability 2.
        QCOMPARE(Probe.CheckFormatValidity(FormatsTest::Smpte(15), Output, DP), 0);
        QCOMPARE(Probe.CheckFormatValidity(FormatsTest::Smpte(11), Output, DP), 12);
        QCOMPARE(Probe.CheckFormatValidity(FormatsTest::Smpte(24), Output, DP), 12);
        QCOMPARE(Probe.CheckFormatValidity(FormatsTest::Dmt(54), Output, DP), 2);
    }

    // A plug mode out of range is traced from the check of its own side, and
    // the tests go on with one output and the caller's record.
    void unhandledPlugMode()
    {
        int const Output = 1;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 2, {Output});
        Put(xOUT_AOI_STATUS_GROUP_Desc, 2, {Output}); // "1X2": two rows
        Put(xMONITORING_CONFIG_STATUS_GROUP_Desc, 2, {Output});
        for (CLASS_VARS_SIGNED<int> *PlugMode :
             {xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, xMONITORING_CONFIG_STATUS_PLUG_MODE_Desc})
        {
            bool Ok = false;
            // The 2 goes straight into the cache, by linear index, instead of through Put; Ok
            // tells whether the output is a valid index.
            PlugMode->CacheWriteVarValue(2, PlugMode->GetLinearIndex({Output}, &Ok), QString());
            QVERIFY(Ok);
        }
        ModesTest::OutputProbe Outputs;
        ModesTest::MonitoringProbe Monitoring;
        // No check here is expected to return -1, so one that did not run cannot pass as accepted.
        int OutputCode = -1;
        int MonitoringCode = -1;
        QStringList const Errors = FormatsTest::ErrorTraces([&] {
            // 4100 lines: refused on two rows, not on one.
            OutputCode = Outputs.CheckFormatValidity(Record(148500000, 60000, 4100), Output, DP);
            // The order of the two calls fixes which trace is Errors.at(0) and which is
            // Errors.at(1).
            MonitoringCode = Monitoring.CheckFormatValidity(Record(148500000, 60000, 4100), Output, DP);
        });
        QCOMPARE(OutputCode, 0);
        QCOMPARE(MonitoringCode, 0);
        // Has to come before the at() calls: QCOMPARE leaves the function on a mismatch, so a
        // short list is not indexed.
        QCOMPARE(Errors.size(), 2);
        // The number after Line is left out of the comparison, so moving code in the checked
        // source does not break the test.
        QVERIFY2(Errors.at(0).startsWith("FORMATS/OUTPUT/FORMATS_ClassOutputFormat CheckFormatValidity() Line ") &&
                     Errors.at(0).endsWith(" OutputMode not handle"),
                 qPrintable(Errors.at(0)));
        QVERIFY2(
            Errors.at(1).startsWith("FORMATS/MONITORING/FORMATS_ClassMonitoringFormat CheckFormatValidity() Line ") &&
                Errors.at(1).endsWith(" OutputMode not handle"),
            qPrintable(Errors.at(1)));
    }
};

// The moc include has to stay below the class, because its code needs the full definition of
// TestFormatCheck.
DRX_TEST(TestFormatCheck)
#include "tst_check.moc"
