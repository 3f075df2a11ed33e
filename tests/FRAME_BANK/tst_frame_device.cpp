#include "drxdevice.h"
#include "drxtest.h"
#include "drxtool.h"
#include "frame_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace
{
QString const LIB = "QV_USER_LIB/Frame/FrameLibrary/";
QString const ICONS = "QV_USER_LIB/Frame/IconFrameLibrary/";
QString const CACHE = "QV_USER_LIB/Frame/CacheFrameLibrary/";
QString const SLOT_LINKS = "QV_APPS/webapp-bundle/dist/storage/tmp_ram/StillThumbnails/";
QString const UP = "QV_APPS/webapp-bundle/up/";

bool HasNode()
{
    return QFileInfo::exists(QFileInfo(DrxTest::DraximPath()).path() + "/node/bin/node");
}

// Value of an indexed QVP read: "SSimw0,2955" for ("0,SSimw", "SSimw") gives "2955".
QByteArray Read(DrxTest::Device &D, int N, QByteArray const &Code)
{
    QByteArray const Line = D.Ask(QByteArray::number(N) + "," + Code, Code);
    QByteArray const Prefix = Code + QByteArray::number(N) + ",";
    return Line.startsWith(Prefix) ? Line.mid(Prefix.size()) : "<" + Line + ">";
}

// The current value: pushes of other indexes that arrive first are skipped.
QByteArray Current(DrxTest::Device &D, int N, QByteArray const &Code)
{
    QByteArray Value;
    DrxTest::WaitFor([&] { return !(Value = Read(D, N, Code)).startsWith('<'); }, 20000);
    return Value;
}

// Waits until the value is reached: changes arrive as pushes and answers in
// an order the test does not rely on.
bool Expect(DrxTest::Device &D, int N, QByteArray const &Code, QByteArray const &Value)
{
    QByteArray Last;
    bool const Ok = DrxTest::WaitFor([&] { return (Last = Read(D, N, Code)) == Value; }, 20000);
    if (!Ok)
        qWarning("%d,%s is %s, not %s", N, Code.constData(), Last.constData(), Value.constData());
    return Ok;
}

bool Traced(DrxTest::Session const &S, QString const &Text)
{
    return DrxTest::WaitFor([&] { return S.ErrorTrace().contains(Text); }, 20000);
}

QString Canonical(DrxTest::Session const &S, QString const &Relative)
{
    return QDir(S.Path()).canonicalPath() + "/" + Relative;
}

QString SlotLink(DrxTest::Session const &S, int Slot)
{
    return QFileInfo(S.FilePath(SLOT_LINKS + QString::number(Slot + 1) + ".png")).symLinkTarget();
}

// Imports an uploaded picture as the first free library number; the final status.
QByteArray Import(DrxTest::Device &D, QString const &Name)
{
    D.Send("\"up/" + Name.toUtf8() + "\"SInam");
    D.Send("1SIreq");
    for (;;)
    {
        QByteArray const Line = D.WaitLine("SIsta", 30000);
        if (Line != "SIsta1")
            return Line.mid(5);
    }
}
}

// The real draxim driven over QVP: the still slots' web links at start, the
// emptied frame cache, the fast PCIe handshake and the debug file request on
// a session without frame cards; a 3840 x 2160 still in slot 0 with a frame
// card.
class TestFrameDevice : public QObject
{
    Q_OBJECT

private slots:
    void withoutFrameCards()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session S(DrxTest::Session::NO_CARDS);
        DrxTest::WriteFile(S.FilePath(CACHE + "1234567"), "left by the last run");
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());

        QString const Black = Canonical(S, "QV_USER_LIB/Frame/NO_FRAME.png");
        for (int Slot = 0; Slot < 48; ++Slot)
        {
            QCOMPARE(SlotLink(S, Slot), Black);
            QVERIFY(Current(D, Slot, "SSsup").toInt() >= 1);
        }
        QVERIFY(QFileInfo(S.FilePath(CACHE)).isDir());
        QVERIFY(QDir(S.FilePath(CACHE)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

        // The fast PCIe transfer slots, with the internal variables reachable.
        QCOMPARE(D.Ask("1SYint", "SYint"), QByteArray("SYint1"));
        D.Send("0,1nSPlk");
        QVERIFY(Traced(S, "Micro ask lock for slot 0 but we don't manage this slot."));
        D.Send("1,1nTtfa");
        D.Send("1,1nSPlk");
        QVERIFY(Traced(S, "Micro ask lock for slot 1 but no image was send here."));
        D.Send("1,1nSPfr");
        QVERIFY(Traced(S, "Micro ask unlock for slot 1 but it was not locked."));
        // An image waits, the micro locks it and frees it: the slot is released.
        D.Send("1,1nSPnw");
        D.Send("1,1nSPlk");
        QVERIFY(Expect(D, 1, "nSPls", "1"));
        D.Send("1,1nSPiv");
        QVERIFY(Expect(D, 1, "nSPls", "0"));
        QVERIFY(Expect(D, 1, "nSPnw", "0"));
        QVERIFY(Expect(D, 1, "nTtfa", "0"));
        // Locked for an image while the slot belongs to another user.
        D.Send("0,2nTtfa");
        D.Send("0,1nSPnw");
        D.Send("0,1nSPlk");
        QVERIFY(Expect(D, 0, "nSPls", "1"));
        D.Send("0,1nSPfr");
        QVERIFY(Traced(S, "Bad user asking for release slot."));
        QVERIFY(Expect(D, 0, "nSPls", "0"));
        QVERIFY(Expect(D, 0, "nSPnw", "0"));
        QVERIFY(Expect(D, 0, "nTtfa", "2"));

        // A device given to the debug file request does not hold up the
        // thread: an import queued behind it completes.
        D.Send("\"/dev/zero\"nDGlp");
        D.Send("1nDGlf");
        QVERIFY(FrameTest::WritePicture(S.FilePath(UP + "after.png"), QSize(64, 48)));
        QCOMPARE(Import(D, "after.png"), QByteArray("2"));
        QVERIFY(Traced(S, "Not a regular file, Cannot transfert file to FPGA"));
        QCOMPARE(D.Shutdown(), 0);
    }

    void stillInSlotZero()
    {
        if (!HasNode())
            DRX_MISSING_TOOL("node", "no node runtime beside draxim");
        DrxTest::Session S;
        S.SetCards("[FRAME_1]\nCARD_TYPE=5\n");
        QVERIFY(FrameTest::WritePicture(S.FilePath(UP + "uhd.png"), QSize(3840, 2160)));
        DrxTest::Device D;
        QVERIFY(D.Start(S));
        QVERIFY(D.WaitReady());
        QCOMPARE(Import(D, "uhd.png"), QByteArray("2"));
        QVERIFY(Expect(D, 1, "SLval", "1"));
        QByteArray const Stored = Current(D, 1, "SLhsn");
        QVERIFY(Expect(D, 0, "SSava", "1"));
        QVERIFY(Expect(D, 0, "SCsgl", "2"));

        // A first start (no stored version) sets every slot to rescale to its
        // capability; the still is shown unscaled first.
        QVERIFY(Expect(D, 0, "SSssl", "1"));
        D.Send("0,0SSssl");
        QVERIFY(Expect(D, 0, "SSssl", "0"));
        D.Send("0,1STmod");
        QVERIFY(Expect(D, 0, "SSsva", "1"));
        QVERIFY(Expect(D, 1, "SLusd", "1"));
        QVERIFY(Expect(D, 0, "SSimw", "3840"));
        QVERIFY(Expect(D, 0, "SSimh", "2160"));
        QVERIFY(Expect(D, 0, "SSsoc", "1"));

        // The web thumbnail becomes the still itself, and its counter moves.
        QString const Picture = S.FilePath(SLOT_LINKS + "1.png");
        QVERIFY(DrxTest::WaitFor(
            [&] { return !QFileInfo(Picture).isSymLink() && QImageReader(Picture).size() == QSize(256, 144); }, 20000));
        QCOMPARE(QImageReader(Picture).format(), QByteArray("png"));
        int const Counter = Current(D, 0, "SSsup").toInt();
        QVERIFY(Counter >= 2);

        D.Send("0,1SSssl");
        QVERIFY(Expect(D, 0, "SSimw", "2955"));
        QVERIFY(Expect(D, 0, "SSimh", "1662"));
        QVERIFY(Expect(D, 0, "SSstm", "1"));
        QVERIFY(Expect(D, 0, "SSsoc", "0"));
        QVERIFY(DrxTest::WaitFor([&] { return Current(D, 0, "SSsup").toInt() > Counter; }, 20000));

        // The crop finder shows the library's whole-still thumbnail.
        QString const Thumbnail = Canonical(S, ICONS + QString::fromUtf8(Stored.mid(1, Stored.size() - 2)));
        D.Send("0,1STcfe");
        QVERIFY(DrxTest::WaitFor([&] { return SlotLink(S, 0) == Thumbnail; }, 20000));

        // Back to NONE: the still is released and the link is black again.
        D.Send("0,0STmod");
        QVERIFY(Expect(D, 1, "SLusd", "0"));
        QVERIFY(Expect(D, 0, "SSsva", "0"));
        QString const Black = Canonical(S, "QV_USER_LIB/Frame/NO_FRAME.png");
        QVERIFY(DrxTest::WaitFor([&] { return SlotLink(S, 0) == Black; }, 20000));
        QVERIFY(!S.ErrorTrace().contains("FRAME_LIBRARY/FRAME_ClassFrame"));
        QCOMPARE(D.Shutdown(), 0);
    }
};

DRX_TEST(TestFrameDevice)
#include "tst_frame_device.moc"
