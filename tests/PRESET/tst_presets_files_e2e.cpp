/*
 * Drives the real device over QVP through three preset stores, and checks each step by the answers
 * and change lines it sends back. The whole scenario is one ordered test: later steps reuse the
 * slots, crops and files that earlier ones left behind. Layer memory 3, multiviewer slot 7 and
 * bank slot 10 are filled in the first device run, and a second run on the same session directory
 * shows that they survived the restart. The exported file is compared with the output of Python's
 * json module, then imported back, followed by imports that must fail.
 */
#include "drxdevice.h"
#include "drxtest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/stat.h>

namespace
{
using DrxTest::InOrder;
using DrxTest::Until;

// Sends one line and returns the answer carrying Code, waiting up to 20 s. A line with a value
// before its code writes, and one ending in a comma before the code reads: "0,1,0,100.7PRpoh" sets
// what "0,1,0,PRpoh" asks for.
QByteArray Ask(DrxTest::Device &D, QByteArray const &Line, QByteArray const &Code)
{
    return D.Ask(Line, Code, 20000);
}

char const *Text(QList<QByteArray> const &Lines)
{
    // Static so that the returned pointer stays valid after the call. The next call overwrites it,
    // so use the result at once.
    static QByteArray Joined;
    Joined = Lines.join(" | ");
    return Joined.constData();
}

// A QVP bit array of Size bits with the given bits set.
QByteArray Bits(int Size, QList<int> const &Set)
{
    // Bits are numbered from 0, lowest first: Bits(4, {1}) gives [0;1;0;0].
    QByteArrayList Values;
    for (int Bit = 0; Bit < Size; ++Bit)
        Values << (Set.contains(Bit) ? "1" : "0");
    return "[" + Values.join(';') + "]";
}

// What Python's json module writes for the expected export of slot 7.
QByteArray PythonDump()
{
    QProcess Python;
    // In the raw string, \n reaches Python as an escape, and the script must not contain a
    // parenthesis directly followed by a double quote, which would end the literal. sort_keys
    // fixes the key order that the device's file has to match.
    Python.start("python3", {"-c", R"(import json, sys
layer = lambda source: {"xPEMEM_BANK_COLOR_BLUE": 0, "xPEMEM_BANK_COLOR_GREEN": 0, "xPEMEM_BANK_COLOR_RED": 0,
                        "xPEMEM_BANK_INPUTNUM": source, "xPEMEM_BANK_LAYER_CAPABILITY": "OFF"}
doc = [{"BankSlot": 7, "Layer": {"0": layer("LIVE_5"), "12": layer("NONE")}, "xPEMEM_BANK_DURATION": 10,
        "xPEMEM_BANK_FILTER_CATEGORY": ["SOURCE"], "xPEMEM_BANK_FILTER_LAYER": ["NATIVE", "12"],
        "xPEMEM_BANK_LABEL": "", "xPEMEM_BANK_SCREEN_HEIGHT": 1080, "xPEMEM_BANK_SCREEN_WIDTH": 1920}]
sys.stdout.write(json.dumps(doc, indent=4, sort_keys=True) + "\n"))"});
    // If python3 cannot be started, the output is empty; the caller checks for that before
    // comparing.
    Python.waitForFinished(20000);
    return Python.readAllStandardOutput();
}
}

// The real draxim over QVP: layer memories, multiviewer presets with the
// start-up recall after a reboot, and a preset file exported and imported.
class TestPresetFilesEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void layerMemoriesMultiviewerAndFiles()
    {
        // Declared outside both device blocks: the first device is gone before the second starts,
        // while the files stay for it to load.
        DrxTest::Session S;
        QString const Exports = S.FilePath("QV_APPS/webapp-bundle/exports");
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            // The folder has to exist beforehand; an export to a folder that is not there ends in
            // PMest3, as tested further down.
            QVERIFY(QDir().mkpath(Exports));

            // Layer memory 3 from preview of S1 layer 0, recalled into
            // program layer 12: floored by autoscale, then as stored.
            QCOMPARE(Ask(D, "0,1,0,100.7PRpoh", "PRpoh"), QByteArray("PRpoh0,1,0,i42c96666"));
            QList<QByteArray> Lines = Until(D, "0,1,0,3,1LMssa", {"LMval3,1"});
            QVERIFY2(Lines.contains("LMval3,1"), Text(Lines));
            QCOMPARE(Ask(D, "3,LMpoh", "LMpoh"), QByteArray("LMpoh3,i42c96666"));
            Lines = Until(D, "3,0,0,12,1LMsra", {"LMsrg3,0,0,12,0", "SGupd1"});
            // SGupd1 is only looked for, not placed in order, since it may arrive before or after
            // the end of the request.
            QVERIFY2(InOrder(Lines, {"LMsrg3,0,0,12,1", "LMsrg3,0,0,12,0"}) && Lines.contains("SGupd1"), Text(Lines));
            // Floats are answered as their bit pattern in hex: i42c80000 is 100.0, the floored
            // form of the stored 100.7 (i42c96666).
            QCOMPARE(Ask(D, "0,0,12,PRpoh", "PRpoh"), QByteArray("PRpoh0,0,12,i42c80000"));
            // With autoscale off, the same recall has to bring back 100.7 unrounded.
            QCOMPARE(Ask(D, "0,0LMaut", "LMaut"), QByteArray("LMaut0,0"));
            Lines = Until(D, "3,0,0,12,1LMsra", {"LMsrg3,0,0,12,0"});
            QCOMPARE(Ask(D, "0,0,12,PRpoh", "PRpoh"), QByteArray("PRpoh0,0,12,i42c96666"));

            // With CUT_AND_FILL and MASK both selected the slot keeps the
            // CUT_AND_FILL crops.
            QCOMPARE(Ask(D, "0,1,0,40PRcmt", "PRcmt"), QByteArray("PRcmt0,1,0,40"));
            QCOMPARE(Ask(D, "0,1,0,7PRmct", "PRmct"), QByteArray("PRmct0,1,0,7"));
            // Slot 3 is already valid from the first save, so the new crop value, not LMval, tells
            // that this second save went through.
            Lines = Until(D, "0,1,0,3,1LMssa", {"LMmct3,7"});
            QVERIFY2(Lines.contains("LMmct3,7"), Text(Lines));
            Lines = Until(D, "3,0,0,0,1LMsra", {"LMsrg3,0,0,0,0"});
            QCOMPARE(Ask(D, "0,0,0,PRmct", "PRmct"), QByteArray("PRmct0,0,0,7"));
            // The 40 written to PRcmt was not kept in the slot, so the recalled layer reads 0 here
            // and 7 for PRmct.
            QCOMPARE(Ask(D, "0,0,0,PRcmt", "PRcmt"), QByteArray("PRcmt0,0,0,0"));
            // Enumerated bit arrays of 13 bits travel as a bit mask: bits 0 to 11.
            QCOMPARE(Ask(D, "3,LMsfu", "LMsfu"), QByteArray("LMsfu3,4095"));

            // Multiviewer slot 7 from output 0, recalled onto output 1.
            QCOMPARE(Ask(D, "0,3,5MVwsr", "MVwsr"), QByteArray("MVwsr0,3,5"));
            // A save takes the enable from the widget's status twin: widget 3
            // disabled, its twin follows 100 ms later.
            QCOMPARE(Ask(D, "0,3,0MVwen", "MVwen"), QByteArray("MVwen0,3,0"));
            QVERIFY(DrxTest::WaitFor([&] { return Ask(D, "0,3,MVens", "MVens") == "MVens0,3,0"; }, 20000));
            Lines = Until(D, "0,7,1MPmsa", {"MPwse7,1"});
            QVERIFY2(Lines.contains("MPwse7,1"), Text(Lines));
            QCOMPARE(Ask(D, "7,3,MPsrc", "MPsrc"), QByteArray("MPsrc7,3,5"));
            // Changes the live source after the save, so that the 5 arriving on output 1 must come
            // from the slot and not from output 0.
            QCOMPARE(Ask(D, "0,3,9MVwsr", "MVwsr"), QByteArray("MVwsr0,3,9"));
            Lines = Until(D, "7,1,1MPmre", {"MVwsr1,3,5", "MVwen1,3,0"});
            QVERIFY2(Lines.contains("MVwsr1,3,5") && Lines.contains("MVwen1,3,0"), Text(Lines));

            // Export of bank slots 3 and 7 (7 saved with SOURCE and layers
            // {0, 12}) into the web bundle's exports folder.
            QCOMPARE(Ask(D, "0,0,0,5PRinp", "PRinp"), QByteArray("PRinp0,0,0,5"));
            QCOMPARE(Ask(D, "0,1PMsft", "PMsft"), QByteArray("PMsft0,1"));
            QCOMPARE(Ask(D, "0," + Bits(129, {0, 12}) + "PMslw", "PMslw"), "PMslw0," + Bits(129, {0, 12}));
            Lines = Until(D, "0,0,7,1PMssa", {"PMval7,1"});
            QVERIFY2(Lines.contains("PMval7,1"), Text(Lines));
            // Bit n selects slot n + 1, so bits 2 and 6 are slots 3 and 7. Slot 3 was never saved,
            // which is why the expected file holds slot 7 alone.
            QCOMPARE(Ask(D, Bits(1000, {2, 6}) + "PMsel", "PMsel"), "PMsel" + Bits(1000, {2, 6}));
            // The export folder is given relative to the web bundle, whereas the import path below
            // starts from the session root.
            QCOMPARE(Ask(D, "\"exports\"PMpat", "PMpat"), QByteArray("PMpat\"exports\""));
            Lines = Until(D, "1PMpex", {"PMest2"});
            QVERIFY2(InOrder(Lines, {"PMest1", "PMfil\"Preset.json\"", "PMest2"}), Text(Lines));
            QByteArray const Expected = PythonDump();
            QVERIFY(!Expected.isEmpty());
            QCOMPARE(DrxTest::ReadFile(Exports + "/Preset.json"), Expected);
            // A second export leaves the first file alone and takes the next free name.
            Lines = Until(D, "1PMpex", {"PMfil\"Preset(1).json\""});
            QVERIFY2(Lines.contains("PMest2"), Text(Lines));
            QCOMPARE(DrxTest::ReadFile(Exports + "/Preset(1).json"), Expected);
            QCOMPARE(Ask(D, "\"nothere\"PMpat", "PMpat"), QByteArray("PMpat\"nothere\""));
            Lines = Until(D, "1PMpex", {"PMest3"});
            QVERIFY2(InOrder(Lines, {"PMest1", "PMest3"}), Text(Lines));
            // The failed export must leave no file behind: just Preset.json and Preset(1).json are
            // there.
            QCOMPARE(QDir(Exports).entryList(QDir::Files).size(), 2);

            // Import of the file into bank slot 10.
            QCOMPARE(Ask(D, "\"QV_APPS/webapp-bundle/exports/Preset.json\"PMpth", "PMpth"),
                     QByteArray("PMpth\"QV_APPS/webapp-bundle/exports/Preset.json\""));
            Lines = Until(D, "1PMpim", {"PMpst2"});
            // PMiff1,7 says that entry 1 of the file came from slot 7, and PMvld1,1 that it can be
            // used.
            QVERIFY2(InOrder(Lines, {"PMpst1", "PMiff1,7", "PMvld1,1", "PMpst2"}), Text(Lines));
            // Entry 1 is directed to slot 10, so the import does not depend on the slot number in
            // the file.
            QCOMPARE(Ask(D, "1,10PMitb", "PMitb"), QByteArray("PMitb1,10"));
            Lines = Until(D, "1PMapp", {"PMval10,1"});
            QVERIFY2(Lines.contains("PMval10,1"), Text(Lines));
            QCOMPARE(Ask(D, "10,0,PMinp", "PMinp"), QByteArray("PMinp10,0,5"));

            // Missing, not an array, a FIFO.
            QCOMPARE(Ask(D, "\"missing.json\"PMpth", "PMpth"), QByteArray("PMpth\"missing.json\""));
            Lines = Until(D, "1PMpim", {"PMpst3"});
            QVERIFY2(Lines.contains("PMpst3"), Text(Lines));
            // Valid JSON, but an object where an array is expected: state 4, as opposed to 3 for a
            // missing file.
            DrxTest::WriteFile(S.FilePath("empty.json"), "{}");
            QCOMPARE(Ask(D, "\"empty.json\"PMpth", "PMpth"), QByteArray("PMpth\"empty.json\""));
            Lines = Until(D, "1PMpim", {"PMpst4"});
            QVERIFY2(Lines.contains("PMpst4"), Text(Lines));
            QCOMPARE(Ask(D, "1,11PMitb", "PMitb"), QByteArray("PMitb1,11"));
            D.Send("1PMapp");
            // After a failed import there is nothing to apply, not even entry 1 of the earlier
            // good import, so slot 11 stays empty.
            QCOMPARE(Ask(D, "11,PMval", "PMval"), QByteArray("PMval11,0"));
            // Opening a FIFO for reading normally blocks until a writer appears, and none does
            // here; the import has to report state 4 instead of hanging.
            QCOMPARE(mkfifo(QFile::encodeName(S.FilePath("preset.fifo")).constData(), 0600), 0);
            QCOMPARE(Ask(D, "\"preset.fifo\"PMpth", "PMpth"), QByteArray("PMpth\"preset.fifo\""));
            Lines = Until(D, "1PMpim", {"PMpst4"});
            QVERIFY2(Lines.contains("PMpst4"), Text(Lines));

            // Start-up multiviewer preset 7 on output 0.
            QCOMPARE(Ask(D, "1SMmmd", "SMmmd"), QByteArray("SMmmd1"));
            QCOMPARE(Ask(D, "0,7SMmpr", "SMmpr"), QByteArray("SMmpr0,7"));
            QCOMPARE(D.Shutdown(1), 1);
        }
        {
            DrxTest::Device D;
            QVERIFY(D.Start(S));
            QVERIFY(D.WaitReady());
            // Output 0 was left with source 9 on widget 3 before the shutdown, so 5 shows that
            // preset 7 was recalled at start-up.
            QVERIFY(D.WaitAnswer("0,3,MVwsr", "MVwsr0,3,5", 20000));
            QCOMPARE(Ask(D, "3,LMval", "LMval"), QByteArray("LMval3,1"));
            QCOMPARE(Ask(D, "10,PMval", "PMval"), QByteArray("PMval10,1"));
            QList<QByteArray> const Lines = Until(D, "7,1MPmer", {"MPwse7,0"});
            QVERIFY2(Lines.contains("MPwse7,0"), Text(Lines));
            QCOMPARE(D.Shutdown(2), 0);
        }
        QString const Errors = S.ErrorTrace();
        // Only trace entries naming the layer monitor or a name beginning with PRESET_ClassMtvw
        // fail the test.
        QVERIFY2(!Errors.contains("PRESET/PRESET_ClassLayerMonitor") && !Errors.contains("PRESET_ClassMtvw"),
                 qPrintable(Errors));
    }
};

DRX_TEST(TestPresetFilesEndToEnd)
#include "tst_presets_files_e2e.moc"
