// The two halves of an export in the process: the data set a module
// selection gathers (files, links, lists, package description, failures)
// and the encrypted archive packed from it (progress, names, free space,
// failures and clean-up).
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveCipher.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ArchiveWriter.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ExportFct.h"
#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ImportFct.h"
#include "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager.h"
#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVars.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace ArchiveTest;

namespace
{
// The path is relative and ends in a slash, so names are appended to it directly. The tests use it
// bare and through S.FilePath() for the same folder, which holds only while the session folder is
// the current directory.
QString const DATA = "QV_TEMP/SERIALIZER/EXPORT/DATA/";

// Collects what an export reports through its two callbacks, in order of arrival. Both callbacks
// capture this object by pointer, so it must outlive the export call and must not be moved in
// between.
struct T_REPORTS
{
    QList<int> Progress;
    QList<int> Status;
    T_SERIALIZER_REPORT_FCT OnProgress()
    {
        return [this](unsigned char Value) { Progress << Value; };
    }
    T_SERIALIZER_REPORT_FCT OnStatus()
    {
        return [this](unsigned char Value) { Status << Value; };
    }
};

// Builds a module selection from bit numbers. The array has 19 bits, so the valid numbers run from
// 0 to 18, and an empty list gives a selection with no module at all.
QBitArray Mask(QList<int> const &Bits)
{
    QBitArray Result(19);
    for (int Bit : Bits)
        Result.setBit(Bit);
    return Result;
}

// A missing or malformed file gives an empty object, so a comparison on its content fails instead
// of the reading.
QJsonObject ReadJson(QString const &Path)
{
    return QJsonDocument::fromJson(DrxTest::ReadFile(Path)).object();
}

QStringList Names(QString const &Folder)
{
    // QDir::System is what makes dangling links and named pipes show up, and Hidden the names that
    // begin with a dot. A folder that does not exist gives an empty list, the same as an empty
    // folder.
    return QDir(Folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList ModulesList(QString const &Package)
{
    // Keeps the order of the array in the file, so a comparison with this list also checks the
    // order in which the modules were written.
    QStringList Result;
    for (QJsonValue const Name : ReadJson(Package).value("Modules").toObject().value("ModulesList").toArray())
        Result << Name.toString();
    return Result;
}

LUT::CLASS_LUT_GENERIC_LIBRARY *CorrectionLibrary()
{
    // The caller owns the returned object and has to delete it once the export no longer needs it.
    return new LUT::CLASS_LUT_CORR_KEYER_LIBRARY(
        "QV_USER_LIB/LutLibrary/Corr/", xLUT_CORR_IMPORT_PATH_Desc, xLUT_CORR_IMPORT_LABEL_Desc,
        xLUT_CORR_IMPORT_DESC_Desc, xLUT_CORR_IMPORT_STATUS_Desc, xLUT_CORR_IMPORT_SLOT_NUMBER_Desc,
        xLUT_CORR_IMPORT_REQUEST_Desc, xLUT_CORR_IMPORT_COLORSPACE_Desc, nullptr, xLUT_CORR_IMPORT_FILE_TYPE_Desc,
        xLUT_CORR_EXPORT_PATH_Desc, xLUT_CORR_EXPORT_STATUS_Desc, xLUT_CORR_EXPORT_LUT_NUMBER_Desc,
        xLUT_CORR_EXPORT_EXPORTED_NAME_Desc, xLUT_CORR_EXPORT_REQUEST_Desc, xLUT_CORR_IS_USED_Desc,
        xLUT_CORR_FILENAME_Desc, xLUT_CORR_HASHNAME_Desc, xLUT_CORR_LABEL_Desc, xLUT_CORR_DESC_Desc,
        xLUT_CORR_FILESIZE_Desc, xLUT_CORR_IS_VALID_Desc, xLUT_CORR_ERASE_Desc, xLUT_CORR_ERASE_ALL_Desc,
        xLUT_CORR_CRC_Desc, DIM_LUT_CORR_LIBRARY_Desc, IDX_LUT_CORR_LIBRARY_Desc, xLUT_CORR_COLORSPACE_Desc, nullptr);
}

// A data folder as the data set leaves it: package.json, a file and a link.
void MakeDataFolder(SessionFolder const &S, QByteArray const &Package = "{\n    \"Label\": \"x\"\n}\n")
{
    // An empty Package leaves package.json out altogether, which is how the case without a package
    // file is made.
    if (!Package.isEmpty())
        DrxTest::WriteFile(S.FilePath(DATA + "package.json"), Package);
    DrxTest::WriteFile(S.FilePath(DATA + "VARS/GENERAL.json"), "{\n}\n");
    DrxTest::WriteFile(S.FilePath("QV_USER_LIB/Frame/FrameLibrary/still"), "picture");
    // QFile::link() does not create parent folders, so FRAMES has to exist first. The link target
    // is absolute because a relative one would be resolved from the folder of the link, not from
    // the current directory.
    QDir().mkpath(S.FilePath(DATA + "FRAMES"));
    QFile::link(S.FilePath("QV_USER_LIB/Frame/FrameLibrary/"), S.FilePath(DATA + "FRAMES/FrameLibrary"));
}

QByteArray ZipComment(QString const &Archive)
{
    QByteArray const Data = DrxTest::ReadFile(Archive);
    // The end record of a zip stands after all entries, so the last occurrence of its signature is
    // the one wanted. Its fixed part takes 22 bytes and the comment follows it.
    int const End = Data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (End < 0 || End + 22 > Data.size())
        return QByteArray();
    // The comment length is a 16 bit little-endian number at offset 20 of the end record. The
    // shift binds tighter than the "or", so the bytes 02 01 give 2 | 256 = 258.
    return Data.mid(End + 22, uchar(Data.at(End + 20)) | uchar(Data.at(End + 21)) << 8);
}

// Unpacks an archive into "open" and its decrypted inner zip into
// "open/inner"; returns the archive's members.
QStringList Unpack(QString const &Archive)
{
    // With -Z1 unzip prints one member name per line and nothing else, so splitting at line breaks
    // gives the names.
    QStringList const Members =
        QString::fromUtf8(Run("unzip", {"-Z1", Archive}).Output).split('\n', Qt::SkipEmptyParts);
    // The order matters, as each step reads what the one before it left: the outer member is
    // extracted to "open", decrypted to open/inner.zip, and that is extracted in turn. A failed
    // step ends the chain and gives an empty list, which the callers notice by its size not being
    // 1.
    if (Members.size() != 1 || Run("unzip", {"-q", Archive, "-d", "open"}).ExitCode != 0 ||
        !OpenSsl(false, "open/" + Members.first(), "open/inner.zip") ||
        Run("unzip", {"-q", "open/inner.zip", "-d", "open/inner"}).ExitCode != 0)
        return QStringList();
    return Members;
}

// Random bytes that deflate cannot shrink. The generator is seeded, so the same size and seed give
// the same bytes again, and a test can rebuild an identical file or compare against a second call.
QByteArray Incompressible(int Size, quint32 Seed = 99)
{
    QByteArray Data(Size, Qt::Uninitialized);
    QRandomGenerator Generator(Seed);
    for (char &Byte : Data)
        Byte = char(Generator.bounded(256));
    return Data;
}

// Text that deflates well.
QByteArray Compressible(int Size)
{
    QByteArray Data;
    // The loop runs past the wanted size and the surplus is cut off, so the text usually ends in
    // the middle of a line and is no complete JSON. The content depends on Size alone, so a second
    // call gives the expected value for a comparison.
    for (int Line = 0; Data.size() < Size; ++Line)
        Data += "    {\"name\": \"x" + QByteArray::number(Line % 97) + "\", \"value\": " + QByteArray::number(Line) +
                "},\n";
    return Data.left(Size);
}

// Reads a little-endian number of up to 4 bytes, starting from its highest byte. The bytes 50 4b
// 01 02 pass through 0x02, 0x0201 and 0x02014b to 0x02014b50. The caller makes sure that At + Size
// lies within Bytes.
quint32 Le(QByteArray const &Bytes, qint64 At, int Size)
{
    quint32 Value = 0;
    for (int I = Size - 1; I >= 0; --I)
        Value = Value << 8 | quint8(Bytes.at(int(At) + I));
    return Value;
}

// What a reader going through the zip from its start meets, against its
// central directory: each local header where the directory says, of the
// same name, method and sizes (in its data descriptor when it has one),
// one entry right after the other, the directory right after the last.
// Empty when all agree, else what does not.
QString ReadInOrder(QString const &Zip)
{
    QByteArray const Data = DrxTest::ReadFile(Zip);
    int const End = Data.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (End < 0 || End + 22 > Data.size())
        return "no end record";
    // The end record holds the number of entries at offset 10 and the start of the central
    // directory at offset 16.
    qint64 const Count = Le(Data, End + 10, 2);
    qint64 Central = Le(Data, End + 16, 4);
    // The offset where the next local header has to begin. It starts at 0, so bytes in front of
    // the first entry count as a mismatch too.
    qint64 Next = 0;
    for (qint64 N = 0; N < Count; ++N)
    {
        // A central header has 46 fixed bytes before its name, so the size is checked before any
        // field is read.
        if (Central + 46 > Data.size() || Le(Data, Central, 4) != 0x02014b50u)
            return "bad central header " + QString::number(N);
        quint32 const Flags = Le(Data, Central + 8, 2), Method = Le(Data, Central + 10, 2),
                      Crc = Le(Data, Central + 16, 4), Packed = Le(Data, Central + 20, 4),
                      Size = Le(Data, Central + 24, 4), NameSize = Le(Data, Central + 28, 2);
        qint64 const Local = Le(Data, Central + 42, 4);
        QByteArray const Name = Data.mid(int(Central + 46), int(NameSize));
        // A local header has 30 fixed bytes. Requiring Local to equal Next rejects gaps, overlaps
        // and entries whose order differs from that of the directory.
        if (Local != Next || Local + 30 > Data.size() || Le(Data, Local, 4) != 0x04034b50u ||
            Le(Data, Local + 6, 2) != Flags || Le(Data, Local + 8, 2) != Method ||
            Data.mid(int(Local + 30), int(Le(Data, Local + 26, 2))) != Name)
            return "bad local header of " + QString::fromUtf8(Name);
        // The length of the extra field is taken from the local header, because the local and
        // central extra fields of one entry may differ in length.
        qint64 const Content = Local + 30 + Le(Data, Local + 26, 2) + Le(Data, Local + 28, 2);
        // The offset of the CRC, packed size and plain size, three 4 byte fields in a row. They
        // lie in the local header unless the entry has a data descriptor, which holds them in the
        // same order.
        qint64 Sizes = Local + 14;
        Next = Content + Packed;
        // Flag bit 3 says that the CRC and sizes were not known when the local header was written.
        // They are zero there and follow the content in a data descriptor.
        if (Flags & 8)
        {
            if (Le(Data, Local + 14, 4) != 0 || Le(Data, Local + 18, 4) != 0 || Le(Data, Local + 22, 4) != 0 ||
                Le(Data, Next, 4) != 0x08074b50u)
                return "bad data descriptor of " + QString::fromUtf8(Name);
            Sizes = Next + 4;
            // The descriptor takes 16 bytes: 4 for the signature and 4 each for the CRC and the
            // two sizes. The next entry begins after it.
            Next += 16;
        }
        if (Le(Data, Sizes, 4) != Crc || Le(Data, Sizes + 4, 4) != Packed || Le(Data, Sizes + 8, 4) != Size)
            return "other CRC or sizes in the local record of " + QString::fromUtf8(Name);
        // The step to the next central header covers the fixed part, the name, the extra field and
        // the entry comment, each of the last three with its own length.
        Central += 46 + NameSize + Le(Data, Central + 30, 2) + Le(Data, Central + 32, 2);
    }
    // After the last entry Next has to be the start of the directory and Central the end record.
    // For a zip without entries both still have to agree, with Next at 0.
    if (Next != Le(Data, End + 16, 4) || Central != End)
        return "a gap before or inside the central directory";
    return QString();
}

// The member of an archive that the import reads in place, decrypted to Inner.
bool OpenMember(QString const &Archive, QString const &Inner)
{
    QStringList const Members =
        QString::fromUtf8(Run("unzip", {"-Z1", Archive}).Output).split('\n', Qt::SkipEmptyParts);
    // Filled by the lookup and read by the decryption after it, so the two calls in the return
    // expression cannot change places.
    T_SERIALIZER_STORED_MEMBER Member;
    return Members.size() == 1 && SERIALIZER_ImportFct_FindStoredMember(Archive, Members.first(), Member) &&
           SERIALIZER_CommonFct_DecryptMember(Archive, Member.Offset, Member.Size, Member.Crc, Inner);
}

}

// Drives the data set, the archive built from it and the writer on its own. Each test makes its
// own session folder, so no test relies on the files of another. Library pointers, catalogue
// variables and the sync hook belong to the process, however, so a test that changes them sets
// them back at its end. A slot whose name ends in _data supplies the rows for the test of the same
// name.
class TestExportData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The catalogue is started here because the
    // tests use its variables and dimensions through global descriptors.
    void initTestCase() { StartCatalogue(); }
    void emptySelection();
    void moduleSelection_data();
    void moduleSelection();
    void stillList();
    void lutLists();
    void dataSetFailures();
    void packsAndEncrypts();
    void storesTheCountersAsTheyStand();
    void namesAFreeFile();
    void archiveFailures_data();
    void archiveFailures();
    void innerZipForm();
    void storesWhatDoesNotFit();
    void holdsWhatWasListed();
    void failedSyncIsNotStored_data();
    void failedSyncIsNotStored();
    void refusesAFileChangedSinceListed_data();
    void refusesAFileChangedSinceListed();
    void commentAsZipStoresIt_data();
    void commentAsZipStoresIt();
};

// The parts of a data set that do not depend on any selection bit: the counter link, the device
// variables with their indexes, and the package description.
void TestExportData::emptySelection()
{
    SessionFolder S;
    T_REPORTS Reports;
    QBitArray Selection = Mask({});
    QVERIFY(SERIALIZER_ExportFct_CreateData(DATA, Selection, "2025_03_02_14_05_09", "", Reports.OnProgress(),
                                            Reports.OnStatus()));
    // The data set reports the steps up to 40. The archive step goes on from 60 with callbacks of
    // the same kind, so the two sequences make one rising progress.
    QCOMPARE(Reports.Progress, QList<int>({10, 20, 25, 30, 35, 40}));
    QVERIFY(Reports.Status.isEmpty());
    QCOMPARE(Names(DATA), QStringList({"DEVICE_COUNTERS", "VARS", "package.json"}));
    QCOMPARE(Names(DATA + "VARS"), QStringList({"DEVICE_INFO.json", "INDEXES"}));
    QCOMPARE(Names(DATA + "VARS/INDEXES"), QStringList({"DIMENSIONS.json", "ENUMERATIONS.json", "INDEXES.json"}));
    // An absolute link, even while the counter folder does not exist.
    QCOMPARE(QFileInfo(DATA + "DEVICE_COUNTERS").symLinkTarget(), QDir::currentPath() + "/QV_INTERNAL/DeviceCounter");

    // The variables in reverse registration order, each in its JSON form.
    QList<CLASS_VARS *> DeviceInfo;
    // Prepending turns the registration order round, which gives the order expected in the file.
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetExportCategory() == "DEVICE_INFO")
            DeviceInfo.prepend(Var);
    QJsonObject const File = ReadJson(DATA + "VARS/DEVICE_INFO.json");
    QCOMPARE(File.keys(), QStringList({"variables"}));
    QJsonArray const Variables = File.value("variables").toArray();
    // The sizes are compared first, so the loop below cannot index past the end of DeviceInfo.
    QCOMPARE(Variables.size(), DeviceInfo.size());
    for (int I = 0; I < Variables.size(); ++I)
        QCOMPARE(Variables.at(I).toObject().value("Name").toString(), DeviceInfo.at(I)->GetVarName());
    // Checks the layout of the text, with its indentation of four spaces, which parsing the JSON
    // would not show.
    QVERIFY(DrxTest::ReadFile(DATA + "VARS/DEVICE_INFO.json").startsWith("{\n    \"variables\": [\n        {\n"));
    // The enumerations those variables use, xDEV's among them.
    QStringList Enumerations;
    for (QJsonValue const Entry : ReadJson(DATA + "VARS/INDEXES/ENUMERATIONS.json").value("enumerations").toArray())
        Enumerations << Entry.toObject().value("Name").toString();
    QVERIFY2(Enumerations.contains("ENUM_DEV"), qPrintable(Enumerations.join(' ')));
    // removeDuplicates() returns how many entries it took out, so 0 means that each enumeration is
    // listed once, however many variables use it.
    QCOMPARE(Enumerations.removeDuplicates(), 0);

    QJsonObject const Package = ReadJson(DATA + "package.json");
    // QJsonObject returns its keys sorted, so this checks which sections exist and not where they
    // stand in the file.
    QCOMPARE(Package.keys(), QStringList({"DeviceItem", "General", "Modules", "Platform"}));
    QCOMPARE(Package.value("General").toObject(), QJsonObject({{"ExportStandard", "01.00.01"}}));
    QCOMPARE(Package.value("Platform").toObject(),
             QJsonObject({{"PlatformName", "TRV"}, {"VersionExport", "01.00.01"}}));
    QCOMPARE(Package.value("Modules").toObject(), QJsonObject({{"ModulesList", QJsonArray()}}));
    QJsonObject const Item = Package.value("DeviceItem").toObject();
    QCOMPARE(Item.keys(), QStringList({"Dev", "Label", "Timestamp", "VerVar", "Version"}));
    QCOMPARE(Item.value("Timestamp").toString(), QString("2025_03_02_14_05_09"));
    // For Dev and VerVar only the JSON type is checked, a number, and not the value.
    QVERIFY(Item.value("Dev").isDouble());
    QVERIFY(Item.value("VerVar").isDouble());
}

void TestExportData::moduleSelection_data()
{
    // One row gives the selected bits, an optional file in the web settings folder and the
    // expected outcome. VariableFiles stands in the sorted order of the folder listing and Modules
    // in the order of the package file. Each entry of Errors is a part of one expected trace.
    QTest::addColumn<QList<int>>("Bits");
    QTest::addColumn<QString>("WebApp");
    QTest::addColumn<QStringList>("Entries");
    QTest::addColumn<QStringList>("VariableFiles");
    QTest::addColumn<QStringList>("Modules");
    QTest::addColumn<QStringList>("Errors");
    // What the data folder holds whatever is selected. The rows add the entries of their module,
    // and the test sorts the sum before it compares.
    QStringList const Base{"DEVICE_COUNTERS", "VARS", "package.json"};
    QTest::newRow("general only") << QList<int>{0} << "" << Base
                                  << QStringList{"DEVICE_INFO.json", "GENERAL.json", "INDEXES"} << QStringList()
                                  << QStringList();
    // Bit 0 adds GENERAL.json but no module name, so these four bits give four more variable files
    // and only three names in the module list.
    QTest::newRow("variable modules") << QList<int>{0, 5, 9, 17} << "" << Base
                                      << QStringList{"DEVICE_INFO.json", "GENERAL.json", "HDR_INFO_BANK.json",
                                                     "INDEXES",          "OUTPUT.json",  "PRESET_BANK.json"}
                                      << QStringList{"OUTPUT", "PRESET_BANK", "HDR_INFO_BANK"} << QStringList();
    // Bit 13 is set but there is nothing to export: no WebApp entry appears, the module is not
    // named, and no error is traced.
    QTest::newRow("no web settings") << QList<int>{13} << "" << Base << QStringList{"DEVICE_INFO.json", "INDEXES"}
                                     << QStringList() << QStringList();
    // A hidden file alone does not count as web settings, so the outcome is the same as without
    // any file.
    QTest::newRow("hidden web settings") << QList<int>{13} << ".hidden" << Base
                                         << QStringList{"DEVICE_INFO.json", "INDEXES"} << QStringList()
                                         << QStringList();
    QTest::newRow("web settings") << QList<int>{13} << "settings.json" << Base + QStringList{"WebApp"}
                                  << QStringList{"DEVICE_INFO.json", "INDEXES"} << QStringList{"WEBAPP_SETTINGS"}
                                  << QStringList();
    // Without library objects nothing of theirs is linked.
    QTest::newRow("luts without libraries")
        << QList<int>{16} << "" << Base + QStringList{"LUTS"} << QStringList{"DEVICE_INFO.json", "INDEXES"}
        << QStringList{"LUT_BANK"}
        << QStringList{"no library for lutsConvlist.json", "no library for lutsCorrlist.json",
                       "no library for lutsKeyerlist.json"};
    // A missing library is traced but does not fail the export: the folder is still made and the
    // module still named.
    QTest::newRow("stills without library")
        << QList<int>{8} << "" << Base + QStringList{"FRAMES"} << QStringList{"DEVICE_INFO.json", "INDEXES"}
        << QStringList{"STILL_BANK"} << QStringList{"Cannot create link to frame directory, no still library"};
    // Bit 18 is the last one of the selection. It adds a folder and a module name but no variable
    // file.
    QTest::newRow("logs") << QList<int>{18} << "" << Base + QStringList{"LOGS"}
                          << QStringList{"DEVICE_INFO.json", "INDEXES"} << QStringList{"LOGS"} << QStringList();
}

void TestExportData::moduleSelection()
{
    QFETCH(QList<int>, Bits);
    QFETCH(QString, WebApp);
    QFETCH(QStringList, Entries);
    QFETCH(QStringList, VariableFiles);
    QFETCH(QStringList, Modules);
    QFETCH(QStringList, Errors);
    SessionFolder S;
    if (!WebApp.isEmpty())
        DrxTest::WriteFile("QV_USER_INTERNAL/WebApp/" + WebApp, "{}");
    T_REPORTS Reports;
    QBitArray Selection = Mask(Bits);
    bool Ok = false;
    // A QVERIFY inside the lambda would return from the lambda alone and let the test go on, so
    // the result is carried out in Ok and checked after the call.
    QStringList const Traced = DrxTest::ErrorTraces([&] {
        Ok = SERIALIZER_ExportFct_CreateData(DATA, Selection, "ts", "label", Reports.OnProgress(), Reports.OnStatus());
    });
    QVERIFY(Ok);
    // The rows append their entries to the base list, while the folder listing comes sorted by
    // name. "LUTS", for example, has to move between "DEVICE_COUNTERS" and "VARS".
    Entries.sort();
    QCOMPARE(Names(DATA), Entries);
    QCOMPARE(Names(DATA + "VARS"), VariableFiles);
    QCOMPARE(ModulesList(DATA + "package.json"), Modules);
    QCOMPARE(ReadJson(DATA + "package.json").value("DeviceItem").toObject().value("Label").toString(),
             QString("label"));
    // The caller's selection loses the web settings bit when there are none.
    QCOMPARE(Selection.testBit(13), Modules.contains("WEBAPP_SETTINGS"));
    // The equal count together with one match for each expected text leaves no room for a trace
    // that no row names.
    QCOMPARE(Traced.size(), Errors.size());
    for (QString const &Error : Errors)
        QCOMPARE(Traced.filter(Error).size(), 1);
    if (Entries.contains("WebApp"))
        QCOMPARE(QFileInfo(DATA + "WebApp").symLinkTarget(), QDir::currentPath() + "/QV_USER_INTERNAL/WebApp");
}

void TestExportData::stillList()
{
    SessionFolder S;
    FrameLibMonitorObj =
        new CLASS_LIBRARY_STORAGE_MANAGER("QV_USER_LIB/Frame/FrameLibrary/", "QV_USER_LIB/Frame/IconFrameLibrary/");
    QDir().mkpath("QV_USER_LIB/Frame/FrameLibrary");
    QDir().mkpath("QV_USER_LIB/Frame/IconFrameLibrary");
    // Marks two slots that are not neighbours as valid. The list uses the slot number as key and
    // the hash name as value, so slot 17 becomes "17": "hash17", and the count is 2, not the
    // highest slot.
    for (int Slot : {3, 17})
    {
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Slot});
        xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "hash" + QString::number(Slot), {Slot});
    }
    T_REPORTS Reports;
    QBitArray Selection = Mask({8});
    QVERIFY(SERIALIZER_ExportFct_CreateData(DATA, Selection, "ts", "", Reports.OnProgress(), Reports.OnStatus()));
    QCOMPARE(Names(DATA + "FRAMES"), QStringList({"FrameLibrary", "IconFrameLibrary", "frameslist.json"}));
    QCOMPARE(QFileInfo(DATA + "FRAMES/FrameLibrary").symLinkTarget(),
             QDir::currentPath() + "/QV_USER_LIB/Frame/FrameLibrary");
    QCOMPARE(
        ReadJson(DATA + "FRAMES/frameslist.json"),
        QJsonObject({{"StillInLibrary", QJsonObject{{"3", "hash3"}, {"17", "hash17"}}}, {"Count_StillInLibrary", 2}}));

    // A data folder that already holds "FRAMES" gets no still list.
    QDir(DATA).removeRecursively();
    // The folder is made beforehand, so creating it during the export fails. The export traces
    // this and still succeeds, and it puts neither links nor a list into the folder it did not
    // make.
    QDir().mkpath(DATA + "FRAMES");
    QStringList const Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(SERIALIZER_ExportFct_CreateData(DATA, Selection, "ts", "", Reports.OnProgress(), Reports.OnStatus()));
    });
    QCOMPARE(Errors.filter("Cannot create export frame directory").size(), 1);
    QVERIFY(Names(DATA + "FRAMES").isEmpty());

    // The variables outlive the session folder, so slots left valid would show up in a later
    // export of the same process.
    for (int Slot : {3, 17})
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
    delete FrameLibMonitorObj;
    // The pointer is global and the export looks at it. It goes back to null so that nothing
    // reaches the deleted object and a later export sees no still library.
    FrameLibMonitorObj = nullptr;
}

void TestExportData::lutLists()
{
    SessionFolder S;
    LutLibCorrMonitorObj = CorrectionLibrary();
    QDir().mkpath("QV_USER_LIB/LutLibrary/Corr");
    // Only "bbb" gets a file with the _Modified suffix in the library folder. That is why its
    // entry below says Modified true and the one for "aaa" false.
    DrxTest::WriteFile("QV_USER_LIB/LutLibrary/Corr/bbb_Modified", "rewritten");
    // The first and the last slot of the dimension are used, so a walk over the library that stops
    // one short or starts one late loses an entry.
    int const First = DIM_LUT_CORR_LIBRARY_Desc->GetMinValue();
    int const Last = DIM_LUT_CORR_LIBRARY_Desc->GetMaxValue();
    xLUT_CORR_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {First});
    xLUT_CORR_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "aaa", {First});
    xLUT_CORR_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {Last});
    xLUT_CORR_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "bbb", {Last});

    T_REPORTS Reports;
    QBitArray Selection = Mask({16});
    QStringList const Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(SERIALIZER_ExportFct_CreateData(DATA, Selection, "ts", "", Reports.OnProgress(), Reports.OnStatus()));
    });
    QCOMPARE(Names(DATA + "LUTS"), QStringList({"Corr", "lutsCorrlist.json"}));
    QCOMPARE(QFileInfo(DATA + "LUTS/Corr").symLinkTarget(), QDir::currentPath() + "/QV_USER_LIB/LutLibrary/Corr");
    QJsonObject Luts{{QString::number(First), QJsonObject{{"HashName", "aaa"}, {"Modified", false}}},
                     {QString::number(Last), QJsonObject{{"HashName", "bbb"}, {"Modified", true}}}};
    QCOMPARE(ReadJson(DATA + "LUTS/lutsCorrlist.json"), QJsonObject({{"FileVersion_major", 2},
                                                                     {"FileVersion_minor", 0},
                                                                     {"LutInLibrary", Luts},
                                                                     {"Count_LutInLibrary", 2},
                                                                     {"RelativePath", "Corr"}}));
    // One trace each for the two other libraries, which have no object here. They add neither a
    // folder nor a list, and the correction library is exported all the same.
    QCOMPARE(Errors.size(), 2);
    QCOMPARE(ModulesList(DATA + "package.json"), QStringList({"LUT_BANK"}));

    // Sets the process-wide state back as the still test does: first the slots, then the library
    // object and its pointer.
    for (int Slot : {First, Last})
        xLUT_CORR_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {Slot});
    delete LutLibCorrMonitorObj;
    LutLibCorrMonitorObj = nullptr;
}

void TestExportData::dataSetFailures()
{
    SessionFolder S;
    // "package.json" cannot be opened for writing.
    QDir().mkpath(DATA + "package.json");
    T_REPORTS Reports;
    QBitArray Selection = Mask({0});
    QStringList Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(!SERIALIZER_ExportFct_CreateData(DATA, Selection, "ts", "", Reports.OnProgress(), Reports.OnStatus()));
    });
    QCOMPARE(Reports.Progress, QList<int>({10, 20, 25, 30, 35}));
    QCOMPARE(Reports.Status, QList<int>({3}));
    QCOMPARE(Errors.filter("Cannot write package file").size(), 1);

    // The data folder cannot be made: no progress at all.
    DrxTest::WriteFile("QV_TEMP/file", "x");
    // A fresh recorder, because the first one still holds the values of the run above and could
    // not show that there was no progress.
    T_REPORTS Refused;
    Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(!SERIALIZER_ExportFct_CreateData("QV_TEMP/file/DATA/", Selection, "ts", "", Refused.OnProgress(),
                                                 Refused.OnStatus()));
    });
    QVERIFY(Refused.Progress.isEmpty());
    QCOMPARE(Refused.Status, QList<int>({4}));
    QCOMPARE(Errors.filter("Cannot create export configuration directory").size(), 1);
}

void TestExportData::packsAndEncrypts()
{
    SessionFolder S;
    MakeDataFolder(S);
    QDir().mkpath("dest");
    T_REPORTS Reports;
    QString Name;
    // The last argument receives the name the archive got, with its extension. It is optional, and
    // other tests pass a null pointer.
    QVERIFY(SERIALIZER_ExportFct_CreateArchive(DATA, "CSL_CONFIG_1234_ts", "dest", Reports.OnProgress(),
                                               Reports.OnStatus(), &Name));
    QCOMPARE(Reports.Progress, QList<int>({60, 70, 80, 95, 100}));
    QVERIFY(Reports.Status.isEmpty());
    QCOMPARE(Name, QString("CSL_CONFIG_1234_ts.qvc"));
    // Only the archive itself may be there, so a temporary file left in the destination would fail
    // this.
    QCOMPARE(Names("dest"), QStringList({Name}));
    // The data folder is gone, and nothing else was made beside it.
    QCOMPARE(Names("QV_TEMP/SERIALIZER/EXPORT"), QStringList());
    QVERIFY(!QFileInfo::exists("tmp"));

    QString const Archive = S.FilePath("dest/" + Name);
    QStringList const Members = Unpack(Archive);
    QCOMPARE(Members.size(), 1);
    // The single member of the outer zip is named by one to eight lower case hexadecimal digits,
    // not by the archive name.
    QVERIFY(QRegularExpression("^[0-9a-f]{1,8}$").match(Members.first()).hasMatch());
    // The outer zip carries the package description as its comment, readable without decryption.
    // Line breaks become CR LF and the last one is dropped.
    QCOMPARE(ZipComment(Archive), QByteArray("{\r\n    \"Label\": \"x\"\r\n}"));
    // The cipher works on blocks of 16 bytes, so the encrypted member is a multiple of 16 long.
    QVERIFY(QFileInfo("open/" + Members.first()).size() % 16 == 0);
    // The linked library is stored as a real folder under the link's name.
    QCOMPARE(DrxTest::ReadFile("open/inner/FRAMES/FrameLibrary/still"), QByteArray("picture"));
    QVERIFY(!QFileInfo("open/inner/FRAMES/FrameLibrary").isSymLink());
    QCOMPARE(Names("open/inner"), QStringList({"FRAMES", "VARS", "package.json"}));
    // Padding is added even when the content already fills its last block. An inner zip of 1000
    // bytes grows by 8 to 1008, and one of 1008 grows by 16 to 1024, so the difference is never 0.
    qint64 const Padding = QFileInfo("open/" + Members.first()).size() - QFileInfo("open/inner.zip").size();
    QVERIFY(Padding >= 1 && Padding <= 16);
}

void TestExportData::storesTheCountersAsTheyStand()
{
    SessionFolder S;
    MakeDataFolder(S);
    QString const Counters = "QV_INTERNAL/DeviceCounter/";
    // A QMap keeps its keys sorted, so Files.keys() can be compared directly with the sorted
    // folder listing further down.
    QMap<QString, QByteArray> const Files{
        {"DeviceCounterCurrent.ini", "[General]\nDEVICE_COUNTER_CYCLES_TOTAL=7\n"},
        {"DeviceCounterCurrentBackup.ini", "[General]\nDEVICE_COUNTER_CYCLES_TOTAL=6\n"},
        {"DeviceCounterReset.ini", "[General]\nDEVICE_COUNTER_CYCLES_BEFORE_LAST_RESET=2\n"}};
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
        DrxTest::WriteFile(Counters + It.key(), It.value());
    // What a write of the counters has beside them while it runs: its lock
    // and its temporary file, gone a moment later.
    DrxTest::WriteFile(Counters + "DeviceCounterCurrent.ini.lock", "4242\n");
    // Neither this file nor the lock may get into the archive: the link is followed, but of the
    // five files in the folder only the three named in Files are packed.
    DrxTest::WriteFile(Counters + "DeviceCounterCurrent.ini.Xa3kQz", "[Gen");
    QVERIFY(QFile::link(QDir::currentPath() + "/" + Counters, DATA + "DEVICE_COUNTERS"));
    QDir().mkpath("dest");
    T_REPORTS Reports;
    QVERIFY(
        SERIALIZER_ExportFct_CreateArchive(DATA, "base", "dest", Reports.OnProgress(), Reports.OnStatus(), nullptr));
    QVERIFY(Reports.Status.isEmpty());
    QCOMPARE(Unpack("dest/base.qvc").size(), 1);
    QVERIFY(!QFileInfo("open/inner/DEVICE_COUNTERS").isSymLink());
    QCOMPARE(Names("open/inner/DEVICE_COUNTERS"), QStringList(Files.keys()));
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
        QCOMPARE(DrxTest::ReadFile("open/inner/DEVICE_COUNTERS/" + It.key()), It.value());
    // The counters' folder is left as it was.
    QCOMPARE(Names(Counters).size(), 5);
}

void TestExportData::namesAFreeFile()
{
    SessionFolder S;
    // The first three candidates are taken in three ways: base.qvc by a file, base(1).qvc by a
    // folder and base(2).qvc by a dangling link. QFileInfo::exists() follows links and says false
    // for the last one, so a test by that call alone would choose a name that is in use.
    DrxTest::WriteFile("dest/base.qvc", "taken");
    QDir().mkpath("dest/base(1).qvc");
    QFile::link("nowhere", "dest/base(2).qvc");
    MakeDataFolder(S);
    T_REPORTS Reports;
    // The name argument may be the base name itself.
    QString Base = "base";
    QVERIFY(SERIALIZER_ExportFct_CreateArchive(DATA, Base, "dest", Reports.OnProgress(), Reports.OnStatus(), &Base));
    // The number goes between the base name and the extension, and counting starts at 1, so the
    // first free name is base(3).qvc.
    QCOMPARE(Base, QString("base(3).qvc"));
    QVERIFY(QFileInfo("dest/base(3).qvc").isFile());
    QCOMPARE(DrxTest::ReadFile("dest/base.qvc"), QByteArray("taken"));
}

void TestExportData::archiveFailures_data()
{
    // Status 0 stands for success, where no status is reported at all. Name is what the name
    // argument holds afterwards: still "base" when the export stops before a file name is chosen,
    // and "base.qvc" when it fails later.
    QTest::addColumn<QString>("Case");
    QTest::addColumn<QList<int>>("Progress");
    QTest::addColumn<int>("Status");
    QTest::addColumn<QString>("Name");
    QTest::newRow("no data folder") << "no data" << QList<int>{60} << 5 << "base";
    // Too little space is found after progress 80 and before the archive is named, so 95 is
    // missing and the name stays as it was.
    QTest::newRow("one byte short") << "short" << QList<int>{60, 70, 80} << 5 << "base";
    QTest::newRow("exactly 1.1 times") << "exact" << QList<int>{60, 70, 80, 95, 100} << 0 << "base.qvc";
    QTest::newRow("no package file") << "no package" << QList<int>{60, 70, 80, 95} << 7 << "base.qvc";
    QTest::newRow("no destination") << "no destination" << QList<int>{60, 70, 80, 95} << 7 << "base.qvc";
}

void TestExportData::archiveFailures()
{
    QFETCH(QString, Case);
    QFETCH(QList<int>, Progress);
    QFETCH(int, Status);
    QFETCH(QString, Name);
    SessionFolder S;
    EnvironmentGuard Guard;
    // A value of -1 means that this case has no padding file, while 0 means an empty one.
    int Pad = -1;
    // 2 to the power of 40 bytes, far more than the archive needs, so free space plays no part in
    // the cases that do not set it.
    qint64 Free = qint64(1) << 40;
    if (Case == "short" || Case == "exact")
    {
        // A padding that makes 1.1 times the encrypted size a whole number
        // of bytes, so that the free space can equal it exactly.
        qint64 Encrypted = 1;
        // 11 * size / 10 is exact only for a multiple of 10, and the encrypted size is a multiple
        // of 16, so the size has to be a multiple of 80. Padding that grows by 16 moves the size
        // from block to block, and one in five block sizes fits. The limit of 400 ends the search
        // after at most 25 archives.
        for (Pad = 0; Pad < 400 && Encrypted % 80 != 0; Pad += 16)
        {
            // Made anew in each round, because creating an archive removes the data folder.
            MakeDataFolder(S, "{}\n");
            DrxTest::WriteFile(DATA + "pad", Incompressible(Pad));
            QDir().mkpath("probe");
            T_REPORTS Probe;
            // Each round asks for the name "probe" and gets the one really used back. Earlier
            // archives stay in the folder, so from the second round on that name carries a number.
            QString Probed = "probe";
            SERIALIZER_ExportFct_CreateArchive(DATA, Probed, "probe", Probe.OnProgress(), Probe.OnStatus(), &Probed);
            T_SERIALIZER_STORED_MEMBER Member;
            QString const Archive = S.FilePath("probe/" + Probed);
            QVERIFY(SERIALIZER_ImportFct_FindStoredMember(
                Archive, QString::fromUtf8(Run("unzip", {"-Z1", Archive}).Output).trimmed(), Member));
            Encrypted = Member.Size;
        }
        // Tells a size that was found from a loop that ended at its limit.
        QCOMPARE(Encrypted % 80, qint64(0));
        // The loop adds 16 once more after the archive that fitted. If a padding of 32 was right,
        // Pad is 48 here and goes back to 32, so that the same content is built again below.
        Pad -= 16;
        // With an encrypted size of 1600 the limit is 1760: "exact" gets 1760 bytes and has to
        // succeed, "short" gets 1759 and has to be refused.
        Free = 11 * Encrypted / 10 - (Case == "short" ? 1 : 0);
    }
    // Set only after the size has been measured, so the archives made in the search are not held
    // to this limit. Free is captured by value, and the answer is the same for every path.
    SERIALIZER_Environment().FreeSpace = [Free](QString const &) { return Free; };
    if (Case != "no data")
    {
        MakeDataFolder(S, Case == "no package" ? QByteArray() : QByteArray("{}\n"));
        if (Pad >= 0)
            DrxTest::WriteFile(DATA + "pad", Incompressible(Pad));
    }
    if (Case != "no destination")
        QDir().mkpath("dest");
    T_REPORTS Reports;
    QString Base = "base";
    bool const Ok =
        SERIALIZER_ExportFct_CreateArchive(DATA, Base, "dest", Reports.OnProgress(), Reports.OnStatus(), &Base);
    QCOMPARE(Ok, Status == 0);
    QCOMPARE(Reports.Progress, Progress);
    QCOMPARE(Reports.Status, Status == 0 ? QList<int>() : QList<int>({Status}));
    QCOMPARE(Base, Name);
    // The data folder is removed whether the export succeeds or fails, at whatever step it stops.
    QVERIFY(!QFileInfo::exists(DATA));
    // Nothing half-written is left beside the archive.
    QCOMPARE(Names("dest"), Status == 0 ? QStringList({"base.qvc"}) : QStringList());
}

void TestExportData::innerZipForm()
{
    SessionFolder S;
    MakeDataFolder(S);
    QString const Library = "QV_USER_LIB/Frame/FrameLibrary/";
    // Stills (stored whatever their size) of sizes about the writer's 1 MiB
    // buffer, a file deflated, text that stays as it is, names of every kind.
    QMap<QString, QByteArray> Files{
        {"FRAMES/FrameLibrary/still", "picture"},
        {"FRAMES/FrameLibrary/a", Incompressible((1 << 20) - 1, 1)},
        {"FRAMES/FrameLibrary/b", Incompressible(1 << 20, 2)},
        {"FRAMES/FrameLibrary/c d", Incompressible((1 << 20) + 17, 3)},
        {"FRAMES/FrameLibrary/empty", QByteArray()},
        {"FRAMES/FrameLibrary/INFO_a", "[General]\nSlot=1\n"},
        {"VARS/GENERAL.json", Compressible(300000)},
        {"VARS/noise", Incompressible((3 << 20) / 2, 4)},
        {"LOGS/logs.zip", Incompressible(5000, 5)},
        {QString::fromUtf8("WebApp/r\xc3\xa9glages.json"), "{}"},
        {"WebApp/.hidden", "dot"},
        {"WebApp/pointed", "through a link to a file"},
    };
    // Keys below FRAMES/FrameLibrary/ are written to the real library, which the data folder
    // reaches through a link. The prefix is 20 characters long, so mid(20) leaves the name within
    // the library. The other keys go into the data folder itself.
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
        DrxTest::WriteFile((It.key().startsWith("FRAMES/FrameLibrary/") ? Library + It.key().mid(20) : DATA + It.key()),
                           It.value());
    // The loop has written a plain file here. It is replaced by a link to a file elsewhere with
    // the same content, so the comparison of contents still holds and now goes through the link.
    QFile::remove(DATA + "WebApp/pointed");
    DrxTest::WriteFile("elsewhere", Files.value("WebApp/pointed"));
    QVERIFY(QFile::link(S.FilePath("elsewhere"), DATA + "WebApp/pointed"));
    QDir().mkpath(DATA + "empty folder");
    QFile::setPermissions(DATA + "VARS/noise", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The seconds are even because the basic time field of a zip counts in steps of two seconds,
    // and an odd value could come back changed.
    QDateTime const Stamp(QDate(2021, 5, 6), QTime(7, 8, 10));
    {
        QFile Stamped(DATA + "VARS/GENERAL.json");
        // The block closes the file before the archive is made, so no later write can replace the
        // time just set.
        QVERIFY(Stamped.open(QIODevice::ReadWrite) && Stamped.setFileTime(Stamp, QFileDevice::FileModificationTime));
    }
    // Left out with a trace each: a link back into its own chain of
    // folders, a link to nothing, a named pipe.
    QVERIFY(QFile::link(S.FilePath(DATA), Library + "loop"));
    QVERIFY(QFile::link(S.FilePath("nothing"), DATA + "broken"));
    // Opening a pipe for reading blocks until something opens it for writing, so it has to be
    // recognised by its type before any attempt to read it.
    QCOMPARE(mkfifo(QFile::encodeName(DATA + "VARS/pipe").constData(), 0600), 0);
    QDir().mkpath("dest");

    T_REPORTS Reports;
    QStringList const Errors = DrxTest::ErrorTraces([&] {
        QVERIFY(SERIALIZER_ExportFct_CreateArchive(DATA, "form", "dest", Reports.OnProgress(), Reports.OnStatus(),
                                                   nullptr));
    });
    QVERIFY(Reports.Status.isEmpty());
    QCOMPARE(Errors.filter("Left out").size(), 3);
    QVERIFY(Errors.filter("Left out").filter("loop").size() == 1);

    // The outer zip as unzip tests it, its member opened where it lies.
    QString const Archive = S.FilePath("dest/form.qvc");
    // Run with -t, unzip reads each member and checks its CRC. ReadInOrder() adds what unzip does
    // not insist on: that the entries follow one another without a gap.
    QCOMPARE(Run("unzip", {"-tq", Archive}).ExitCode, 0);
    QMap<QString, T_LISTED> const Outer = Listing(Archive);
    QCOMPARE(Outer.size(), 1);
    QCOMPARE(Outer.first().Method, QString("stor"));
    QCOMPARE(ReadInOrder(Archive), QString());
    QVERIFY(OpenMember(Archive, "inner.zip"));
    QCOMPARE(Run("unzip", {"-tq", "inner.zip"}).ExitCode, 0);
    QCOMPARE(ReadInOrder("inner.zip"), QString());

    // Folders have entries of their own, ending in a slash, which is how the empty one survives.
    // The linked library is listed as a folder too, and the loop, the broken link and the pipe are
    // missing from the list.
    QStringList Expected{"FRAMES/", "FRAMES/FrameLibrary/", "LOGS/",       "VARS/",
                         "WebApp/", "empty folder/",        "package.json"};
    Expected += Files.keys();
    Expected.sort();
    QStringList Listed = QString::fromUtf8(Run("unzip", {"-Z1", "inner.zip"}).Output).split('\n', Qt::SkipEmptyParts);
    // Both lists are sorted, so the order of the entries in the zip is left open here.
    Listed.sort();
    QCOMPARE(Listed, Expected);
    QMap<QString, T_LISTED> const Inner = Listing("inner.zip");
    for (auto It = Inner.cbegin(); It != Inner.cend(); ++It)
    {
        bool const Folder = It.key().endsWith('/');
        QCOMPARE(It.value().Mode.at(0), Folder ? QChar('d') : QChar('-'));
    }
    // Deflated where it shrinks, except the stills and archives.
    for (QString const &Stored :
         {QString("FRAMES/FrameLibrary/a"), QString("FRAMES/FrameLibrary/b"), QString("FRAMES/FrameLibrary/c d"),
          QString("FRAMES/FrameLibrary/still"), QString("LOGS/logs.zip"), QString("VARS/noise")})
        QVERIFY2(Inner.value(Stored).Method == "stor", qPrintable(Stored + " " + Inner.value(Stored).Method));
    // The listing adds a letter for the compression level after "def", so only the beginning is
    // compared.
    QVERIFY(Inner.value("VARS/GENERAL.json").Method.startsWith("def"));
    // The mode set above, read and write for the owner and read for the group, comes back from the
    // zip unchanged.
    QCOMPARE(Inner.value("VARS/noise").Mode, QString("-rw-r-----"));

    QCOMPARE(Run("unzip", {"-q", "inner.zip", "-d", "inner"}).ExitCode, 0);
    for (auto It = Files.cbegin(); It != Files.cend(); ++It)
        QVERIFY2(DrxTest::ReadFile("inner/" + It.key()) == It.value(), qPrintable(It.key()));
    QVERIFY(QFileInfo("inner/empty folder").isDir());
    QCOMPARE(QFileInfo("inner/VARS/GENERAL.json").lastModified(), Stamp);
    QVERIFY(!QFileInfo::exists(DATA));
}

void TestExportData::storesWhatDoesNotFit()
{
    SessionFolder S;
    DrxTest::WriteFile("data/big.json", Compressible(200000));
    DrxTest::WriteFile("data/small.json", Compressible(4000));
    // Room for the small file's deflated form alone.
    CLASS_SERIALIZER_ARCHIVE_WRITER Writer(2000);
    // Plan() lists the folder and has to come before Write(), which packs what was listed.
    QVERIFY(Writer.Plan(S.FilePath("data")));
    CLASS_ARCHIVE_CIPHER Cipher(true);
    QVERIFY(Writer.Write(S.FilePath("out.qvc"), "1f", "{}", Cipher));
    QVERIFY(OpenMember("out.qvc", "inner.zip"));
    // Checks the size the writer gives for its member against the real one, in blocks of 16. An
    // inner zip of 1000 bytes has 62 whole blocks, and with the padded one it makes 63, or 1008
    // bytes.
    QCOMPARE(QFileInfo("inner.zip").size() / 16 + 1, Writer.MemberSize() / 16);
    QMap<QString, T_LISTED> const Inner = Listing("inner.zip");
    QCOMPARE(ReadInOrder("inner.zip"), QString());
    QCOMPARE(Inner.value("big.json").Method, QString("stor"));
    QVERIFY(Inner.value("small.json").Method.startsWith("def"));
    QCOMPARE(Run("unzip", {"-q", "inner.zip", "-d", "inner"}).ExitCode, 0);
    QCOMPARE(DrxTest::ReadFile("inner/big.json"), Compressible(200000));
    QCOMPARE(DrxTest::ReadFile("inner/small.json"), Compressible(4000));
}

void TestExportData::holdsWhatWasListed()
{
    SessionFolder S;
    // Read whole while listed: a settings file written afterwards does not
    // spoil the archive, which holds it as it was listed.
    DrxTest::WriteFile("data/WebApp/settings.json", Compressible(3000));
    DrxTest::WriteFile("data/WebApp/short", "ab");
    CLASS_SERIALIZER_ARCHIVE_WRITER Writer;
    QVERIFY(Writer.Plan(S.FilePath("data")));
    // Both files change between Plan() and Write(), one getting shorter and the other longer.
    // Content read only now would disagree with the sizes and CRC taken earlier.
    DrxTest::WriteFile("data/WebApp/settings.json", "{}");
    DrxTest::WriteFile("data/WebApp/short", "a longer text");
    CLASS_ARCHIVE_CIPHER Cipher(true);
    QVERIFY(Writer.Write(S.FilePath("out.qvc"), "1f", "{}", Cipher));
    QVERIFY(OpenMember("out.qvc", "inner.zip"));
    QCOMPARE(ReadInOrder("inner.zip"), QString());
    QCOMPARE(Run("unzip", {"-q", "inner.zip", "-d", "inner"}).ExitCode, 0);
    QCOMPARE(DrxTest::ReadFile("inner/WebApp/settings.json"), Compressible(3000));
    QCOMPARE(DrxTest::ReadFile("inner/WebApp/short"), QByteArray("ab"));
}

void TestExportData::failedSyncIsNotStored_data()
{
    // Which syncs fail: the archive's own (its data) or its folder's (its
    // name), and what the failure leaves at the archive's path.
    QTest::addColumn<bool>("FolderFails");
    QTest::addColumn<QString>("Said");
    QTest::addColumn<QByteArray>("Left");
    // The data is synced before the new file takes the place of the old one, so a failure there
    // leaves the older archive untouched. The folder is synced after the exchange, so the new
    // archive is already in place when that fails. The empty third value stands for this second
    // outcome.
    QTest::newRow("its data") << false << "not written: " << QByteArray("the older archive");
    QTest::newRow("its name") << true << "placed but its name not stored: " << QByteArray();
}

void TestExportData::failedSyncIsNotStored()
{
    QFETCH(bool, FolderFails);
    QFETCH(QString, Said);
    QFETCH(QByteArray, Left);
    SessionFolder S;
    DrxTest::WriteFile("data/WebApp/settings.json", Compressible(3000));
    DrxTest::WriteFile("out.qvc", "the older archive");
    CLASS_SERIALIZER_ARCHIVE_WRITER Writer;
    QVERIFY(Writer.Plan(S.FilePath("data")));
    // The replacement is called for files and folders alike and tells them apart by their
    // descriptor. With FolderFails false a file gives false == false and so EIO, while a folder
    // gives 0, which means success. With true it is the other way round.
    UTILS_SetSyncCallForTests([FolderFails](int Fd, bool) {
        struct stat Status = {};
        ::fstat(Fd, &Status);
        return S_ISDIR(Status.st_mode) == FolderFails ? EIO : 0;
    });
    // Starts as true, so the check below passes only if Write() really returned false.
    bool Written = true;
    CLASS_ARCHIVE_CIPHER Cipher(true);
    QStringList const Errors =
        DrxTest::ErrorTraces([&] { Written = Writer.Write(S.FilePath("out.qvc"), "1f", "{}", Cipher); });
    // Taken out before the checks, because a failed check leaves the test at once and the
    // replacement would stay in force for the tests after it.
    UTILS_SetSyncCallForTests(nullptr);
    QVERIFY(!Written);
    QString const Reason = QString::fromLocal8Bit(std::strerror(EIO));
    // Exactly one trace is allowed. It has to name the stage that failed, followed directly by the
    // system's text for the error.
    QVERIFY2(Errors.size() == 1 && Errors.first().contains(Said + Reason), qPrintable(Errors.join('\n')));
    if (!Left.isEmpty())
        QCOMPARE(DrxTest::ReadFile("out.qvc"), Left);
    else
    {
        // In place and whole, said as not stored.
        QVERIFY(OpenMember("out.qvc", "inner.zip"));
        QCOMPARE(ReadInOrder("inner.zip"), QString());
    }
    // Nothing half-written beside it.
    QCOMPARE(Names(".").filter("out.qvc"), QStringList({"out.qvc"}));
}

void TestExportData::refusesAFileChangedSinceListed_data()
{
    QTest::addColumn<QString>("Change");
    QTest::newRow("grown") << "grown";
    QTest::newRow("shrunk") << "shrunk";
    QTest::newRow("gone") << "gone";
}

void TestExportData::refusesAFileChangedSinceListed()
{
    QFETCH(QString, Change);
    SessionFolder S;
    // Random and 100 bytes larger than 1 MiB. A file like this is read again while the archive is
    // written, unlike the small ones of the test above, so a change after the listing matters.
    QByteArray const Still = Incompressible((1 << 20) + 100);
    DrxTest::WriteFile("data/FRAMES/still", Still);
    DrxTest::WriteFile("out.qvc", "an older file of that name");
    CLASS_SERIALIZER_ARCHIVE_WRITER Writer;
    QVERIFY(Writer.Plan(S.FilePath("data")));
    if (Change == "gone")
        QVERIFY(QFile::remove("data/FRAMES/still"));
    else
        DrxTest::WriteFile("data/FRAMES/still", Change == "grown" ? Still + "x" : Still.left(Still.size() - 1));
    CLASS_ARCHIVE_CIPHER Cipher(true);
    QStringList const Errors =
        DrxTest::ErrorTraces([&] { QVERIFY(!Writer.Write(S.FilePath("out.qvc"), "1f", "{}", Cipher)); });
    QCOMPARE(Errors.filter("as it was listed").size(), 1);
    // The refused archive must not replace the file that already had its name.
    QCOMPARE(DrxTest::ReadFile("out.qvc"), QByteArray("an older file of that name"));
    // The full listing of the session folder shows that no temporary file was left in it.
    QCOMPARE(Names("."), QStringList({"QV_APPS", "data", "out.qvc"}));
}

void TestExportData::commentAsZipStoresIt_data()
{
    QTest::addColumn<QByteArray>("Text");
    // The rows cover what happens to line breaks at the start, in the middle and at the end, to a
    // carriage return that is already there, and to a line with a lone full stop, which ends the
    // comment when zip reads it from its input.
    QTest::newRow("package") << QByteArray("{\n    \"Label\": \"x\"\n}\n");
    QTest::newRow("no last line break") << QByteArray("a\nb");
    QTest::newRow("empty lines and a carriage return") << QByteArray("a\r\nb\n\n");
    QTest::newRow("one line break") << QByteArray("\n");
    QTest::newRow("empty lines first") << QByteArray("\n\na\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a full stop line ends it") << QByteArray("a\n.\nb\n");
    QTest::newRow("a last full stop stays") << QByteArray("a\n.");
}

void TestExportData::commentAsZipStoresIt()
{
    QFETCH(QByteArray, Text);
    SessionFolder S;
    DrxTest::WriteFile("member", "m");
    // The real zip program gives the expected value: with -z it reads the comment from standard
    // input, which is Text here. The exit code is checked first, since ZipComment() returns an
    // empty text for a missing archive and could then agree by accident with an empty comment.
    QCOMPARE(Run("zip", {"-q", "by-zip.zip", "member", "-z"}, S.Path(), Text).ExitCode, 0);
    QCOMPARE(SERIALIZER_ArchiveWriter_Comment(Text), ZipComment("by-zip.zip"));
}

DRX_TEST(TestExportData)
#include "tst_export_data.moc"
