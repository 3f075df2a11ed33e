/*
 * Starts the device program on a temporary session folder, sends it QVP commands and compares its
 * answers with the files and links it leaves on disk. The small functions at the top each wrap one
 * exchange: a read of one numbered value, or a request followed up to its final status. The first
 * two tests share one session and must run in their declared order, since the second restarts the
 * device on the library the first one filled. The third test builds its own full library by hand
 * before it starts a device. The QVP replies and the files are checked side by side, because a
 * number's values and its stored files must change together.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "frame_fixture.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>

namespace
{
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";
QString const LINKS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillLibraryThumbnails/";
// Names such as "up/photo.png" in an import request are relative to QV_APPS/webapp-bundle, so a
// file written to this folder is named "up/..." on the wire.
QString const UP = "QV_APPS/webapp-bundle/up/";

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

// Value of an indexed QVP read: "SLval1,1" for ("1,SLval", "SLval") gives "1".
QByteArray Indexed(DrxTest::Device &D, int N, QByteArray const &Code)
{
    QByteArray const Line = D.Ask(QByteArray::number(N) + "," + Code, Code);
    QByteArray const Prefix = Code + QByteArray::number(N) + ",";
    return Line.startsWith(Prefix) ? Line.mid(Prefix.size()) : "<" + Line + ">";
}

// Waits for the end of a request: the first value of Code other than 1
// ("IN_TRANSITION"); "" on time-out.
QByteArray Final(DrxTest::Device &D, QByteArray const &Code)
{
    for (;;)
    {
        QByteArray const Line = D.WaitLine(Code, 20000);
        if (Line.isEmpty() || Line != Code + "1")
            return Line.mid(Code.size());
    }
}

// The name has to be sent before the request, because SIreq starts the import with whatever name
// is set at that moment. Request 1 takes a free number; request 2 replaces the still at the number
// set with SIsln.
QByteArray Import(DrxTest::Device &D, QString const &Name, int Request = 1)
{
    D.Send("\"" + Name.toUtf8() + "\"SInam");
    D.Send(QByteArray::number(Request) + "SIreq");
    return Final(D, "SIsta");
}

// Path and number are set first and SEreq then starts the export. Request 1 keeps files that are
// already there and numbers the copy; request 2 overwrites.
QByteArray Export(DrxTest::Device &D, QString const &Path, int Number, int Request)
{
    D.Send("\"" + Path.toUtf8() + "\"SEpat");
    D.Send(QByteArray::number(Number) + "SEnum");
    D.Send(QByteArray::number(Request) + "SEreq");
    return Final(D, "SEsta");
}

// A PNG padded with trailing bytes to exactly Size bytes; readers stop at its end chunk.
void PaddedPicture(QString const &Path, qint64 Size)
{
    QVERIFY(FrameTest::WritePicture(Path, QSize(64, 48)));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::ReadWrite));
    QVERIFY(File.resize(Size));
}

// Resolves just the session folder and appends the rest as text, so the path may name a file that
// does not exist. Link targets are compared as text, and they would differ if the temporary folder
// were itself reached through a link.
QString Canonical(DrxTest::Session const &S, QString const &Relative)
{
    return QDir(S.Path()).canonicalPath() + "/" + Relative;
}

// Gives an empty string when the entry is missing or is not a link, so comparing it with a real
// path also proves that the link exists.
QString Link(DrxTest::Session const &S, int N)
{
    return QFile::symLinkTarget(S.FilePath(LINKS + QString::number(N) + ".png"));
}

// A missing folder gives an empty list too, so an empty result does not prove that the folder is
// there.
QStringList Files(DrxTest::Session const &S, QString const &Folder)
{
    return QDir(S.FilePath(Folder)).entryList(QDir::Files);
}
}

// The real draxim on temporary sessions, driven over QVP: the library made at
// a fresh start, an import with its files, the import limits, the refused
// sources, exports, a restart, removals, and the start-up scan's repairs.
class TestLibraryDevice : public QObject
{
    Q_OBJECT
    DrxTest::Session *Kept = nullptr;
    // The stored name of the first imported still, without its quotes. The first test sets it and
    // the second uses it to find the same files after the restart.
    QString Stored;

private slots:
    // Runs after the last test even when one has failed, so the shared session is released here
    // and not at the end of the second test. Deleting a null pointer is harmless if the first test
    // never made one.
    void cleanupTestCase()
    {
        delete Kept;
        Kept = nullptr;
    }

    void freshStartImportLimitsAndExports()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        // Kept on the heap because the folder has to outlive this test: the next one starts a
        // second device on it.
        Kept = new DrxTest::Session(DrxTest::Session::NO_CARDS);
        DrxTest::Session &S = *Kept;
        QTemporaryDir Outside;
        QVERIFY(FrameTest::WritePicture(Outside.filePath("outside.png"), QSize(64, 64)));
        QVERIFY(FrameTest::WritePicture(S.FilePath(UP + "photo.png"), QSize(1920, 1080)));
        // Read before the import, since a successful import deletes the uploaded file.
        qint64 const PhotoSize = QFileInfo(S.FilePath(UP + "photo.png")).size();

        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        // A second, silent client. It collects what the device sends to clients that did not ask,
        // and is evaluated at the end of the test.
        QTcpSocket Other;
        Other.connectToHost(QHostAddress::LocalHost, S.QvpPort);
        QVERIFY(Other.waitForConnected(5000));

        // Fresh start: the folders, the black picture and 200 links to it.
        for (QString const &Folder : {LIB, ICONS, LINKS})
            QVERIFY2(QFileInfo(S.FilePath(Folder)).isDir(), qPrintable(Folder));
        QImage const Black(S.FilePath("QV_USER_LIB/Frame/NO_FRAME.png"));
        QCOMPARE(Black.size(), QSize(256, 256));
        QCOMPARE(Black.format(), QImage::Format_ARGB32);
        for (int Y = 0; Y < 256; ++Y)
            for (int X = 0; X < 256; ++X)
                QCOMPARE(Black.pixel(X, Y), qRgba(0, 0, 0, 255));
        for (int N = 1; N <= 200; ++N)
        {
            // SLsup is 1 for a number linked once since the start. Each later change of the link
            // raises it, which the checks below and after the restart rely on.
            QCOMPARE(Link(S, N), Canonical(S, "QV_USER_LIB/Frame/NO_FRAME.png"));
            QCOMPARE(Indexed(D, N, "SLsup"), QByteArray("1"));
        }

        // An import and everything it writes.
        D.Send("\"up/photo.png\"SInam");
        D.Send("1SIreq");
        // Waits for both values by hand to prove that the request passes through 1 before it ends
        // with 2; Final() would skip the first one silently.
        QCOMPARE(D.WaitLine("SIsta"), QByteArray("SIsta1"));
        QCOMPARE(D.WaitLine("SIsta", 20000), QByteArray("SIsta2"));
        QCOMPARE(Indexed(D, 1, "SLval"), QByteArray("1"));
        QByteArray const Hash = Indexed(D, 1, "SLhsn");
        // The stored name is a lower-case UUID in quotes and has no extension, so nothing in it
        // tells the picture's format or original name.
        QVERIFY2(QRegularExpression("^\"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\"$")
                     .match(QString::fromLatin1(Hash))
                     .hasMatch(),
                 Hash.constData());
        Stored = QString::fromLatin1(Hash.mid(1, Hash.size() - 2));
        QCOMPARE(Indexed(D, 1, "SLfil"), QByteArray("\"photo.png\""));
        QCOMPARE(Indexed(D, 1, "SLiwd"), QByteArray("1920"));
        QCOMPARE(Indexed(D, 1, "SLihe"), QByteArray("1080"));
        QCOMPARE(Indexed(D, 1, "SLfis"), QByteArray::number(PhotoSize));
        QCOMPARE(Indexed(D, 1, "SLrus"), QByteArray("1"));
        QCOMPARE(Indexed(D, 1, "SLsup"), QByteArray("2"));
        QCOMPARE(Indexed(D, 2, "SLval"), QByteArray("0"));
        QCOMPARE(QFileInfo(S.FilePath(LIB + Stored)).size(), PhotoSize);
        // The raw text is looked at before QSettings opens the file, to pin down the INI layout
        // itself and not just what QSettings can read from it.
        QVERIFY(DrxTest::ReadFile(S.FilePath(LIB + "INFO_" + Stored)).startsWith("[General]\n"));
        {
            QSettings Info(S.FilePath(LIB + "INFO_" + Stored), QSettings::IniFormat);
            QCOMPARE(Info.value("Name").toString(), QString("photo.png"));
            QCOMPARE(Info.value("Slot").toInt(), 1);
        }
        QImageReader Thumbnail(S.FilePath(ICONS + Stored));
        // Needed because the thumbnail's name has no extension; the format has to come from the
        // data.
        Thumbnail.setDecideFormatFromContent(true);
        QCOMPARE(Thumbnail.format(), QByteArray("png"));
        // The longer side becomes 256 and the other keeps the proportion: 1080 * 256 / 1920 = 144.
        QCOMPARE(Thumbnail.size(), QSize(256, 144));
        QCOMPARE(Link(S, 1), Canonical(S, ICONS + Stored));
        QVERIFY(!QFileInfo::exists(S.FilePath(UP + "photo.png")));

        // The import limits; each limit itself passes. Refused files are
        // deleted, except a missing one.
        struct LIMIT
        {
            // Bytes above 0 asks for a small picture padded to that size, a valid Size for a
            // picture of those dimensions, and neither for a text file. Status is the final SIsta
            // value expected.
            char const *Name;
            QSize Size;
            qint64 Bytes;
            QByteArray Status;
        };
        // The rows sit in pairs around each limit: one byte, one row or one column too many, and
        // then the limit itself. For the pixel count, 16384 * 600 passes and 16384 * 601 does not,
        // although width and height are each allowed. The order matters: accepted files take the
        // numbers 2, 3, 4 and 5 in turn, and the checks after the loop read numbers 2 and 5.
        LIMIT const Limits[] = {
            {"big.png", QSize(), 39321601, "5"},
            {"exact.png", QSize(), 39321600, "2"},
            {"text.png", QSize(), 0, "7"},
            {"tall.png", QSize(1, 8193), 0, "8"},
            {"tall-ok.png", QSize(1, 8192), 0, "2"},
            {"wide.png", QSize(16385, 1), 0, "9"},
            {"wide-ok.png", QSize(16384, 1), 0, "2"},
            {"many.png", QSize(16384, 601), 0, "10"},
            {"many-ok.png", QSize(16384, 600), 0, "2"},
        };
        for (LIMIT const &L : Limits)
        {
            QString const Path = S.FilePath(UP + L.Name);
            // The padded file holds a 64 x 48 picture, so the byte count alone can get it refused.
            if (L.Bytes > 0)
                PaddedPicture(Path, L.Bytes);
            else if (L.Size.isValid())
                QVERIFY(FrameTest::WritePicture(Path, L.Size, "PNG", QImage::Format_Grayscale8));
            else
                DrxTest::WriteFile(Path, "plain text with a picture's extension\n");
            // QVERIFY2 is used instead of QCOMPARE so that a failure names the row.
            QVERIFY2(Import(D, QString("up/") + L.Name) == L.Status, L.Name);
            QVERIFY2(!QFileInfo::exists(Path), L.Name);
        }
        QCOMPARE(Import(D, "up/missing.png"), QByteArray("4"));
        // Number 5 is many-ok.png, the fourth accepted row after the photo in number 1.
        QCOMPARE(Indexed(D, 5, "SLval"), QByteArray("1"));
        QCOMPARE(Indexed(D, 5, "SLiwd"), QByteArray("16384"));
        QCOMPARE(Indexed(D, 5, "SLrus"), QByteArray("4"));
        QCOMPARE(Indexed(D, 2, "SLfis"), QByteArray("39321600"));

        // Sources outside the web application's or the session's folder are
        // refused and never deleted.
        QCOMPARE(Import(D, "../../settings.ini"), QByteArray("4"));
        QVERIFY(QFileInfo::exists(S.FilePath("settings.ini")));
        QCOMPARE(Import(D, Outside.filePath("outside.png")), QByteArray("4"));
        QVERIFY(QFileInfo::exists(Outside.filePath("outside.png")));
        // Exactly two traces: the missing file above got the same status 4 without one, so the
        // trace tells a refused source from an absent one. The trace is waited for, as it need not
        // be readable the moment the answer arrives.
        QVERIFY(DrxTest::WaitFor([&] { return S.ErrorTrace().count(" Refused to import ") == 2; }));
        // Numbers 1 to 5 are taken, so 6 is where a wrongly accepted source would have landed.
        QCOMPARE(Indexed(D, 6, "SLval"), QByteArray("0"));

        // Exports: renamed copies, overwrite, missing folder, empty number.
        QDir().mkpath(S.FilePath("QV_APPS/webapp-bundle/Stills"));
        QCOMPARE(Export(D, "Stills", 1, 1), QByteArray("2"));
        QCOMPARE(D.Ask("SEnam", "SEnam"), QByteArray("SEnam\"photo.png\""));
        QCOMPARE(Export(D, "Stills", 1, 1), QByteArray("2"));
        QCOMPARE(D.Ask("SEnam", "SEnam"), QByteArray("SEnam\"photo(1).png\""));
        QCOMPARE(Export(D, "Stills", 1, 1), QByteArray("2"));
        QCOMPARE(D.Ask("SEnam", "SEnam"), QByteArray("SEnam\"photo(2).png\""));
        // Different content makes the overwrite visible: the comparison with the library's picture
        // would fail if request 2 had left the file alone.
        DrxTest::WriteFile(S.FilePath("QV_APPS/webapp-bundle/Stills/photo.png"), "stale");
        QCOMPARE(Export(D, "Stills", 1, 2), QByteArray("2"));
        QCOMPARE(D.Ask("SEnam", "SEnam"), QByteArray("SEnam\"photo.png\""));
        QByteArray const Picture = DrxTest::ReadFile(S.FilePath(LIB + Stored));
        for (char const *Name : {"photo.png", "photo(1).png", "photo(2).png"})
            QVERIFY2(DrxTest::ReadFile(S.FilePath(QString("QV_APPS/webapp-bundle/Stills/") + Name)) == Picture, Name);
        // Four successful exports leave three files, because the last one replaced photo.png.
        QCOMPARE(Files(S, "QV_APPS/webapp-bundle/Stills").size(), 3);
        QCOMPARE(Export(D, "NoSuchFolder", 1, 1), QByteArray("4"));
        // Number 150 holds no still, which gives 3, while a folder that cannot be used gives 4.
        QCOMPARE(Export(D, "Stills", 150, 1), QByteArray("3"));
        // The answers went to the requesting client only.
        D.Collect(200);
        QByteArray Seen;
        // Reads until the second client has been quiet for 200 ms. The two positive checks that
        // follow prove that it really was listening, without which the missing SEsta and SEnam
        // would mean nothing.
        while (Other.waitForReadyRead(200))
            Seen += Other.readAll();
        Seen += Other.readAll();
        QVERIFY2(Seen.contains("SEpat\"Stills\""), Seen.right(300).constData());
        QVERIFY(Seen.contains("SIsta2"));
        QVERIFY(!Seen.contains("SEsta"));
        QVERIFY(!Seen.contains("SEnam"));

        QCOMPARE(D.Shutdown(2), 0);
    }

    void restartKeepsTheLibraryAndRemovals()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        // Fails at once when this test is run without the first one, whose session and stored name
        // it needs.
        QVERIFY(Kept != nullptr && !Stored.isEmpty());
        DrxTest::Session &S = *Kept;
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        // The file was never made, so 4 is the normal answer. What counts is when it arrives:
        // requests wait for the start-up scan, so after this line the values read below are those
        // the scan has set.
        QCOMPARE(Import(D, "up/none.png"), QByteArray("4")); // queued behind the scan
        QCOMPARE(Indexed(D, 1, "SLval"), QByteArray("1"));
        QCOMPARE(Indexed(D, 1, "SLhsn"), "\"" + Stored.toLatin1() + "\"");
        QCOMPARE(Indexed(D, 1, "SLfil"), QByteArray("\"photo.png\""));
        QCOMPARE(Indexed(D, 1, "SLiwd"), QByteArray("1920"));
        QCOMPARE(Indexed(D, 1, "SLihe"), QByteArray("1080"));
        QCOMPARE(Indexed(D, 1, "SLfis"), QByteArray::number(QFileInfo(S.FilePath(LIB + Stored)).size()));
        QCOMPARE(Indexed(D, 1, "SLrus"), QByteArray("1"));
        // Counted afresh since the restart: 1 for the link to the black picture, 2 for the link
        // the scan made to the thumbnail. Number 6 holds nothing and stays at 1.
        QCOMPARE(Indexed(D, 1, "SLsup"), QByteArray("2"));
        QCOMPARE(Indexed(D, 6, "SLsup"), QByteArray("1"));
        QCOMPARE(Link(S, 1), Canonical(S, ICONS + Stored));
        for (int N = 2; N <= 5; ++N)
            QCOMPARE(Indexed(D, N, "SLval"), QByteArray("1"));

        // One still removed.
        D.Send("1,1SLera");
        QVERIFY(!D.WaitLine("SLval1,0").isEmpty());
        // The third link change since the start: black picture, thumbnail, black picture again.
        QCOMPARE(Indexed(D, 1, "SLsup"), QByteArray("3"));
        QCOMPARE(Link(S, 1), Canonical(S, "QV_USER_LIB/Frame/NO_FRAME.png"));
        QVERIFY(!QFileInfo::exists(S.FilePath(LIB + Stored)));
        QVERIFY(!QFileInfo::exists(S.FilePath(LIB + "INFO_" + Stored)));
        QVERIFY(!QFileInfo::exists(S.FilePath(ICONS + Stored)));
        // The stored name stays readable after its files are gone, so SLval and not SLhsn tells
        // whether a number holds a still.
        QCOMPARE(Indexed(D, 1, "SLhsn"), "\"" + Stored.toLatin1() + "\"");
        // Four stills are left, each with a picture and an INFO file: 4 * 2 = 8.
        QCOMPARE(Files(S, LIB).size(), 8);

        // All removed; a later request runs once the removal has ended.
        D.Send("1SLeal");
        // Number 3 is empty by then, hence status 3. The same request sent before the removal had
        // ended would still have found a picture.
        QCOMPARE(Export(D, "", 3, 1), QByteArray("3"));
        for (int N = 1; N <= 5; ++N)
            QCOMPARE(Indexed(D, N, "SLval"), QByteArray("0"));
        QVERIFY(Files(S, LIB).isEmpty());
        QVERIFY(Files(S, ICONS).isEmpty());
        // Number 3 was linked at the start, by the scan and by the removal, which makes 3. Number
        // 150 never held a still, but removing all links every number again, which makes 2.
        QCOMPARE(Indexed(D, 3, "SLsup"), QByteArray("3"));
        QCOMPARE(Indexed(D, 150, "SLsup"), QByteArray("2"));
        for (int N = 1; N <= 200; ++N)
            QCOMPARE(Link(S, N), Canonical(S, "QV_USER_LIB/Frame/NO_FRAME.png"));
        QCOMPARE(D.Shutdown(2), 0);
    }

    // A full library with damaged entries: the scan repairs and traces them,
    // and an automatic import finds no number.
    void scanRepairsAndFullLibrary()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session S(DrxTest::Session::NO_CARDS);
        // An invalid Slot or WithName = false leaves that key out of the INFO file, which is how
        // the damaged entries are made. The file is on disk when the lambda returns, because the
        // QSettings destructor writes it; the device must not start before that.
        auto Still = [&S](QString const &Name, QVariant const &Slot, bool WithName = true) {
            QVERIFY(FrameTest::WritePicture(S.FilePath(LIB + Name), QSize(32, 18)));
            QSettings Info(S.FilePath(LIB + "INFO_" + Name), QSettings::IniFormat);
            if (WithName)
                Info.setValue("Name", Name + ".png");
            if (Slot.isValid())
                Info.setValue("Slot", Slot);
        };
        // Fills every number with a sound still and no thumbnail. The names are padded to three
        // digits, so number 7 is "ok007".
        for (int N = 1; N <= 200; ++N)
            Still(QString("ok%1").arg(N, 3, 10, QChar('0')), N);
        // A picture without an INFO file, but with a thumbnail: the scan has to delete both.
        QVERIFY(FrameTest::WritePicture(S.FilePath(LIB + "noinfo"), QSize(32, 18)));
        DrxTest::WriteFile(S.FilePath(ICONS + "noinfo"), "its thumbnail");
        Still("slot0", 0);
        DrxTest::WriteFile(S.FilePath(ICONS + "slot0"), "its thumbnail");
        // 0 and 201 lie just outside the range 1 to 200, one entry has no number, one has no name
        // although its number is valid, and one has text where a number belongs.
        Still("slot201", 201);
        Still("noslot", QVariant());
        Still("noname", 7, false);
        Still("notanumber", "seven");

        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(Import(D, "up/none.png"), QByteArray("4")); // queued behind the scan
        // The traces contain a source line number that changes with any edit, so it is matched as
        // digits. Everything else is escaped, as the brackets and the dots in paths have a meaning
        // in a regular expression.
        QString const Prefix = "FRAME_LIBRARY/FRAME_ClassLibraryStorageManager StartupInit() Line ";
        QList<QRegularExpression> Expected{QRegularExpression(QRegularExpression::escape(Prefix) + "\\d+ Frame file " +
                                                              QRegularExpression::escape(Canonical(S, LIB + "noinfo")) +
                                                              " do not have its INFO file\n")};
        QStringList const Corrupted{"slot0", "slot201", "noslot", "noname", "notanumber"};
        for (QString const &Name : Corrupted)
            Expected << QRegularExpression(QRegularExpression::escape(Prefix) + "\\d+ Frame file " +
                                           QRegularExpression::escape(Canonical(S, LIB + Name)) +
                                           " has a corrupted INFO file\n");
        QString Errors;
        bool const AllTraced = DrxTest::WaitFor([&] {
            // The whole trace is read again at each attempt and kept outside the lambda, so that a
            // failure can print its last 3000 characters.
            Errors = S.ErrorTrace();
            for (QRegularExpression const &Line : Expected)
                if (!Line.match(Errors).hasMatch())
                    return false;
            return true;
        });
        QVERIFY2(AllTraced, qPrintable(Errors.right(3000)));
        for (QString const &Name : Corrupted)
        {
            QVERIFY(!QFileInfo::exists(S.FilePath(LIB + Name)));
            QVERIFY(!QFileInfo::exists(S.FilePath(LIB + "INFO_" + Name)));
        }
        // Some of the damaged entries have no thumbnail. Removing them must not count the missing
        // file as a failure.
        QVERIFY(!Errors.contains("Failed to remove"));
        QVERIFY(!QFileInfo::exists(S.FilePath(LIB + "noinfo")));
        QVERIFY(!QFileInfo::exists(S.FilePath(ICONS + "noinfo")));
        QVERIFY(!QFileInfo::exists(S.FilePath(ICONS + "slot0")));
        QCOMPARE(Files(S, LIB).size(), 400);
        // None of the 200 sound stills had a thumbnail, so the scan made each of these.
        QCOMPARE(Files(S, ICONS).size(), 200);
        QCOMPARE(Indexed(D, 7, "SLfil"), QByteArray("\"ok007.png\""));
        QCOMPARE(Indexed(D, 200, "SLval"), QByteArray("1"));
        QCOMPARE(Indexed(D, 200, "SLsup"), QByteArray("2"));
        QCOMPARE(Link(S, 200), Canonical(S, ICONS + "ok200"));
        // Small pictures are enlarged as well: 32 x 18 times 8 is 256 x 144.
        QCOMPARE(QImage(S.FilePath(ICONS + "ok200")).size(), QSize(256, 144));

        // 200 stills: an automatic import finds no number, a replacing one goes on.
        QVERIFY(FrameTest::WritePicture(S.FilePath(UP + "extra.png"), QSize(64, 64)));
        QCOMPARE(Import(D, "up/extra.png"), QByteArray("3"));
        QVERIFY(!QFileInfo::exists(S.FilePath(UP + "extra.png")));
        // Written again because the refused import above deleted the upload.
        QVERIFY(FrameTest::WritePicture(S.FilePath(UP + "extra.png"), QSize(64, 64)));
        D.Send("200SIsln");
        QCOMPARE(Import(D, "up/extra.png", 2), QByteArray("2"));
        QCOMPARE(Indexed(D, 200, "SLfil"), QByteArray("\"extra.png\""));
        QVERIFY(!QFileInfo::exists(S.FilePath(LIB + "ok200")));
        // Still 200 pictures and 200 INFO files: the replacement took the old pair away and added
        // a new one.
        QCOMPARE(Files(S, LIB).size(), 400);
        QCOMPARE(D.Shutdown(2), 0);
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header.
DRX_TEST(TestLibraryDevice)
#include "tst_library_device.moc"
