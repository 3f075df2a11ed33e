/*
 * Runs the conversion LUT library on a temporary folder and checks which side files it accepts,
 * what its start-up load puts into the catalogue variables, and what an import writes to disk.
 * Library and tests share those variables: a test prepares files or variables, calls the library,
 * then reads the slot back. The variables and the single library object outlive each test, so
 * init() restores the variables and empties the folder before every test and every data row.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassLutConvLibrary.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

using namespace HdrTest;

namespace
{
QStringList const Mem{"MEM"};

// The arguments are matched by position and many neighbours are similar variables, so a swapped
// pair may still compile and connect the wrong one. The caller owns the returned object.
LUT::CLASS_LUT_CONV_LIBRARY *Create(QString const &Folder)
{
    return new LUT::CLASS_LUT_CONV_LIBRARY(
        Folder, xLUT_CONV_IMPORT_PATH_Desc, xLUT_CONV_IMPORT_LABEL_Desc, xLUT_CONV_IMPORT_DESC_Desc,
        xLUT_CONV_IMPORT_STATUS_Desc, xLUT_CONV_IMPORT_SLOT_NUMBER_Desc, xLUT_CONV_IMPORT_REQUEST_Desc,
        xLUT_CONV_IMPORT_IN_COLORSPACE_Desc, xLUT_CONV_IMPORT_OUT_COLORSPACE_Desc, xLUT_CONV_IMPORT_FILE_TYPE_Desc,
        xLUT_CONV_EXPORT_PATH_Desc, xLUT_CONV_EXPORT_STATUS_Desc, xLUT_CONV_EXPORT_LUT_NUMBER_Desc,
        xLUT_CONV_EXPORT_EXPORTED_NAME_Desc, xLUT_CONV_EXPORT_REQUEST_Desc, xLUT_CONV_IS_USED_Desc,
        xLUT_CONV_FILENAME_Desc, xLUT_CONV_HASHNAME_Desc, xLUT_CONV_LABEL_Desc, xLUT_CONV_DESC_Desc,
        xLUT_CONV_FILESIZE_Desc, xLUT_CONV_IS_VALID_Desc, xLUT_CONV_ERASE_Desc, xLUT_CONV_ERASE_ALL_Desc,
        xLUT_CONV_CRC_Desc, DIM_LUT_CONV_LIBRARY_Desc, IDX_LUT_CONV_LIBRARY_Desc, xLUT_CONV_IMPORT_IN_HDR_TYPE_Desc,
        xLUT_CONV_IMPORT_IN_HDR_NIT_LEVEL_Desc, xLUT_CONV_IMPORT_OUT_HDR_TYPE_Desc,
        xLUT_CONV_IMPORT_OUT_HDR_NIT_LEVEL_Desc, xLUT_CONV_IN_COLORSPACE_Desc, xLUT_CONV_IN_HDR_TYPE_Desc,
        xLUT_CONV_IN_HDR_NIT_LEVEL_Desc, xLUT_CONV_OUT_COLORSPACE_Desc, xLUT_CONV_OUT_HDR_TYPE_Desc,
        xLUT_CONV_OUT_HDR_NIT_LEVEL_Desc, nullptr);
}

// The order is colour space, HDR type and nit level of the input, then the same three of the
// output. Expected lists such as {1, 2, 10, 4, 1, 1} depend on it.
QList<CLASS_VARS_SIGNED<int> *> Entry()
{
    return {xLUT_CONV_IN_COLORSPACE_Desc,  xLUT_CONV_IN_HDR_TYPE_Desc,  xLUT_CONV_IN_HDR_NIT_LEVEL_Desc,
            xLUT_CONV_OUT_COLORSPACE_Desc, xLUT_CONV_OUT_HDR_TYPE_Desc, xLUT_CONV_OUT_HDR_NIT_LEVEL_Desc};
}

QList<int> EntryValues(int Slot)
{
    QList<int> Values;
    for (CLASS_VARS_SIGNED<int> *Var : Entry())
        Values << Var->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, Slot);
    return Values;
}

// SLOT is a placeholder that the tests replace. The replacement is case sensitive, so the key
// "Slot" stays intact. The two spaces share key names but differ in values, which lets a row drop
// a line from just one of them.
QByteArray const Complete =
    "[General]\nName=a.cube\nVersion=1\nModified=false\nSlot=SLOT\nLabel=lab\nDescription=desc\n"
    "[Input_Space]\nColorSpace=RGB_FULL_SCALE\nHdr_Type=HDR10\nNit_Level=1000_NITS\n"
    "[Output_Space]\nColorSpace=RGB_2020_LIMITED_SCALE\nHdr_Type=SDR\nNit_Level=100_NITS\n";
} // namespace

// The conversion LUT library: its side-file check, its start-up load and the
// side file it writes on import.
class TestConvLibrary : public QObject
{
    Q_OBJECT
    QTemporaryDir Dir;
    // Ends with a slash because file names are appended to it directly.
    QString Folder;
    std::unique_ptr<LUT::CLASS_LUT_CONV_LIBRARY> Library;

    // Leaves out the import variables; importSideFile() sets those and puts them back itself.
    void Reset()
    {
        QList<CLASS_VARS *> Vars{xLUT_CONV_IS_VALID_Desc, xLUT_CONV_IS_USED_Desc, xLUT_CONV_FILENAME_Desc,
                                 xLUT_CONV_HASHNAME_Desc, xLUT_CONV_LABEL_Desc,   xLUT_CONV_DESC_Desc};
        for (CLASS_VARS_SIGNED<int> *Var : Entry())
            Vars << Var;
        for (CLASS_VARS *Var : Vars)
            Var->ResetVar(Mem);
    }

private slots:
    void initTestCase()
    {
        BuildCatalogue();
        Folder = Dir.filePath("Conv") + "/";
        Library.reset(Create(Folder));
        QCOMPARE(Library->GetLibraryType(), 0);
        // The temporary directory starts empty and no test code has made this folder yet, so
        // finding it shows that constructing the library creates it.
        QVERIFY(QFileInfo(Folder).isDir());
    }
    void cleanupTestCase() { Library.reset(); }
    void init()
    {
        Reset();
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        // Delivers whatever the resets queued, so that it cannot arrive in the middle of the test.
        QCoreApplication::sendPostedEvents();
    }

    void sideFileCheck_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QByteArray const Slot3 = QByteArray(Complete).replace("SLOT", "3");
        QTest::newRow("complete") << Slot3 << true;
        // Version and Modified are optional: a side file without them still passes.
        QTest::newRow("without version and modified")
            << QByteArray(Slot3).replace("Version=1\n", "").replace("Modified=false\n", "") << true;
        QTest::newRow("without slot") << QByteArray(Slot3).replace("Slot=3\n", "") << false;
        // Slots run from 0 to 199, so 200 is the first one refused and 199 in the next row the
        // last one accepted.
        QTest::newRow("slot 200") << QByteArray(Complete).replace("SLOT", "200") << false;
        QTest::newRow("slot 199") << QByteArray(Complete).replace("SLOT", "199") << true;
        // Text that is not a number passes the check; startupLoad() shows such a file ending up in
        // slot 0.
        QTest::newRow("slot not a number") << QByteArray(Complete).replace("SLOT", "abc") << true;
        QTest::newRow("without label") << QByteArray(Slot3).replace("Label=lab\n", "") << false;
        // Only the output loses its line: the input's "1000_NITS" does not match "100_NITS" after
        // the equals sign.
        QTest::newRow("output without nit level") << QByteArray(Slot3).replace("Nit_Level=100_NITS\n", "") << false;
        QTest::newRow("input without hdr type") << QByteArray(Slot3).replace("Hdr_Type=HDR10\n", "") << false;
        // The check wants the key to be present but does not look up the name, so HDR11 is
        // accepted here.
        QTest::newRow("unknown names pass") << QByteArray(Slot3).replace("=HDR10", "=HDR11") << true;
    }
    void sideFileCheck()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        // One file per row: QSettings caches INI files by path, size and modification time.
        QString const Side = Folder + "INFO_" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        DrxTest::WriteFile(Side, text);
        bool const Accepted = Library->CheckINIFileOfLut(QFileInfo(Side));
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave the file behind.
        QFile::remove(Side);
        QCOMPARE(Accepted, accepted);
        QVERIFY(!Library->CheckINIFileOfLut(QFileInfo(Folder + "INFO_missing")));
    }

    void startupLoad()
    {
        // With two points per axis the indexes are 0 and 1, so the colours are the corners of the
        // unit cube.
        QByteArray const Lut = Cube3D(2, [](int i, int j, int k) { return VALUE{i * 1.0f, j * 1.0f, k * 1.0f, 1.0f}; });
        DrxTest::WriteFile(Folder + "h7", Lut);
        DrxTest::WriteFile(Folder + "INFO_h7", QByteArray(Complete).replace("SLOT", "7").replace("Version=1\n", ""));
        DrxTest::WriteFile(Folder + "h0", Lut);
        DrxTest::WriteFile(
            Folder + "INFO_h0",
            QByteArray(Complete).replace("SLOT", "abc").replace("RGB_FULL_SCALE", "YCBCR_BT709_FULL_SCALE"));
        // Slot 9 gets a readable LUT whose side file lacks the output nit level, so the side file
        // alone decides its fate.
        DrxTest::WriteFile(Folder + "h9", Lut);
        DrxTest::WriteFile(Folder + "INFO_h9",
                           QByteArray(Complete).replace("SLOT", "9").replace("Nit_Level=100_NITS\n", ""));
        // A stale use flag, set so that the check after StartupInit() can show that the load
        // clears it.
        Write(xLUT_CONV_IS_USED_Desc, true, 7);
        Library->StartupInit();
        QVERIFY(xLUT_CONV_IS_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7));
        QVERIFY(!xLUT_CONV_IS_USED_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 7));
        // The names in the side file become codes: RGB_FULL_SCALE 1, HDR10 2, 1000_NITS 10,
        // RGB_2020_LIMITED_SCALE 4, SDR 1, 100_NITS 1.
        QCOMPARE(EntryValues(7), (QList<int>{1, 2, 10, 4, 1, 1}));
        QCOMPARE(xLUT_CONV_FILENAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 7), QString("a.cube"));
        QCOMPARE(xLUT_CONV_HASHNAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 7), QString("h7"));
        QCOMPARE(xLUT_CONV_LABEL_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 7), QString("lab"));
        QCOMPARE(xLUT_CONV_DESC_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 7), QString("desc"));
        // A slot that is not a number loads into slot 0; 7 is outside the variable's 0..5 and is refused.
        QVERIFY(xLUT_CONV_IS_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0));
        QCOMPARE(xLUT_CONV_IN_COLORSPACE_Desc->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0),
                 xLUT_CONV_IN_COLORSPACE_Desc->LinearGetVarSignedDefaultValue(0));
        // The incomplete side file: the LUT is removed.
        QVERIFY(!xLUT_CONV_IS_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 9));
        QVERIFY(!QFileInfo::exists(Folder + "h9"));
        QVERIFY(!QFileInfo::exists(Folder + "INFO_h9"));
        // h7 and h0 count; h9 was removed.
        QCOMPARE(Library->GetLutCount(), 2);
    }

    void importSideFile_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("modified") << true;
        QTest::newRow("not modified") << false;
    }
    void importSideFile()
    {
        QFETCH(bool, modified);
        // Same order as Entry(), so the list serves both as the values to import and as the
        // expected library entry. The 0 is the output colour space, written to the file as
        // RGB_LIMITED_SCALE.
        QList<int> const Import{1, 2, 10, 0, 1, 1};
        QList<CLASS_VARS_SIGNED<int> *> const Vars{
            xLUT_CONV_IMPORT_IN_COLORSPACE_Desc,    xLUT_CONV_IMPORT_IN_HDR_TYPE_Desc,
            xLUT_CONV_IMPORT_IN_HDR_NIT_LEVEL_Desc, xLUT_CONV_IMPORT_OUT_COLORSPACE_Desc,
            xLUT_CONV_IMPORT_OUT_HDR_TYPE_Desc,     xLUT_CONV_IMPORT_OUT_HDR_NIT_LEVEL_Desc};
        // The import takes the colour description from these variables and not from its arguments,
        // so they must be set before the call.
        for (int n = 0; n < Vars.size(); ++n)
            Write(Vars.at(n), Import.at(n));
        DrxTest::WriteFile(Folder + "u1", "lut");
        {
            // The inner scope matters: destroying this QSettings writes its pending changes to the
            // file before the second object reads it.
            QSettings Side(Folder + "INFO_u1", QSettings::IniFormat);
            Library->AddToLibAndSaveIniFile(Side, QFileInfo(Folder + "u1"), "mine.cube", 12, "L", "D", modified);
        }
        QSettings const Side(Folder + "INFO_u1", QSettings::IniFormat);
        QCOMPARE(Side.value("Name").toString(), QString("mine.cube"));
        QCOMPARE(Side.value("Version").toInt(), 1);
        QCOMPARE(Side.value("Modified").toString(), QString(modified ? "true" : "false"));
        QCOMPARE(Side.value("Slot").toInt(), 12);
        QCOMPARE(Side.value("Input_Space/ColorSpace").toString(), QString("RGB_FULL_SCALE"));
        QCOMPARE(Side.value("Input_Space/Hdr_Type").toString(), QString("HDR10"));
        QCOMPARE(Side.value("Input_Space/Nit_Level").toString(), QString("1000_NITS"));
        QCOMPARE(Side.value("Output_Space/ColorSpace").toString(), QString("RGB_LIMITED_SCALE"));
        QCOMPARE(Side.value("Output_Space/Hdr_Type").toString(), QString("SDR"));
        QCOMPARE(Side.value("Output_Space/Nit_Level").toString(), QString("100_NITS"));
        // The import fills the library slot at once, without a new start-up load.
        QCOMPARE(EntryValues(12), Import);
        QVERIFY(xLUT_CONV_IS_VALID_Desc->LinearGetBool(VAR_EVT_SRC_INTERNAL, 12));
        // Read back at start-up: the same values.
        Reset();
        QVERIFY(Library->CheckINIFileOfLut(QFileInfo(Folder + "INFO_u1")));
        // The slot was cleared just before, so matching values can only come from the side file.
        Library->ParseIniFileAndAddToLib(Side, QFileInfo(Folder + "u1"));
        QCOMPARE(EntryValues(12), Import);
        for (CLASS_VARS_SIGNED<int> *Var : Vars)
            Var->ResetVar(Mem);
    }

    // Slot 250 must be refused with exactly one error.
    void slotOutsideTheLibrary()
    {
        QStringList const Errors = HdrTest::Errors(
            [&] { Library->AddInLutLibrary(QFileInfo(Folder + "u1"), "n", 250, "l", "d", 1, 1, 1, 1, 1, 1); });
        QVERIFY2(Errors.size() == 1, qPrintable(Errors.join('\n')));
        // Only the text around the line number is compared, so moving code in the library does not
        // break the test.
        QVERIFY2(Errors.first().startsWith("HDR/HDR_ClassLutConvLibrary AddInLutLibrary() Line "),
                 qPrintable(Errors.first()));
        QVERIFY(Errors.first().endsWith(" Unable to linearise Lut Library index"));
        // The last slot stays empty, which shows that the index is refused and not clamped to 199.
        QCOMPARE(xLUT_CONV_FILENAME_Desc->LinearGetString(VAR_EVT_SRC_INTERNAL, 199), QString());
    }
};

DRX_TEST(TestConvLibrary)
#include "tst_conv_library.moc"
