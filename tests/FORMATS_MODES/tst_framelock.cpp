#include "drxtest.h"

#include "formats_fixture.h"
#include "modes_fixture.h"

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatFramelockMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

using ModesTest::Drain;
using ModesTest::Get;
using ModesTest::Put;

namespace
{
constexpr int HDTV_720P = 10, HDTV_1080P = 14, COMPUTER_1080P = 43, CUSTOM_1 = 68;

QList<int> List(int Output)
{
    return ModesTest::SetBits(Get(xOUT_INTERNAL_FORMAT_VALIDITY_Desc, {Output}).toBitArray());
}
QList<int> MonitoringList(int Output)
{
    return ModesTest::SetBits(Get(xMONITORING_INTERNAL_FORMAT_VALIDITY_Desc, {Output}).toBitArray());
}

void SetRate(unsigned int Rate)
{
    Put(xINT_FRM_RATE_STATUS_RATE_Desc, Rate);
    Drain();
}

// Clock, frame rate, line rate, active width and format name published on an output.
QList<qint64> Published(int Output)
{
    return {Get(nOUT_FORMAT_PARAM_PIXEL_CLK_Desc, {Output}).toLongLong(),
            Get(nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc, {Output}).toLongLong(),
            Get(nOUT_FORMAT_PARAM_HORIZONTAL_FREQ_Desc, {Output}).toLongLong(),
            Get(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {Output}).toLongLong(),
            Get(xOUT_STATUS_FORMAT_Desc, {Output}).toLongLong()};
}
} // namespace

// Framelock mode of the outputs and of the monitoring outputs: the
// frequency window, capability, DP-box capacity, rates without a name,
// grouped outputs, defaults, re-timing to the measured rate and custom slots.
class TestFramelockMode : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModesTest::Fresh(); }

    // Formats run within 10 mHz of the internal rate, both bounds included;
    // computer formats are not compared, custom formats always are.
    void frequencyWindow_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<unsigned int>("customRate");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1080p at -10 mHz") << 59990u << 0u << HDTV_1080P << true;
        QTest::newRow("1080p at -11 mHz") << 59989u << 0u << HDTV_1080P << false;
        QTest::newRow("1080p at +10 mHz") << 60010u << 0u << HDTV_1080P << true;
        QTest::newRow("1080p at +11 mHz") << 60011u << 0u << HDTV_1080P << false;
        QTest::newRow("computer at -11 mHz") << 59989u << 0u << COMPUTER_1080P << true;
        QTest::newRow("custom at +10 mHz") << 60000u << 60010u << CUSTOM_1 << true;
        QTest::newRow("custom at +11 mHz") << 60000u << 60011u << CUSTOM_1 << false;
        QTest::newRow("custom not set") << 60000u << 0u << CUSTOM_1 << false;
    }
    void frequencyWindow()
    {
        QFETCH(unsigned int, rate);
        QFETCH(unsigned int, customRate);
        QFETCH(int, format);
        QFETCH(bool, valid);
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {0});
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, rate);
        if (customRate != 0)
            ModesTest::SetCustomSlot(0, customRate);
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        QCOMPARE(List(0).contains(format), valid);
    }

    // OFF clears the list and does not re-apply: the last format stays.
    void capabilityOff()
    {
        int const Output = 1;
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        QVERIFY(List(Output).isEmpty());
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 1);
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Drain();
        QVERIFY(List(Output).contains(HDTV_1080P));
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 0);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_GEN_MODE_Desc, {Output}).toInt(), 0);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_GEN_REF_Desc, {Output}).toInt(), 0);
        ModesTest::Recorder Changes({nOUT_FORMAT_PARAM_UPDATE_Desc, xOUT_CMD_VALIDITY_Desc});
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 0, {Output});
        Drain();
        QVERIFY(List(Output).isEmpty());
        QVERIFY(Changes.Changes.isEmpty());
    }

    // 1080p 60 Hz on a 4X1 group needs 2 units (7680 pixels); a DP box is one output.
    void dpBoxCapacity()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {2});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        QVERIFY(Vir.IsFormatValid(HDTV_1080P, 9, 60000, 2, 0, 0, 0, 1));
        QVERIFY(!Vir.IsFormatValid(HDTV_1080P, 9, 60000, 2, 0, 6, 0, 1));
        QVERIFY(Vir.IsFormatValid(HDTV_1080P, 9, 60000, 2, 0, 6, 1, 1));
    }

    // 75 Hz has no field-rate name: outputs offer matching custom formats
    // only, monitoring outputs nothing.
    void rateWithoutName()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {0});
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 2, {0});
        ModesTest::SetCustomSlot(0, 75000);
        ModesTest::SetCustomSlot(1, 60000);
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 75000u);
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        CLASS_MONITORING_FORMAT_FRAMELOCK_MODE Framelock;
        QCOMPARE(List(0), QList<int>{CUSTOM_1});
        QVERIFY(MonitoringList(0).isEmpty());
        QVERIFY(MonitoringList(1).isEmpty());
        SetRate(60000u);
        QVERIFY(MonitoringList(0).contains(HDTV_1080P));
        QVERIFY(MonitoringList(0).contains(CUSTOM_1 + 1));
        QVERIFY(!MonitoringList(0).contains(CUSTOM_1));
    }

    // Grouped and duplicated outputs are left alone; a duplicated monitoring
    // output still gets a list and its format.
    void groupedOutputs()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 8, {2});
        Put(xOUT_AOI_STATUS_GLOBAL_Desc, 4, {2});
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 4, {1});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        CLASS_MONITORING_FORMAT_FRAMELOCK_MODE Framelock;
        QVERIFY(List(2).isEmpty());
        QVERIFY(MonitoringList(1).contains(HDTV_1080P));
        Put(xOUT_INTERNAL_FORMAT_VALIDITY_Desc, ModesTest::Bits(84, {5}), {2});
        ModesTest::Recorder Changes({nOUT_FORMAT_PARAM_UPDATE_Desc, xOUT_CMD_CONFIG_IN_PROGRESS_Desc});
        Put(xOUT_FORMAT_UPDATE_Desc, true, {2});
        ModesTest::SetCustomSlot(0, 60000);
        Drain();
        QVERIFY(Changes.Changes.isEmpty());
        QCOMPARE(List(2), QList<int>{5});
        QVERIFY(MonitoringList(1).contains(CUSTOM_1));
    }

    // A commanded format whose bit is clear: the default of the field-rate
    // name (720p on a group), named 1080p, invalid.
    void defaultOfTheRate()
    {
        int const Output = 4;
        Put(xOUT_AOI_STATUS_GROUP_Desc, 1, {Output});
        Put(xOUT_AOI_STATUS_GLOBAL_Desc, 3, {Output + 1}); // the second output of the group
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 50000u);
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 1);
        for (int Carrier : {Output, Output + 1})
            QCOMPARE(Published(Carrier), (QList<qint64>{74250000, 50000, 37500, 1280, HDTV_1080P}));
    }

    // A change of the internal rate takes the pending internal format of every
    // framelock output, without a request; master outputs are not touched.
    void rateChangeTakesPending()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {3});
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {5});
        Put(xOUT_FORMAT_MODE_Desc, 1, {5});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        Put(xOUT_INTERNAL_FORMAT_Desc, HDTV_720P, {3});
        Put(xOUT_INTERNAL_FORMAT_Desc, HDTV_720P, {5});
        Drain();
        QCOMPARE(Get(xOUT_CMD_INTERNAL_FORMAT_Desc, {3}).toInt(), HDTV_1080P);
        SetRate(50000u);
        QCOMPARE(Get(xOUT_CMD_INTERNAL_FORMAT_Desc, {3}).toInt(), HDTV_720P);
        QCOMPARE(Published(3), (QList<qint64>{74250000, 50000, 37500, 1280, HDTV_720P}));
        QCOMPARE(Get(xOUT_CMD_INTERNAL_FORMAT_Desc, {5}).toInt(), HDTV_1080P);
        QCOMPARE(Get(xOUT_CMD_FORMAT_MODE_Desc, {5}).toInt(), 0);
    }

    // A custom slot change touches only its own bit.
    void customSlotBitOnly()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {6});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        Put(xOUT_INTERNAL_FORMAT_VALIDITY_Desc, ModesTest::Bits(84, {3, 70}), {6});
        ModesTest::SetCustomSlot(0, 60000);
        Drain();
        QCOMPARE(List(6), (QList<int>{3, CUSTOM_1, 70}));
        ModesTest::ClearCustomSlot(0);
        Drain();
        QCOMPARE(List(6), (QList<int>{3, 70}));
    }

    // HDMI, optical and SDVoE outputs carry the measured rate; DisplayPort,
    // SDI and SFP outputs the table timing; monitoring outputs always the measured rate.
    void retimedToMeasuredRate_data()
    {
        QTest::addColumn<int>("plugType");
        QTest::addColumn<QList<qint64>>("published");
        // 1125 x 59999 / 1000 = 67498 lines a second, x 2200 pixels.
        QList<qint64> const Measured{148495600, 59999, 67498, 1920, HDTV_1080P};
        QList<qint64> const Table{148500000, 60000, 67500, 1920, HDTV_1080P};
        QTest::newRow("DISPLAY_PORT") << 0 << Table;
        QTest::newRow("HDMI") << 1 << Measured;
        QTest::newRow("SDI") << 2 << Table;
        QTest::newRow("OPTIC") << 4 << Measured;
        QTest::newRow("SDVOE") << 5 << Measured;
    }
    void retimedToMeasuredRate()
    {
        QFETCH(int, plugType);
        QFETCH(QList<qint64>, published);
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {7});
        Put(xOUT_PLUG_TYPE_Desc, plugType, {7, 0});
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 59999u);
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 2, {0});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        CLASS_MONITORING_FORMAT_FRAMELOCK_MODE Framelock;
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {7}).toInt(), 0);
        QCOMPARE(Published(7), published);
        QCOMPARE(Get(xMONITORING_CMD_VALIDITY_Desc, {0}).toInt(), 0);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, {0}).toUInt(), 59999u);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_PIXEL_CLK_Desc, {0}).toUInt(), 148495600u);
    }

    // A set bit whose format does not resolve: traced, then handled as invalid.
    void bitWithoutFormat()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {8});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        Put(xOUT_INTERNAL_FORMAT_VALIDITY_Desc, ModesTest::Bits(84, {CUSTOM_1}), {8});
        Put(xOUT_INTERNAL_FORMAT_Desc, CUSTOM_1, {8});
        QStringList const Errors = FormatsTest::ErrorTraces([] {
            Put(xOUT_FORMAT_UPDATE_Desc, true, {8});
            Drain();
        });
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().startsWith("FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode ApplyFormat() Line "));
        QVERIFY(Errors.first().endsWith(" Format is not valid, but var FORMAT_VALIDITY say it is"));
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {8}).toInt(), 1);
        QCOMPARE(Published(8), (QList<qint64>{148500000, 60000, 67500, 1920, HDTV_1080P}));
    }

    // A request for an output whose pending mode is MASTER is not the framelock's.
    void masterPending()
    {
        Put(xOUT_FORMAT_MODE_Desc, 1, {9});
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        ModesTest::Recorder Changes({xOUT_FORMAT_UPDATE_BUSY_Desc, xOUT_CMD_FORMAT_MODE_Desc,
                                     xOUT_CMD_INTERNAL_FORMAT_Desc, nOUT_FORMAT_PARAM_UPDATE_Desc});
        Put(xOUT_INTERNAL_FORMAT_Desc, HDTV_720P, {9});
        Put(xOUT_FORMAT_UPDATE_Desc, true, {9});
        Drain();
        QVERIFY(Changes.Changes.isEmpty());
    }
};

DRX_TEST(TestFramelockMode)
#include "tst_framelock.moc"
