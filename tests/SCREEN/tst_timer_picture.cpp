/*
 * Draws timer pictures through FrameHlp_CreateTimerCroppedThumbnail() and checks the files and
 * links it leaves in a temporary folder. The text and the drawing are first checked alone, through
 * FrameHlp_TimerThumbnailText() and FrameHlp_DrawTimerText(). The later tests write a timer's
 * variables with SetTimer(), ask for a picture under the prefix "TIMER_n" and look at two things:
 * the numbered file "TIMER_n_<digits>.png" and the link "TIMER_n.png" that designates it. The
 * tests share one folder but use timer indexes of their own, apart from the two that share
 * TIMER_2, of which the second clears up after each row.
 */
#include "drxtest.h"
#include "drxwatch.h"
#include "screen_fixture.h"

#include "FRAME_LIBRARY/FRAME_Helpers.h"
#include "FRAME_LIBRARY/FRAME_TimerText.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

// The timer picture: its text by type and mode, the drawing, the file and the
// link, and the failures.
class TestTimerPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;
    // Picture folder inside Dir, set by initTestCase(). The rows of foreignTargetsStay_data()
    // spell its name "TimerThumbnails" out, so the two have to change together.
    QString Folder;

    // Colours are eight hex digits with the alpha first: "ff102030" is opaque 0x10, 0x20, 0x30.
    // The unit mode is left as it is, so a test whose picture depends on it sets it too.
    void SetTimer(int Timer, unsigned int Value, int Type, QString const &Background = "ff595959",
                  QString const &Text = "ffffffff")
    {
        ScreenFixture::Set(nTIMER_VALUE_Desc, {Timer}, Value);
        ScreenFixture::Set(xTIMER_TYPE_Desc, {Timer}, Type);
        ScreenFixture::Set(nTIMER_BACKGROUND_COLOR_Desc, {Timer}, Background);
        ScreenFixture::Set(nTIMER_TEXT_COLOR_Desc, {Timer}, Text);
    }
    // The underscore in the filter keeps the link out of the list: "TIMER_1.png" doesn't match
    // "TIMER_1_*.png". It also separates timers, as "TIMER_2_*.png" doesn't take "TIMER_22_5.png".
    QStringList Pictures(QString const &Timer) const
    {
        return QDir(Folder).entryList({Timer + "_*.png"}, QDir::Files, QDir::Name);
    }
    // Columns and rows of the picture that hold a pixel other than the background.
    static QRect Ink(QImage const &Image)
    {
        // Starts as a null rectangle, which uniting leaves out of account, so the first differing
        // pixel sets the box. An image of one colour gives back an invalid rectangle.
        QRect Box;
        // The corner pixel stands for the background, which holds as long as the text doesn't
        // reach the top left corner.
        QRgb const Background = Image.pixel(0, 0);
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X)
                if (Image.pixel(X, Y) != Background)
                    Box |= QRect(X, Y, 1, 1);
        return Box;
    }

private slots:
    void initTestCase()
    {
        ScreenFixture::Catalogue();
        Folder = Dir.filePath("TimerThumbnails");
        QDir().mkpath(Folder);
    }

    // 3723000 ms is 3723 s, or 1 h 2 min 3 s: "01:02:03" in hours, "62:03" in minutes as the hour
    // is carried into them, "3723" in seconds.
    void text_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("clockMode");
        QTest::addColumn<QString>("text");
        QTest::newRow("countdown in hours") << 3723000u << 1 << 0 << 0 << "01:02:03";
        QTest::newRow("countdown in minutes") << 3723000u << 1 << 1 << 0 << "62:03";
        QTest::newRow("countdown in seconds") << 3723000u << 1 << 2 << 0 << "3723";
        // Clock mode 1 changes nothing here: a stopwatch follows its unit.
        QTest::newRow("stopwatch in hours") << 3723000u << 2 << 0 << 1 << "01:02:03";
        QTest::newRow("countdown at 0 in hours") << 0u << 1 << 0 << 0 << "00:00:00";
        // Minutes have no leading zero while the seconds keep two digits.
        QTest::newRow("countdown at 0 in minutes") << 0u << 1 << 1 << 0 << "0:00";
        QTest::newRow("countdown at 0 in seconds") << 0u << 1 << 2 << 0 << "0";
        QTest::newRow("stopwatch minutes past the hour") << 5999000u << 2 << 1 << 0 << "99:59";
        // 47109 s is 13 h 5 min 9 s. Unit 2 would mean seconds for a countdown; a clock ignores it
        // and follows the clock mode.
        QTest::newRow("clock 24 h") << 47109000u << 0 << 2 << 0 << "13:05:09";
        QTest::newRow("clock 12 h") << 47109000u << 0 << 0 << 1 << "1:05:09 pm";
        QTest::newRow("clock 12 h at midnight") << 0u << 0 << 0 << 1 << "12:00:00 am";
        // 999 ms more still give 3 s: the value is cut, not rounded.
        QTest::newRow("milliseconds dropped") << 3723999u << 1 << 0 << 0 << "01:02:03";
    }
    void text()
    {
        QFETCH(uint, value);
        QFETCH(int, type);
        QFETCH(int, unit);
        QFETCH(int, clockMode);
        QFETCH(QString, text);
        QCOMPARE(FrameHlp_TimerThumbnailText(value, type, unit, clockMode), text);
    }

    // The text's advance is centred across; down, the baseline is placed as
    // if the whole ink height stood on it, so digits are centred and a
    // descender hangs below. The colour is laid over the background,
    // antialiased.
    void textIsCentred_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minWidth");
        QTest::newRow("one digit") << "0" << 12;
        QTest::newRow("hours") << "01:02:03" << 120;
        QTest::newRow("with a descender") << "1:05:09 pm" << 160;
        QTest::newRow("widest clock") << "12:00:00 am" << 180;
    }
    void textIsCentred()
    {
        QFETCH(QString, text);
        QFETCH(int, minWidth);
        // Gives a null image when the drawing reports failure, which the isNull() check below
        // turns into a test failure.
        auto Draw = [](QString const &Text) {
            QImage Image(256, 128, QImage::Format_ARGB32);
            Image.fill(qRgba(0x10, 0x20, 0x30, 255));
            return FrameHlp_DrawTimerText(Image, Text, qRgb(0xf0, 0xe0, 0xd0)) ? Image : QImage();
        };
        QImage const Image = Draw(text);
        QVERIFY(!Image.isNull());
        // A lone "0" gives the height of a digit without descender, the reference for finding the
        // baseline of the other texts.
        QRect const Digit = Ink(Draw("0"));
        QRect const Box = Ink(Image);
        QVERIFY2(Box.width() >= minWidth && Box.width() < 230, qPrintable(QString::number(Box.width())));
        // QRect::right() is the last column inside the box, so 255 - right() is the right margin
        // of a 256 pixel image. The margins may differ by 4 because the advance is centred, not
        // the ink, and the blank space at the two ends of a text can differ.
        QVERIFY2(qAbs(Box.left() - (255 - Box.right())) <= 4, qPrintable(QString::number(Box.left())));
        // With an ink height of 38 and digits of 30, the baseline is 128 - (90 >> 1) = 83. The
        // digits then start at row 53, and the descender takes the 8 rows below 83.
        int const Baseline = 128 - ((128 - Box.height()) >> 1);
        QVERIFY2(qAbs(Box.top() + Digit.height() - Baseline) <= 1, qPrintable(QString::number(Box.top())));
        QVERIFY2(Digit.height() >= 20 && qAbs(Digit.top() - (127 - Digit.bottom())) <= 1,
                 qPrintable(QString::number(Digit.top())));
        // Full counts pixels of the pure text colour, Partial those between text and background. A
        // drawing without antialiasing would leave Partial at 0.
        int Full = 0;
        int Partial = 0;
        for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
            for (int X = Box.left(); X <= Box.right(); ++X)
            {
                QRgb const Pixel = Image.pixel(X, Y);
                QCOMPARE(qAlpha(Pixel), 255);
                if (Pixel == qRgba(0xf0, 0xe0, 0xd0, 255))
                    ++Full;
                else if (Pixel != qRgba(0x10, 0x20, 0x30, 255))
                    ++Partial;
            }
        QVERIFY(Full > 0 && Partial > 0);
    }

    // The first picture replaces the link to the web application's picture
    // without deleting it; the next one deletes the first.
    void drawsLinksAndKeepsOnePicture()
    {
        // Stands for the web application's own picture: it lies outside the picture folder, so
        // repainting must leave it alone.
        QString const Media = Dir.filePath("media/TIMER_1.png");
        QDir().mkpath(Dir.filePath("media"));
        QImage(4, 4, QImage::Format_ARGB32).save(Media);
        QString const Link = Folder + "/TIMER_1.png";
        QVERIFY(QFile::link(Media, Link));
        SetTimer(0, 3723000, 1, "ff102030", "00f0e0d0");
        ScreenFixture::Set(xTIMER_UNIT_MODE_Desc, {0}, 0);

        int Done = 0;
        QVERIFY(FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_1", 0, [&Done] { ++Done; }));
        // The callback has run once by the time the call returns; nothing waits for it.
        QCOMPARE(Done, 1);
        QStringList First = Pictures("TIMER_1");
        QCOMPARE(First.size(), 1);
        QVERIFY(QRegularExpression("^TIMER_1_[0-9]+\\.png$").match(First.first()).hasMatch());
        QCOMPARE(QFileInfo(Link).symLinkTarget(), QFileInfo(Folder + "/" + First.first()).absoluteFilePath());
        QVERIFY(QFileInfo::exists(Media));

        QImage const Image(Link);
        QCOMPARE(Image.size(), QSize(256, 128));
        QCOMPARE(Image.pixel(0, 0), qRgba(0x10, 0x20, 0x30, 255));
        // The text colour without its alpha digits, centred on both axes.
        QRect const Box = Ink(Image);
        QVERIFY(Box.isValid());
        bool TextColour = false;
        // Two rows of the ink are searched, the middle one and one a third of the way down, and
        // one pixel of the pure colour is enough. The colour was given with alpha 00, yet the
        // pixel has to be opaque.
        for (int X = Box.left(); X <= Box.right() && !TextColour; ++X)
            TextColour = Image.pixel(X, Box.center().y()) == qRgba(0xf0, 0xe0, 0xd0, 255) ||
                         Image.pixel(X, Box.top() + Box.height() / 3) == qRgba(0xf0, 0xe0, 0xd0, 255);
        QVERIFY(TextColour);
        QVERIFY2(qAbs(Box.left() - (255 - Box.right())) <= 4, qPrintable(QString::number(Box.left())));
        QVERIFY2(qAbs(Box.top() - (127 - Box.bottom())) <= 3, qPrintable(QString::number(Box.top())));
        QVERIFY(Box.width() > 80 && Box.height() > 15);

        // The second file name has to differ from the first for the comparison below, so a few
        // milliseconds are left between the two paintings.
        QTest::qWait(3);
        QVERIFY(FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_1", 0, {}));
        QStringList const Second = Pictures("TIMER_1");
        QCOMPARE(Second.size(), 1);
        QVERIFY(Second != First);
        QCOMPARE(QFileInfo(Link).symLinkTarget(), QFileInfo(Folder + "/" + Second.first()).absoluteFilePath());
        QVERIFY(QFileInfo::exists(Media));
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }

    // A reader (the web server) never finds the link missing while pictures
    // follow each other, and no temporary link is left.
    void linkIsNeverMissing()
    {
        SetTimer(1, 1000, 1);
        QString const Link = Folder + "/TIMER_2.png";
        // The link has to exist before the watch starts, or its first look would count as a
        // missing link.
        QVERIFY(FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_2", 1, {}));
        QByteArray const Path = QFile::encodeName(Link);
        // lstat() looks at the link itself and not at its target, so what is watched is the name
        // in the folder. The encoded path is captured by value and the watch doesn't depend on the
        // local variable.
        DrxTest::Watch Reader([Path] {
            struct stat Info;
            return ::lstat(Path.constData(), &Info) == 0;
        });
        for (int Paint = 0; Paint < 200; ++Paint)
        {
            SetTimer(1, 1000u * unsigned(Paint), 1);
            FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_2", 1, {});
        }
        QCOMPARE(Reader.Stop(), 0);
        // Names that start with a dot are listed with QDir::Hidden, and links whose target is gone
        // with QDir::System; without these flags a leftover could go unnoticed.
        QCOMPARE(QDir(Folder).entryList({".TIMER_2*"}, QDir::AllEntries | QDir::Hidden | QDir::System).size(), 0);
        QVERIFY(QFileInfo(Link).isSymLink() && QFileInfo::exists(Link));
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }

    // A link designating anything but an earlier picture of the same timer in
    // the picture folder: the target stays.
    void foreignTargetsStay_data()
    {
        QTest::addColumn<QString>("target");
        // Each row breaks one condition: another timer number, "x" where digits belong, or a
        // fitting name in another folder.
        QTest::newRow("other timer") << "TimerThumbnails/TIMER_22_5.png";
        QTest::newRow("not a picture name") << "TimerThumbnails/TIMER_2_x.png";
        QTest::newRow("same name elsewhere") << "elsewhere/TIMER_2_5.png";
    }
    void foreignTargetsStay()
    {
        QFETCH(QString, target);
        QString const Target = Dir.filePath(target);
        QDir().mkpath(QFileInfo(Target).path());
        QImage(2, 2, QImage::Format_ARGB32).save(Target, "PNG");
        QString const Link = Folder + "/TIMER_2.png";
        // QFile::link() doesn't replace an existing name, so the link left by the previous row or
        // test goes first.
        QFile::remove(Link);
        QVERIFY(QFile::link(Target, Link));
        SetTimer(1, 1000, 2);
        QVERIFY(FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_2", 1, {}));
        QVERIFY(QFileInfo::exists(Target));
        QVERIFY(QFileInfo(Link).symLinkTarget() != QFileInfo(Target).absoluteFilePath());
        QFile::remove(Target);
        // Pictures of this row would otherwise add up. The link is left dangling, and the next row
        // removes it.
        for (QString const &Name : Pictures("TIMER_2"))
            QFile::remove(Folder + "/" + Name);
    }

    void missingFolderFailsWithoutDone()
    {
        SetTimer(2, 0, 0);
        // The folder "missing" is never created, so the picture can't be written.
        QString const Prefix = Dir.filePath("missing/TIMER_3");
        bool Called = false;
        QVERIFY(!FrameHlp_CreateTimerCroppedThumbnail(Prefix, 2, [&Called] { Called = true; }));
        QVERIFY(!Called);
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.size(), 1);
        QVERIFY2(Errors.first().startsWith("FRAME_LIBRARY/FRAME_Helpers FrameHlp_CreateTimerCroppedThumbnail() Line "),
                 qPrintable(Errors.first()));
        QVERIFY(QRegularExpression(" Thumbnail " + QRegularExpression::escape(Prefix) + "_[0-9]+\\.png wasn't created$")
                    .match(Errors.first())
                    .hasMatch());
    }

    // The link name is taken by a folder: the new picture stays, no link.
    void linkFailureKeepsPicture()
    {
        SetTimer(3, 0, 0);
        // A folder with something in it can neither be removed as a file nor be replaced by
        // renaming a link over it.
        QDir().mkpath(Folder + "/TIMER_4.png/inside");
        bool Called = false;
        QVERIFY(!FrameHlp_CreateTimerCroppedThumbnail(Folder + "/TIMER_4", 3, [&Called] { Called = true; }));
        QVERIFY(!Called);
        QCOMPARE(Pictures("TIMER_4").size(), 1);
        QStringList const Infos = ScreenFixture::TakeInfos();
        // Checked first because last() must not be called on an empty list.
        QVERIFY(!Infos.isEmpty());
        QVERIFY2(Infos.last().endsWith("Failed to create link for timer file: " + Folder + "/TIMER_4.png"),
                 qPrintable(Infos.last()));
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());
    }
};

DRX_TEST(TestTimerPicture)
#include "tst_timer_picture.moc"
