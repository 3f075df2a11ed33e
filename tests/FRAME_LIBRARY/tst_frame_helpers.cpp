/*
 * Exercises the free functions that make thumbnails, place links to them, work out crops and
 * aspect sizes, and rate a frame by size and refresh. For a table-driven test Qt Test calls the
 * matching _data function first, then runs init() and the test body once per row. Files and links
 * are made under one temporary folder shared by the whole run, so tests overwrite or remove what
 * an earlier row left. Two process-wide settings, the retry sleep and the working folder, are
 * changed by some tests and must be put back for those that follow.
 */
#include "drxtest.h"

#include "drxdevice.h"
#include "frame_fixture.h"

#include "FRAME_LIBRARY/FRAME_BlackThumbnail.h"
#include "FRAME_LIBRARY/FRAME_Helpers.h"

#include <QDateTime>
#include <QImageReader>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Counts calls across the whole process, so a test sets it to 0 before it installs CountingSleep.
int SleepCalls = 0;
// Stands in for the real wait between open attempts, so 20 retries of 50 ms do not cost the test a
// second. A failing QCOMPARE returns at once, so a wait of another length is reported and not
// counted.
void CountingSleep(int Milliseconds)
{
    QCOMPARE(Milliseconds, 50);
    ++SleepCalls;
}

// Gives a null image when reading fails. Its size is 0x0, so the size comparisons of the callers
// fail too and no separate check is needed.
QImage ReadBack(QString const &Path)
{
    QImageReader Reader(Path);
    // Without this the reader would go by the suffix first, and thumb.jpg holds PNG data.
    Reader.setDecideFormatFromContent(true);
    return Reader.read();
}

// Names the format found in the bytes, in the lower case form Qt uses, hence "png" in the
// comparison against rows that say "PNG".
QByteArray FormatOf(QString const &Path)
{
    QImageReader Reader(Path);
    Reader.setDecideFormatFromContent(true);
    return Reader.format();
}
}

// The stateless thumbnail, link, crop, aspect and capability helpers.
class TestFrameHelpers : public QObject
{
    Q_OBJECT
    QTemporaryDir Dir;

    // Absolute path below the temporary folder. Nothing is created, so it also serves for names
    // that must not exist.
    QString Path(QString const &Name) const { return Dir.filePath(Name); }

private slots:
    // A failed check here makes Qt Test skip every test of the class, which is wanted when there
    // is no folder to write to.
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        FrameTest::StartTraces();
    }
    // Runs before each data row, not just before each test. Reading the messages moves the trace
    // position on, so the exact error counts below hold whatever earlier rows have written.
    void init()
    {
        FrameTest::TakeErrors();
        FrameTest::TakeInfos();
    }

    // Whole-picture thumbnails: longer side 256, PNG whatever the name, the
    // source format found from its content (stored pictures have no extension).
    void wholeThumbnail_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("thumbnail");
        QTest::newRow("1920x1080 png") << QSize(1920, 1080) << QByteArray("PNG") << QSize(256, 144);
        QTest::newRow("1920x1080 jpeg") << QSize(1920, 1080) << QByteArray("JPEG") << QSize(256, 144);
        QTest::newRow("1080x1920 tiff") << QSize(1080, 1920) << QByteArray("TIFF") << QSize(144, 256);
        // 1000 * 256 / 3000 is 85.3, and 85 columns are expected.
        QTest::newRow("1000x3000") << QSize(1000, 3000) << QByteArray("PNG") << QSize(85, 256);
        QTest::newRow("640x480 bmp") << QSize(640, 480) << QByteArray("BMP") << QSize(256, 192);
        QTest::newRow("500x500") << QSize(500, 500) << QByteArray("PNG") << QSize(256, 256);
        // Scaling goes both ways: 100 wide becomes 256, and 50 high becomes 128.
        QTest::newRow("small 100x50 grows") << QSize(100, 50) << QByteArray("PNG") << QSize(256, 128);
        // 1 * 256 / 8192 is about 0.03, which would leave no column at all. The short side must
        // stop at 1, or the thumbnail would be an empty picture.
        QTest::newRow("1x8192 keeps one column") << QSize(1, 8192) << QByteArray("PNG") << QSize(1, 256);
        QTest::newRow("16384x1 keeps one line") << QSize(16384, 1) << QByteArray("PNG") << QSize(256, 1);
    }
    void wholeThumbnail()
    {
        QFETCH(QSize, source);
        QFETCH(QByteArray, format);
        QFETCH(QSize, thumbnail);
        // The row's tag becomes the file name, so "1920x1080 png" is stored as
        // source-1920x1080_png. There is no suffix for a reader to go by.
        QString const Source = Path("source-" + QString(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(FrameTest::WritePicture(Source, source, format.constData()));
        // The same name serves every row, so from the second row on an existing thumbnail has to
        // be overwritten. The suffix is wrong on purpose: the content must still be PNG.
        QString const Thumbnail = Path("thumb.jpg");
        QVERIFY(FrameHlp_CreateThumbnail(QFileInfo(Source), Thumbnail));
        QCOMPARE(FormatOf(Thumbnail), QByteArray("png"));
        QCOMPARE(ReadBack(Thumbnail).size(), thumbnail);
        // The size worked out before reading has to agree with the size of the stored picture, so
        // both are held against the same expected value.
        QCOMPARE(FrameHlp_Detail::ThumbnailReadingSize(source), thumbnail);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
    }

    // Covers the two ends of the work: a source that cannot be decoded and a thumbnail that cannot
    // be saved. Each has to return false and write exactly one error.
    void thumbnailOfUnreadableFile()
    {
        QString const Source = Path("notapicture.png");
        DrxTest::WriteFile(Source, "just text, not a picture\n");
        QString const Thumbnail = Path("never");
        QVERIFY(!FrameHlp_CreateThumbnail(QFileInfo(Source), Thumbnail));
        QVERIFY(!QFileInfo::exists(Thumbnail));
        // Also uses up the first error, so the count after the second failure starts from nothing.
        QCOMPARE(FrameTest::TakeErrors().size(), 1);
        // The folder of the thumbnail is missing: the save fails.
        QVERIFY(FrameTest::WritePicture(Source, QSize(64, 64)));
        // The source is a real picture by now, which leaves the missing folder as the only reason
        // to fail. The helper is expected not to create it.
        QVERIFY(!FrameHlp_CreateThumbnail(QFileInfo(Source), Path("missing/folder/thumb")));
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        // Only the start and the end of the message are compared. The number after "Line " moves
        // whenever the helper's source is edited.
        QVERIFY2(Errors.first().startsWith("FRAME_LIBRARY/FRAME_Helpers FrameHlp_CreateThumbnail() Line "),
                 qPrintable(Errors.first()));
        QVERIFY(Errors.first().endsWith(" Thumbnail " + Path("missing/folder/thumb") + " wasn't created"));
    }

    // A written thumbnail that never opens is given up after 20 attempts.
    void openRetryGivesUp()
    {
        FrameHlp_Detail::SetRetrySleep(CountingSleep);
        SleepCalls = 0;
        QFile Folder(Dir.path()); // a folder never opens as a file
        // Each failed attempt must give one info message and one sleep, the last attempt included,
        // which is why both counts below are 20. The single error comes after them.
        QVERIFY(!FrameHlp_Detail::OpenWrittenThumbnail(Folder, "FrameHlp_CreateThumbnail"));
        // The hook outlives this test, so it is taken out as soon as the call returns and later
        // thumbnails do not go through the counter.
        FrameHlp_Detail::SetRetrySleep(nullptr);
        QCOMPARE(SleepCalls, 20);
        QStringList const Infos = FrameTest::TakeInfos();
        QCOMPARE(Infos.size(), 20);
        QVERIFY(Infos.first().endsWith(" Cannot open thumbnail, go to sleep and retry"));
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().endsWith(" Thumbnail " + Dir.path() + " cannot be opened"));
        // A readable file opens at once, without sleeping.
        SleepCalls = 0;
        // Installed again so that the count of 0 really shows that no sleep was asked for.
        FrameHlp_Detail::SetRetrySleep(CountingSleep);
        DrxTest::WriteFile(Path("readable"), "x");
        QFile Readable(Path("readable"));
        QVERIFY(FrameHlp_Detail::OpenWrittenThumbnail(Readable, "FrameHlp_CreateThumbnail"));
        FrameHlp_Detail::SetRetrySleep(nullptr);
        QCOMPARE(SleepCalls, 0);
    }

    void croppedThumbnail_data()
    {
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected");
        // With the output equal to the crop, the usual limit of 256 on the longer side applies:
        // 540 * 256 / 960 is 144.
        QTest::newRow("output equals crop: no rescale") << QRect(0, 0, 960, 540) << QSize(960, 540) << QSize(256, 144);
        // QSize(-1, -1) is how a caller says that it has no output size. The 400x800 crop then
        // shrinks to 128x256.
        QTest::newRow("invalid output: no rescale") << QRect(100, 100, 400, 800) << QSize(-1, -1) << QSize(128, 256);
        // A valid size that differs from the crop is taken as it is, even above 256. The 4:3 crop
        // is stretched to 464x261, the size the aspect helper gives for 16:9 at a height of 256.
        QTest::newRow("16_9 corrected size") << QRect(0, 0, 400, 300) << QSize(464, 261) << QSize(464, 261);
    }
    void croppedThumbnail()
    {
        QFETCH(QRect, crop);
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        QString const Source = Path("crop-source");
        QVERIFY(FrameTest::WritePicture(Source, QSize(1920, 1080)));
        int Done = 0;
        // The callback has to run once on success; the next test shows that it stays silent on
        // failure.
        QVERIFY(FrameHlp_CreateCropedThumbnail(QFileInfo(Source), Path("crop-thumb"), crop, size, [&Done] { ++Done; }));
        QCOMPARE(Done, 1);
        QCOMPARE(ReadBack(Path("crop-thumb")).size(), expected);
    }

    // When the source cannot be read, the earlier thumbnail has to go as well, otherwise it would
    // still show a picture that no longer matches its source.
    void croppedThumbnailOfUnreadableFileRemovesTheOldOne()
    {
        DrxTest::WriteFile(Path("bad-source"), "nothing");
        DrxTest::WriteFile(Path("old-thumb"), "an earlier thumbnail");
        int Done = 0;
        QVERIFY(!FrameHlp_CreateCropedThumbnail(QFileInfo(Path("bad-source")), Path("old-thumb"), QRect(0, 0, 10, 10),
                                                QSize(-1, -1), [&Done] { ++Done; }));
        QCOMPARE(Done, 0);
        QVERIFY(!QFileInfo::exists(Path("old-thumb")));
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY(Errors.first().contains(" Thumbnail " + Path("old-thumb") + " failed to read: "));
    }

    // The file must have an alpha channel and yet be opaque black at each of its 65536 pixels. An
    // earlier file of the same name is replaced, and a missing folder makes the call return false.
    void blackPicture()
    {
        DrxTest::WriteFile(Path("black.png"), "an earlier file");
        QVERIFY(FrameHlp_GenerateBlackThumbnail(Path("black.png")));
        // Loaded from disk, so the checks see what was stored and not the image held in memory.
        QImage const Black(Path("black.png"));
        QCOMPARE(Black.size(), QSize(256, 256));
        QVERIFY(Black.hasAlphaChannel());
        for (int Y = 0; Y < 256; ++Y)
            for (int X = 0; X < 256; ++X)
                QCOMPARE(Black.pixel(X, Y), qRgba(0, 0, 0, 255));
        QVERIFY(!FrameHlp_GenerateBlackThumbnail(Path("missing/black.png")));
    }

    // The placeholder's bytes are those the encoder writes; a file that holds
    // them is left untouched, any other content is replaced.
    void blackPictureBytes_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no file
        QTest::addColumn<bool>("kept");
        QByteArray const Png = FrameHlp_BlackThumbnailPng();
        // QByteArray copies on write, so changing Flipped leaves Png intact for the rows below.
        QByteArray Flipped = Png;
        // Flips the lowest bit of the middle byte. The length stays the same, so a comparison by
        // size or by the first bytes alone would wrongly keep the file.
        Flipped[Flipped.size() / 2] = char(Flipped.at(Flipped.size() / 2) ^ 0x01);
        QTest::newRow("no file") << QByteArray() << false;
        QTest::newRow("same bytes") << Png << true;
        QTest::newRow("one byte differs") << Flipped << false;
        // One byte short: all bytes present agree, so the length has to be compared too.
        QTest::newRow("truncated") << Png.left(Png.size() - 1) << false;
        QTest::newRow("longer") << Png + "x" << false;
    }
    void blackPictureBytes()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, kept);
        QString const File = Path("placeholder.png");
        QFile::remove(File);
        // The age mark that tells a kept file from a rewritten one. A rewrite sets the time to
        // now, about 259200 seconds away from this value.
        QDateTime const Old = QDateTime::currentDateTime().addDays(-3);
        if (!before.isEmpty())
        {
            DrxTest::WriteFile(File, before);
            QFile Stamp(File);
            // ReadWrite does not truncate, so the bytes under test survive. setFileTime needs an
            // open file, and Stamp closes at the end of the block, before the helper looks at it.
            QVERIFY(Stamp.open(QIODevice::ReadWrite));
            QVERIFY(Stamp.setFileTime(Old, QFileDevice::FileModificationTime));
        }
        QVERIFY(FrameHlp_GenerateBlackThumbnail(File));
        // Holds for kept and rewritten files alike: afterwards the content is the placeholder.
        QCOMPARE(DrxTest::ReadFile(File), FrameHlp_BlackThumbnailPng());
        // secsTo counts whole seconds, so a file system that drops the milliseconds still compares
        // as equal. In the row without a file the time is fresh and the result is false, as
        // expected.
        QCOMPARE(QFileInfo(File).lastModified().secsTo(Old) == 0, kept);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
    }
    // The built-in bytes match what Qt writes for the picture in this process.
    void blackPictureBytesMatchTheEncoder()
    {
        // The quality of -1 asks for the encoder's default. Another value could change the
        // compression and with it the bytes compared below.
        QVERIFY(FrameHlp_BlackThumbnailImage().save(Path("encoded.png"), "PNG", -1));
        QByteArray const Written = DrxTest::ReadFile(Path("encoded.png"));
        // Makes sure that a PNG was really written before the two byte arrays are compared.
        QVERIFY(Written.startsWith("\x89PNG"));
        QCOMPARE(FrameHlp_BlackThumbnailPng(), Written);
    }

    // A link that already names the target is kept (same inode); any other
    // link or file is replaced. The callback runs in every case.
    void linkReuse_data()
    {
        QTest::addColumn<QString>("existing"); // "link:<target>", "file" or empty
        QTest::addColumn<bool>("kept");
        QTest::newRow("same target") << "link:" + Path("target.png") << true;
        QTest::newRow("other target") << "link:" + Path("other.png") << false;
        // The stored text begins with the whole wanted path, so a comparison that stops at the
        // length of the wanted one would keep this link.
        QTest::newRow("target as a prefix") << "link:" + Path("target.png.old") << false;
        // Seen from the reuse folder this names reuse/target.png, which is a different place from
        // the wanted file.
        QTest::newRow("relative form of the target") << QString("link:target.png") << false;
        QTest::newRow("plain file") << QString("file") << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void linkReuse()
    {
        QFETCH(QString, existing);
        QFETCH(bool, kept);
        QString const Folder = Dir.path() + "/reuse/";
        // Each row starts from an empty folder, so only the entry it asks for is there.
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        if (existing.startsWith("link:"))
            QVERIFY(QFile::link(existing.mid(5), Folder + "5.png"));
        else if (existing == "file")
            DrxTest::WriteFile(Folder + "5.png", "a file");
        // Gives the number of the entry itself, or -1 when there is none. lstat is needed because
        // stat would follow the link to its target, and target.png need not exist.
        auto Inode = [&Folder] {
            struct stat Info;
            return ::lstat(QFile::encodeName(Folder + "5.png").constData(), &Info) == 0 ? qint64(Info.st_ino) : -1;
        };
        // A hard link keeps the old entry's inode alive, so a new entry cannot
        // get the same number.
        QByteArray const Holder = QFile::encodeName(Dir.path() + "/reuse-holder");
        ::unlink(Holder.constData());
        // In the row "nothing" this is -1. No new link can have that number, so the last
        // comparison gives false, which is what the row expects.
        qint64 const Before = Inode();
        // On Linux link() does not follow a symbolic link, so the holder becomes a second name of
        // the link and not of its target.
        if (Before != -1)
            QCOMPARE(::link(QFile::encodeName(Folder + "5.png").constData(), Holder.constData()), 0);
        int Done = 0;
        QVERIFY(FrameHlp_CreateLinkOfThumbnail(Path("target.png"), "5.png", Folder, [&Done] { ++Done; }));
        QCOMPARE(Done, 1);
        QCOMPARE(QFileInfo(Folder + "5.png").symLinkTarget(), Path("target.png"));
        // An equal number means that the entry was left alone; an unequal one means that it was
        // removed and made again.
        QCOMPARE(Inode() == Before, kept);
        ::unlink(Holder.constData());
    }

    void links()
    {
        QString const Folder = Dir.path() + "/links/";
        QDir().mkpath(Folder);
        int Done = 0;
        // The target does not exist. A link may be made before its picture is there, so the helper
        // must not insist on finding it.
        QVERIFY(FrameHlp_CreateLinkOfThumbnail("/nowhere/first.png", "1.png", Folder, [&Done] { ++Done; }));
        QCOMPARE(QFile::symLinkTarget(Folder + "1.png"), QString("/nowhere/first.png"));
        // Over an existing link, and over a plain file.
        QVERIFY(FrameHlp_CreateLinkOfThumbnail(Path("second.png"), "1.png", Folder, [&Done] { ++Done; }));
        QCOMPARE(QFile::symLinkTarget(Folder + "1.png"), Path("second.png"));
        DrxTest::WriteFile(Folder + "2.png", "a file");
        QVERIFY(FrameHlp_CreateLinkOfThumbnail(Path("second.png"), "2.png", Folder, [&Done] { ++Done; }));
        // Asks about the entry itself, as a plain file left in place would also exist under this
        // name.
        QVERIFY(QFileInfo(Folder + "2.png").isSymLink());
        QCOMPARE(Done, 3);
        // No folder: no link, no callback, no trace.
        QVERIFY(
            !FrameHlp_CreateLinkOfThumbnail(Path("second.png"), "1.png", Dir.path() + "/none/", [&Done] { ++Done; }));
        QCOMPARE(Done, 3);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
    }

    // A thumbnail link of the session (the working folder) to a picture of it
    // is relative: the session moved or copied whole keeps its pictures. The
    // way is the system's (from the link folder's real place); a picture
    // outside the session, or given relative, is linked as given.
    void sessionLinksAreRelative_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        // The link folder lies six levels below the session: QV_APPS, webapp-bundle, dist,
        // storage, tmp_ram and Thumbs. That is why the stored text climbs six times before it goes
        // down again.
        QTest::newRow("picture of the session") << "@/QV_USER_LIB/Frame/NO_FRAME.png"
                                                << "../../../../../../QV_USER_LIB/Frame/NO_FRAME.png";
        // The dots are resolved before the way is worked out, so this gives the same text as the
        // row above.
        QTest::newRow("spelt with dots") << "@/QV_APPS/../QV_USER_LIB/./Frame/NO_FRAME.png"
                                         << "../../../../../../QV_USER_LIB/Frame/NO_FRAME.png";
        QTest::newRow("not there yet") << "@/QV_USER_LIB/Frame/later.png"
                                       << "../../../../../../QV_USER_LIB/Frame/later.png";
        // Picture and link share a folder, so nothing is left of the way but the name.
        QTest::newRow("beside the link") << "@/QV_APPS/webapp-bundle/dist/storage/tmp_ram/Thumbs/2.png"
                                         << "2.png";
        QTest::newRow("outside the session") << "/nowhere/first.png"
                                             << "/nowhere/first.png";
        QTest::newRow("given relative") << "../NO_FRAME.png"
                                        << "../NO_FRAME.png";
    }

    void sessionLinksAreRelative()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        // Each row gets its own place, because a row may rename its session folder.
        QTemporaryDir Place(Dir.filePath("moves-XXXXXX"));
        QString const Session = Place.filePath("session");
        QString const Links = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/Thumbs/";
        QVERIFY(QDir().mkpath(Session + "/" + Links));
        DrxTest::WriteFile(Session + "/QV_USER_LIB/Frame/NO_FRAME.png", "black");
        DrxTest::WriteFile(Session + "/" + Links + "2.png", "two");
        // The working folder belongs to the whole process. It is put back before the results are
        // checked, since a failing check leaves the function at once and would strand later tests
        // in the session.
        QString const Before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Session));
        // "@" stands for the session. It is filled in after the change of folder, so the target is
        // spelt the way the process itself sees its working folder.
        QString const Wanted = QString(target).replace("@", QDir::currentPath());
        // The folder is given relative to the session, and no callback is passed.
        bool const Made = FrameHlp_CreateLinkOfThumbnail(Wanted, "1.png", Links, nullptr);
        // readlink writes no closing zero and returns the length, or -1 when it fails. Only the
        // first Length bytes are therefore decoded, after the check that Length is above 0.
        QByteArray Stored(4096, '\0');
        ssize_t const Length =
            ::readlink(QFile::encodeName(Links + "1.png").constData(), Stored.data(), size_t(Stored.size()));
        // Has to be asked while the session is still the working folder, because the link's path
        // is relative.
        bool const Same = FrameHlp_LinkNames(Links + "1.png", Wanted);
        QVERIFY(QDir::setCurrent(Before));
        QVERIFY(Made);
        QVERIFY(Length > 0);
        QCOMPARE(QFile::decodeName(Stored.left(int(Length))), text);
        // Compared as it is made: the same link is kept.
        QVERIFY(Same);
        // Moved whole, it leads to the same picture of the session.
        if (target.startsWith("@") && !target.contains("later"))
        {
            // With an absolute text the link would now lead to the old, vanished path. The row
            // "later" is left out because canonicalFilePath is empty for a missing file, and two
            // empty strings would compare as equal.
            QVERIFY(QDir().rename(Session, Place.filePath("moved")));
            QCOMPARE(QFileInfo(Place.filePath("moved/" + Links + "1.png")).canonicalFilePath(),
                     QFileInfo(QString(target).replace("@", Place.filePath("moved"))).canonicalFilePath());
        }
    }

    // The link folder reached through a link of the session: the way is
    // taken from where it really is.
    void sessionLinkThroughALinkedFolder()
    {
        QTemporaryDir Place(Dir.filePath("through-XXXXXX"));
        QString const Session = Place.filePath("session");
        QVERIFY(QDir().mkpath(Session + "/ram/Thumbs"));
        QVERIFY(QDir().mkpath(Session + "/QV_APPS/storage"));
        // From QV_APPS/storage this climbs two levels to the session and enters ram, so
        // tmp_ram/Thumbs is really ram/Thumbs.
        QVERIFY(QFile::link("../../ram", Session + "/QV_APPS/storage/tmp_ram"));
        DrxTest::WriteFile(Session + "/QV_USER_LIB/NO_FRAME.png", "black");
        QString const Before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Session));
        // By its name the link folder is four levels deep, but it really lies two levels deep.
        // Climbing four times from ram/Thumbs would leave the session, so the way has to start at
        // the real folder.
        bool const Made = FrameHlp_CreateLinkOfThumbnail(QDir::currentPath() + "/QV_USER_LIB/NO_FRAME.png", "1.png",
                                                         "QV_APPS/storage/tmp_ram/Thumbs/", nullptr);
        QVERIFY(QDir::setCurrent(Before));
        QVERIFY(Made);
        // Looks at the link through its real folder, while the next line reads the picture through
        // the linked one. Both have to lead to the same file.
        QCOMPARE(QFile::symLinkTarget(Session + "/ram/Thumbs/1.png"), Session + "/QV_USER_LIB/NO_FRAME.png");
        QCOMPARE(DrxTest::ReadFile(Session + "/QV_APPS/storage/tmp_ram/Thumbs/1.png"), QByteArray("black"));
    }

    // A link is kept only when its stored target is exactly the wanted one:
    // a longer, a shorter or a same-length other target is made again, and a
    // target longer than any short buffer is compared in full.
    void linkTargetComparedInFull_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("wanted");
        // 717 characters in all. The rows using it differ at most in the last character, so a
        // comparison cut short would not notice.
        QString const Long = "/deep/" + QString(700, QChar('a')) + "/target.png";
        QTest::newRow("same") << "/x/target.png"
                              << "/x/target.png";
        QTest::newRow("stored longer") << "/x/target.png.old"
                                       << "/x/target.png";
        QTest::newRow("stored shorter") << "/x/target"
                                        << "/x/target.png";
        // Only the case of one letter differs, so neither the length nor a comparison that ignores
        // case may decide.
        QTest::newRow("same length") << "/x/targeT.png"
                                     << "/x/target.png";
        QTest::newRow("long same") << Long << Long;
        QTest::newRow("long differs at end") << QString(Long).replace(Long.size() - 1, 1, "x") << Long;
        // Ten characters but twelve bytes in UTF-8. A link's length is counted in bytes, so
        // comparing it with a number of characters would remake this link each time.
        QString const Accented = QString::fromUtf8("/x/\xc3\xa9t\xc3\xa9.png");
        QTest::newRow("non ascii") << Accented << Accented;
    }

    // The targets lie outside the working folder, so they are linked as given and the stored text
    // can be compared directly. Whether the link was kept is read from its inode, as in linkReuse.
    void linkTargetComparedInFull()
    {
        QFETCH(QString, stored);
        QFETCH(QString, wanted);
        QString const Folder = Dir.path() + "/exact/";
        QDir().mkpath(Folder);
        QString const Link = Folder + "9.png";
        QFile::remove(Link);
        // Made without the helper, so the old text is exactly what the row says.
        QVERIFY(QFile::link(stored, Link));
        struct stat Info;
        QCOMPARE(::lstat(QFile::encodeName(Link).constData(), &Info), 0);
        ino_t const Before = Info.st_ino;
        // Hold the old inode so a remade link cannot get its number back.
        QByteArray const Holder = QFile::encodeName(Dir.path() + "/exact-holder");
        ::unlink(Holder.constData());
        QCOMPARE(::link(QFile::encodeName(Link).constData(), Holder.constData()), 0);
        int Done = 0;
        QVERIFY(FrameHlp_CreateLinkOfThumbnail(wanted, "9.png", Folder, [&Done] { ++Done; }));
        QCOMPARE(Done, 1);
        // The target has to be right in both cases, kept or remade; only the inode below tells
        // them apart.
        QCOMPARE(QFile::symLinkTarget(Link), QFileInfo(wanted).absoluteFilePath());
        QCOMPARE(::lstat(QFile::encodeName(Link).constData(), &Info), 0);
        QCOMPARE(Info.st_ino == Before, stored == wanted);
        ::unlink(Holder.constData());
    }

    void cropRectangle_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("reference");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QList<int>>("margins"); // left, right, top, bottom
        QTest::addColumn<QRect>("expected");
        // Margins are given in pixels of the reference, here twice the frame, so 100 and 200
        // become 50 and 100. The last column kept is 1920 - 100 - 1 = 1819, as QRect's second
        // corner is part of the rectangle.
        QTest::newRow("half size") << QSize(1920, 1080) << QSize(3840, 2160) << false << QSize()
                                   << QList<int>{100, 200, 0, 0} << QRect(QPoint(50, 0), QPoint(1819, 1079));
        QTest::newRow("same size") << QSize(1920, 1080) << QSize(1920, 1080) << false << QSize()
                                   << QList<int>{10, 20, 30, 40} << QRect(QPoint(10, 30), QPoint(1899, 1039));
        // 1920 on each side halves to 960 + 960, the whole width of the frame. Nothing is left,
        // and the answer is a null rectangle rather than one of negative width.
        QTest::newRow("whole width removed")
            << QSize(1920, 1080) << QSize(3840, 2160) << false << QSize() << QList<int>{1920, 1920, 0, 0} << QRect();
        // The same for the height: 2000 and 160 become 1000 and 80, together 1080.
        QTest::newRow("whole height removed")
            << QSize(1920, 1080) << QSize(3840, 2160) << false << QSize() << QList<int>{0, 0, 2000, 160} << QRect();
        // A reference of 0x0 must not lead to a division by zero. The margins count as frame
        // pixels: 800 - 2 - 1 = 797 and 600 - 4 - 1 = 595.
        QTest::newRow("zero reference: ratio 1") << QSize(800, 600) << QSize(0, 0) << false << QSize()
                                                 << QList<int>{1, 2, 3, 4} << QRect(QPoint(1, 3), QPoint(797, 595));
        // An excess of one pixel over the limit is tolerated and the crop stays at 1000. From two
        // pixels on, as in the next row, it is cut to the limit, starting from the left edge.
        QTest::newRow("limit: one pixel wider kept")
            << QSize(1000, 1000) << QSize(1000, 1000) << true << QSize(999, 1000) << QList<int>{0, 0, 0, 0}
            << QRect(0, 0, 1000, 1000);
        QTest::newRow("limit: two pixels wider cut")
            << QSize(1000, 1000) << QSize(1000, 1000) << true << QSize(998, 1000) << QList<int>{0, 0, 0, 0}
            << QRect(0, 0, 998, 1000);
        // The limit is measured in reference pixels like the margins, so 1920x1080 halves to
        // 960x540.
        QTest::newRow("limit scaled to the frame")
            << QSize(1920, 1080) << QSize(3840, 2160) << true << QSize(1920, 1080) << QList<int>{0, 0, 0, 0}
            << QRect(0, 0, 960, 540);
    }
    void cropRectangle()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, reference);
        QFETCH(bool, limited);
        QFETCH(QSize, limit);
        QFETCH(QList<int>, margins);
        QFETCH(QRect, expected);
        QRect const Got = FrameHlp_ComputeCropedThumbnail(frame, reference, limited, limit, margins[0], margins[1],
                                                          margins[2], margins[3]);
        QCOMPARE(Got, expected);
        if (expected.isNull())
            QVERIFY(Got.isNull());
    }

    void aspectRatio_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("custom");
        QTest::addColumn<QSize>("expected");
        // Mode 0 returns the size untouched and ignores the custom ratio, which is why the row
        // passes one.
        QTest::newRow("KEEP_INPUT_RATIO") << 0 << QSize(123, 77) << 1333 << QSize(123, 77);
        // The height goes up to the next multiple of the ratio's second number, and the width
        // follows: 256 / 4 = 64, plus 1 is 65, which gives 65 * 5 = 325 and 65 * 4 = 260.
        QTest::newRow("5_4 on 256") << 1 << QSize(256, 256) << 0 << QSize(325, 260);
        QTest::newRow("4_3 on 256") << 2 << QSize(256, 256) << 0 << QSize(344, 258);
        QTest::newRow("16_10 on 256") << 3 << QSize(256, 256) << 0 << QSize(416, 260);
        QTest::newRow("15_9 on 256") << 4 << QSize(256, 256) << 0 << QSize(435, 261);
        QTest::newRow("16_9 on 256") << 5 << QSize(256, 256) << 0 << QSize(464, 261);
        QTest::newRow("21_9 on 256") << 6 << QSize(256, 256) << 0 << QSize(609, 261);
        // A height that already divides evenly still goes up one step: 1080 / 9 = 120, then 121 *
        // 16 = 1936 and 121 * 9 = 1089.
        QTest::newRow("16_9 on 1080") << 5 << QSize(1920, 1080) << 0 << QSize(1936, 1089);
        QTest::newRow("16_9 on 144") << 5 << QSize(256, 144) << 0 << QSize(272, 153);
        // The custom ratio is in thousandths and keeps the height. 256 * 2390 / 1000 = 611.84, and
        // 612 is expected.
        QTest::newRow("CUSTOM 2390 on 256") << 7 << QSize(256, 256) << 2390 << QSize(612, 256);
        // The width of 10 plays no part, as the result comes from the height: 256 * 1778 / 1000 =
        // 455.2, giving 455.
        QTest::newRow("CUSTOM 1778 on 256") << 7 << QSize(10, 256) << 1778 << QSize(455, 256);
        // A mode above 7 returns the size as it came, but must write one error.
        QTest::newRow("unknown mode") << 8 << QSize(40, 30) << 0 << QSize(40, 30);
    }
    void aspectRatio()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(int, custom);
        QFETCH(QSize, expected);
        QCOMPARE(FrameHlp_ComputeThumbnailAspectRatio(mode, size, custom), expected);
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), mode > 7 ? 1 : 0);
        if (mode > 7)
            QVERIFY(
                Errors.first().startsWith("FRAME_LIBRARY/FRAME_Helpers FrameHlp_ComputeThumbnailAspectRatio() Line "));
    }

    void ratioAndRescaling()
    {
        // A zero on either side gives the neutral ratio 1, so neither a division by zero nor a
        // crop scaled down to nothing can follow.
        QCOMPARE(FrameHlp_GetFrameRatio(0, 1080), 1.0f);
        QCOMPARE(FrameHlp_GetFrameRatio(1080, 0), 1.0f);
        // The second argument is divided by the first: 3840 / 1920.
        QCOMPARE(FrameHlp_GetFrameRatio(1920, 3840), 2.0f);
        // 50.5 is cut to 50, not rounded up.
        QCOMPARE(FrameHlp_GetCropRescalingValue(0.5f, 101), 50);
        // The two helpers chained: 1920 / 3840 is 0.5, and 909.5 is cut to 909.
        QCOMPARE(FrameHlp_GetCropRescalingValue(FrameHlp_GetFrameRatio(3840, 1920), 1819), 909);
    }

    // The line-budget form, with the exact fraction.
    void calculatedCapability_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("exact");
        QTest::newRow("1080p60") << 60000u << QSize(1920, 1080) << 1 << 1920.0 / 4614;
        // Rates are in thousandths of a hertz, so 60000 is 60 Hz. The exact value of about 1.69 is
        // rounded up to whole units.
        QTest::newRow("2160p60") << 60000u << QSize(3840, 2160) << 2 << 3840.0 / 2274;
        // An exact value of -1 marks a row that checks the whole units only.
        QTest::newRow("2160p30") << 30000u << QSize(3840, 2160) << 1 << -1.0;
        QTest::newRow("4320p60") << 60000u << QSize(7680, 4320) << 8 << 7680.0 / 1088;
        QTest::newRow("2160p120") << 120000u << QSize(3840, 2160) << 4 << -1.0;
        QTest::newRow("59.94 counts as 59") << 59940u << QSize(1920, 1080) << 1 << -1.0;
        QTest::newRow("below 1 Hz: width only") << 500u << QSize(1920, 1080) << 1 << 1.0;
        // Without a whole hertz the exact form answers 1.0 whatever the width, while the unit
        // count still grows with it: 1920 gives 1 and 8193 gives 3.
        QTest::newRow("0 Hz wide: width only") << 0u << QSize(8193, 10) << 3 << 1.0;
        QTest::newRow("16384 wide at 60") << 60000u << QSize(16384, 600) << 4 << -1.0;
    }
    void calculatedCapability()
    {
        QFETCH(unsigned int, rate);
        QFETCH(QSize, size);
        QFETCH(int, units);
        QFETCH(double, exact);
        QCOMPARE(FrameHlp_CalculateFrameCapability(rate, size), units);
        if (exact >= 0)
            QVERIFY2(qAbs(FrameHlp_CalculateExactFramePixelCapability(rate, size) - exact) < 1e-9,
                     qPrintable(QString::number(FrameHlp_CalculateExactFramePixelCapability(rate, size))));
    }

    // The rate-class form: a pixel budget per normalised rate class.
    void rateClassCapability_data()
    {
        QTest::addColumn<unsigned int>("rate");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<unsigned int>("units");
        QTest::addColumn<double>("exact");
        // The size's pixel count is divided by the budget of its rate class and rounded up:
        // 8294400 / 4915200 = 1.6875, so 2 units.
        QTest::newRow("2160p60") << 60000u << QSize(3840, 2160) << 2u << 8294400.0 / 4915200;
        QTest::newRow("2160p30") << 30000u << QSize(3840, 2160) << 1u << 8294400.0 / 9830400;
        QTest::newRow("2160p85") << 85000u << QSize(3840, 2160) << 4u << 8294400.0 / 2457600;
        // 6.75 becomes 7 here, while the line-budget form above gives 8 for the same picture. The
        // two forms are not interchangeable.
        QTest::newRow("4320p60") << 60000u << QSize(7680, 4320) << 7u << 33177600.0 / 4915200;
        // 50 Hz shares the budget of 60 Hz, and 23.976 Hz in the next row shares that of 30 Hz.
        QTest::newRow("2160p50") << 50000u << QSize(3840, 2160) << 2u << 8294400.0 / 4915200;
        QTest::newRow("2160p23.976") << 23976u << QSize(3840, 2160) << 1u << 8294400.0 / 9830400;
        // A rate without a class uses 2457600, the smallest budget in this table, instead of being
        // refused.
        QTest::newRow("no normalised rate") << 400000u << QSize(1920, 1080) << 1u << 2073600.0 / 2457600;
        // The units are 0 although the exact value is small but positive, so a zero does not mean
        // that the frame costs nothing.
        QTest::newRow("40000 wide") << 60000u << QSize(40000, 1) << 0u << 40000.0 / 4915200;
        // 13.5 would round up to 14 units, yet 0 is returned. The exact form still gives the
        // fraction, so the two results must be read separately.
        QTest::newRow("4320p120: 14 units") << 120000u << QSize(7680, 4320) << 0u << 33177600.0 / 2457600;
    }
    void rateClassCapability()
    {
        QFETCH(unsigned int, rate);
        QFETCH(QSize, size);
        QFETCH(unsigned int, units);
        QFETCH(double, exact);
        QCOMPARE(FrameHlp_GetFrameCapability(rate, size), units);
        QVERIFY(qAbs(FrameHlp_GetExactFramePixelCapability(rate, size) - exact) < 1e-9);
    }
};

DRX_TEST(TestFrameHelpers)
#include "tst_frame_helpers.moc"
