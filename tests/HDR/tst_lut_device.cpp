/*
 * Uploads .cube files into a running device, imports, exports and erases them with QVP lines, and
 * compares the status lines and slot variables with the files on disk. The tests share one device
 * and one session and depend on their order: importOverQvp() fills slots 0 and 1,
 * repeatedAndSpecificSlotImports() fills 2 and 7, and the export and restart tests use what is
 * there. Ask() sends a line and returns its answer, while Import() collects the two statuses of a
 * request. The restart replaces the device but keeps the session, so the library has to come back
 * from its files.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "drxwatch.h"
#include "hdr_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <memory>

using namespace HdrTest;

namespace
{
// Built on first use and kept, as the text has 35937 lines and several tests need it. The indexes
// are scaled to 0..1 before the transform.
QByteArray const &Cube33()
{
    static QByteArray const Text =
        Cube3D(33, [](int i, int j, int k) { return Warp(i / 32.0f, j / 32.0f, k / 32.0f); });
    return Text;
}

// The same transform sampled on 17 points, a smaller text for tests where the content hardly
// matters.
QByteArray const &Cube17()
{
    static QByteArray const Text =
        Cube3D(17, [](int i, int j, int k) { return Warp(i / 16.0f, j / 16.0f, k / 16.0f); });
    return Text;
}

// Brings a .cube text to exactly Size bytes with comment lines of at most 200 bytes, below the
// reader's limit of 250, so the table it describes stays the same.
QByteArray Padded(QByteArray Text, int Size)
{
    while (Text.size() < Size)
    {
        int Chunk = qMin(200, Size - Text.size());
        // The shortest filler is two bytes, a hash sign and a newline, so one byte must not be
        // left over. With 201 bytes to fill, the line is cut to 199 and the next one takes the
        // last 2.
        if (Size - Text.size() - Chunk == 1)
            Chunk -= 1;
        Text += "#" + QByteArray(Chunk - 2, 'p') + "\n";
    }
    return Text;
}

// Sorted so that two lists can be compared. A folder that does not exist also gives an empty list,
// so its existence has to be checked apart.
QStringList Files(QString const &Folder)
{
    QStringList Names = QDir(Folder).entryList(QDir::Files);
    Names.sort();
    return Names;
}
} // namespace

// The real draxim on a temporary session: the correction and keyer libraries
// driven over QVP, their files checked on disk, across a restart.
class TestLutDevice : public QObject
{
    Q_OBJECT
    DrxTest::Session Session{DrxTest::Session::NO_CARDS};
    // Replaced by each Start(), while the session with its folders outlives it.
    std::unique_ptr<DrxTest::Device> Device;
    // The library folders, set once by initTestCase() with a slash at the end, so file names are
    // simply appended.
    QString Corr;
    QString Keyer;

    // Writes into the web application's upload folder and returns the full path. The device is
    // given the path relative to webapp-bundle, such as uploads/x.cube.
    QString Upload(QString const &Name, QByteArray const &Data)
    {
        QString const Path = Session.FilePath("QV_APPS/webapp-bundle/uploads/" + Name);
        DrxTest::WriteFile(Path, Data);
        return Path;
    }

    bool Start()
    {
        Device.reset(new DrxTest::Device);
        return Device->Start(Session) && Device->WaitReady();
    }

    QByteArray Ask(QByteArray const &Line)
    {
        QByteArray Code = Line;
        // Drops indexes and value up to the first letter: "2,1Lcera" leaves "Lcera".
        while (!Code.isEmpty() && !(Code.at(0) >= 'A' && Code.at(0) <= 'Z') &&
               !(Code.at(0) >= 'a' && Code.at(0) <= 'z'))
            Code.remove(0, 1);
        // A quoted text has letters of its own: for "uploads/x.cube"Linam the loop stops at the u
        // of uploads, so the code is taken after the last quote instead.
        if (Line.startsWith('"'))
            Code = Line.mid(Line.lastIndexOf('"') + 1);
        // The answer carries the indexes: "0,Lcval" answers "Lcval0,...",
        // "7,1Lcera" answers "Lcera7,...". Matching them keeps changes of
        // other slots pushed meanwhile (the start-up scan) out of the way.
        QByteArray const Prefix = Line.startsWith('"') ? QByteArray() : Line.left(Line.size() - Code.size());
        // Without a comma the digits are a value and not an index: for "0Liics" lastIndexOf()
        // gives -1, the length becomes 0 and only the code is matched.
        QByteArray const Indexes = Prefix.left(Prefix.lastIndexOf(',') + 1);
        return Device->Ask(Line, Code.left(5) + Indexes);
    }

    // Sets the path (and the other import variables given) and writes the
    // request; the two statuses published.
    QList<QByteArray> Import(QByteArray const &Path, QByteArray const &Request = "1Lireq",
                             QList<QByteArray> const &Settings = {})
    {
        // The request decides which library is meant, and with it the variable for the path and
        // the status to wait for.
        bool const Keyed = Request.endsWith("Lkreq");
        Ask("\"" + Path + "\"" + (Keyed ? "Lknam" : "Linam"));
        for (QByteArray const &Setting : Settings)
            Ask(Setting);
        // Takes out the lines received so far, so that a status left from an earlier import is not
        // mistaken for one of this request.
        Device->Pending();
        Device->Send(Request);
        QByteArray const Status = Keyed ? "Lksta" : "Lista";
        // The elements of a braced list are evaluated from left to right, so the first status
        // waited for is also the first in the list.
        return {Device->WaitLine(Status), Device->WaitLine(Status, 10000)};
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node"))
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        Corr = Session.FilePath("QV_USER_LIB/LutLibrary/Corr/");
        Keyer = Session.FilePath("QV_USER_LIB/LutLibrary/Keyer/");
        QVERIFY(Start());
        QVERIFY(QFileInfo(Corr).isDir());
        QVERIFY(QFileInfo(Keyer).isDir());
    }

    void cleanupTestCase()
    {
        // The pointer is still empty when initTestCase() ended before Start().
        if (Device)
            QCOMPARE(Device->Shutdown(2), 0);
    }

    void importOverQvp()
    {
        QByteArray const Data = Cube33();
        QString const Source = Upload("x.cube", Data);
        QCOMPARE(Import("uploads/x.cube"), (QList<QByteArray>{"Lista1", "Lista2"}));
        // A successful import consumes the upload: the file now lives in the library under its
        // hash name.
        QVERIFY(!QFileInfo::exists(Source));
        QCOMPARE(Ask("0,Lcval"), QByteArray("Lcval0,1"));
        QCOMPARE(Ask("0,Lcfil"), QByteArray("Lcfil0,\"x.cube\""));
        QByteArray const Answer = Ask("0,Lchsn");
        QVERIFY2(Answer.startsWith("Lchsn0,\"") && Answer.endsWith('"'), Answer.constData());
        // The answer is eight characters, Lchsn0, a comma and a quote, then the name and a closing
        // quote; hence mid(8) and a length 9 shorter than the answer.
        QString const Hash = QString::fromUtf8(Answer.mid(8, Answer.size() - 9));
        QCOMPARE(Hash.size(), 36);
        QCOMPARE(DrxTest::ReadFile(Corr + Hash), Data);
        QSettings const Side(Corr + "INFO_" + Hash, QSettings::IniFormat);
        QCOMPARE(Side.value("Name").toString(), QString("x.cube"));
        QCOMPARE(Side.value("Version").toInt(), 1);
        QCOMPARE(Side.value("Modified").toString(), QString("true"));
        QCOMPARE(Side.value("Slot").toInt(), 0);
        QCOMPARE(Side.value("ColorSpace").toString(), QString("RGB_FULL_SCALE"));
        // The rewritten copy comes in the writer's format: a size line, an empty line and 35937
        // entries make 35939 newlines.
        QByteArray const Rewritten = DrxTest::ReadFile(Corr + Hash + "_Modified");
        QVERIFY(Rewritten.startsWith("LUT_3D_SIZE 33\n\n"));
        QCOMPARE(Rewritten.count('\n'), 35939);
        // The device publishes the CRC without the final inversion that zlib applies, so the
        // expected value is zlib's with every bit flipped.
        QCOMPARE(Ask("0,Lccrc"), "Lccrc0," + QByteArray::number(ZlibCrc32(Data) ^ 0xFFFFFFFFu));
        QCOMPARE(Ask("0,Lcfis"), "Lcfis0," + QByteArray::number(Data.size()));

        // Limited range: no rewritten copy.
        Upload("y.cube", Data);
        QCOMPARE(Import("uploads/y.cube", "1Lireq", {"0Liics"}), (QList<QByteArray>{"Lista1", "Lista2"}));
        QCOMPARE(Ask("1,Lcval"), QByteArray("Lcval1,1"));
        QCOMPARE(Ask("1,Lcics"), QByteArray("Lcics1,0"));
        QByteArray const Second = Ask("1,Lchsn");
        QString const Hash2 = QString::fromUtf8(Second.mid(8, Second.size() - 9));
        QVERIFY(!QFileInfo::exists(Corr + Hash2 + "_Modified"));
        QCOMPARE(QSettings(Corr + "INFO_" + Hash2, QSettings::IniFormat).value("Modified").toString(),
                 QString("false"));
        // The setting stays in the device, so it is put back for the imports of the following
        // tests, which do not set it.
        Ask("1Liics");
    }

    // One row per reason to refuse, plus the largest file accepted. The status ends in the digit
    // of the result, and kept tells whether the file named by the path must still exist
    // afterwards.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("missing path") << QByteArray() << QByteArray() << QByteArray("uploads/none.cube")
                                      << QByteArray("1Lireq") << QByteArray("Lista4") << false;
        QTest::newRow("2,097,153 bytes") << QByteArray("big.cube") << Padded(Cube17(), 2097153)
                                         << QByteArray("uploads/big.cube") << QByteArray("1Lireq")
                                         << QByteArray("Lista5") << false;
        // Exactly 2 * 1024 * 1024 bytes is accepted and one byte more gives status 5. Both files
        // hold the same table and differ only in their filling.
        QTest::newRow("2,097,152 bytes") << QByteArray("max.cube") << Padded(Cube17(), 2097152)
                                         << QByteArray("uploads/max.cube") << QByteArray("1Lireq")
                                         << QByteArray("Lista2") << false;
        // The content is a good table; the second dot in the name alone leads to status 7.
        QTest::newRow("two dots") << QByteArray("a.b.cube") << Cube17() << QByteArray("uploads/a.b.cube")
                                  << QByteArray("1Lireq") << QByteArray("Lista7") << false;
        QTest::newRow("cube into the keyer") << QByteArray("k.cube") << Cube17() << QByteArray("uploads/k.cube")
                                             << QByteArray("1Lkreq") << QByteArray("Lksta7") << false;
        // The name passes here, so the refusal comes from reading the content and has its own
        // status, 8.
        QTest::newRow("text named cube") << QByteArray("t.cube") << QByteArray("not a LUT\n")
                                         << QByteArray("uploads/t.cube") << QByteArray("1Lireq") << QByteArray("Lista8")
                                         << false;
        // The path leads to a file that exists, yet the answer is the same 4 as for a missing one,
        // and the file must survive.
        QTest::newRow("climbing path") << QByteArray() << QByteArray() << QByteArray("../../settings.ini")
                                       << QByteArray("1Lireq") << QByteArray("Lista4") << true;
    }
    void refusals()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        QFETCH(bool, kept);
        // Three cases: a file uploaded for the row, the session's own settings file for the
        // climbing path, or nothing to look for.
        QString const Source = !name.isEmpty() ? Upload(name, data)
                               : kept          ? Session.FilePath("settings.ini")
                                               : QString();
        QStringList const Before = Files(Corr) + Files(Keyer);
        // Slots 0 and 1 were filled by importOverQvp(), so slot 2 is the next one an import would
        // take.
        QByteArray const Free = Ask("2,Lcval");
        QCOMPARE(Import(path, request), (QList<QByteArray>{status.left(5) + "1", status}));
        // A refused upload is deleted like an imported one; only the file outside the upload
        // folder stays.
        if (!Source.isEmpty())
            QCOMPARE(QFileInfo::exists(Source), kept);
        if (kept)
            QTRY_VERIFY_WITH_TIMEOUT(Session.ErrorTrace().contains("Refused LUT file to import " +
                                                                   QString::fromUtf8("QV_APPS/webapp-bundle/" + path)),
                                     20000);
        // Only the row at the size limit succeeds. Its LUT is erased again so that slot 2 and both
        // folders end as they began, which the checks below require of each row.
        if (status.endsWith('2'))
        {
            QCOMPARE(Ask("2,Lcval"), QByteArray("Lcval2,1"));
            Ask("2,1Lcera");
            QTRY_COMPARE_WITH_TIMEOUT(Ask("2,Lcval"), QByteArray("Lcval2,0"), 20000);
        }
        QCOMPARE(Ask("2,Lcval"), Free);
        QTRY_COMPARE_WITH_TIMEOUT(Files(Corr) + Files(Keyer), Before, 20000);
    }

    void repeatedAndSpecificSlotImports()
    {
        QString const Source = Upload("r.cube", Cube17());
        QCOMPARE(Import("uploads/r.cube"), (QList<QByteArray>{"Lista1", "Lista2"}));
        // The first import removed the upload, so repeating the request finds no file and gives 4,
        // while slot 2 keeps what it received.
        QCOMPARE(Import("uploads/r.cube"), (QList<QByteArray>{"Lista1", "Lista4"}));
        QVERIFY(!QFileInfo::exists(Source));
        QCOMPARE(Ask("2,Lcval"), QByteArray("Lcval2,1"));

        // A specific slot keeps its LUT when the new file is refused.
        Upload("s.cube", Cube17());
        // Request 2 writes into the slot chosen by Lisln instead of the next free one. The choice
        // stays set, so the refused import further down aims at slot 7 as well.
        QCOMPARE(Import("uploads/s.cube", "2Lireq", {"7Lisln"}), (QList<QByteArray>{"Lista1", "Lista2"}));
        QByteArray const Hash = Ask("7,Lchsn");
        // The header promises 33 points but one entry follows. The reader alone takes such a short
        // table as valid; the import does not.
        Upload("bad.cube", "LUT_3D_SIZE 33\n0 0 0\n");
        QCOMPARE(Import("uploads/bad.cube", "2Lireq"), (QList<QByteArray>{"Lista1", "Lista8"}));
        QCOMPARE(Ask("7,Lcval"), QByteArray("Lcval7,1"));
        QCOMPARE(Ask("7,Lchsn"), Hash);
        QCOMPARE(Ask("7,Lcfil"), QByteArray("Lcfil7,\"s.cube\""));
        QString const Old = QString::fromUtf8(Hash.mid(8, Hash.size() - 9));
        QVERIFY(QFileInfo::exists(Corr + Old) && QFileInfo::exists(Corr + "INFO_" + Old));
        // Puts the chosen slot back to 0 for the requests that follow.
        Ask("0Lisln");
    }

    void exportsOverQvp()
    {
        QString const Folder = Session.FilePath("QV_APPS/webapp-bundle/exports/");
        // Two names are taken beforehand, so request 1 has to count on to x(2).cube, while request
        // 2 replaces the "old" text in x.cube.
        DrxTest::WriteFile(Folder + "x.cube", "old");
        DrxTest::WriteFile(Folder + "x(1).cube", "older");
        QByteArray const Hash = Ask("0,Lchsn");
        // The file in the library is the reference: an export must give back the same bytes, not
        // the rewritten copy.
        QByteArray const Library = DrxTest::ReadFile(Corr + QString::fromUtf8(Hash.mid(8, Hash.size() - 9)));
        Ask("\"exports\"Lepat");
        Ask("0Lenum");
        Device->Pending();
        Device->Send("1Lereq");
        QCOMPARE(Device->WaitLine("Lesta"), QByteArray("Lesta1"));
        QCOMPARE(Device->WaitLine("Lesta"), QByteArray("Lesta2"));
        QCOMPARE(Ask("Lenam"), QByteArray("Lenam\"x(2).cube\""));
        QCOMPARE(DrxTest::ReadFile(Folder + "x(2).cube"), Library);
        Device->Send("2Lereq");
        QCOMPARE(Device->WaitLine("Lesta"), QByteArray("Lesta1"));
        QCOMPARE(Device->WaitLine("Lesta"), QByteArray("Lesta2"));
        QCOMPARE(Ask("Lenam"), QByteArray("Lenam\"x.cube\""));
        QCOMPARE(DrxTest::ReadFile(Folder + "x.cube"), Library);
        // A folder that does not exist: status 4 without status 1 before it.
        Ask("\"missing\"Lepat");
        Device->Pending();
        Device->Send("1Lereq");
        QCOMPARE(Device->WaitLine("Lesta"), QByteArray("Lesta4"));
        // A round trip before looking: anything the device sent ahead of this answer has arrived
        // by then, so a late or second status would be among the pending lines.
        Ask("SYrdy");
        for (QByteArray const &Line : Device->Pending())
            QVERIFY(!Line.startsWith("Lesta"));
    }

    void restartKeepsTheSlots()
    {
        QByteArray const Slot0 = Ask("0,Lchsn");
        // The device is stopped before the folder is changed, so the new files are met by the scan
        // at the next start.
        QCOMPARE(Device->Shutdown(2), 0);
        // Two halves of a library entry: a LUT with its rewritten copy but no INFO file, and an
        // INFO file that claims slot 9 but has no LUT.
        DrxTest::WriteFile(Corr + "b.cube", "B");
        DrxTest::WriteFile(Corr + "b.cube_Modified", "BM");
        DrxTest::WriteFile(Corr + "INFO_d.cube", "[General]\nName=d.cube\nSlot=9\n");
        QVERIFY(Start());
        // Asked repeatedly, because the slots are filled by a scan that may still be running when
        // the device reports ready.
        QTRY_COMPARE_WITH_TIMEOUT(Ask("0,Lcval"), QByteArray("Lcval0,1"), 20000);
        QCOMPARE(Ask("0,Lchsn"), Slot0);
        QCOMPARE(Ask("0,Lcfil"), QByteArray("Lcfil0,\"x.cube\""));
        QCOMPARE(Ask("7,Lcfil"), QByteArray("Lcfil7,\"s.cube\""));
        // The lone INFO file does not fill the slot it names. It is left in place, whereas the LUT
        // without INFO is deleted together with its copy and reported.
        QCOMPARE(Ask("9,Lcval"), QByteArray("Lcval9,0"));
        QVERIFY(!QFileInfo::exists(Corr + "b.cube"));
        QVERIFY(!QFileInfo::exists(Corr + "b.cube_Modified"));
        QVERIFY(QFileInfo::exists(Corr + "INFO_d.cube"));
        QTRY_VERIFY_WITH_TIMEOUT(Session.ErrorTrace().contains("Lut file " +
                                                               QFileInfo(Corr + "b.cube").absoluteFilePath() +
                                                               " do not have its INFO file"),
                                 20000);

        // Erase one slot, then all.
        QString const Hash7 = QString::fromUtf8(Ask("7,Lchsn").mid(8, 36));
        // The name was read just before, as it is needed to look for the two files once the slot
        // is empty.
        Ask("7,1Lcera");
        QTRY_COMPARE_WITH_TIMEOUT(Ask("7,Lcval"), QByteArray("Lcval7,0"), 20000);
        QVERIFY(!QFileInfo::exists(Corr + Hash7));
        QVERIFY(!QFileInfo::exists(Corr + "INFO_" + Hash7));
        // The library's folder is emptied, never missing: a reader looks
        // meanwhile; the slots read empty once their files are gone.
        DrxTest::Watch Reader([Folder = Corr] { return QFileInfo(Folder).isDir(); });
        Ask("1Lceal");
        QTRY_COMPARE_WITH_TIMEOUT(Ask("0,Lcval"), QByteArray("Lcval0,0"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Ask("1,Lcval"), QByteArray("Lcval1,0"), 20000);
        // The empty list also covers INFO_d.cube, which the start-up scan had left: erasing the
        // library takes files that belong to no slot too.
        QCOMPARE(Files(Corr), QStringList());
        QCOMPARE(Reader.Stop(), 0);
        QVERIFY(QFileInfo(Corr).isDir());
    }
};

DRX_TEST(TestLutDevice)
#include "tst_lut_device.moc"
