/*
 * Runs the frame bank on real picture files and checks what it keeps in memory, what it moves to
 * the cache folder and what it announces. Each test makes a Workspace first, because the bank's
 * folders are relative paths. The third constructor argument is the memory budget in bytes, and
 * choosing it around FRAME_BYTES decides which way a frame goes. Loads, removals and copies are
 * direct calls, whereas validity changes and debug requests are variable writes that take effect
 * through Deliver(). Errors() empties the traces as it returns them, so each call covers only what
 * happened since the one before.
 */
#include "bank_fixture.h"
#include "drxtest.h"

#include "FRAME_LIBRARY/FRAME_ClassFrameBank.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace BankTest;

namespace
{
// A 40 x 30 frame kept as 32-bit RGB takes 4800 bytes.
QSize const FRAME(40, 30);
qint64 const FRAME_BYTES = 40 * 30 * 4;

// Reads the flag from the catalogue and not from the bank, so it checks what the bank publishes
// about its holders.
bool Used(int N)
{
    return xSTILL_IS_USED_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {N});
}

// The result of GetRecord() is dropped, so this suits stills known to be held; Held() answers
// whether there is a record at all.
CLASS_FRAME_BANK::RAW_FRAME_INFO Record(CLASS_FRAME_BANK &Bank, unsigned short N)
{
    CLASS_FRAME_BANK::RAW_FRAME_INFO Info;
    Bank.GetRecord(N, Info);
    return Info;
}

// True for each still with a holder, even when no picture could be decoded for it.
bool Held(CLASS_FRAME_BANK &Bank, unsigned short N)
{
    CLASS_FRAME_BANK::RAW_FRAME_INFO Info;
    return Bank.GetRecord(N, Info);
}

// Area and output are both 40 x 30, the size of FRAME, so the copy involves no scaling. Ok is
// optional and receives the result of the call.
QImage Whole(CLASS_FRAME_BANK &Bank, unsigned short N, bool *Ok = nullptr)
{
    QImage Out;
    bool const Result = Bank.GetFrameCopyAndScale(N, 0, 0, 40, 30, 40, 30, Out);
    if (Ok != nullptr)
        *Ok = Result;
    return Out;
}

// Delivers at once, so the bank has dealt with the change on return. Setting false and then true
// is therefore seen as two separate changes.
void SetValid(int N, bool Valid)
{
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, Valid, {N});
    Deliver();
}
}

// The frame bank in process on a small budget: holders, the budget and the
// cache folder, validity changes, copies, and the debug requests.
class TestFrameBank : public QObject
{
    Q_OBJECT

private slots:
    void holdersShareOneDecodedFrame()
    {
        Workspace W;
        PutStill(5, FRAME);
        // 1 << 20 is 1048576 bytes, room for 218 frames of 4800 bytes, so the cache folder plays
        // no part in this test.
        CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
        Bank.LoadFrameInBank(5);
        QImage const *Frame = Record(Bank, 5).Frame;
        QString const Hash = Bank.GetHashFrame(5);
        QVERIFY(Frame != nullptr);
        QVERIFY(!Hash.isEmpty());
        QVERIFY(Used(5));
        Bank.LoadFrameInBank(5);
        QCOMPARE(Record(Bank, 5).FrameUseCount, 2u);
        // The same pointer shows that the second load only added a holder and did not decode the
        // picture again.
        QCOMPARE(Record(Bank, 5).Frame, Frame);
        QCOMPARE(Bank.GetHashFrame(5), Hash);
        // Two holders, but the 4800 bytes are counted once.
        QCOMPARE(Bank.GetUsedMemorySize(), FRAME_BYTES);

        // Loads and removals are paired: this one takes the count from 2 to 1 and the frame stays;
        // the next one releases it.
        Bank.RemoveFrameFromBank(5);
        QVERIFY(Held(Bank, 5));
        QVERIFY(Used(5));
        Bank.RemoveFrameFromBank(5);
        QVERIFY(!Held(Bank, 5));
        QVERIFY(!Used(5));
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
        QVERIFY(Errors().isEmpty());

        // Calls on a still that is not held.
        Bank.RemoveFrameFromBank(5);
        // Starts at 7 x 7 so that the 0 x 0 below proves the failing call writes its output.
        QSize Size(7, 7);
        QVERIFY(!Bank.GetRawFrameSize(5, Size));
        QCOMPARE(Size, QSize(0, 0));
        QImage Out;
        QVERIFY(!Bank.GetFrameCopyAndScale(5, 0, 0, 1, 1, 1, 1, Out));
        QVERIFY(Bank.GetHashFrame(5).isEmpty());
        QStringList const Traces = Errors();
        QVERIFY(Traced(Traces, "FRAME_LIBRARY/FRAME_ClassFrameBank RemoveFrameFromBank() Line "));
        QVERIFY(Traced(Traces, "FrameBank RemoveFrameFromBank 5 failed"));
        QVERIFY(Traced(Traces, "FrameBank GetRawFrameSize 5 failed"));
        QVERIFY(Traced(Traces, "FrameBank GetFrameCopyAndScale 5 failed"));

        // The count is wide: 300 holders need 300 removals.
        for (int Holder = 0; Holder < 300; ++Holder)
            Bank.LoadFrameInBank(5);
        // 300 does not fit in 8 bits: it would wrap to 44 and the still would be gone after 44
        // removals. Here one holder is left after 299.
        for (int Holder = 0; Holder < 299; ++Holder)
            Bank.RemoveFrameFromBank(5);
        QCOMPARE(Record(Bank, 5).FrameUseCount, 1u);
        QVERIFY(Used(5));
        Bank.RemoveFrameFromBank(5);
        QVERIFY(!Held(Bank, 5));
    }

    void invalidEntryIsHeldWithoutFrame()
    {
        Workspace W;
        CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
        // Still 9 was never registered. Loading it makes an entry without a frame, and its number
        // is marked as used like any other.
        Bank.LoadFrameInBank(9);
        QVERIFY(Held(Bank, 9));
        QVERIFY(Record(Bank, 9).Frame == nullptr);
        QVERIFY(Used(9));
        QSize Size(7, 7);
        // The call succeeds with an empty size, unlike the same call on a still that is not held,
        // which returns false.
        QVERIFY(Bank.GetRawFrameSize(9, Size));
        QCOMPARE(Size, QSize(0, 0));
        QImage Out;
        QVERIFY(!Bank.GetFrameCopyAndScale(9, 0, 0, 1, 1, 1, 1, Out));
        QVERIFY(Out.isNull());
        QVERIFY(Bank.GetHashFrame(9).isEmpty());
        // Holding an invalid entry is a normal state and leaves no trace, nor does asking it for a
        // copy.
        QVERIFY(Errors().isEmpty());

        // A valid entry whose picture cannot be decoded is held as well.
        xSTILL_HASHNAME_Desc->SetString(VAR_EVT_SRC_INTERNAL, "broken", {10});
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {10});
        // The file bears the hash name registered for slot 10, as the bank looks for the picture
        // under LIB plus that name.
        QFile Broken(LIB + "broken");
        QVERIFY(Broken.open(QIODevice::WriteOnly));
        Broken.write("not a picture");
        Broken.close();
        Bank.LoadFrameInBank(10);
        QVERIFY(Held(Bank, 10));
        QVERIFY(Record(Bank, 10).Frame == nullptr);
        QVERIFY(Used(10));
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
        // Unlike the invalid still 9, a valid entry that fails to decode is reported.
        QVERIFY(Traced(Errors(), "Load slot 10 from " + LIB + "broken failed"));
    }

    // A load keeps the frame in memory when the total including it is at most the budget: 4800
    // against 4800 stays, 4800 against 4799 goes to the cache folder.
    void budget_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("cached");
        QTest::newRow("32-bit frame exactly at the budget stays in memory")
            << int(QImage::Format_RGB32) << FRAME_BYTES << false;
        QTest::newRow("32-bit frame one byte over goes to the cache folder")
            << int(QImage::Format_RGB32) << FRAME_BYTES - 1 << true;
        // At one byte per pixel this picture would need only 1200 bytes, but the bank counts the
        // 4800 of the converted frame.
        QTest::newRow("8-bit picture counted as converted, at the budget")
            << int(QImage::Format_Grayscale8) << FRAME_BYTES << false;
        QTest::newRow("8-bit picture counted as converted, one byte over")
            << int(QImage::Format_Grayscale8) << FRAME_BYTES - 1 << true;
    }
    void budget()
    {
        QFETCH(int, pixels);
        QFETCH(qint64, budget);
        QFETCH(bool, cached);
        Workspace W;
        QImage const Picture = PutStill(1, FRAME, QImage::Format(pixels));
        CLASS_FRAME_BANK Bank(LIB, CACHE, budget, nullptr);
        Bank.LoadFrameInBank(1);
        CLASS_FRAME_BANK::RAW_FRAME_INFO const Info = Record(Bank, 1);
        // The frame size is recorded wherever the frame lives. The used memory below counts only
        // frames in memory, so it is 0 for a cached one.
        QCOMPARE(Info.FrameSize, FRAME_BYTES);
        QCOMPARE(Info.IsInCache, cached);
        QCOMPARE(Info.Frame == nullptr, cached);
        QCOMPARE(QFileInfo::exists(CACHE + Info.HashFrame), cached);
        QCOMPARE(Bank.GetUsedMemorySize(), cached ? 0 : FRAME_BYTES);
        QSize Size;
        QVERIFY(Bank.GetRawFrameSize(1, Size));
        QCOMPARE(Size, FRAME);

        // The copy is the picture converted to 32-bit RGB, wherever it lives.
        bool Ok = false;
        QImage const Copy = Whole(Bank, 1, &Ok);
        QVERIFY(Ok);
        QCOMPARE(Copy.format(), QImage::Format_RGB32);
        QCOMPARE(Copy, Picture.convertToFormat(QImage::Format_RGB32));
        // Alone in the bank it cannot return: its size is not under the budget.
        QCOMPARE(Record(Bank, 1).IsInCache, cached);

        // The last holder takes the cache file with it.
        Bank.RemoveFrameFromBank(1);
        QVERIFY(QDir(CACHE).entryList(QDir::Files).isEmpty());
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
        QVERIFY(Errors().isEmpty());
    }

    // Coming back follows a stricter rule than loading: the total must be below the budget, not
    // equal to it. With still 1 gone, 0 + 4800 < 4800 fails and 4800 < 4801 holds.
    void cachedFrameReturns_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("returns");
        QTest::newRow("a return exactly to the budget stays in the cache folder") << FRAME_BYTES << false;
        QTest::newRow("a return strictly under the budget comes back to memory") << FRAME_BYTES + 1 << true;
    }
    void cachedFrameReturns()
    {
        QFETCH(qint64, budget);
        QFETCH(bool, returns);
        Workspace W;
        PutStill(1, FRAME);
        QImage const Second = PutStill(2, FRAME);
        CLASS_FRAME_BANK Bank(LIB, CACHE, budget, nullptr);
        Bank.LoadFrameInBank(1);
        Bank.LoadFrameInBank(2);
        QVERIFY(Record(Bank, 1).Frame != nullptr);
        // Both budgets have room for one frame only: the second would bring the total to 9600.
        QVERIFY(Record(Bank, 2).IsInCache);
        QString const Hash = Bank.GetHashFrame(2);
        QVERIFY(QFileInfo::exists(CACHE + Hash));

        // Room is made: a copy request brings the frame back when it fits.
        Bank.RemoveFrameFromBank(1);
        // The first round may move the frame; the second shows that the place it ended in is
        // stable and still gives the same picture.
        for (int Round = 0; Round < 2; ++Round)
        {
            bool Ok = false;
            QCOMPARE(Whole(Bank, 2, &Ok), Second);
            QVERIFY(Ok);
            // This must come after the copy, since it is the copy request that brings a frame
            // back, not the removal that made the room.
            QCOMPARE(Record(Bank, 2).IsInCache, !returns);
            QCOMPARE(Record(Bank, 2).Frame != nullptr, returns);
            QCOMPARE(QFileInfo::exists(CACHE + Hash), !returns);
            QCOMPARE(Bank.GetUsedMemorySize(), returns ? FRAME_BYTES : 0);
            // Moving between folder and memory keeps the identity, in contrast to a validity
            // change, which gives a new one.
            QCOMPARE(Bank.GetHashFrame(2), Hash);
        }
        QVERIFY(Errors().isEmpty());
    }

    void validityChanges()
    {
        Workspace W;
        PutStill(3, FRAME);
        PutStill(4, FRAME);
        PutStill(6, FRAME);
        // The budget holds exactly one frame. Still 3 takes it, which sends still 6 to the cache
        // folder later on.
        CLASS_FRAME_BANK Bank(LIB, CACHE, FRAME_BYTES, nullptr);
        QSignalSpy Spy(&Bank, &CLASS_FRAME_BANK::SIGNAL_StillValidityHasChanged);
        Bank.LoadFrameInBank(3);
        Bank.LoadFrameInBank(3);
        QString const First = Bank.GetHashFrame(3);

        // To false: held, without frame, announced.
        SetValid(3, false);
        CLASS_FRAME_BANK::RAW_FRAME_INFO Info = Record(Bank, 3);
        QVERIFY(Info.Frame == nullptr);
        QVERIFY(Info.HashFrame.isEmpty());
        QCOMPARE(Info.Width, 0);
        QCOMPARE(Info.FrameSize, 0);
        // Losing the picture does not release the holders: both loads still need their removal.
        QCOMPARE(Info.FrameUseCount, 2u);
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
        QCOMPARE(Spy.count(), 1);
        // The signal carries the still number as an unsigned short.
        QCOMPARE(Spy.at(0).at(0).value<unsigned short>(), static_cast<unsigned short>(3));

        // To true: decoded again under a new identity.
        SetValid(3, true);
        QVERIFY(Record(Bank, 3).Frame != nullptr);
        QVERIFY(!Bank.GetHashFrame(3).isEmpty());
        // The file on disk has not changed, so the hash does not depend on the picture alone;
        // comparing it reveals that the frame was decoded again.
        QVERIFY(Bank.GetHashFrame(3) != First);
        QVERIFY(Used(3));
        QCOMPARE(Spy.count(), 2);

        // A still nobody holds: nothing.
        SetValid(4, false);
        // The change of still 4 was delivered, but without a holder it is not announced.
        QCOMPARE(Spy.count(), 2);
        QVERIFY(!Held(Bank, 4));

        // A cached still that becomes valid again when there is room is
        // served from memory; its old cache file is gone.
        Bank.LoadFrameInBank(6);
        QString const Cached = Bank.GetHashFrame(6);
        QVERIFY(Record(Bank, 6).IsInCache);
        // Still 3 was loaded twice, so it takes two removals to free its 4800 bytes.
        Bank.RemoveFrameFromBank(3);
        Bank.RemoveFrameFromBank(3);
        SetValid(6, false);
        // Becoming valid applies the loading rule, so 4800 in a budget of 4800 fits. A mere copy
        // request would have left the frame in the folder, as it has to end strictly under the
        // budget.
        SetValid(6, true);
        // Two announcements came from still 3 and two from still 6.
        QCOMPARE(Spy.count(), 4);
        QVERIFY(!Record(Bank, 6).IsInCache);
        QVERIFY(Record(Bank, 6).Frame != nullptr);
        QVERIFY(!QFileInfo::exists(CACHE + Cached));
        QVERIFY(Bank.GetHashFrame(6) != Cached);
        QVERIFY(Errors().isEmpty());
    }

    void copies_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("out");
        QTest::newRow("equal output size is an exact copy") << QRect(5, 4, 10, 8) << QSize(10, 8);
        QTest::newRow("area past the edges is zero-filled") << QRect(35, 25, 10, 10) << QSize(10, 10);
        QTest::newRow("other output size is scaled smoothly") << QRect(0, 0, 40, 30) << QSize(17, 9);
    }
    void copies()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, out);
        Workspace W;
        QImage const Picture = PutStill(1, FRAME);
        CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
        Bank.LoadFrameInBank(1);
        QImage Copy;
        QVERIFY(Bank.GetFrameCopyAndScale(1, area.x(), area.y(), area.width(), area.height(), out.width(), out.height(),
                                          Copy));
        // QImage::copy() fills whatever lies outside the picture with zero, which is the result
        // asked of the bank for an area past the edges.
        QImage Expected = Picture.copy(area);
        // Scaling comes after cutting out the area and ignores the aspect ratio: 40 x 30 becomes
        // 17 x 9 exactly.
        if (out != area.size())
            Expected = Expected.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(Copy.size(), out);
        QCOMPARE(Copy, Expected);
        // Only the row starting at x = 35 gets in: its right() is 35 + 10 - 1 = 44. The full frame
        // ends at 39 and is left out.
        if (area.right() >= FRAME.width())
        {
            // Column 5 is x = 40, line 5 is y = 30: outside, black.
            for (int Y = 0; Y < Copy.height(); ++Y)
                QCOMPARE(Copy.pixel(5, Y) & 0xFFFFFFu, 0u);
            // The mask drops the top byte, so only the colour is compared with black.
            for (int X = 0; X < Copy.width(); ++X)
                QCOMPARE(Copy.pixel(X, 5) & 0xFFFFFFu, 0u);
            // Pixel (4, 4) is x = 39, y = 29, the last one inside the picture, so the filling must
            // begin right after it.
            QVERIFY(Copy.pixel(4, 4) != Copy.pixel(5, 5));
        }
    }

    void cacheWriteFailureKeepsTheFrame()
    {
        Workspace W;
        QImage const Picture = PutStill(1, FRAME);
        // One byte short of the frame, so the load has to try the cache folder. The bank is built
        // before the folder is replaced, because its constructor sets that folder up.
        CLASS_FRAME_BANK Bank(LIB, CACHE, FRAME_BYTES - 1, nullptr);
        // The cache folder turns into a file: nothing can be written in it.
        QVERIFY(QDir(CACHE).removeRecursively());
        // cleanPath() removes the trailing slash, without which the path can name a plain file.
        QFile Blocker(QDir::cleanPath(CACHE));
        QVERIFY(Blocker.open(QIODevice::WriteOnly));
        Blocker.close();

        Bank.LoadFrameInBank(1);
        CLASS_FRAME_BANK::RAW_FRAME_INFO const Info = Record(Bank, 1);
        QVERIFY(!Info.IsInCache);
        QVERIFY(Info.Frame != nullptr);
        // The frame is kept and counted although its 4800 bytes exceed the budget of 4799: after a
        // failed write the picture matters more than the limit.
        QCOMPARE(Bank.GetUsedMemorySize(), FRAME_BYTES);
        QVERIFY(Traced(Errors(), "Cannot write slot 1 to " + CACHE + Info.HashFrame));
        bool Ok = false;
        QCOMPARE(Whole(Bank, 1, &Ok), Picture);
        QVERIFY(Ok);
        Bank.RemoveFrameFromBank(1);
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
        QVERIFY(Errors().isEmpty());
    }

    void unreadableCacheFileFailsEveryCopy()
    {
        Workspace W;
        PutStill(1, FRAME);
        CLASS_FRAME_BANK Bank(LIB, CACHE, FRAME_BYTES - 1, nullptr);
        Bank.LoadFrameInBank(1);
        QString const Hash = Bank.GetHashFrame(1);
        QVERIFY(Record(Bank, 1).IsInCache);
        QFile Damaged(CACHE + Hash);
        // Truncating leaves a file of two bytes, the signature of a BMP without any header or
        // pixels behind it.
        QVERIFY(Damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Damaged.write("BM");
        Damaged.close();

        // The second round shows that a failure changes nothing: the entry stays cached under the
        // same hash, and the file is tried and reported again.
        for (int Round = 0; Round < 2; ++Round)
        {
            // Starts as true, so the false checked below has to come from the call.
            bool Ok = true;
            Whole(Bank, 1, &Ok);
            QVERIFY(!Ok);
            QVERIFY(Traced(Errors(), "Load slot 1 from " + CACHE + Hash + " failed"));
            QVERIFY(Record(Bank, 1).IsInCache);
            QCOMPARE(Bank.GetHashFrame(1), Hash);
        }
        // The sizes learnt at decoding stay known.
        QSize Size;
        QVERIFY(Bank.GetRawFrameSize(1, Size));
        QCOMPARE(Size, FRAME);
        Bank.RemoveFrameFromBank(1);
        QVERIFY(!QFileInfo::exists(CACHE + Hash));
        QCOMPARE(Bank.GetUsedMemorySize(), 0);
    }

    void constructionEmptiesTheCacheFolder()
    {
        Workspace W;
        QDir().mkpath(CACHE + "sub");
        for (QString const &Name : {QString("123"), QString("sub/456"), QString(".hidden")})
        {
            // The file is created by opening it and closed when File goes out of scope at the end
            // of each turn.
            QFile File(CACHE + Name);
            QVERIFY(File.open(QIODevice::WriteOnly));
        }
        // Links inside go, not what they point at.
        QTemporaryDir Outside;
        QFile OutsideFile(Outside.filePath("kept"));
        QVERIFY(OutsideFile.open(QIODevice::WriteOnly));
        OutsideFile.close();
        QVERIFY(QFile::link(Outside.path(), CACHE + "folder-link"));
        QVERIFY(QFile::link(Outside.filePath("kept"), CACHE + "file-link"));
        // This link points at nothing, so a test for existence that follows links would miss it.
        QVERIFY(QFile::link(Outside.filePath("missing"), CACHE + "broken-link"));
        // Held open: a folder removed meanwhile has no links left.
        int const Held = ::open(QFile::encodeName(CACHE).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(Held >= 0);
        {
            // The inner block destroys this bank before another one is built on the same path
            // further down.
            CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
            QVERIFY(QFileInfo(CACHE).isDir());
            // Hidden is needed to see the dot file and System to see broken links; without them,
            // leftovers of these kinds would go unnoticed.
            QCOMPARE(QDir(CACHE).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                     QStringList());
        }
        QVERIFY(QFileInfo::exists(Outside.filePath("kept")));
        // The folder itself is emptied, not made again.
        struct stat Folder;
        // The descriptor still refers to the folder opened before the bank was built, whatever the
        // path names by now.
        QCOMPARE(::fstat(Held, &Folder), 0);
        ::close(Held);
        QVERIFY(Folder.st_nlink > 0);

        // A link in place of the folder goes; what it pointed at stays.
        QTemporaryDir Foreign;
        QFile Kept(Foreign.filePath("kept"));
        QVERIFY(Kept.open(QIODevice::WriteOnly));
        Kept.close();
        QVERIFY(QDir(CACHE).removeRecursively());
        // The link is named without the trailing slash, since a path ending in a slash is resolved
        // to the folder the link points at.
        QVERIFY(QFile::link(Foreign.path(), QDir::cleanPath(CACHE)));
        CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
        QVERIFY(QFileInfo::exists(Foreign.filePath("kept")));
        QVERIFY(!QFileInfo(QDir::cleanPath(CACHE)).isSymLink());
        QVERIFY(QFileInfo(CACHE).isDir());
    }

    void greyFrameMemory()
    {
        Workspace W;
        QImage const Picture = PutStill(1, FRAME);
        // With type 1 the frame is kept as 8-bit grey, one byte per pixel. It is set before the
        // bank exists, so it already applies to the load.
        nDEBUG_FRAME_FPGA_IMAGE_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, 1, {});
        // The grey frame takes 1200 bytes, so 1199 is one too few and sends it to the cache
        // folder.
        CLASS_FRAME_BANK Bank(LIB, CACHE, 40 * 30 - 1, nullptr);
        Bank.LoadFrameInBank(1);
        QCOMPARE(Record(Bank, 1).FrameSize, qint64(40 * 30));
        QVERIFY(Record(Bank, 1).IsInCache);
        // Read back from its BMP file, it is grey again.
        bool Ok = false;
        QImage const Copy = Whole(Bank, 1, &Ok);
        QVERIFY(Ok);
        QCOMPARE(Copy.format(), QImage::Format_Grayscale8);
        QCOMPARE(Copy, Picture.convertToFormat(QImage::Format_Grayscale8));
    }

    void debugWriteRequest()
    {
        Workspace W;
        PutStill(1, FRAME);
        PutStill(2, FRAME);
        CLASS_FRAME_BANK Bank(LIB, CACHE, FRAME_BYTES, nullptr);
        // The number is written before the request, so the selection is in place when the request
        // is handled. The returned traces belong to this request alone.
        auto Write = [&Bank](int Selected) {
            nDEBUG_FRAME_STILL_LIBRARY_SELECTED_Desc->SetVarSigned(VAR_EVT_SRC_INTERNAL, Selected, {});
            nDEBUG_FRAME_WRITE_REQUEST_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
            Deliver();
            return Errors();
        };
        // A frame in memory: nothing to say, and the holder stays.
        QVERIFY(Write(1).isEmpty());
        QVERIFY(Write(1).isEmpty());
        // Each request loads the still once more and does not remove it, so two requests leave two
        // holders.
        QCOMPARE(Record(Bank, 1).FrameUseCount, 2u);
        QVERIFY(Used(1));
        // A frame in the cache folder, and numbers no entry backs.
        QStringList const Cached = Write(2);
        QVERIFY2(Traced(Cached, "Cannot load \"2\" in the frame bank"), qPrintable(Cached.join('\n')));
        // Still 1 fills the whole budget, so still 2 goes to the cache folder. The request wants a
        // frame in memory and reports this one, without bringing it back.
        QVERIFY(Record(Bank, 2).IsInCache);
        QVERIFY(Traced(Write(0), "Cannot load \"0\" in the frame bank"));
        // The failed request still leaves a holder on number 0, just as a direct load of an
        // unregistered still does.
        QVERIFY(Held(Bank, 0));
        QVERIFY(Traced(Write(250), "Cannot load \"250\" in the frame bank"));
        // A request written false does nothing.
        nDEBUG_FRAME_WRITE_REQUEST_Desc->SetBool(VAR_EVT_SRC_INTERNAL, false, {});
        Deliver();
        QCOMPARE(Record(Bank, 1).FrameUseCount, 2u);
        // The read request moves nothing.
        nDEBUG_FRAME_READ_REQUEST_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
        Deliver();
        QVERIFY(Errors().isEmpty());
    }

    // An empty trace means that no error at all is expected; otherwise the text has to appear in
    // one of the messages.
    void debugLoadFileRequest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("trace");
        QTest::newRow("missing file") << "missing.bin"
                                      << "File not found, Cannot transfert file to FPGA";
        // /dev/zero exists and can be opened but has no end, so reading it until nothing is left
        // would never finish.
        QTest::newRow("a device is not read") << "/dev/zero"
                                              << "Not a regular file, Cannot transfert file to FPGA";
        QTest::newRow("empty file") << "empty.bin"
                                    << "Empty Data for transfert file to FPGA";
        QTest::newRow("a file of several chunks is read and dropped") << "data.bin"
                                                                      << "";
    }
    void debugLoadFileRequest()
    {
        QFETCH(QString, path);
        QFETCH(QString, trace);
        Workspace W;
        // The relative names land in the temporary folder that Workspace made current; the bank
        // resolves the paths of the rows from there too.
        QFile Empty("empty.bin");
        QVERIFY(Empty.open(QIODevice::WriteOnly));
        Empty.close();
        QFile Data("data.bin");
        QVERIFY(Data.open(QIODevice::WriteOnly));
        // 3 MiB and 5 bytes are 3145733 bytes, an odd length, so with chunks of an even size the
        // last one is partial. resize() sets the length without data being written.
        QVERIFY(Data.resize(3 * 1024 * 1024 + 5));
        Data.close();
        CLASS_FRAME_BANK Bank(LIB, CACHE, 1 << 20, nullptr);
        // The path must be stored before the request is raised, because the request itself carries
        // nothing but true.
        nDEBUG_FRAME_LOAD_FILE_PATH_Desc->SetString(VAR_EVT_SRC_INTERNAL, path, {});
        nDEBUG_FRAME_LOAD_FILE_REQUEST_Desc->SetBool(VAR_EVT_SRC_INTERNAL, true, {});
        Deliver();
        QStringList const Traces = Errors();
        if (trace.isEmpty())
            QVERIFY2(Traces.isEmpty(), qPrintable(Traces.join('\n')));
        else
            QVERIFY2(Traced(Traces, trace), qPrintable(Traces.join('\n')));
    }
};

DRX_TEST(TestFrameBank)
#include "tst_frame_bank.moc"
