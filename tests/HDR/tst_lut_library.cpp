/*
 * Drives two instances of one LUT library class, one for correction tables and one for keyer
 * tables, mainly by writing their catalogue variables as a client would. A LIBRARY record ties
 * each instance to its folder and variables. Client() writes a variable and delivers the queued
 * events, a signal spy collects the statuses published meanwhile, and the test then compares
 * those, the slot variables and the files on disk. Both instances, the working directory and the
 * reported free space are shared by the whole run, so init() empties the libraries and resets most
 * variables before each test. A few tests call the library methods directly, to reach the start-up
 * scan and the checks on names and side files.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "hdr_fixture.h"

#include "HDR/HDR_ClassLutCorrKeyerLibrary.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace HdrTest;
typedef LUT::CLASS_LUT_CORR_KEYER_LIBRARY LIBRARY_CLASS;

namespace
{
// The source lists name who changes a variable: Client() writes with Extern, and init() resets
// with Mem.
QStringList const Extern{"EXTERN"};
QStringList const Mem{"MEM"};

// One library and its catalogue variables.
struct LIBRARY
{
    // Relative to the working directory, which initTestCase() points at the session folder. The
    // trailing slash matters, since file paths are built by plain concatenation, as in Folder +
    // Hash.
    QString Folder;
    // Correction() and Keyer() fill these members by position, so their order here must match both
    // lists. Many neighbours share a type: swapping Status and SlotNumber, for example, would
    // still compile and only show up as failing tests.
    CLASS_VARS_STRING *Path, *Label, *Desc;
    CLASS_VARS_SIGNED<int> *Status, *SlotNumber, *Request, *ColorSpace;
    CLASS_VARS_BOOL_ARRAY *FileType;
    CLASS_VARS_STRING *ExportPath;
    CLASS_VARS_SIGNED<int> *ExportStatus, *ExportNumber;
    CLASS_VARS_STRING *ExportedName;
    CLASS_VARS_SIGNED<int> *ExportRequest;
    CLASS_VARS_BOOL *IsUsed;
    CLASS_VARS_STRING *FileName, *HashName, *SlotLabel, *SlotDesc;
    CLASS_VARS_UNSIGNED<unsigned int> *FileSize;
    CLASS_VARS_BOOL *IsValid, *Erase, *EraseAll;
    CLASS_VARS_UNSIGNED<unsigned int> *Crc;
    CLASS_VARS_DIM const *Dim;
    CLASS_VARS_INDEX const *Index;
    CLASS_VARS_SIGNED<int> *SlotColorSpace;
    // Both lists end before this member, so it starts as null. initTestCase() creates the instance
    // and cleanupTestCase() deletes it.
    LIBRARY_CLASS *Lib = nullptr;

    // The caller owns the returned object. The folder is a parameter and not taken from Folder, so
    // that slotOutsideTheIndex() can build a second instance on another path with the same
    // variables.
    LIBRARY_CLASS *Create(QString const &At) const
    {
        return new LIBRARY_CLASS(At, Path, Label, Desc, Status, SlotNumber, Request, ColorSpace, nullptr, FileType,
                                 ExportPath, ExportStatus, ExportNumber, ExportedName, ExportRequest, IsUsed, FileName,
                                 HashName, SlotLabel, SlotDesc, FileSize, IsValid, Erase, EraseAll, Crc, Dim, Index,
                                 SlotColorSpace, nullptr);
    }
    // The variables that init() resets between tests. Request, FileType, ExportRequest, Erase and
    // EraseAll are not in the list, so init() does not reset those itself.
    QList<CLASS_VARS *> Variables() const
    {
        return {Path,         Label,        Desc,         Status, SlotNumber,    ColorSpace, ExportPath,
                ExportStatus, ExportNumber, ExportedName, IsUsed, FileName,      HashName,   SlotLabel,
                SlotDesc,     FileSize,     IsValid,      Crc,    SlotColorSpace};
    }
    bool Valid(int Slot) const { return IsValid->LinearGetBool(VAR_EVT_SRC_INTERNAL, Slot); }
    QString Hash(int Slot) const { return HashName->LinearGetString(VAR_EVT_SRC_INTERNAL, Slot); }
    int StatusNow() const { return Status->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0); }
    int ExportNow() const { return ExportStatus->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0); }
};

// The values follow the member order of LIBRARY exactly. A member added there needs an entry at
// the same place here and in Keyer().
LIBRARY Correction()
{
    return {"QV_USER_LIB/LutLibrary/Corr/",
            xLUT_CORR_IMPORT_PATH_Desc,
            xLUT_CORR_IMPORT_LABEL_Desc,
            xLUT_CORR_IMPORT_DESC_Desc,
            xLUT_CORR_IMPORT_STATUS_Desc,
            xLUT_CORR_IMPORT_SLOT_NUMBER_Desc,
            xLUT_CORR_IMPORT_REQUEST_Desc,
            xLUT_CORR_IMPORT_COLORSPACE_Desc,
            xLUT_CORR_IMPORT_FILE_TYPE_Desc,
            xLUT_CORR_EXPORT_PATH_Desc,
            xLUT_CORR_EXPORT_STATUS_Desc,
            xLUT_CORR_EXPORT_LUT_NUMBER_Desc,
            xLUT_CORR_EXPORT_EXPORTED_NAME_Desc,
            xLUT_CORR_EXPORT_REQUEST_Desc,
            xLUT_CORR_IS_USED_Desc,
            xLUT_CORR_FILENAME_Desc,
            xLUT_CORR_HASHNAME_Desc,
            xLUT_CORR_LABEL_Desc,
            xLUT_CORR_DESC_Desc,
            xLUT_CORR_FILESIZE_Desc,
            xLUT_CORR_IS_VALID_Desc,
            xLUT_CORR_ERASE_Desc,
            xLUT_CORR_ERASE_ALL_Desc,
            xLUT_CORR_CRC_Desc,
            DIM_LUT_CORR_LIBRARY_Desc,
            IDX_LUT_CORR_LIBRARY_Desc,
            xLUT_CORR_COLORSPACE_Desc};
}

LIBRARY Keyer()
{
    return {"QV_USER_LIB/LutLibrary/Keyer/",
            xLUT_KEYER_IMPORT_PATH_Desc,
            xLUT_KEYER_IMPORT_LABEL_Desc,
            xLUT_KEYER_IMPORT_DESC_Desc,
            xLUT_KEYER_IMPORT_STATUS_Desc,
            xLUT_KEYER_IMPORT_SLOT_NUMBER_Desc,
            xLUT_KEYER_IMPORT_REQUEST_Desc,
            xLUT_KEYER_IMPORT_COLORSPACE_Desc,
            xLUT_KEYER_IMPORT_FILE_TYPE_Desc,
            xLUT_KEYER_EXPORT_PATH_Desc,
            xLUT_KEYER_EXPORT_STATUS_Desc,
            xLUT_KEYER_EXPORT_LUT_NUMBER_Desc,
            xLUT_KEYER_EXPORT_EXPORTED_NAME_Desc,
            xLUT_KEYER_EXPORT_REQUEST_Desc,
            xLUT_KEYER_IS_USED_Desc,
            xLUT_KEYER_FILENAME_Desc,
            xLUT_KEYER_HASHNAME_Desc,
            xLUT_KEYER_LABEL_Desc,
            xLUT_KEYER_DESC_Desc,
            xLUT_KEYER_FILESIZE_Desc,
            xLUT_KEYER_IS_VALID_Desc,
            xLUT_KEYER_ERASE_Desc,
            xLUT_KEYER_ERASE_ALL_Desc,
            xLUT_KEYER_CRC_Desc,
            DIM_LUT_KEYER_LIBRARY_Desc,
            IDX_LUT_KEYER_LIBRARY_Desc,
            xLUT_KEYER_COLORSPACE_Desc};
}

// Writes as an external client and then delivers the events queued in this thread, so a caller can
// check the outcome on its next line.
void Client(CLASS_VARS *Var, QVariant const &Value, int Index = 0)
{
    Var->LinearSet(Extern, Value, Index);
    QCoreApplication::sendPostedEvents();
}

// Reads a spy on SIGNAL_NewValueEvent: argument 2 is the linear index and argument 3 the new
// value. A negative Index takes the changes of all indexes; otherwise only those of that one.
// Booleans come out as 0 and 1.
QList<int> Values(QSignalSpy const &Spy, int Index = -1)
{
    QList<int> Result;
    for (QList<QVariant> const &Args : Spy)
        if (Index < 0 || Args.at(2).toInt() == Index)
            Result << Args.at(3).toInt();
    return Result;
}

// Comment lines appended until the text has Size bytes.
QByteArray Padded(QByteArray Text, int Size)
{
    // Each pass adds exactly Chunk bytes: a hash sign, Chunk - 2 letters and a newline. A line
    // needs at least two bytes, so a pass must not leave a gap of one. With 201 bytes to go, Chunk
    // drops from 200 to 199 and the last pass adds the two bytes left. The gap on entry must not
    // be 1 either. A text already at or above Size comes back unchanged.
    while (Text.size() < Size)
    {
        int Chunk = qMin(200, Size - Text.size());
        if (Size - Text.size() - Chunk == 1)
            Chunk -= 1;
        Text += "#" + QByteArray(Chunk - 2, 'p') + "\n";
    }
    return Text;
}

QByteArray const &Cube33()
{
    // Built on the first call and kept for the whole run, as many tests and data rows use the same
    // text.
    static QByteArray const Text = Cube3D(33, Identity33);
    return Text;
}

QByteArray const &Cube17()
{
    static QByteArray const Text = Cube3D(17, [](int i, int j, int k) {
        // Dividing by 16 spreads the 17 points evenly over 0 to 1: index 0 gives 0, 8 gives 0.5
        // and 16 gives 1.
        return VALUE{i / 16.0f, j / 16.0f, k / 16.0f, 1.0f};
    });
    return Text;
}

QStringList Entries(QString const &Folder)
{
    // Files only, hidden ones included; subfolders do not appear. The sort replaces the order QDir
    // gives, so the result can be compared directly with a list passed through Sorted().
    QStringList Names = QDir(Folder).entryList(QDir::Files | QDir::Hidden);
    Names.sort();
    return Names;
}

QStringList Sorted(QStringList Names)
{
    Names.sort();
    return Names;
}

QStringList Bare(QStringList const &Traces)
{
    QStringList Result;
    for (QString const &T : Traces)
        Result << (T.startsWith("HDR/HDR_ClassLutGenericLibrary ") || T.startsWith("HDR/HDR_ClassLutCorrKeyerLibrary ")
                       ? T.section(' ', 1, 1) + " " + T.section(' ', 4)
                       : "?" + T);
    return Result;
}

void WriteSide(QString const &Path, QString const &Text)
{
    DrxTest::WriteFile(Path, Text.toUtf8());
}
} // namespace

// The correction and keyer libraries in the test process, on a temporary
// session folder: import, start-up scan, export, label and removal.
class TestLutLibrary : public QObject
{
    Q_OBJECT
    QTemporaryDir Session;
    // A second temporary folder outside the session. It serves for paths the library must refuse,
    // and for side files that must not land in a scanned library folder.
    QTemporaryDir Elsewhere;
    // The working directory before the run, restored in cleanupTestCase() before the temporary
    // folders are deleted with this object.
    QString Previous;
    // The empty parentheses zero all the pointers until initTestCase() assigns the real record.
    LIBRARY Corr = LIBRARY();
    LIBRARY Key = LIBRARY();
    // What the replaced free-space function reports, 1 TiB by default. The function reads this
    // member at each call, so a test changes the reported space by plain assignment.
    qint64 FreeBytes = qint64(1) << 40;

    QString Upload(QString const &Name, QByteArray const &Data)
    {
        // The returned path is relative to the session folder. Import requests name the same file
        // as "uploads/" plus the name, since the library resolves relative paths from the
        // webapp-bundle folder.
        QString const Path = "QV_APPS/webapp-bundle/uploads/" + Name;
        DrxTest::WriteFile(Path, Data);
        return Path;
    }

    // Import of a path as a client asks for it; the statuses written.
    QList<int> Import(LIBRARY const &L, QString const &Path, int Request = 1, int ColorSpace = 1, int Slot = 0)
    {
        // The request goes last because it starts the import; path, colour space and slot must be
        // in place by then. The spy is created just before it, so it records only the statuses of
        // this import. Request 1 picks a free slot itself and does not follow Slot, request 2 uses
        // Slot, and request 0 does nothing.
        Client(L.Path, Path);
        Client(L.ColorSpace, ColorSpace);
        Client(L.SlotNumber, Slot);
        QSignalSpy Spy(L.Status, &CLASS_VARS::SIGNAL_NewValueEvent);
        Client(L.Request, Request);
        return Values(Spy);
    }
    QString Uploaded(QString const &Name, QByteArray const &Data) { return Upload(Name, Data).mid(22); }

private slots:
    void initTestCase()
    {
        // The order counts here. The catalogue is built before Correction() and Keyer() take its
        // variables, and the working directory changes before the libraries are created, because
        // their folders are relative paths. The free-space function is set on the class, so one
        // call serves both instances.
        BuildCatalogue();
        Previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Session.path()));
        LUT::CLASS_LUT_GENERIC_LIBRARY::SetFreeSpaceFunction([this](QString const &) { return FreeBytes; });
        Corr = Correction();
        Key = Keyer();
        // Constructing a library creates its folder without any error trace; the scan of that
        // folder is the separate StartupInit() call below.
        QStringList const Traces = Errors([&] {
            Corr.Lib = Corr.Create(Corr.Folder);
            Key.Lib = Key.Create(Key.Folder);
        });
        QVERIFY(Traces.isEmpty());
        QVERIFY(QFileInfo(Corr.Folder).isDir());
        QVERIFY(QFileInfo(Key.Folder).isDir());
        Corr.Lib->StartupInit();
        Key.Lib->StartupInit();
    }

    void cleanupTestCase()
    {
        // The free-space function holds a pointer to this object, so it is taken out here, after
        // the libraries that may call it are gone and before the object itself ends.
        delete Corr.Lib;
        delete Key.Lib;
        LUT::CLASS_LUT_GENERIC_LIBRARY::SetFreeSpaceFunction(nullptr);
        QDir::setCurrent(Previous);
    }

    void init()
    {
        // Runs before each test function and each data row. RemoveAll() comes first, while the
        // slot variables still hold what the last test left, and only then are the variables
        // reset. The uploads folder is rebuilt empty, which also frees the name of the link made
        // in importPaths(). Files elsewhere in the session folder, such as settings.ini, and those
        // in Elsewhere stay from one test to the next.
        FreeBytes = qint64(1) << 40;
        for (LIBRARY *L : {&Corr, &Key})
        {
            L->Lib->RemoveAll();
            for (CLASS_VARS *Var : L->Variables())
                Var->ResetVar(Mem);
        }
        QDir("QV_APPS").removeRecursively();
        QDir().mkpath("QV_APPS/webapp-bundle/uploads");
        // Delivers what the clean-up has queued, so that late events do not reach the spies of the
        // test about to start.
        QCoreApplication::sendPostedEvents();
    }

    void import_data()
    {
        QTest::addColumn<bool>("keyer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("colorSpace");
        // The final status, which follows a 1 for an import under way. Across these tests 2 means
        // imported, 3 no free slot, 4 path missing or refused, 5 file too large, 6 not enough free
        // space, 7 name refused and 8 content refused.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("modified"); // -1: no entry
        // CubeText(4, ...) gives 4 x 4 x 4 = 64 rows, although the header announces a 1D table of
        // size 4.
        QByteArray const OneD = "LUT_1D_SIZE 4\n" + CubeText(4, Identity33);
        // The first rows fix when a rewritten copy is made. A 3D table of 33 points with an even
        // colour space is used as it is. An odd colour space, which stands for full range, or any
        // other table size leads to a copy.
        QTest::newRow("33 points, full range") << false << "x.cube" << Cube33() << 1 << 2 << 1;
        QTest::newRow("33 points, limited range") << false << "x.cube" << Cube33() << 0 << 2 << 0;
        QTest::newRow("17 points, limited range") << false << "x.cube" << Cube17() << 4 << 2 << 1;
        QTest::newRow("upper-case suffix") << false << "X.CUBE" << Cube33() << 0 << 2 << 0;
        QTest::newRow("keyer takes cuba") << true << "k.cuba" << Cube17() << 1 << 2 << 1;
        // The two libraries take different suffixes, cube for correction and cuba for keyer. The
        // data in this row is a good table, so only the name can cause the refusal.
        QTest::newRow("keyer refuses cube") << true << "k.cube" << Cube17() << 1 << 7 << -1;
        QTest::newRow("correction refuses cuba") << false << "k.cuba" << Cube17() << 1 << 7 << -1;
        QTest::newRow("two dots") << false << "a.b.cube" << Cube17() << 1 << 7 << -1;
        QTest::newRow("text named cube") << false << "t.cube" << QByteArray("hello\nworld\n") << 1 << 8 << -1;
        // The header asks for 33 x 33 x 33 = 35,937 rows and the text holds 64.
        QTest::newRow("fewer entries than size^3") << false << "s.cube"
                                                   << "LUT_3D_SIZE 33\n" + CubeText(4, Identity33) << 1 << 8 << -1;
        QTest::newRow("size out of range") << false << "z.cube"
                                           << "LUT_3D_SIZE 300\n" + CubeText(2, Identity33) << 1 << 8 << -1;
        QTest::newRow("1D with size^3 entries") << false << "o.cube" << OneD << 0 << 2 << 1;
        // One row from CubeText(1, ...) and three written out make four, the number the 1D header
        // announces. This is refused, while the 64 rows of the row above are accepted.
        QTest::newRow("1D with size entries") << false << "o.cube"
                                              << "LUT_1D_SIZE 4\n" + CubeText(1, Identity33) + "0 0 0\n0 0 0\n0 0 0\n"
                                              << 0 << 8 << -1;
        // Found through the source folder, because the working directory is the session folder by
        // now.
        QTest::newRow("nan and inf values")
            << false << "n.cube"
            << DrxTest::ReadFile(QStringLiteral(DRX_SOURCE_DIR "/tests/fuzz/corpus/cube/lut-nan-inf-size2.cube")) << 1
            << 8 << -1;
        // Each value fits a float, whose limit is about 3.4e38, but the step between neighbours of
        // opposite sign is 6e38 and does not. The two lines repeated four times make the eight
        // rows that size 2 needs. The import must end in 8 with no entry left behind, not with a
        // copy that holds infinities.
        QTest::newRow("finite values that overflow once rewritten")
            << false << "o.cube"
            << QByteArray("LUT_3D_SIZE 2\n" + QByteArray("3e38 -3e38 3e38\n-3e38 3e38 -3e38\n").repeated(4)) << 1 << 8
            << -1;
        // The limit is 2 MiB, inclusive: 2,097,152 bytes pass and one more gives status 5. Padding
        // with comment lines keeps the table itself good, so the size alone decides.
        QTest::newRow("2,097,152 bytes") << false << "m.cube" << Padded(Cube17(), 2097152) << 0 << 2 << 1;
        QTest::newRow("2,097,153 bytes") << false << "m.cube" << Padded(Cube17(), 2097153) << 0 << 5 << -1;
    }
    void import()
    {
        QFETCH(bool, keyer);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, colorSpace);
        QFETCH(int, status);
        QFETCH(int, modified);
        LIBRARY const &L = keyer ? Key : Corr;
        QString const Source = Upload(name, data);
        // The size rows depend on exact byte counts, so the upload is measured before it is
        // imported.
        QCOMPARE(QFileInfo(Source).size(), qint64(data.size()));
        QCOMPARE(Import(L, "uploads/" + name, 1, colorSpace), (QList<int>{1, status}));
        // The upload is consumed whether the import succeeds or is refused.
        QVERIFY(!QFileInfo::exists(Source));
        QCOMPARE(L.Valid(0), modified >= 0);
        QCOMPARE(L.Lib->GetLutCount(), modified >= 0 ? 1 : 0);
        QStringList const Files = Entries(L.Folder);
        // A refused import leaves no trace in the library folder: no data file, no side file and
        // no rewritten copy.
        if (modified < 0)
        {
            QVERIFY2(Files.isEmpty(), qPrintable(Files.join(' ')));
            return;
        }
        QString const Hash = L.Hash(0);
        // The hash names up to three files: the upload kept byte for byte under the hash itself,
        // the side file with INFO_ in front, and the rewritten copy with _Modified behind. The
        // copy exists exactly when the side file says so.
        QCOMPARE(DrxTest::ReadFile(L.Folder + Hash), data);
        QSettings const Side(L.Folder + "INFO_" + Hash, QSettings::IniFormat);
        QCOMPARE(Side.value("Modified").toBool(), modified == 1);
        QCOMPARE(QFileInfo::exists(L.Folder + Hash + "_Modified"), modified == 1);
        if (modified == 1)
        {
            CUBE const Rewritten(L.Folder + Hash + "_Modified");
            QVERIFY(Rewritten.IsValid());
            // Whatever came in, 17 points or a 1D table, the copy is a 3D table of 33 points, with
            // 33 x 33 x 33 = 35,937 entries.
            QCOMPARE(Rewritten.GetLutSize(), 33);
            QCOMPARE(int(Rewritten.GetLutType()), int(CUBE::LUT_TYPE_3D));
            QCOMPARE(Rewritten.GetEltCount(), 35937);
            // Bit 0 of the colour space marks full range. For those the copy lifts black to
            // 16/255, about 0.0627, while for even values black stays at 0.
            float const Low = (colorSpace & 1) ? 16 / 255.0f : 0.0f;
            QVERIFY2(Near(Rewritten.GetElt(0, 0, 0), {Low, Low, Low, 1}, 1e-6f),
                     qPrintable(Text(Rewritten.GetElt(0, 0, 0))));
        }
    }

    void importWritesFilesAndVariables()
    {
        QByteArray const Data = Cube33();
        QString const Source = Upload("x.cube", Data);
        // Label and description belong to the pending import, so they are written before the
        // request. They must arrive both in the slot's variables and in the side file.
        Client(Corr.Label, "Warm");
        Client(Corr.Desc, "A warm look");
        QCOMPARE(Import(Corr, "uploads/x.cube"), (QList<int>{1, 2}));
        QVERIFY(!QFileInfo::exists(Source));
        QString const Hash = Corr.Hash(0);
        // A UUID written without braces has 36 characters: 32 hexadecimal digits and four hyphens.
        QCOMPARE(Hash.size(), 36);
        QVERIFY(!Hash.contains('{'));
        QCOMPARE(Entries(Corr.Folder), Sorted({Hash, Hash + "_Modified", "INFO_" + Hash}));
        QCOMPARE(DrxTest::ReadFile(Corr.Folder + Hash), Data);
        // The mask leaves out the bits Qt reports for the current user (0x0700), which depend on
        // who runs the test. What remains must be read and write for the owner and read for group
        // and others, or 0644.
        QCOMPARE(QFileInfo(Corr.Folder + Hash).permissions() & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QSettings const Side(Corr.Folder + "INFO_" + Hash, QSettings::IniFormat);
        QCOMPARE(Side.value("Name").toString(), QString("x.cube"));
        QCOMPARE(Side.value("Version").toInt(), 1);
        QCOMPARE(Side.value("Modified").toBool(), true);
        QCOMPARE(Side.value("Slot").toInt(), 0);
        QCOMPARE(Side.value("Label").toString(), QString("Warm"));
        QCOMPARE(Side.value("Description").toString(), QString("A warm look"));
        QCOMPARE(Side.value("ColorSpace").toString(), QString("RGB_FULL_SCALE"));
        QByteArray const Rewritten = DrxTest::ReadFile(Corr.Folder + Hash + "_Modified");
        // Full-range black appears as 16/255 on the first row. The newline count is the 35,937
        // rows plus the header line and the blank line after it.
        QVERIFY(Rewritten.startsWith("LUT_3D_SIZE 33\n\n0.0627451017 0.0627451017 0.0627451017\n"));
        QCOMPARE(Rewritten.count('\n'), 35939);

        QCOMPARE(Corr.FileName->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("x.cube"));
        QCOMPARE(Corr.SlotLabel->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("Warm"));
        QCOMPARE(Corr.SlotDesc->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("A warm look"));
        QCOMPARE(Corr.FileSize->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0), unsigned(Data.size()));
        // The library stores the checksum without the final inversion that zlib's CRC-32 applies,
        // so the reference value is inverted back before the comparison.
        QCOMPARE(Corr.Crc->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0), ZlibCrc32(Data) ^ 0xFFFFFFFFu);
        QCOMPARE(Corr.SlotColorSpace->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 1);
        QVERIFY(!Corr.IsUsed->LinearGetBool(VAR_EVT_SRC_INTERNAL, 0));

        // The next automatic import takes the next slot; request 0 does nothing.
        Upload("y.cube", Cube17());
        QCOMPARE(Import(Corr, "uploads/y.cube", 0), QList<int>{});
        QVERIFY(QFileInfo::exists("QV_APPS/webapp-bundle/uploads/y.cube"));
        QCOMPARE(Import(Corr, "uploads/y.cube"), (QList<int>{1, 2}));
        QVERIFY(Corr.Valid(1));
        QCOMPARE(QSettings(Corr.Folder + "INFO_" + Corr.Hash(1), QSettings::IniFormat).value("Slot").toInt(), 1);
        QCOMPARE(Corr.Lib->GetLutCount(), 2);
        // The same request again: the upload is gone.
        QCOMPARE(Import(Corr, "uploads/y.cube"), (QList<int>{1, 4}));
        QCOMPARE(Corr.Lib->GetLutCount(), 2);
    }

    void importPaths_data()
    {
        QTest::addColumn<QString>("given");
        // The file the row creates before the import, or an empty string for none. In this column
        // and the one before, @ stands for the session folder and # for the folder outside it;
        // importPaths() replaces both, as the real paths differ on each run.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("status");
        // Whether the file must still exist afterwards: an accepted upload is consumed, a refused
        // file is left alone. The first row has no file, and its false only keeps it out of the
        // trace check.
        QTest::addColumn<bool>("kept");
        QTest::newRow("missing") << "uploads/none.cube"
                                 << "" << 4 << false;
        // Two levels above webapp-bundle is the session folder, so this path names an existing
        // file there. It is still refused, while the next row also climbs but ends up back inside
        // webapp-bundle and is accepted.
        QTest::newRow("climbs to settings.ini") << "../../settings.ini"
                                                << "settings.ini" << 4 << true;
        QTest::newRow("climbs then returns") << "../webapp-bundle/uploads/r.cube"
                                             << "QV_APPS/webapp-bundle/uploads/r.cube" << 2 << false;
        QTest::newRow("absolute inside the session") << "@/incoming/a.cube"
                                                     << "incoming/a.cube" << 2 << false;
        QTest::newRow("absolute outside the session") << "#/b.cube"
                                                      << "#/b.cube" << 4 << true;
        // The link itself lies in the uploads folder, but its target does not. The import must be
        // refused and the target left untouched.
        QTest::newRow("link to outside") << "uploads/link.cube"
                                         << "#/target.cube" << 4 << true;
        QTest::newRow("folder") << "uploads"
                                << "" << 4 << true;
        QTest::newRow("empty") << ""
                               << "" << 4 << true;
    }
    void importPaths()
    {
        QFETCH(QString, given);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(bool, kept);
        auto const Place = [&](QString Text) {
            return Text.replace("@", Session.path()).replace("#", Elsewhere.path());
        };
        given = Place(given);
        file = Place(file);
        if (!file.isEmpty())
            DrxTest::WriteFile(file, Cube17());
        // The target has been written just above; the link is then made in the uploads folder that
        // init() has emptied.
        if (given.endsWith("link.cube"))
            QVERIFY(QFile::link(file, "QV_APPS/webapp-bundle/uploads/link.cube"));
        QList<int> Statuses;
        QStringList const Traces = Errors([&] { Statuses = Import(Corr, given, 1, 0); });
        QCOMPARE(Statuses, (QList<int>{1, status}));
        if (!file.isEmpty())
            QCOMPARE(QFileInfo::exists(file), kept);
        // A refused path that names a real file must give exactly one error trace. The folder row,
        // the empty path and the missing file are left out of this check and only have to end in
        // status 4.
        if (status == 4 && kept && !given.isEmpty() && given != "uploads")
            QVERIFY2(Bare(Traces).size() == 1 &&
                         Bare(Traces).first().startsWith("SLOT_NewImportRequest() Refused LUT file to import "),
                     qPrintable(Traces.join('|')));
        QCOMPARE(Corr.Valid(0), status == 2);
    }

    void freeSpace_data()
    {
        QTest::addColumn<qint64>("free");
        QTest::addColumn<int>("status");
        // The upload is 1,048,576 bytes, or 1024 KiB, and the import asks for 2 KiB more:
        // 1,048,576 + 2,048 = 1,050,624. One byte less gives status 6, and so does a report of 0.
        QTest::newRow("1026 KiB") << qint64(1050624) << 2;
        QTest::newRow("1 byte less") << qint64(1050623) << 6;
        QTest::newRow("unknown") << qint64(0) << 6;
    }
    void freeSpace()
    {
        QFETCH(qint64, free);
        QFETCH(int, status);
        FreeBytes = free;
        QString const Source = Upload("f.cube", Padded(Cube17(), 1048576));
        QCOMPARE(Import(Corr, "uploads/f.cube", 1, 0), (QList<int>{1, status}));
        // The upload is deleted even when the import stops for lack of space.
        QVERIFY(!QFileInfo::exists(Source));
    }

    void specificSlotReplaces()
    {
        Upload("a.cube", Cube17());
        // Request 2 with slot 5 fills that slot although slots 0 to 4 are free.
        QCOMPARE(Import(Corr, "uploads/a.cube", 2, 1, 5), (QList<int>{1, 2}));
        QString const Old = Corr.Hash(5);
        QVERIFY(QFileInfo::exists(Corr.Folder + Old + "_Modified"));
        QCOMPARE(Corr.Lib->GetLutCount(), 1);

        // A refused file leaves the slot's LUT in place.
        Upload("t.cube", "not a table\n");
        QCOMPARE(Import(Corr, "uploads/t.cube", 2, 1, 5), (QList<int>{1, 8}));
        QVERIFY(Corr.Valid(5));
        QCOMPARE(Corr.Hash(5), Old);
        QCOMPARE(Entries(Corr.Folder), Sorted({Old, Old + "_Modified", "INFO_" + Old}));

        // A sound file replaces it: validity false then true, the old files gone.
        Upload("b.cube", Cube33());
        // Counts the validity changes of slot 5 during the replacement. It must go false and then
        // true, so that a reader of the variables can notice the change of table.
        QSignalSpy Valid(Corr.IsValid, &CLASS_VARS::SIGNAL_NewValueEvent);
        QCOMPARE(Import(Corr, "uploads/b.cube", 2, 0, 5), (QList<int>{1, 2}));
        QCOMPARE(Values(Valid, 5), (QList<int>{0, 1}));
        QString const New = Corr.Hash(5);
        QVERIFY(New != Old);
        // Only two files now: this table has 33 points and the import uses colour space 0, so no
        // rewritten copy is made.
        QCOMPARE(Entries(Corr.Folder), Sorted({New, "INFO_" + New}));
        QCOMPARE(Corr.FileName->LinearGetString(VAR_EVT_SRC_INTERNAL, 5), QString("b.cube"));
        QCOMPARE(Corr.Lib->GetLutCount(), 1);
        // A specific slot ignores a full library.
        QVERIFY(!Corr.Valid(0));
    }

    void fullLibrary()
    {
        // 100 keyer slots from the folder, then an automatic import.
        for (int Slot = 0; Slot < 100; ++Slot)
        {
            QString const Name = QString("lut%1").arg(Slot, 3, 10, QChar('0'));
            // A header without rows is enough here, because the scan accepts these entries on
            // their side files and does not refuse them for their content.
            DrxTest::WriteFile(Key.Folder + Name, "LUT_3D_SIZE 2\n");
            WriteSide(Key.Folder + "INFO_" + Name, QString("[General]\nName=%1.cuba\nSlot=%2\nLabel=\nDescription=\n"
                                                           "ColorSpace=RGB_FULL_SCALE\n")
                                                       .arg(Name)
                                                       .arg(Slot));
        }
        Key.Lib->StartupInit();
        QCOMPARE(Key.Lib->GetLutCount(), 100);
        QString const Source = Upload("k.cuba", Cube17());
        QCOMPARE(Import(Key, "uploads/k.cuba"), (QList<int>{1, 3}));
        QVERIFY(!QFileInfo::exists(Source));
        // Still 100 data files and 100 side files, so the refused import has added nothing.
        QCOMPARE(Entries(Key.Folder).size(), 200);
        // A specific slot still imports; an erased slot takes the next automatic one.
        Upload("k.cuba", Cube17());
        QCOMPARE(Import(Key, "uploads/k.cuba", 2, 0, 99), (QList<int>{1, 2}));
        // Frees one slot in the middle, so the automatic import can only land on 42 and the count
        // returns to 100.
        Client(Key.Erase, true, 42);
        QCOMPARE(Key.Lib->GetLutCount(), 99);
        Upload("k.cuba", Cube17());
        QCOMPARE(Import(Key, "uploads/k.cuba"), (QList<int>{1, 2}));
        QVERIFY(Key.Valid(42));
        QCOMPARE(Key.Lib->GetLutCount(), 100);
    }

    void sideFilesNamingOneSlot()
    {
        // 100 side files naming slot 0 fill one slot, not the library.
        for (int n = 0; n < 100; ++n)
        {
            QString const Name = QString("same%1").arg(n, 3, 10, QChar('0'));
            DrxTest::WriteFile(Key.Folder + Name, "x");
            WriteSide(Key.Folder + "INFO_" + Name,
                      "[General]\nName=" + Name + "\nSlot=0\nLabel=\nDescription=\nColorSpace=RGB_LIMITED_SCALE\n");
        }
        Key.Lib->StartupInit();
        QCOMPARE(Key.Lib->GetLutCount(), 1);
        // The files are read in name order and the last one to name a slot keeps it. The
        // zero-padded numbers make same099 the last.
        QCOMPARE(Key.Hash(0), QString("same099"));
        Upload("k.cuba", Cube17());
        QCOMPARE(Import(Key, "uploads/k.cuba"), (QList<int>{1, 2}));
        QVERIFY(Key.Valid(1));
        QCOMPARE(Key.Lib->GetLutCount(), 2);
    }

    void startupScan()
    {
        QString const F = Corr.Folder;
        QString const Good =
            "[General]\nName=a.cube\nSlot=%1\nLabel=L%1\nDescription=D\nColorSpace=SRGB_FULL_SCALE\nModified=true\n";
        // The files below cover one case each: a is complete, b has no side file, d has a side
        // file but no data file, c has a side file without a colour space, e and F claim the same
        // slot, and the others are names or places the scan must pass over.
        DrxTest::WriteFile(F + "a.cube", "A");
        WriteSide(F + "INFO_a.cube", Good.arg(0));
        DrxTest::WriteFile(F + "a.cube_Modified", "AM");
        DrxTest::WriteFile(F + "b.cube", "B");
        DrxTest::WriteFile(F + "b.cube_Modified", "BM");
        WriteSide(F + "INFO_d.cube", Good.arg(1));
        DrxTest::WriteFile(F + "d.cube_Modified", "DM");
        DrxTest::WriteFile(F + "c.cube", "C");
        WriteSide(F + "INFO_c.cube", "[General]\nName=c.cube\nSlot=2\nLabel=\nDescription=\n");
        DrxTest::WriteFile(F + "c.cube_Modified", "CM");
        DrxTest::WriteFile(F + "xINFO_y", "never a LUT");
        DrxTest::WriteFile(F + ".hidden", "H");
        DrxTest::WriteFile(F + "sub/e.cube", "E");
        DrxTest::WriteFile(F + "e.cube", "E");
        WriteSide(F + "INFO_e.cube", Good.arg(3));
        DrxTest::WriteFile(F + "F.cube", "FF");
        WriteSide(F + "INFO_F.cube", QString(Good).replace("a.cube", "f.cube").arg(3));
        QStringList const Traces = Bare(Errors([&] { Corr.Lib->StartupInit(); }));
        QString const Abs = QDir(F).absolutePath();
        QCOMPARE(Traces, (QStringList{"StartupInit() Lut file " + Abs + "/b.cube do not have its INFO file",
                                      "StartupInit() Lut file " + Abs + "/c.cube has a corrupted INFO file"}));
        // The scan deletes b and c with their copies and the side file of c, after one trace each.
        // The files of d stay although no slot is filled from them, and e.cube stays although
        // F.cube has taken its slot. The hidden file and xINFO_y are neither deleted nor traced.
        QCOMPARE(Entries(F), Sorted({".hidden", "F.cube", "INFO_F.cube", "INFO_a.cube", "INFO_d.cube", "INFO_e.cube",
                                     "a.cube", "a.cube_Modified", "d.cube_Modified", "e.cube", "xINFO_y"}));
        QVERIFY(QFileInfo::exists(F + "sub/e.cube"));
        QVERIFY(Corr.Valid(0));
        QCOMPARE(Corr.Hash(0), QString("a.cube"));
        QCOMPARE(Corr.SlotLabel->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("L0"));
        QCOMPARE(Corr.SlotColorSpace->LinearGetVarSigned(VAR_EVT_SRC_INTERNAL, 0), 3);
        // The size is that of the data file "A", one byte, and not that of the rewritten copy
        // "AM". The side file does not hold a size.
        QCOMPARE(Corr.FileSize->LinearGetVarUnsigned(VAR_EVT_SRC_INTERNAL, 0), 1u);
        QVERIFY(!Corr.Valid(1));
        QVERIFY(!Corr.Valid(2));
        // e.cube and F.cube both name slot 3; F.cube comes later in the case-blind name order.
        QVERIFY(Corr.Valid(3));
        QCOMPARE(Corr.Hash(3), QString("F.cube"));
        // The shown name comes from the Name entry of the side file, f.cube, while the hash is the
        // name on disk, F.cube.
        QCOMPARE(Corr.FileName->LinearGetString(VAR_EVT_SRC_INTERNAL, 3), QString("f.cube"));
        QCOMPARE(Corr.Lib->GetLutCount(), 2);
    }

    void sideFileChecks_data()
    {
        QTest::addColumn<bool>("keyer");
        QTest::addColumn<QString>("text");
        // Two results per row: what the library's own check returns, and what the base class check
        // returns for the same file. The base check lets a missing label or colour space pass,
        // which the library's check refuses; a missing name or slot fails both.
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("base");
        QString const All = "[General]\nName=n\nLabel=l\nDescription=d\nColorSpace=RGB_FULL_SCALE\n";
        QTest::newRow("complete") << false << All + "Slot=0\n" << true << true;
        QTest::newRow("no slot") << false << All << false << false;
        // The slot limit depends on the library: 199 is accepted for correction, but the keyer
        // library has 100 slots, 0 to 99, and refuses it.
        QTest::newRow("slot 199, correction") << false << All + "Slot=199\n" << true << true;
        QTest::newRow("slot 199, keyer") << true << All + "Slot=199\n" << false << false;
        QTest::newRow("slot not a number") << false << All + "Slot=abc\n" << true << true;
        QTest::newRow("no colour space") << false << "[General]\nName=n\nLabel=l\nDescription=d\nSlot=1\n"
                                         << false << true;
        QTest::newRow("no label") << false << "[General]\nName=n\nDescription=d\nColorSpace=X\nSlot=1\n"
                                  << false << true;
        // The colour space has to be present, but its text need not be a known one.
        QTest::newRow("unknown literal") << false << QString(All).replace("RGB_FULL_SCALE", "WHATEVER") + "Slot=1\n"
                                         << true << true;
        QTest::newRow("no name") << false << "[General]\nLabel=l\nDescription=d\nColorSpace=X\nSlot=1\n"
                                 << false << false;
        QTest::newRow("missing file") << false << QString() << false << false;
    }
    void sideFileChecks()
    {
        QFETCH(bool, keyer);
        QFETCH(QString, text);
        QFETCH(bool, library);
        QFETCH(bool, base);
        LIBRARY_CLASS *Lib = keyer ? Key.Lib : Corr.Lib;
        QString const Path = Elsewhere.filePath("INFO_check");
        QFile::remove(Path);
        // A null string means that no file is written at all, for the missing-file row. The file
        // of the previous row was removed just before.
        if (!text.isNull())
            WriteSide(Path, text);
        QCOMPARE(Lib->CheckINIFileOfLut(QFileInfo(Path)), library);
        // Naming the base class in the call reaches its own check even where the derived class
        // overrides it.
        QCOMPARE(Lib->LUT::CLASS_LUT_GENERIC_LIBRARY::CheckINIFileOfLut(QFileInfo(Path)), base);
    }

    void helpers()
    {
        for (char const *Suffix : {"cube", "CUBE", "Cube"})
        {
            QVERIFY(Corr.Lib->CheckFileCompatibility(Suffix));
            QVERIFY(!Key.Lib->CheckFileCompatibility(Suffix));
        }
        QVERIFY(Key.Lib->CheckFileCompatibility("cuba"));
        QVERIFY(!Corr.Lib->CheckFileCompatibility("cuba"));
        // The check expects the suffix alone, so a whole file name is refused.
        QVERIFY(!Corr.Lib->CheckFileCompatibility("lut.cube"));
        QVERIFY(!Corr.Lib->CheckFileCompatibility("png"));

        QCOMPARE(Corr.Lib->GetFreeSlotInLibrary(), 0);
        // Validity is set directly, without files: the search for a free slot goes by this
        // variable. With 0 and 1 taken it returns 2, and with all 100 keyer slots taken it returns
        // -1.
        Write(Corr.IsValid, true, 0);
        Write(Corr.IsValid, true, 1);
        QCOMPARE(Corr.Lib->GetFreeSlotInLibrary(), 2);
        for (int Slot = 0; Slot < 100; ++Slot)
            Write(Key.IsValid, true, Slot);
        QCOMPARE(Key.Lib->GetFreeSlotInLibrary(), -1);

        // A free name is kept as it is. Once the file exists a 36-character name is made up
        // instead. Folder parts are cut off, so "../../b.cube" becomes "b.cube", and "..", which
        // leaves no usable name, also gets a made-up one.
        QCOMPARE(Corr.Lib->CreateNewHashnameToImport("a.cube"), QString("a.cube"));
        DrxTest::WriteFile(Corr.Folder + "a.cube", "x");
        QString const Fresh = Corr.Lib->CreateNewHashnameToImport("a.cube");
        QCOMPARE(Fresh.size(), 36);
        QVERIFY(!Fresh.contains('.') && !Fresh.contains('{'));
        QCOMPARE(Corr.Lib->CreateNewHashnameToImport("../../b.cube"), QString("b.cube"));
        QCOMPARE(Corr.Lib->CreateNewHashnameToImport("..").size(), 36);

        QCOMPARE(Corr.Lib->GetLutLibraryPath(), QString("QV_USER_LIB/LutLibrary/Corr/"));
        QCOMPARE(Corr.Lib->GetPrependNameInfo(), QString("INFO_"));
        QCOMPARE(Corr.Lib->GetModifiedLutSuffix(), QString("_Modified"));
        QCOMPARE(Corr.Lib->GetLibraryType(), 1);
    }

    void slotOutsideTheIndex()
    {
        WriteSide(Elsewhere.filePath("INFO_far"),
                  "[General]\nName=n\nLabel=l\nDescription=d\nColorSpace=RGB_FULL_SCALE\nSlot=250\n");
        QSettings const Info(Elsewhere.filePath("INFO_far"), QSettings::IniFormat);
        QSignalSpy Spy(Corr.FileName, &CLASS_VARS::SIGNAL_NewValueEvent);
        // Parsing is called directly, without the side file check that would normally come first.
        // Slot 250 has no linear index, so the entry is dropped with one trace and no variable is
        // written.
        QStringList const Traces =
            Bare(Errors([&] { Corr.Lib->ParseIniFileAndAddToLib(Info, QFileInfo(Elsewhere.filePath("far"))); }));
        QCOMPARE(Traces, QStringList{"AddInLutLibrary() Unable to linearise Lut Library index"});
        QCOMPARE(Spy.count(), 0);

        // A folder that cannot be made is traced and the library still runs.
        DrxTest::WriteFile(Elsewhere.filePath("plain"), "x");
        // "plain" is an ordinary file, so no folder can be created beneath it.
        QString const Blocked = Elsewhere.filePath("plain/Corr/");
        LIBRARY_CLASS *Lib = nullptr;
        QStringList const Made = Errors([&] { Lib = Corr.Create(Blocked); });
        QVERIFY2(Made.size() == 1 &&
                     Made.first().startsWith("HDR/HDR_ClassLutGenericLibrary CLASS_LUT_GENERIC_LIBRARY() Line ") &&
                     Made.first().endsWith(" Failed to create directory for the lut library, path :" + Blocked),
                 qPrintable(Made.join('|')));
        // This instance shares its variables with Corr.Lib, so it has to go before the next test
        // writes them.
        delete Lib;
    }

    void labels()
    {
        QString const F = Corr.Folder;
        // A side file laid out by hand: a rewrite by the settings store would show.
        QString const Hand = "[General]\nSlot=4\nName=l.cube\nLabel=First\nDescription=\nColorSpace=RGB_FULL_SCALE\n";
        DrxTest::WriteFile(F + "l.cube", "L");
        WriteSide(F + "INFO_l.cube", Hand);
        // As at start: the label connection comes with the end of the scan.
        QObject::disconnect(Corr.SlotLabel, nullptr, Corr.Lib, nullptr);
        Corr.Lib->StartupInit();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Corr.SlotLabel->LinearGetString(VAR_EVT_SRC_INTERNAL, 4), QString("First"));
        // The side file is compared as text, so a rewrite that changed only the order or the
        // layout would fail too.
        QCOMPARE(QString::fromUtf8(DrxTest::ReadFile(F + "INFO_l.cube")), Hand);
        QStringList Traces = Errors([&] { Client(Corr.SlotLabel, "Second", 4); });
        QVERIFY(Traces.isEmpty());
        QCOMPARE(QSettings(F + "INFO_l.cube", QSettings::IniFormat).value("Label").toString(), QString("Second"));
        // Not a valid slot, or a side file gone: traced, nothing written.
        Traces = Bare(Errors([&] { Client(Corr.SlotLabel, "Third", 5); }));
        QCOMPARE(
            Traces,
            QStringList{"SLOT_ChangeLutLabelRequest() Unable to change the LUT label because it is not a valid LUT"});
        QFile::remove(F + "INFO_l.cube");
        Traces = Bare(Errors([&] { Client(Corr.SlotLabel, "Fourth", 4); }));
        QCOMPARE(Traces, QStringList{"SLOT_ChangeLutLabelRequest() Unable to change the LUT label because the INI "
                                     "file is not valid with error: 1"});
        QVERIFY(!QFileInfo::exists(F + "INFO_l.cube"));
        // The variable keeps what the client wrote even though the side file could not be updated;
        // a failed change is traced but not rolled back.
        QCOMPARE(Corr.SlotLabel->LinearGetString(VAR_EVT_SRC_INTERNAL, 4), QString("Fourth"));
    }

    void exports()
    {
        QByteArray const Data = Cube17();
        Upload("a.cube", Data);
        QCOMPARE(Import(Corr, "uploads/a.cube"), (QList<int>{1, 2}));
        QString const Target = "QV_APPS/webapp-bundle/exports/";
        // With a.cube and a(1).cube taken, an export that may not replace has to choose a(2).cube.
        DrxTest::WriteFile(Target + "a.cube", "old");
        DrxTest::WriteFile(Target + "a(1).cube", "older");
        Client(Corr.ExportPath, "exports");
        Client(Corr.ExportNumber, 0);
        // Each call gets a fresh spy and returns only the statuses of that export. Request 1 looks
        // for a free name, request 2 replaces an existing file and request 0 does nothing.
        auto const Export = [&](int Request) {
            QSignalSpy Spy(Corr.ExportStatus, &CLASS_VARS::SIGNAL_NewValueEvent);
            Client(Corr.ExportRequest, Request);
            return Values(Spy);
        };
        QCOMPARE(Export(1), (QList<int>{1, 2}));
        QCOMPARE(Corr.ExportedName->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("a(2).cube"));
        QCOMPARE(DrxTest::ReadFile(Target + "a(2).cube"), Data);
        QCOMPARE(DrxTest::ReadFile(Target + "a.cube"), QByteArray("old"));
        QCOMPARE(Export(2), (QList<int>{1, 2}));
        QCOMPARE(Corr.ExportedName->LinearGetString(VAR_EVT_SRC_INTERNAL, 0), QString("a.cube"));
        QCOMPARE(DrxTest::ReadFile(Target + "a.cube"), Data);
        QCOMPARE(Export(0), QList<int>{});

        // Early stops: no status 1 before them.
        Client(Corr.ExportPath, "nowhere");
        QCOMPARE(Export(1), QList<int>{4});
        QCOMPARE(Export(1), QList<int>{}); // the same status again publishes nothing
        Client(Corr.ExportPath, "exports");
        Client(Corr.ExportNumber, 7);
        // Slot 7 holds no LUT, so the export stops with 3 at once. A filled slot whose file is
        // missing, as at the end of this test, gives 1 first and then 3.
        QCOMPARE(Export(1), QList<int>{3});
        Client(Corr.ExportNumber, 0);

        // Not enough room: status 5 and an info line.
        FreeBytes = 1024 * (Data.size() / 1024 + 1);
        // A failing QCOMPARE inside the lambda leaves only the lambda, so the checks after it
        // still run.
        QStringList Infos = HdrTest::Infos([&] { QCOMPARE(Export(1), (QList<int>{1, 5})); });
        QString const Room = "SLOT_NewExportRequest() Line ";
        QVERIFY2(std::any_of(Infos.begin(), Infos.end(),
                             [&](QString const &L) {
                                 return L.contains(Room) &&
                                        L.endsWith("No more free space on system to export lut " + Corr.Hash(0) +
                                                   " with a size of " + QString::number(Data.size()) + " bytes");
                             }),
                 qPrintable(Infos.join('|')));
        FreeBytes = qint64(1) << 40;

        // A file outside the web application and the session is never replaced.
        DrxTest::WriteFile(Elsewhere.filePath("a.cube"), "keep");
        // Outside the session, replacing is refused with status 6 and the file stays. Exporting
        // under a new name to the same folder is allowed and gives a(1).cube.
        Client(Corr.ExportPath, Elsewhere.path());
        QStringList Traces = Bare(Errors([&] { QCOMPARE(Export(2), (QList<int>{1, 6})); }));
        QCOMPARE(Traces.size(), 1);
        QVERIFY(Traces.first().startsWith("SLOT_NewExportRequest() Cannot replace "));
        QCOMPARE(DrxTest::ReadFile(Elsewhere.filePath("a.cube")), QByteArray("keep"));
        QCOMPARE(Export(1), (QList<int>{1, 2}));
        QCOMPARE(DrxTest::ReadFile(Elsewhere.filePath("a(1).cube")), Data);

        // The library copy gone.
        QFile::remove(Corr.Folder + Corr.Hash(0));
        Traces = Bare(Errors([&] { QCOMPARE(Export(1), (QList<int>{1, 3})); }));
        QCOMPARE(Traces, QStringList{"SLOT_NewExportRequest() File " + Corr.Hash(0) + " is missing in library"});
    }

    void removals()
    {
        Upload("a.cube", Cube17());
        QCOMPARE(Import(Corr, "uploads/a.cube", 2, 1, 3), (QList<int>{1, 2}));
        Upload("b.cube", Cube33());
        QCOMPARE(Import(Corr, "uploads/b.cube", 2, 0, 4), (QList<int>{1, 2}));
        // The hashes are read now, as they are needed to name the files after the slots have been
        // erased.
        QString const A = Corr.Hash(3), B = Corr.Hash(4);
        // A stray rewritten copy of a LUT whose side file says "Modified" false stays.
        DrxTest::WriteFile(Corr.Folder + B + "_Modified", "stray");
        QCOMPARE(Corr.Lib->GetLutCount(), 2);

        QStringList Traces = Errors([&] { Client(Corr.Erase, true, 3); });
        QVERIFY(Traces.isEmpty());
        QVERIFY(!Corr.Valid(3));
        QCOMPARE(Entries(Corr.Folder), Sorted({B, B + "_Modified", "INFO_" + B}));
        QCOMPARE(Corr.Lib->GetLutCount(), 1);
        // Erasing a free slot changes nothing; a false value is no request.
        Client(Corr.Erase, true, 3);
        Client(Corr.Erase, false, 4);
        QVERIFY(Corr.Valid(4));
        Client(Corr.Erase, true, 4);
        // The stray copy survives the erase, because RemoveLut() goes by the side file, which says
        // this LUT has no copy.
        QCOMPARE(Entries(Corr.Folder), QStringList{B + "_Modified"});
        QCOMPARE(Corr.Lib->GetLutCount(), 0);

        // Deletions that fail are traced and the slot is freed all the same.
        Upload("c.cube", Cube17());
        QCOMPARE(Import(Corr, "uploads/c.cube", 2, 1, 6), (QList<int>{1, 2}));
        QString const C = Corr.Hash(6);
        // Two of the three files are taken away behind the library's back. The side file is still
        // there, so only two failures are traced, the copy before the data file.
        QFile::remove(Corr.Folder + C);
        QFile::remove(Corr.Folder + C + "_Modified");
        Traces = Bare(Errors([&] { Corr.Lib->RemoveLut(6); }));
        QCOMPARE(Traces, (QStringList{"RemoveLut() Failed to remove " + Corr.Folder + C + "_Modified",
                                      "RemoveLut() Failed to remove " + Corr.Folder + C}));
        QVERIFY(!Corr.Valid(6));

        // Erase all.
        Upload("d.cube", Cube17());
        QCOMPARE(Import(Corr, "uploads/d.cube"), (QList<int>{1, 2}));
        Upload("e.cube", Cube17());
        QCOMPARE(Import(Corr, "uploads/e.cube"), (QList<int>{1, 2}));
        Client(Corr.EraseAll, false);
        QCOMPARE(Corr.Lib->GetLutCount(), 2);
        // Erasing everything empties the whole folder, including the stray copy from above that
        // belongs to no slot, and keeps the folder itself for later imports.
        Client(Corr.EraseAll, true);
        QVERIFY(!Corr.Valid(0) && !Corr.Valid(1));
        QVERIFY(QFileInfo(Corr.Folder).isDir());
        QCOMPARE(Entries(Corr.Folder), QStringList{});
        QCOMPARE(Corr.Lib->GetLutCount(), 0);
    }
};

DRX_TEST(TestLutLibrary)
#include "tst_lut_library.moc"
