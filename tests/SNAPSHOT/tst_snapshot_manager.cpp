/*
 * Drives a CLASS_SNAPSHOT_MANAGER through the global catalogue variables and checks what it leaves
 * on disk: a link to a shipped picture, a thumbnail as a plain file, or nothing. Helpers write a
 * test picture and set variables; the changes stay queued until Flush delivers them, and only then
 * are records, files and error traces compared. The variables and the working directory belong to
 * the whole process, so init resets both before a manager exists, and cleanup deletes the manager
 * before it leaves the folder. Paths are relative to that working directory, and inputs count from
 * 0 in code but from 1 in file names.
 */
#include "drxdevice.h"
#include "drxtest.h"
#include "frame_fixture.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "SNAPSHOT/SNAPSHOT_ClassSnapshotManager.h"
#include "SNAPSHOT/SNAPSHOT_Init.h"
#include "catalogue/CATALOGUE_External.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace
{
QString const PICTURES = "QV_APPS/webapp-bundle/dist/server/assets/media/snapshots/";
QString const SNAPSHOTS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/Snapshots/";
// The trailing space is part of the trace format: the function name follows it directly, and
// Traces uses this string's length to find the message.
QString const LOCATION = "SNAPSHOT/SNAPSHOT_ClassSnapshotManager ";
// The two colours differ by 200 or more in red and in green, far beyond the 8 levels OffColour
// tolerates, so they cannot be mistaken for each other.
QRgb const INSIDE = qRgb(0, 200, 0);
QRgb const OUTSIDE = qRgb(220, 0, 0);
constexpr int USED = 2;
constexpr int AVAILABLE = 1;

// Delivers queued calls to objects living in the calling thread, without an event loop. It cannot
// reach a manager that was moved to another thread. The further rounds leave room for work that
// handlers post themselves.
void Flush()
{
    for (int Round = 0; Round < 4; ++Round)
        QCoreApplication::sendPostedEvents();
}

// Link targets are compared as absolute paths. This holds only while the session folder is the
// working directory.
QString Absolute(QString const &Relative)
{
    return QDir::currentPath() + "/" + Relative;
}

// Input 0 gives IN_1.png and input 24 gives IN_25.png.
QString InputName(int Input)
{
    return "IN_" + QString::number(Input + 1) + ".png";
}

// The path the manager owns for this input: a link after the start, a plain file once a thumbnail
// was made.
QString Snapshot(int Input)
{
    return SNAPSHOTS + "Inputs/" + InputName(Input);
}

// The picture that a start link points to. Writing it after the start makes a dangling link
// resolve.
QString Picture(int Input)
{
    return PICTURES + "inputs/" + InputName(Input);
}

// A 1920 x 1080 picture: Inside one colour, the rest another.
QByteArray Bands(QRect const &Inside)
{
    QImage Image(1920, 1080, QImage::Format_RGB32);
    Image.fill(OUTSIDE);
    // QRect::bottom() and right() are inclusive, hence <= here and + 1 for the exclusive end of
    // std::fill. QRect(0, 0, 1280, 720) has right() 1279 and fills columns 0 to 1279.
    for (int Y = Inside.top(); Y <= Inside.bottom(); ++Y)
    {
        // Format_RGB32 keeps one 32-bit QRgb per pixel, which is what allows this cast; another
        // format would need different access.
        QRgb *Line = reinterpret_cast<QRgb *>(Image.scanLine(Y));
        std::fill(Line + Inside.left(), Line + Inside.right() + 1, INSIDE);
    }
    // PNG is lossless, so the edge between the colours stays exact to the pixel; a lossy format
    // would blur it and spoil the border check.
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Buffer.data();
}

void WritePicture(int Input, QByteArray const &Png)
{
    // A fresh session folder is empty, so the picture folder has to be made before the first
    // write.
    QDir().mkpath(QFileInfo(Picture(Input)).path());
    DrxTest::WriteFile(Picture(Input), Png);
}

void WriteBands(int Input, QRect const &Inside)
{
    WritePicture(Input, Bands(Inside));
}

// Sets a variable indexed by input and plug; these tests use plug 0 throughout.
void SetPlug(CLASS_VARS_SIGNED<int> *Var, int Input, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_FACTORY, Value, {Input, 0});
}

// Margins count in pixels of the signal, not of the picture, so their effect depends on the size
// given to Signal. The argument order left, right, top, bottom is also that of the crop column in
// thumbnail_data.
void Crop(int Input, int Left, int Right, int Top, int Bottom)
{
    SetPlug(xSET_CROP_LEFT_Desc, Input, Left);
    SetPlug(xSET_CROP_RIGHT_Desc, Input, Right);
    SetPlug(xSET_CROP_TOP_Desc, Input, Top);
    SetPlug(xSET_CROP_BOTTOM_Desc, Input, Bottom);
}

void Signal(int Input, int Width, int Height)
{
    SetPlug(xSIG_IMAGE_WIDTH_Desc, Input, Width);
    SetPlug(xSIG_IMAGE_HEIGHT_Desc, Input, Height);
}

// Plug availability is read when the configuration status changes.
void Use(int Input, bool PlugAvailable = true, int Status = USED)
{
    // Written ahead of the status, because it is the status change that makes the manager look at
    // it. Nothing reaches the manager before the Flush below.
    xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, PlugAvailable, {Input, 0});
    xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, Status, {Input});
    Flush();
}

void Finder(int Input, bool On)
{
    xIN_PLUG_CROP_FINDER_ENABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, On, {Input, 0});
    Flush();
}

// QFileInfo::isFile() follows links and is true for a link to a file, so the isSymLink test is
// what tells a thumbnail from a start link.
bool IsPlainFile(QString const &Path)
{
    QFileInfo const Info(Path);
    return Info.exists() && !Info.isSymLink() && Info.isFile();
}

// Pixels of Image farther than 8 levels from Colour.
int OffColour(QImage const &Image, QRgb Colour)
{
    int Off = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
        {
            QRgb const P = Image.pixel(X, Y);
            // The tolerance absorbs rounding from scaling: a channel that is 8 levels off still
            // passes, 9 counts the pixel.
            if (qAbs(qRed(P) - qRed(Colour)) > 8 || qAbs(qGreen(P) - qGreen(Colour)) > 8 ||
                qAbs(qBlue(P) - qBlue(Colour)) > 8)
                ++Off;
        }
    return Off;
}

// QDir::System is needed to list dangling links, which a filter of Files alone leaves out. Names
// come back in text order, so IN_10.png stands before IN_2.png.
QStringList Linked(QString const &Folder)
{
    QStringList Names;
    for (QFileInfo const &Info : QDir(SNAPSHOTS + Folder).entryInfoList(QDir::Files | QDir::System, QDir::Name))
        if (Info.isSymLink())
            Names << Info.fileName();
    return Names;
}

// Builds the names in number order; sort them before comparing with the result of Linked.
QStringList Expected(QString const &Prefix, int Count)
{
    QStringList Names;
    for (int N = 1; N <= Count; ++N)
        Names << Prefix + QString::number(N) + ".png";
    return Names;
}

// Error messages of this manager's function.
QStringList Traces(QString const &Function)
{
    QStringList Found;
    for (QString const &Line : FrameTest::TakeErrors())
        if (Line.startsWith(LOCATION + Function + "() Line "))
            Found << Line.mid(Line.indexOf(' ', LOCATION.size() + Function.size() + 8) + 1);
    return Found;
}
}

// The snapshot manager in the test's thread on a temporary session folder:
// stream names, start-up links, crop status copies and input thumbnails.
class TestSnapshotManager : public QObject
{
    Q_OBJECT
    QTemporaryDir *Session = nullptr;
    // Working directory from before the first test, restored by cleanup.
    QString Previous;
    CLASS_SNAPSHOT_MANAGER *M = nullptr;
    // The single-coloured full picture, encoded once because init writes it three times before
    // every test and data row.
    QByteArray Whole;

    // The old manager goes first, so two of them never react to the same global variables.
    // Deleting a null M is harmless, which finderBeforeAnyChange relies on.
    void Restart()
    {
        delete M;
        M = new CLASS_SNAPSHOT_MANAGER(nullptr);
    }

private slots:
    void initTestCase()
    {
        FrameTest::StartTraces();
        FrameTest::StartCatalogue();
        Previous = QDir::currentPath();
        Whole = Bands(QRect(0, 0, 1920, 1080));
    }
    void init()
    {
        Session = new QTemporaryDir;
        // Has to come before any picture is written or a manager is made, since both work with
        // relative paths.
        QVERIFY(QDir::setCurrent(Session->path()));
        // Variables keep their values from the test or data row before, so everything a test may
        // change on an input is put back here.
        for (int Input = 0; Input < 32; ++Input)
        {
            Crop(Input, 0, 0, 0, 0);
            Signal(Input, 1920, 1080);
            SetPlug(xSET_ASPECT_RATIO_MODE_Desc, Input, 0);
            SetPlug(xSET_ASPECT_RATIO_CUSTOM_Desc, Input, 1333);
            xIN_IS_NATIVE_OF_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {Input});
            xIN_PLUG_CROP_FINDER_ENABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {Input, 0});
            xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {Input, 0});
            xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 0, {Input});
        }
        for (int Output = 0; Output < 24; ++Output)
        {
            xOUT_AOI_STATUS_SIZE_H_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1920, {Output});
            xOUT_AOI_STATUS_SIZE_V_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1080, {Output});
        }
        // Delivers the resets while there is no manager, so the new one starts with records that
        // no change has touched.
        Flush();
        // Inputs 0 and 3 get a start link that resolves, input 24 has a picture but no start link,
        // and the links of the other inputs dangle.
        for (int Input : {0, 3, 24})
            WritePicture(Input, Whole);
        M = new CLASS_SNAPSHOT_MANAGER(nullptr);
        FrameTest::TakeErrors();
    }
    // The manager is deleted while its relative paths still point into the session, and the
    // working directory moves away before the session folder is removed.
    void cleanup()
    {
        delete M;
        M = nullptr;
        Flush();
        QDir::setCurrent(Previous);
        delete Session;
        Session = nullptr;
    }

    // The rows are the edges of the three ranges: 0 to 31 inputs, 32 to 55 outputs, 56 and 57
    // multiviewers, 58 in all. Stream 55 is output 55 - 32 + 1 = 24.
    void streamNames_data()
    {
        QTest::addColumn<int>("stream");
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("picture");
        QTest::newRow("first input") << 0 << "Inputs/IN_1.png"
                                     << "inputs/IN_1.png";
        QTest::newRow("last input") << 31 << "Inputs/IN_32.png"
                                    << "inputs/IN_32.png";
        QTest::newRow("first output") << 32 << "Outputs/OUT_1.png"
                                      << "outputs/OUT_1.png";
        QTest::newRow("last output") << 55 << "Outputs/OUT_24.png"
                                     << "outputs/OUT_24.png";
        QTest::newRow("multiviewer 1") << 56 << "Outputs/OUT_MTVW_1.png"
                                       << "outputs/OUT_MTVW_1.png";
        QTest::newRow("multiviewer 2") << 57 << "Outputs/OUT_MTVW_2.png"
                                       << "outputs/OUT_MTVW_2.png";
    }
    void streamNames()
    {
        QFETCH(int, stream);
        QFETCH(QString, storage);
        QFETCH(QString, picture);
        // Sizes are checked first because at() must not be called with an index outside the list.
        QCOMPARE(M->GetStorageNames().size(), 58);
        QCOMPARE(M->GetPictureNames().size(), 58);
        QCOMPARE(M->GetStorageNames().at(stream), storage);
        QCOMPARE(M->GetPictureNames().at(stream), picture);
    }

    // A fresh session: both folders and exactly 46 links, each to the
    // absolute path of the stream's picture, dangling where it is missing.
    void startupLinks()
    {
        QStringList Inputs = Expected("IN_", 24);
        QStringList Outputs = Expected("OUT_", 20) << "OUT_MTVW_1.png"
                                                   << "OUT_MTVW_2.png";
        // Brings the names into the text order that Linked returns.
        Inputs.sort();
        Outputs.sort();
        QCOMPARE(Linked("Inputs"), Inputs);
        QCOMPARE(Linked("Outputs"), Outputs);
        QCOMPARE(QFile::symLinkTarget(SNAPSHOTS + "Inputs/IN_1.png"), Absolute(PICTURES + "inputs/IN_1.png"));
        QCOMPARE(QFile::symLinkTarget(SNAPSHOTS + "Outputs/OUT_20.png"), Absolute(PICTURES + "outputs/OUT_20.png"));
        QCOMPARE(QFile::symLinkTarget(SNAPSHOTS + "Outputs/OUT_MTVW_2.png"),
                 Absolute(PICTURES + "outputs/OUT_MTVW_2.png"));
        // exists() follows the link and so reports on the picture; isSymLink() reports on the link
        // itself. A dangling link is false for the first and true for the second.
        QVERIFY(QFileInfo(SNAPSHOTS + "Inputs/IN_1.png").exists());
        QVERIFY(!QFileInfo(SNAPSHOTS + "Inputs/IN_2.png").exists()); // dangles: no picture 2
        QVERIFY(QFileInfo(SNAPSHOTS + "Inputs/IN_2.png").isSymLink());
        QVERIFY(Traces("CLASS_SNAPSHOT_MANAGER").isEmpty());
        // Records exist for all 32 inputs from the start, also for the eight without a start link,
        // and a record's position equals its input number.
        QCOMPARE(M->GetInputRecords().size(), 32);
        QCOMPARE(M->GetInputRecords().at(5).Input, 5);
        QCOMPARE(M->GetInputRecords().at(5).GlobalStatus, 0);
        QVERIFY(!M->GetInputRecords().at(5).PlugAvailable);
    }

    // A second start replaces every link, plain files included; the paths of
    // IN_25 to IN_32 and OUT_21 to OUT_24 are left as they are.
    void secondStartReplaces()
    {
        // Without the removal the write would go through the link and create picture 2 instead of
        // putting a plain file in the link's place.
        QFile::remove(SNAPSHOTS + "Inputs/IN_2.png");
        DrxTest::WriteFile(SNAPSHOTS + "Inputs/IN_2.png", "old thumbnail");
        QFile::remove(SNAPSHOTS + "Outputs/OUT_3.png");
        // QFile::link does not overwrite, so the old link had to go first. The new one points at a
        // wrong picture on purpose, to show that existing links are remade and not merely kept.
        QVERIFY(QFile::link(Absolute(Picture(0)), SNAPSHOTS + "Outputs/OUT_3.png"));
        DrxTest::WriteFile(SNAPSHOTS + "Inputs/IN_25.png", "kept");
        DrxTest::WriteFile(SNAPSHOTS + "Outputs/OUT_24.png", "kept too");
        Restart();
        QCOMPARE(QFile::symLinkTarget(SNAPSHOTS + "Inputs/IN_2.png"), Absolute(PICTURES + "inputs/IN_2.png"));
        QCOMPARE(QFile::symLinkTarget(SNAPSHOTS + "Outputs/OUT_3.png"), Absolute(PICTURES + "outputs/OUT_3.png"));
        QCOMPARE(DrxTest::ReadFile(SNAPSHOTS + "Inputs/IN_25.png"), QByteArray("kept"));
        QCOMPARE(DrxTest::ReadFile(SNAPSHOTS + "Outputs/OUT_24.png"), QByteArray("kept too"));
        // 24 input and 22 output links. The two kept files are plain, so Linked does not count
        // them.
        QCOMPARE(Linked("Inputs").size() + Linked("Outputs").size(), 46);
    }

    // A link that cannot be made is traced, and the others are still made.
    void linkFailureIsTraced()
    {
        // With a plain file in place of the folder, none of the 24 input links can be made, while
        // the output folder is untouched and still gets its 22.
        QVERIFY(QDir(SNAPSHOTS + "Inputs").removeRecursively());
        DrxTest::WriteFile(SNAPSHOTS + "Inputs", "a file where the folder belongs");
        Restart();
        QStringList const Lines = Traces("CLASS_SNAPSHOT_MANAGER");
        QCOMPARE(Lines.size(), 24);
        QCOMPARE(Lines.first(), QString("Couldn't link image"));
        QCOMPARE(Linked("Outputs").size(), 22);
    }

    // A change of one crop side of input 3 copies its four sides into the
    // status variables, refreshes its record and remakes its snapshot only.
    void cropChangeCopiesAllSides()
    {
        xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {3, 0});
        xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, USED, {3});
        SetPlug(xSET_CROP_TOP_Desc, 3, 20);
        SetPlug(xSET_CROP_RIGHT_Desc, 3, 30);
        SetPlug(xSET_CROP_BOTTOM_Desc, 3, 40);
        // Nothing has been delivered yet: the record is still the start one.
        QCOMPARE(M->GetInputRecords().at(3).GlobalStatus, 0);
        // Changes the left side last, but the values checked below cover the four sides, the
        // status and the plug, all read after a single Flush.
        SetPlug(xSET_CROP_LEFT_Desc, 3, 10);
        Flush();
        QCOMPARE(xSET_CROP_LEFT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {3, 0}), 10);
        QCOMPARE(xSET_CROP_TOP_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {3, 0}), 20);
        QCOMPARE(xSET_CROP_RIGHT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {3, 0}), 30);
        QCOMPARE(xSET_CROP_BOTTOM_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {3, 0}), 40);
        // The neighbouring input must keep its 0, which would show a copy made with a wrong index.
        QCOMPARE(xSET_CROP_LEFT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {2, 0}), 0);
        QCOMPARE(M->GetInputRecords().at(3).GlobalStatus, USED);
        QVERIFY(M->GetInputRecords().at(3).PlugAvailable);
        QCOMPARE(M->GetInputRecords().at(3).FrameSize, QSize(1920, 1080));
        QVERIFY(IsPlainFile(Snapshot(3)));
        QVERIFY(QFileInfo(Snapshot(0)).isSymLink());
        QVERIFY(QFileInfo(Snapshot(2)).isSymLink());
    }

    // Only a used input on an available plug gets a snapshot.
    void gate_data()
    {
        QTest::addColumn<bool>("plug");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("made");
        QTest::newRow("plug unavailable") << false << USED << false;
        QTest::newRow("status AVAILABLE") << true << AVAILABLE << false;
        // Status 3 lies above USED, so this row fails if the gate tests for "at least 2" instead
        // of exactly 2.
        QTest::newRow("status GROUPED") << true << 3 << false;
        QTest::newRow("used and available") << true << USED << true;
    }
    void gate()
    {
        QFETCH(bool, plug);
        QFETCH(int, status);
        QFETCH(bool, made);
        Crop(0, 100, 0, 0, 0);
        Use(0, plug, status);
        // When the gate refuses, the start link must survive, so exactly one of the two states is
        // expected in each row.
        QCOMPARE(IsPlainFile(Snapshot(0)), made);
        QCOMPARE(QFileInfo(Snapshot(0)).isSymLink(), !made);
        // The record follows the variables even when no snapshot is made.
        QCOMPARE(M->GetInputRecords().at(0).PlugAvailable, plug);
        QCOMPARE(M->GetInputRecords().at(0).GlobalStatus, status);
    }

    // The crop rectangle through the thumbnail: the picture is one colour
    // inside the expected rectangle and another outside, so a rectangle one
    // pixel too large shows in the thumbnail's border.
    void thumbnail_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QSize>("signal");
        QTest::addColumn<QList<int>>("crop"); // left, right, top, bottom
        QTest::addColumn<int>("native");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("custom");
        QTest::addColumn<QRect>("inside");
        QTest::addColumn<QSize>("size");
        QList<int> const None{0, 0, 0, 0};
        // Without an aspect mode the thumbnail is 256 wide and its height follows the rectangle,
        // rounded down: 256 * 1080 / 1920 = 144.
        QTest::newRow("whole picture") << 0 << QSize(1920, 1080) << None << 0 << 0 << 1333 << QRect(0, 0, 1920, 1080)
                                       << QSize(256, 144);
        // The signal is twice as wide and high as the picture, so margins 200 and 100 become 100
        // and 50. That leaves 1820 x 1030, and 256 * 1030 / 1820 = 144.9 gives 144.
        QTest::newRow("4K signal, left 200, top 100")
            << 0 << QSize(3840, 2160) << QList<int>{200, 0, 100, 0} << 0 << 0 << 1333
            << QRect(QPoint(100, 50), QPoint(1919, 1079)) << QSize(256, 144);
        // An aspect mode replaces the width of 256: the height of 1030 is kept and the custom
        // ratio 1000 makes the width equal to it.
        QTest::newRow("4K signal cropped, custom 1:1")
            << 0 << QSize(3840, 2160) << QList<int>{200, 0, 100, 0} << 0 << 7 << 1000
            << QRect(QPoint(100, 50), QPoint(1919, 1079)) << QSize(1030, 1030);
        // 1840 x 1035 is 115 times 16 x 9, the first whole multiple whose height reaches the 1030
        // rows of the rectangle.
        QTest::newRow("4K signal cropped, 16:9")
            << 0 << QSize(3840, 2160) << QList<int>{200, 0, 100, 0} << 0 << 5 << 1333
            << QRect(QPoint(100, 50), QPoint(1919, 1079)) << QSize(1840, 1035);
        // The signal is half the picture's size, so margins 60 and 30 double to 120 and 60 and the
        // last column and row are 1799 and 1019. 256 * 1020 / 1800 = 145.07 gives 145.
        QTest::newRow("right and bottom margins") << 0 << QSize(960, 540) << QList<int>{0, 60, 0, 30} << 0 << 0 << 1333
                                                  << QRect(QPoint(0, 0), QPoint(1799, 1019)) << QSize(256, 145);
        // A native input takes its rectangle from the output's area. Mode 5 is set as well, and
        // the width of 256 shows that it has no effect here.
        QTest::newRow("native on output 3, 1280x720 area, mode not read")
            << 0 << QSize(1920, 1080) << None << 3 << 5 << 1333 << QRect(0, 0, 1280, 720) << QSize(256, 144);
        // There is no signal size to scale by, so the margin of 200 applies to the picture
        // unchanged: 1720 x 1080 remain, and 256 * 1080 / 1720 = 160.7 gives 160.
        QTest::newRow("signal size 0 keeps the margins")
            << 0 << QSize(0, 0) << QList<int>{200, 0, 0, 0} << 0 << 0 << 1333
            << QRect(QPoint(200, 0), QPoint(1919, 1079)) << QSize(256, 160);
        // Nothing stands at this path beforehand, so the thumbnail is created rather than put in
        // the place of a link.
        QTest::newRow("IN_25, no start link")
            << 24 << QSize(1920, 1080) << None << 0 << 0 << 1333 << QRect(0, 0, 1920, 1080) << QSize(256, 144);
    }
    void thumbnail()
    {
        QFETCH(int, input);
        QFETCH(QSize, signal);
        QFETCH(QList<int>, crop);
        QFETCH(int, native);
        QFETCH(int, mode);
        QFETCH(int, custom);
        QFETCH(QRect, inside);
        QFETCH(QSize, size);
        WriteBands(input, inside);
        Signal(input, signal.width(), signal.height());
        Crop(input, crop.at(0), crop.at(1), crop.at(2), crop.at(3));
        SetPlug(xSET_ASPECT_RATIO_MODE_Desc, input, mode);
        SetPlug(xSET_ASPECT_RATIO_CUSTOM_Desc, input, custom);
        xIN_IS_NATIVE_OF_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, native, {input});
        // Index 2 is output 3: the native variable counts outputs from 1 and uses 0 for none. The
        // area is set for every row but matters only in the native one.
        xOUT_AOI_STATUS_SIZE_H_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 1280, {2});
        xOUT_AOI_STATUS_SIZE_V_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, 720, {2});
        // Comes last, so that the picture and the settings are in place when the queued changes
        // are delivered.
        Use(input);
        // Must hold before reading, because a start link left in place would make the reader open
        // the full picture.
        QVERIFY(IsPlainFile(Snapshot(input)));
        QImageReader Reader(Snapshot(input));
        // Makes the reader judge by the file's bytes, so the format check does not merely repeat
        // the .png suffix.
        Reader.setDecideFormatFromContent(true);
        QCOMPARE(Reader.format(), QByteArray("png"));
        QImage const Thumbnail = Reader.read();
        QCOMPARE(Thumbnail.size(), size);
        QCOMPARE(OffColour(Thumbnail, INSIDE), 0);
        QVERIFY(Traces("CreateInputThumbnail").isEmpty());
    }

    // The crop finder points the snapshot at the whole picture; off again,
    // the thumbnail comes back.
    void finderLinksTheWholePicture()
    {
        Crop(0, 100, 0, 0, 0);
        Use(0);
        QVERIFY(IsPlainFile(Snapshot(0)));
        Finder(0, true);
        QCOMPARE(QFile::symLinkTarget(Snapshot(0)), Absolute(Picture(0)));
        // A crop change while the finder is on must not put a thumbnail back over the link.
        SetPlug(xSET_CROP_LEFT_Desc, 0, 300);
        Flush();
        QCOMPARE(QFile::symLinkTarget(Snapshot(0)), Absolute(Picture(0)));
        Finder(0, false);
        QVERIFY(IsPlainFile(Snapshot(0)));
    }

    // The finder alone, before any other change of the input, finds the
    // record in its start state and touches nothing.
    void finderBeforeAnyChange()
    {
        delete M;
        M = nullptr;
        // Set while no manager exists, so the one made by Restart is never told of these changes:
        // its record stays in the start state although the variables say used and available.
        xIN_PLUG_AVAILABLE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {24, 0});
        xIN_CONFIG_STATUS_GLOBAL_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, USED, {24});
        Flush();
        Restart();
        Finder(24, true);
        // Input 24 has no start link, so anything made here would show. Both checks are needed
        // because exists() is also false for a dangling link.
        QVERIFY(!QFileInfo(Snapshot(24)).isSymLink());
        QVERIFY(!QFileInfo::exists(Snapshot(24)));
    }

    // A crop that removes the whole picture makes nothing and is not traced.
    void wholeCropIsNotTraced()
    {
        // 1000 + 920 = 1920 takes away every column of the picture.
        Crop(0, 1000, 920, 0, 0);
        Use(0);
        QVERIFY(FrameTest::TakeErrors().isEmpty());
        QVERIFY(QFileInfo(Snapshot(0)).isSymLink());
    }

    // A thumbnail that cannot be written is traced, after the helper's line.
    void writeFailureIsTraced()
    {
        // Removes the target folder after the start, so the picture still loads and only the
        // writing fails.
        QVERIFY(QDir(SNAPSHOTS + "Inputs").removeRecursively());
        Use(0);
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 2);
        QVERIFY(Errors.at(0).endsWith(" wasn't created"));
        QVERIFY(Errors.at(1).startsWith(LOCATION + "CreateInputThumbnail() Line "));
        // The two spaces before "of" belong to the expected message; closing them up would make
        // the comparison fail.
        QVERIFY(Errors.at(1).endsWith(" Failed to create thumbnail  of slot 0"));
    }

    // The initialiser's manager makes its links at once and handles changes
    // on the worker thread.
    void initialiserMovesToTheWorker()
    {
        // The fixture's manager has to go first: it would react to the same crop change in the
        // test's thread and disturb the list of threads below.
        delete M;
        M = nullptr;
        // Clears the links made by init, so those counted below can only come from SNAPSHOT_Init.
        QVERIFY(QDir(SNAPSHOTS).removeRecursively());
        QThread Worker;
        Worker.setObjectName("THREAD_BLOCKING");
        SNAPSHOT_Init(*QCoreApplication::instance(), &Worker);
        CLASS_SNAPSHOT_MANAGER *Made = SNAPSHOT_Manager();
        QVERIFY(Made != nullptr);
        QCOMPARE(Made->thread(), &Worker);
        // The worker has not been started yet, so these links were made in the calling thread.
        QCOMPARE(Linked("Inputs").size(), 24);
        QList<QThread *> Threads;
        QMetaObject::Connection const Watch =
            connect(xSET_CROP_LEFT_STATUS_Desc, &CLASS_VARS::SIGNAL_NewValueEvent,
                    [&Threads](CLASS_VARS *, T_VAR_EVT_SRC, SDWord, QVariant) { Threads << QThread::currentThread(); });
        // Changed before the worker runs; the call waits in the worker's queue until its event
        // loop starts.
        SetPlug(xSET_CROP_LEFT_Desc, 6, 12);
        Worker.start();
        QVERIFY(DrxTest::WaitFor(
            [] {
                return xSET_CROP_LEFT_STATUS_Desc->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {6, 0}) == 12;
            },
            20000));
        Worker.quit();
        // The list is filled from the worker without a lock, so it is compared only after that
        // thread has ended.
        QVERIFY(Worker.wait(20000));
        disconnect(Watch);
        // Exactly one entry: the left side of input 6 went from 0 to 12 once, and it was the
        // worker that wrote it.
        QCOMPARE(Threads, QList<QThread *>({&Worker}));
        // The manager belongs to the worker thread, so it is deleted only once that thread has
        // finished.
        delete Made;
    }

    // A picture that does not load and no crop: the load message, then the
    // rectangle message with the input number; the snapshot stays.
    void unloadablePictureWithoutCrop()
    {
        // Input 0 is otherwise ready for a thumbnail, so the missing picture is the sole cause of
        // the two messages.
        QFile::remove(Picture(0));
        Use(0);
        QStringList const Errors = FrameTest::TakeErrors();
        QCOMPARE(Errors.size(), 2);
        QVERIFY(Errors.at(0).startsWith(LOCATION + "LoadNewFrameFromSnap() Line "));
        QVERIFY(Errors.at(0).endsWith(" Load slot 0 from " + Picture(0) + " failed"));
        QVERIFY(Errors.at(1).startsWith(LOCATION + "CreateInputThumbnail() Line "));
        QVERIFY(Errors.at(1).endsWith(" Failed to compute thumbnail  of slot 0"));
        // The start link remains even though its target is now gone.
        QVERIFY(QFileInfo(Snapshot(0)).isSymLink());
    }
};

DRX_TEST(TestSnapshotManager)
#include "tst_snapshot_manager.moc"
