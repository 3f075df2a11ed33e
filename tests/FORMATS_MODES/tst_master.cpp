#include "drxtest.h"

#include "formats_fixture.h"
#include "modes_fixture.h"

#include "FORMATS/MONITORING/FORMATS_ClassMonitoringFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode.h"
#include "FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

using ModesTest::Drain;
using ModesTest::Get;
using ModesTest::Put;

namespace
{
constexpr int HDTV_720P = 10, HDTV_1080P = 14, UHDTV_2160P = 17, COMPUTER_1080P = 43, CUSTOM_1 = 68;
constexpr int RATE_30 = 4, RATE_50 = 7, RATE_60 = 9;

QList<int> FormatList(int Output)
{
    return ModesTest::SetBits(Get(xOUT_MASTER_FORMAT_VALIDITY_Desc, {Output}).toBitArray());
}
QList<int> RateList(int Output)
{
    return ModesTest::SetBits(Get(xOUT_MASTER_RATE_VALIDITY_Desc, {Output}).toBitArray());
}

// The pending choice of an output and its format update request.
void Request(int Output, int Format, int Rate)
{
    Put(xOUT_FORMAT_MODE_Desc, 1, {Output});
    Put(xOUT_MASTER_FORMAT_Desc, Format, {Output});
    Put(xOUT_MASTER_RATE_Desc, Rate, {Output});
    Put(xOUT_FORMAT_UPDATE_Desc, true, {Output});
    Drain();
}

void RequestMonitoring(int Output, int Format, int Rate)
{
    Put(xMONITORING_FORMAT_MODE_Desc, 1, {Output});
    Put(xMONITORING_MASTER_FORMAT_Desc, Format, {Output});
    Put(xMONITORING_MASTER_RATE_Desc, Rate, {Output});
    Put(xMONITORING_FORMAT_UPDATE_Desc, true, {Output});
    Drain();
}

// Frame rate, active width and format name published on an output.
QList<int> Published(int Output)
{
    return {Get(nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc, {Output}).toInt(),
            Get(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {Output}).toInt(),
            Get(xOUT_STATUS_FORMAT_Desc, {Output}).toInt()};
}
} // namespace

// Master mode of the outputs and of the monitoring outputs: validity lists
// with capability, frame-rate floor and group capacity, the commanded pair,
// its fallbacks, grouped outputs and custom slots.
class TestMasterMode : public QObject
{
    Q_OBJECT
private slots:
    void init() { ModesTest::Fresh(); }

    void capabilityOffAndBack()
    {
        int const Output = 2;
        Put(xOUT_CMD_FORMAT_MODE_Desc, 1, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        // Recalled master command at start-up: capability OFF, so the default runs.
        QVERIFY(FormatList(Output).isEmpty());
        QVERIFY(RateList(Output).isEmpty());
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 1);

        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Drain();
        QVERIFY(FormatList(Output).contains(HDTV_1080P));
        QVERIFY(!FormatList(Output).contains(UHDTV_2160P)); // 594 MHz needs two units
        QVERIFY(RateList(Output).contains(RATE_60));
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 0);

        // The drop to OFF clears the lists and applies nothing.
        ModesTest::Recorder Changes({nOUT_FORMAT_PARAM_UPDATE_Desc, xOUT_CMD_CONFIG_IN_PROGRESS_Desc});
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 0, {Output});
        Drain();
        QVERIFY(FormatList(Output).isEmpty());
        QVERIFY(RateList(Output).isEmpty());
        QVERIFY(Changes.Changes.isEmpty());
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), 0);
    }

    // 2160p 30 Hz needs 2 units at 60 Hz (budget 2206 pixels) but 4 at
    // 120 Hz (budget 1049): the format list checks capacity at the internal
    // rate, the rate list does not.
    void internalRateFloor()
    {
        int const Output = 0;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 2, {Output});
        Put(xOUT_MASTER_FORMAT_Desc, UHDTV_2160P, {Output});
        Put(xOUT_MASTER_RATE_Desc, RATE_30, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        QVERIFY(FormatList(Output).contains(UHDTV_2160P));
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 120000u);
        Drain();
        QVERIFY(!FormatList(Output).contains(UHDTV_2160P));
        QVERIFY(FormatList(Output).contains(HDTV_1080P));
        QVERIFY(RateList(Output).contains(RATE_30));
        QVERIFY(RateList(Output).contains(RATE_60));
    }

    // 1080p 60 Hz on a 2X2 group needs 2 units (budget 2206, 3840 pixels):
    // refused on a DUAL output in the format list, offered by the rate list,
    // which assumes one output.
    void groupCapacity()
    {
        int const Output = 4;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Put(xOUT_AOI_STATUS_GROUP_Desc, 3, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        QVERIFY(!FormatList(Output).contains(HDTV_1080P));
        QVERIFY(FormatList(Output).contains(HDTV_720P));
        QVERIFY(RateList(Output).contains(RATE_60));
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 2, {Output});
        Drain();
        QVERIFY(FormatList(Output).contains(HDTV_1080P));
    }

    void commandAndFallback_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("validity");
        QTest::addColumn<QList<int>>("published");
        QTest::newRow("valid") << 1 << 0 << COMPUTER_1080P << RATE_50 << 0 << QList<int>{50000, 1920, COMPUTER_1080P};
        QTest::newRow("empty custom slot") << 8 << 0 << CUSTOM_1 << RATE_50 << 1 << QList<int>{60000, 1920, HDTV_1080P};
        QTest::newRow("check refuses") << 5 << 0 << COMPUTER_1080P << RATE_50 << 1
                                       << QList<int>{60000, 1920, HDTV_1080P};
        // Applying checks no capacity: the lists alone do.
        QTest::newRow("capacity not checked")
            << 1 << 0 << UHDTV_2160P << RATE_60 << 0 << QList<int>{60000, 3840, UHDTV_2160P};
        // A grouped default is the 720p row, still named 1080p.
        QTest::newRow("empty custom slot, 2X1")
            << 8 << 1 << CUSTOM_1 << RATE_50 << 1 << QList<int>{60000, 1280, HDTV_1080P};
    }
    void commandAndFallback()
    {
        QFETCH(int, capability);
        QFETCH(int, group);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(int, validity);
        QFETCH(QList<int>, published);
        int const Output = 6;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, capability, {Output});
        Put(xOUT_AOI_STATUS_GROUP_Desc, group, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        ModesTest::Recorder Changes({xOUT_FORMAT_UPDATE_BUSY_Desc, xOUT_CMD_CONFIG_IN_PROGRESS_Desc});
        Request(Output, format, rate);
        QCOMPARE(Get(xOUT_CMD_FORMAT_MODE_Desc, {Output}).toInt(), 1);
        QCOMPARE(Get(xOUT_CMD_MASTER_FORMAT_Desc, {Output}).toInt(), format);
        QCOMPARE(Get(xOUT_CMD_MASTER_RATE_Desc, {Output}).toInt(), rate);
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Output}).toInt(), validity);
        QCOMPARE(Published(Output), published);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_GEN_MODE_Desc, {Output}).toInt(), 1);
        QCOMPARE(Published(Output + 1), group == 0 ? (QList<int>{60000, 1920, HDTV_1080P}) : published);
        // Busy around the copy, in progress around the apply, both false at the end.
        QCOMPARE(Changes.Names(Output), (QStringList{"xOUT_FORMAT_UPDATE_BUSY", "xOUT_FORMAT_UPDATE_BUSY",
                                                     "xOUT_CMD_CONFIG_IN_PROGRESS", "xOUT_CMD_CONFIG_IN_PROGRESS"}));
        QCOMPARE(Get(xOUT_CMD_CONFIG_IN_PROGRESS_Desc, {Output}).toBool(), false);
    }

    // A grouped output: lists clear, the request is copied and nothing applied.
    void groupedOutput()
    {
        int const Output = 8;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 8, {Output});
        Put(xOUT_AOI_STATUS_GLOBAL_Desc, 3, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        QVERIFY(FormatList(Output).isEmpty());
        QVERIFY(RateList(Output).isEmpty());
        ModesTest::Recorder Changes(
            {nOUT_FORMAT_PARAM_UPDATE_Desc, xOUT_CMD_CONFIG_IN_PROGRESS_Desc, xOUT_CMD_VALIDITY_Desc});
        Request(Output, COMPUTER_1080P, RATE_50);
        QCOMPARE(Get(xOUT_CMD_FORMAT_MODE_Desc, {Output}).toInt(), 1);
        QCOMPARE(Get(xOUT_CMD_MASTER_FORMAT_Desc, {Output}).toInt(), COMPUTER_1080P);
        QVERIFY(Changes.Changes.isEmpty());
        QVERIFY(FormatList(Output).isEmpty());
    }

    // A request for an output whose pending mode is FRAMELOCK is not the master's.
    void framelockPending()
    {
        int const Output = 10;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        ModesTest::Recorder Changes({xOUT_FORMAT_UPDATE_BUSY_Desc, xOUT_CMD_FORMAT_MODE_Desc,
                                     xOUT_CMD_MASTER_FORMAT_Desc, nOUT_FORMAT_PARAM_UPDATE_Desc});
        Put(xOUT_MASTER_FORMAT_Desc, COMPUTER_1080P, {Output});
        Put(xOUT_FORMAT_UPDATE_Desc, true, {Output});
        Drain();
        QVERIFY(Changes.Changes.isEmpty());
    }

    // A custom slot that empties: its bit clears on every handled output and
    // the output running it falls back to the default.
    void customSlotEmptied()
    {
        int const Running = 1;
        int const Grouped = 3;
        for (int Output : {Running, Grouped})
            Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Put(xOUT_AOI_STATUS_GLOBAL_Desc, 3, {Grouped});
        Put(xOUT_CMD_FORMAT_MODE_Desc, 1, {Running});
        Put(xOUT_CMD_MASTER_FORMAT_Desc, CUSTOM_1, {Running});
        Put(xOUT_CMD_MASTER_RATE_Desc, RATE_60, {Running});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Running}).toInt(), 1);
        // The list of a grouped output is left alone by custom slot changes.
        Put(xOUT_MASTER_FORMAT_VALIDITY_Desc, ModesTest::Bits(84, {5}), {Grouped});

        ModesTest::SetCustomSlot(0, 60000);
        Drain();
        QVERIFY(FormatList(Running).contains(CUSTOM_1));
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Running}).toInt(), 0);
        QCOMPARE(Published(Running), (QList<int>{60000, 1920, CUSTOM_1}));
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc, {Running}).toInt(), 4); // COMPUTER

        ModesTest::ClearCustomSlot(0);
        Drain();
        QVERIFY(!FormatList(Running).contains(CUSTOM_1));
        QCOMPARE(Get(xOUT_CMD_VALIDITY_Desc, {Running}).toInt(), 1);
        QCOMPARE(Published(Running), (QList<int>{60000, 1920, HDTV_1080P}));
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc, {Running}).toInt(), 2); // HDTV
        QCOMPARE(FormatList(Grouped), QList<int>{5});
    }

    // A custom slot is evaluated at the internal rate's field-rate name and
    // nearest normalised rate in both modes of the outputs, also at 75 Hz,
    // which has no name: the master mode offers a custom format of any rate
    // that fits, the framelock mode one of the measured rate only.
    void customSlotAtRateWithoutName()
    {
        int const Output = 2;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 8, {Output});
        Put(xINT_FRM_RATE_STATUS_RATE_Desc, 75000u);
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        Drain();
        auto InternalList = [](int Linear) {
            return ModesTest::SetBits(Get(xOUT_INTERNAL_FORMAT_VALIDITY_Desc, {Linear}).toBitArray());
        };
        QVERIFY(!FormatList(Output).contains(CUSTOM_1));
        QVERIFY(!InternalList(Output).contains(CUSTOM_1));
        ModesTest::SetCustomSlot(0, 75000);
        ModesTest::SetCustomSlot(1, 60000);
        Drain();
        QVERIFY(FormatList(Output).contains(CUSTOM_1));
        QVERIFY(FormatList(Output).contains(CUSTOM_1 + 1));
        QCOMPARE(InternalList(Output), QList<int>{CUSTOM_1});
    }

    // A slot number without a format name changes no list and is traced
    // from the mode that met it.
    void unknownCustomSlot()
    {
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {0});
        CLASS_OUTPUT_FORMAT_MASTER_MODE Master;
        CLASS_OUTPUT_FORMAT_VIR_MODE Vir;
        Drain();
        QList<int> const Before = FormatList(0);
        ModesTest::Recorder Changes({xOUT_MASTER_FORMAT_VALIDITY_Desc, xOUT_INTERNAL_FORMAT_VALIDITY_Desc});
        QStringList const Errors = FormatsTest::ErrorTraces([&] {
            Master.SLOT_CustomSlotValidityChangedRequest(nullptr, {}, 16, true);
            Vir.SLOT_CustomSlotValidityChangedRequest(nullptr, {}, -1, true);
        });
        QCOMPARE(Errors.size(), 2);
        QVERIFY2(Errors.at(0).startsWith("FORMATS/OUTPUT/FORMATS_ClassOutputFormatMasterMode "
                                         "SLOT_CustomSlotValidityChangedRequest() Line ") &&
                     Errors.at(0).endsWith(" Unknown custom format slot: 16"),
                 qPrintable(Errors.at(0)));
        QVERIFY2(Errors.at(1).startsWith("FORMATS/OUTPUT/FORMATS_ClassOutputFormatVirMode ") &&
                     Errors.at(1).endsWith(" Unknown custom format slot: -1"),
                 qPrintable(Errors.at(1)));
        QVERIFY(Changes.Changes.isEmpty());
        QCOMPARE(FormatList(0), Before);
    }

    void monitoring()
    {
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 2, {0});
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 1, {1});
        Put(xMONITORING_PLUG_TYPE_Desc, 1, {0, 0});
        CLASS_MONITORING_FORMAT_MASTER_MODE Master;
        // Lists only for a monitoring output in use; no capacity step.
        QBitArray const Used = Get(xMONITORING_MASTER_FORMAT_VALIDITY_Desc, {0}).toBitArray();
        QVERIFY(Used.testBit(HDTV_1080P));
        QVERIFY(!Used.testBit(UHDTV_2160P)); // 594 MHz on a DUAL monitoring output
        QVERIFY(Get(xMONITORING_MASTER_FORMAT_VALIDITY_Desc, {1}).toBitArray().count(true) == 0);
        QVERIFY(Get(xMONITORING_MASTER_RATE_VALIDITY_Desc, {1}).toBitArray().count(true) == 0);

        // A pair without a row runs the record it resolves to when that passes.
        RequestMonitoring(0, CUSTOM_1, RATE_50);
        QCOMPARE(Get(xMONITORING_CMD_VALIDITY_Desc, {0}).toInt(), 1);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, {0}).toUInt(), 50000u);
        QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {0}).toInt(), HDTV_1080P);
        // ... and the 1080p 60 Hz default when it does not: a disabled output.
        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 0, {0});
        RequestMonitoring(0, CUSTOM_1, RATE_50);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, {0}).toUInt(), 60000u);

        // A monitoring output not in use is still applied.
        RequestMonitoring(1, COMPUTER_1080P, RATE_50);
        QCOMPARE(Get(xMONITORING_CMD_VALIDITY_Desc, {1}).toInt(), 0);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_VERTICAL_FREQ_Desc, {1}).toUInt(), 50000u);
        QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {1}).toInt(), COMPUTER_1080P);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_GEN_MODE_Desc, {1}).toInt(), 1);
    }
};

DRX_TEST(TestMasterMode)
#include "tst_master.moc"
