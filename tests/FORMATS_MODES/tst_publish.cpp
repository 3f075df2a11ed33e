/*
 * Drives format publication through probe objects and reads the outcome back from the catalogue
 * variables. A test sets the status and configuration variables that select a case, then calls
 * UpdateVarFormatParameters() on a probe; updateRequests() instead writes the request variables
 * and drains the queue. Results are seen from two sides: the variables, through Get() and the
 * changes a Recorder collected, and the probe's ModeWrites, which lists the outputs a mode was
 * written for. Distinct() supplies values that stand out from the defaults, so a parameter that
 * was not published shows up.
 */
#include "drxtest.h"

#include "formats_fixture.h"
#include "formats_records.h"
#include "modes_fixture.h"
#include "modes_probe.h"

#include "FORMATS/FORMATS_Helpers.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

using ModesTest::Get;
using ModesTest::Put;

namespace
{
// The parameter suffixes in publication order.
QStringList const ParamOrder{"PIXEL_CLK",
                             "VERTICAL_FREQ",
                             "HORIZONTAL_FREQ",
                             "TOTAL_PIXELS_PER_LINE",
                             "TOTAL_LINES",
                             "V_SYNC",
                             "V_BACK_PORCH_ODD",
                             "V_ACTIVE_LINES_ODD",
                             "V_FRONT_PORCH_ODD",
                             "V_BACK_PORCH_EVEN",
                             "V_ACTIVE_LINES_EVEN",
                             "V_FRONT_PORCH_EVEN",
                             "H_SYNC",
                             "H_BACK_PORCH",
                             "H_ACTIVE_PIXEL_PER_LINE",
                             "H_FRONT_PORCH",
                             "BROAD_PULSE_START",
                             "BROAD_PULSE_SIZE",
                             "FIELD_ODD_START",
                             "FIELD_EVEN_START",
                             "FORMAT_STANDARD",
                             "FORMAT_TYPE",
                             "ASPECT_RATIO",
                             "SCAN_TYPE",
                             "SYNC_TRI_LEVEL",
                             "V_SYNC_POL",
                             "H_SYNC_POL",
                             "PIXEL_REPEAT_COEFF",
                             "VIC"};

// Selects by name prefix and keeps the order of the catalogue list. That order is not the
// publication order; the Recorder reports the sequence in which the changes really came.
QList<CLASS_VARS *> ParamVars(QString const &Prefix)
{
    QList<CLASS_VARS *> Vars;
    for (CLASS_VARS *Var : VAR_INTERNAL_Desc_List)
        if (Var->GetVarName().startsWith(Prefix))
            Vars.append(Var);
    return Vars;
}

// A record whose every published field differs from the catalogue default.
_FORMAT_PARAMETERS Distinct()
{
    _FORMAT_PARAMETERS F;
    // 0x100000000 is 2 to the power 32, so cutting the sum to 32 bits leaves exactly 123456789,
    // the value read back by the tests.
    F.PIXEL_CLK = 0x100000000ull + 123456789; // the low 32 bits are published
    // From here to FIELD_EVEN_START no two numbers are equal, so a value published under the wrong
    // suffix cannot pass a comparison. Keep them different when changing one.
    F.VERTICAL_FREQ = 50001;
    F.HORIZONTAL_FREQ = 31002;
    F.TOTAL_PIXELS_PER_LINE = 1003;
    F.TOTAL_LINES = 1004;
    F.V_SYNC = 6;
    F.V_BACK_PORCH_ODD = 7;
    F.V_ACTIVE_LINES_ODD = 1008;
    F.V_FRONT_PORCH_ODD = 9;
    F.V_BACK_PORCH_EVEN = 10;
    F.V_ACTIVE_LINES_EVEN = 1011;
    F.V_FRONT_PORCH_EVEN = 12;
    F.H_SYNC = 13;
    F.H_BACK_PORCH = 14;
    F.H_ACTIVE_PIXEL_PER_LINE = 1015;
    F.H_FRONT_PORCH = 16;
    F.BROAD_PULSE_START = 17;
    F.BROAD_PULSE_SIZE = 18;
    F.FIELD_ODD_START = 19;
    F.FIELD_EVEN_START = 20;
    F.FORMAT_STANDARD = FORMAT_STANDARD_COMMON;
    F.FORMAT_TYPE = FORMAT_TYPE_UHDTV;
    F.ASPECT_RATIO = FORMAT_ASP_RATIO_16_9;
    F.SCAN_TYPE = FORMAT_SCAN_TYPE_SEGMENTED_FRAME;
    F.SYNC_TRI_LEVEL = 1;
    F.V_SYNC_POL = 1;
    F.H_SYNC_POL = 1;
    F.PIXEL_REPEAT_COEFF = 2;
    F.VIC = 97;
    // This index has no suffix in ParamOrder. The status variable receives the index passed to the
    // call, 20 in the tests that use this record, and not this 50.
    F.FORMAT_INDEX = 50;
    return F;
}

// The published width serves as a quick sign of which format an output shows: 1920 on an output
// left alone after Fresh(), 1015 for Distinct().
int Width(int Output)
{
    return Get(nOUT_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {Output}).toInt();
}

// Both ends are included, so Range(4, 7) gives 4, 5, 6, 7. A First above Last gives an empty list.
QList<int> Range(int First, int Last)
{
    QList<int> List;
    for (int Output = First; Output <= Last; ++Output)
        List.append(Output);
    return List;
}
} // namespace

// Publication of an applied format by the bases: the parameter set and its
// order, the outputs that carry a picture, DP-box conversion, auxiliary
// outputs, the monitoring duplicate rule, and the update requests.
class TestFormatPublish : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and again before each data row, so the rows of
    // carriers() do not inherit each other's variables.
    void init() { ModesTest::Fresh(); }

    void parameterSetOrderAndValues()
    {
        int const Output = 7;
        ModesTest::OutputProbe Probe;
        QList<CLASS_VARS *> Vars = ParamVars("nOUT_FORMAT_PARAM_");
        // The status variable does not share the prefix and is added by hand, so that its place in
        // the sequence is recorded too.
        Vars.append(xOUT_STATUS_FORMAT_Desc);
        ModesTest::Recorder Changes(Vars);
        Probe.UpdateVarFormatParameters(Distinct(), 20, Output);

        // The full sequence has 32 names: the generator mode, the 29 suffixes, the update flag and
        // the status index. The flag follows all the parameters, so whoever reacts to it finds the
        // complete set already written.
        QStringList Expected{"nOUT_FORMAT_PARAM_GEN_MODE"};
        for (QString const &Suffix : ParamOrder)
            Expected.append("nOUT_FORMAT_PARAM_" + Suffix);
        Expected << "nOUT_FORMAT_PARAM_UPDATE"
                 << "xOUT_STATUS_FORMAT";
        QCOMPARE(Changes.Names(Output), Expected);
        QCOMPARE(Probe.ModeWrites, QList<int>{Output});

        QCOMPARE(Get(nOUT_FORMAT_PARAM_PIXEL_CLK_Desc, {Output}).toUInt(), 123456789u);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc, {Output}).toUInt(), 50001u);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_HORIZONTAL_FREQ_Desc, {Output}).toUInt(), 31002u);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_EVEN_Desc, {Output}).toInt(), 1011);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FIELD_EVEN_START_Desc, {Output}).toInt(), 20);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_STANDARD_Desc, {Output}).toInt(), 5); // COMMON
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc, {Output}).toInt(), 3); // UHDTV
        // The record holds FORMAT_ASP_RATIO_16_9, so this field is not a plain copy of the record
        // as its neighbours are.
        QCOMPARE(Get(nOUT_FORMAT_PARAM_ASPECT_RATIO_Desc, {Output}).toInt(), 0); // NATIVE, not 16_9
        QCOMPARE(Get(nOUT_FORMAT_PARAM_SCAN_TYPE_Desc, {Output}).toInt(), 3);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_H_SYNC_POL_Desc, {Output}).toBool(), true);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_PIXEL_REPEAT_COEFF_Desc, {Output}).toInt(), 2);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_VIC_Desc, {Output}).toInt(), 97);
        QCOMPARE(Get(xOUT_STATUS_FORMAT_Desc, {Output}).toInt(), 20);
        // The outputs on both sides keep their width, which shows that the publication did not
        // spill over.
        QCOMPARE(Width(Output - 1), 1920);
        QCOMPARE(Width(Output + 1), 1920);

        // The update flag signals again although it already holds true.
        Probe.UpdateVarFormatParameters(Distinct(), 20, Output);
        QCOMPARE(Changes.Count(nOUT_FORMAT_PARAM_UPDATE_Desc, Output), 2);
    }

    // With output mode 0 the group value sets how many consecutive outputs carry the picture: 0
    // gives one, 1 two, 5 three and 3 four. With output mode 1 the auxiliary capability decides
    // instead: 1 gives one, 5 three and 8 four. Counting starts at the requested output, so group
    // 3 on output 4 covers 4 to 7.
    void carriers_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("outputMode");
        QTest::addColumn<int>("auxCapability");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("plugMode");
        QTest::addColumn<QList<int>>("carriers");
        QTest::addColumn<int>("width");
        QTest::newRow("1X1") << 4 << 0 << 1 << 0 << 0 << QList<int>{4} << 1920;
        QTest::newRow("2X1") << 4 << 0 << 1 << 1 << 0 << Range(4, 5) << 1920;
        QTest::newRow("1X3") << 4 << 0 << 1 << 5 << 0 << Range(4, 6) << 1920;
        QTest::newRow("2X2") << 4 << 0 << 1 << 3 << 0 << Range(4, 7) << 1920;
        // A DP box is one output carrying the composite.
        QTest::newRow("DP box, 2X2 group") << 4 << 0 << 1 << 3 << 1 << QList<int>{4} << 7680;
        // Auxiliary outputs ignore group and DP box.
        QTest::newRow("AUX 8K") << 4 << 1 << 8 << 3 << 1 << Range(4, 7) << 1920;
        // Group 0 alone would give one output; the three carriers come from capability 5.
        QTest::newRow("AUX 5") << 4 << 1 << 5 << 0 << 0 << Range(4, 6) << 1920;
        // Group 1 would give outputs 4 and 5 in mode 0, yet only output 4 is expected here.
        QTest::newRow("AUX DUAL") << 4 << 1 << 1 << 1 << 0 << QList<int>{4} << 1920;
    }
    void carriers()
    {
        QFETCH(int, output);
        QFETCH(int, outputMode);
        QFETCH(int, auxCapability);
        QFETCH(int, group);
        QFETCH(int, plugMode);
        QFETCH(QList<int>, carriers);
        QFETCH(int, width);
        // Everything is configured on the requested output alone; the other carriers are derived
        // from it and need no settings of their own.
        Put(xCONFIGOUTPUT_STATUS_MODE_Desc, outputMode, {output});
        Put(xCONFIGOUTPUT_STATUS_AUX_CAPABILITY_Desc, auxCapability, {output});
        Put(xOUT_AOI_STATUS_GROUP_Desc, group, {output});
        Put(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, plugMode, {output});
        // This mode is written for every row, but it converts only where the plug mode is 1 and
        // the output mode is 0. There 1920 becomes 4 x 1920 = 7680; the AUX 8K row also has plug
        // mode 1 and stays at 1920.
        Put(xCONFIGOUTPUT_DP_BOX_MODE_Desc, 1, {output});
        ModesTest::OutputProbe Probe;
        ModesTest::Recorder Changes({nOUT_FORMAT_PARAM_UPDATE_Desc});
        Probe.UpdateVarFormatParameters(FormatsTest::Smpte(33), 43, output);
        QCOMPARE(Probe.ModeWrites, carriers);
        for (int Output = 0; Output < 24; ++Output)
        {
            bool const Carrier = carriers.contains(Output);
            // Exactly one update per carrier: a second one would mean that the output was
            // published twice for a single call.
            QCOMPARE(Changes.Count(nOUT_FORMAT_PARAM_UPDATE_Desc, Output), Carrier ? 1 : 0);
            // 43 is the index passed to the call, while 14 is what an output outside the carriers
            // still holds from Fresh().
            QCOMPARE(Get(xOUT_STATUS_FORMAT_Desc, {Output}).toInt(), Carrier ? 43 : 14);
            if (Carrier)
                QCOMPARE(Width(Output), width);
        }
    }

    // The DP-box mode a format is converted for is the configured one, in
    // the check as in the publication; the status DP-box mode plays no part.
    void dpBoxConversion()
    {
        int const Output = 9;
        Put(xOUT_AOI_STATUS_CAPABILITY_Desc, 1, {Output});
        Put(xCONFIGOUTPUT_STATUS_PLUG_MODE_Desc, 1, {Output});
        // This stays at 1 for the whole test while the configured mode goes from 2 to 1. If the
        // status mode were used, the first publication would be 7680 wide and not 3840.
        Put(xOUT_AOI_STATUS_DP_BOX_MODE_Desc, 1, {Output});
        ModesTest::OutputProbe Probe;
        _FORMAT_PARAMETERS const P25 = FormatsTest::Smpte(26); // 1080p 25 Hz
        Put(xCONFIGOUTPUT_DP_BOX_MODE_Desc, 2, {Output}); // 2X2: 2160p 25 Hz
        // 2X2 doubles both directions, 1920 x 1080 to 3840 x 2160, and the check returns 0 for it
        // under capability 1.
        QCOMPARE(Probe.CheckFormatValidity(P25, Output, 0), 0);
        Probe.UpdateVarFormatParameters(P25, 14, Output);
        QCOMPARE(Width(Output), 3840);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_V_ACTIVE_LINES_ODD_Desc, {Output}).toInt(), 2160);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_TYPE_Desc, {Output}).toInt(), 3);
        Put(xCONFIGOUTPUT_DP_BOX_MODE_Desc, 1, {Output}); // 4X1: the 7680-pixel composite
        // The same record now gives 8 and only the configured mode has changed, so the check
        // judges the converted format, not the one passed in.
        QCOMPARE(Probe.CheckFormatValidity(P25, Output, 0), 8);
        // Publishing does not repeat the check: the format just answered with 8 is still written.
        Probe.UpdateVarFormatParameters(P25, 14, Output);
        QCOMPARE(Width(Output), 7680);
        QCOMPARE(Get(nOUT_FORMAT_PARAM_FORMAT_STANDARD_Desc, {Output}).toInt(), 6); // UNKNOWN
        // A format without a composite is published unchanged.
        Probe.UpdateVarFormatParameters(FormatsTest::Smpte(24), 14, Output);
        // The DP box is still set to 4X1 at this point, so a missing composite does not stop the
        // publication; it falls back to the format as given.
        QCOMPARE(Get(nOUT_FORMAT_PARAM_VERTICAL_FREQ_Desc, {Output}).toUInt(), 23976u);
    }

    // A group running past the last output: the existing outputs are
    // written, the variables refuse the others with their own trace.
    void groupPastLastOutput()
    {
        // Group 3 asks for four outputs from 22, thus 22 to 25, while the last existing output is
        // 23.
        Put(xOUT_AOI_STATUS_GROUP_Desc, 3, {22});
        ModesTest::OutputProbe Probe;
        QStringList const Errors =
            FormatsTest::ErrorTraces([&] { Probe.UpdateVarFormatParameters(Distinct(), 20, 22); });
        // All four numbers appear because the base does not cut the range; outputs 24 and 25 are
        // turned away only when their variables are written.
        QCOMPARE(Probe.ModeWrites, Range(22, 25));
        QCOMPARE(Width(22), 1015);
        QCOMPARE(Width(23), 1015);
        QVERIFY(!Errors.isEmpty());
        for (QString const &Line : Errors)
            QVERIFY2(Line.contains("InternalSet"), qPrintable(Line));
    }

    // An output mode out of range: traced from the output base, nothing written.
    void unknownOutputMode()
    {
        int const Output = 6;
        bool Ok = false;
        // Value 2 is neither of the modes 0 and 1 used in carriers(). It goes straight into the
        // variable's cache, which is addressed by a linear index, and Ok tells whether output 6
        // could be resolved to one.
        xCONFIGOUTPUT_STATUS_MODE_Desc->CacheWriteVarValue(
            2, xCONFIGOUTPUT_STATUS_MODE_Desc->GetLinearIndex({Output}, &Ok), QString());
        QVERIFY(Ok);
        ModesTest::OutputProbe Probe;
        ModesTest::Recorder Changes({nOUT_FORMAT_PARAM_UPDATE_Desc, xOUT_STATUS_FORMAT_Desc});
        QStringList const Errors =
            FormatsTest::ErrorTraces([&] { Probe.UpdateVarFormatParameters(Distinct(), 20, Output); });
        QCOMPARE(Errors.size(), 1);
        // The trace carries a source line number in the middle, so only its two ends are compared.
        // The wording is matched letter for letter, and changing the message breaks this test.
        QVERIFY2(
            Errors.first().startsWith("FORMATS/OUTPUT/FORMATS_ClassOutputFormat UpdateVarFormatParameters() Line ") &&
                Errors.first().endsWith(" Unknow Output Mode"),
            qPrintable(Errors.first()));
        QVERIFY(Probe.ModeWrites.isEmpty());
        QVERIFY(Changes.Changes.isEmpty());
    }

    // One probe goes through three phases: independent outputs, a request for output 0 while
    // output 1 is duplicated, and a request for output 1 itself. ModeWrites accumulates, hence the
    // clearing between phases.
    void monitoringDuplicate()
    {
        ModesTest::MonitoringProbe Probe;
        // Without duplication a request for output 1 publishes on output 1 only.
        Probe.UpdateVarFormatParameters(FormatsTest::Smpte(15), 10, 1);
        QCOMPARE(Probe.ModeWrites, QList<int>{1});
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {1}).toInt(), 1280);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {0}).toInt(), 1920);

        Put(xMONITORING_CONFIG_STATUS_GLOBAL_Desc, 4, {1}); // output 1 DUPLICATED
        Probe.ModeWrites.clear();
        // The request names output 0 only; output 1 is written along with it because it is
        // duplicated.
        Probe.UpdateVarFormatParameters(Distinct(), 20, 0);
        QCOMPARE(Probe.ModeWrites, Range(0, 1));
        for (int Output : {0, 1})
        {
            QCOMPARE(Get(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {Output}).toInt(), 1015);
            QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {Output}).toInt(), 20);
        }

        // A request for output 1 copies output 0's published format, whatever it resolved.
        Put(nMONITORING_FORMAT_PARAM_GEN_MODE_Desc, 0, {0});
        // Output 1 is made to differ from output 0 in mode, polarity and status, so equality
        // afterwards can only come from the copy.
        Put(nMONITORING_FORMAT_PARAM_GEN_MODE_Desc, 1, {1});
        Put(nMONITORING_FORMAT_PARAM_V_SYNC_POL_Desc, false, {1});
        Put(xMONITORING_STATUS_FORMAT_Desc, 30, {1});
        Probe.ModeWrites.clear();
        ModesTest::Recorder Changes({nMONITORING_FORMAT_PARAM_UPDATE_Desc});
        Probe.UpdateVarFormatParameters(FormatsTest::Smpte(15), 10, 1);
        // The copy does not pass through the mode write that the probe records, although the mode
        // variable of output 1 does take output 0's value.
        QVERIFY(Probe.ModeWrites.isEmpty());
        QCOMPARE(Changes.Count(nMONITORING_FORMAT_PARAM_UPDATE_Desc, 1), 1);
        // Output 0 is only read as the source, so it must not signal an update.
        QCOMPARE(Changes.Count(nMONITORING_FORMAT_PARAM_UPDATE_Desc, 0), 0);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_GEN_MODE_Desc, {1}).toInt(), 0);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_PIXEL_CLK_Desc, {1}).toUInt(), 123456789u);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_V_SYNC_POL_Desc, {1}).toBool(), true);
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_VIC_Desc, {1}).toInt(), 97);
        // 1015 is output 0's width from Distinct(). The requested Smpte(15) would have given 1280,
        // as in the first phase.
        QCOMPARE(Get(nMONITORING_FORMAT_PARAM_H_ACTIVE_PIXEL_PER_LINE_Desc, {1}).toInt(), 1015);
        QCOMPARE(Get(xMONITORING_STATUS_FORMAT_Desc, {1}).toInt(), 20);
    }

    // Every write of true is a request, handled by both objects of a side in
    // creation order; false is ignored.
    void updateRequests()
    {
        QList<QObject *> Log;
        ModesTest::OutputProbe First;
        ModesTest::OutputProbe Second;
        ModesTest::MonitoringProbe Monitoring;
        // Both output probes append to one list, which is what makes the order between them
        // visible.
        First.Log = &Log;
        Second.Log = &Log;
        // Three writes are made but two updates are expected, since this one carries false. The
        // third write repeats true and still counts.
        Put(xOUT_FORMAT_UPDATE_Desc, false, {3});
        Put(xOUT_FORMAT_UPDATE_Desc, true, {3});
        Put(xOUT_FORMAT_UPDATE_Desc, true, {3});
        Put(xMONITORING_FORMAT_UPDATE_Desc, true, {1});
        // The requests are handled from the event queue, so the comparisons must come after it has
        // been drained.
        ModesTest::Drain();
        QCOMPARE(First.Updates, (QList<int>{3, 3}));
        QCOMPARE(Second.Updates, (QList<int>{3, 3}));
        // The order alternates: both objects handle the first request before either handles the
        // second.
        QCOMPARE(Log, (QList<QObject *>{&First, &Second, &First, &Second}));
        QCOMPARE(Monitoring.Updates, QList<int>{1});
    }
};

DRX_TEST(TestFormatPublish)
#include "tst_publish.moc"
