#include "drxtest.h"
#include "frame_fixture.h"

#include "FRAME_LIBRARY/FRAME_ClassFrameFormat.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "catalogue/CATALOGUE_External.h"

namespace
{
constexpr int NONE = 0;
constexpr int IMAGE = 1;
constexpr int TIMER = 2;

void Flush()
{
    QCoreApplication::sendPostedEvents();
}

void Write(CLASS_VARS_SIGNED<int> *Var, int Index, int Value)
{
    Var->SetVarSigned(VAR_EVT_SRC_FACTORY, Value, {Index});
}

void Slot(int Slot, int Mode, int Source)
{
    Write(xSTILL_SLOT_MODE_Desc, Slot, Mode);
    Write(xSTILL_SLOT_SOURCE_Desc, Slot, Source);
}

void Image(int Number, int Width, int Height, bool Valid)
{
    Write(xSTILL_FILE_IMAGE_WIDTH_Desc, Number, Width);
    Write(xSTILL_FILE_IMAGE_HEIGHT_Desc, Number, Height);
    xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_FACTORY, Valid, {Number});
}

// The six sizes of a slot, and its validity.
struct SIZES
{
    QList<int> Values;
    bool Valid;
};

SIZES Sizes(int Slot)
{
    SIZES S;
    for (CLASS_VARS_SIGNED<int> *Var : {xSTILL_SLOT_STATUS_IMAGE_WIDTH_Desc, xSTILL_SLOT_STATUS_IMAGE_HEIGHT_Desc,
                                        xSTILL_SLOT_STATUS_FORMAT_WIDTH_Desc, xSTILL_SLOT_STATUS_FORMAT_HEIGHT_Desc,
                                        xSTILL_SLOT_STATUS_ASPECT_WIDTH_Desc, xSTILL_SLOT_STATUS_ASPECT_HEIGHT_Desc})
        S.Values << Var->GetVarSignedValue(VAR_EVT_SRC_INTERNAL, {Slot});
    S.Valid = xSTILL_SLOT_STATUS_VALID_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {Slot});
    return S;
}

QList<int> Pair(int Width, int Height)
{
    return {Width, Height, Width, Height, Width, Height};
}
}

// Still slot sizes and validity by mode, and their refresh when library
// images come, go or are erased.
class TestFrameFormat : public QObject
{
    Q_OBJECT
    CLASS_FRAME_FORMAT *F = nullptr;

private slots:
    void initTestCase()
    {
        FrameTest::StartTraces();
        FrameTest::StartCatalogue();
    }
    void init()
    {
        for (int N = 1; N <= 200; ++N)
            Image(N, 0, 0, false);
        for (int S = 0; S < 48; ++S)
        {
            Slot(S, NONE, 1);
            xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {S});
        }
        Image(7, 1920, 1080, true);
        Slot(3, TIMER, 7);
        Flush();
        F = new CLASS_FRAME_FORMAT(nullptr);
    }
    void cleanup()
    {
        delete F;
        F = nullptr;
        Flush();
    }

    // Construction sizes every slot from its current mode.
    void constructionSizesEverySlot()
    {
        QCOMPARE(Sizes(3).Values, Pair(2048, 1024));
        QVERIFY(Sizes(3).Valid);
        QCOMPARE(Sizes(4).Values, Pair(0, 0));
        QVERIFY(!Sizes(4).Valid);
    }

    // An image slot is valid only while its library image is.
    void sizeByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << NONE << 7 << Pair(0, 0) << false;
        QTest::newRow("timer") << TIMER << 7 << Pair(2048, 1024) << true;
        QTest::newRow("image 7, 1920x1080") << IMAGE << 7 << Pair(1920, 1080) << true;
        QTest::newRow("empty image 1") << IMAGE << 1 << Pair(0, 0) << false;
        QTest::newRow("missing image with a stale size") << IMAGE << 9 << Pair(0, 0) << false;
    }
    void sizeByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QList<int>, sizes);
        QFETCH(bool, valid);
        Write(xSTILL_FILE_IMAGE_WIDTH_Desc, 9, 640);
        Write(xSTILL_FILE_IMAGE_HEIGHT_Desc, 9, 480);
        Slot(5, IMAGE, 7);
        Flush();
        Slot(5, mode, source);
        Flush();
        QCOMPARE(Sizes(5).Values, sizes);
        QCOMPARE(Sizes(5).Valid, valid);
        // Timer slots are never out of capability; other modes leave it alone.
        QCOMPARE(xSTILL_SLOT_STATUS_OUT_OF_CAPABILITY_Desc->GetBoolValue(VAR_EVT_SRC_INTERNAL, {5}), mode != TIMER);
    }

    // A change of one slot's mode, source or timer source re-derives that
    // slot only.
    void oneSlotOnly()
    {
        Slot(10, IMAGE, 7);
        Slot(11, IMAGE, 7);
        Flush();
        QCOMPARE(Sizes(11).Values, Pair(1920, 1080));
        // A new size of image 7 without a change of its validity is seen by
        // the next re-derivation of a slot.
        Write(xSTILL_FILE_IMAGE_WIDTH_Desc, 7, 800);
        Write(xSTILL_FILE_IMAGE_HEIGHT_Desc, 7, 600);
        Write(xSTILL_SLOT_TIMER_SOURCE_Desc, 10, 2);
        Flush();
        QCOMPARE(Sizes(10).Values, Pair(800, 600));
        QCOMPARE(Sizes(11).Values, Pair(1920, 1080));
        Write(xSTILL_SLOT_MODE_Desc, 11, TIMER);
        Write(xSTILL_SLOT_TIMER_SOURCE_Desc, 3, 1);
        Flush();
        QCOMPARE(Sizes(11).Values, Pair(2048, 1024));
        QCOMPARE(Sizes(10).Values, Pair(800, 600));
        QCOMPARE(Sizes(3).Values, Pair(2048, 1024));
        Write(xSTILL_SLOT_SOURCE_Desc, 10, 8);
        Flush();
        QCOMPARE(Sizes(10).Values, Pair(0, 0));
        QVERIFY(!Sizes(10).Valid);
        QVERIFY(Sizes(11).Valid);
    }

    // A library image that becomes valid or invalid re-sizes the
    // image slots showing it, source 1 included, and no other slot.
    void libraryChangesResizeImageSlots()
    {
        Slot(0, IMAGE, 1);
        Slot(1, IMAGE, 2);
        Slot(2, NONE, 1);
        Slot(3, TIMER, 1);
        Slot(4, IMAGE, 7);
        Flush();
        QCOMPARE(Sizes(0).Values, Pair(0, 0));
        QVERIFY(!Sizes(0).Valid);
        Image(1, 1280, 720, true);
        Flush();
        QCOMPARE(Sizes(0).Values, Pair(1280, 720));
        QVERIFY(Sizes(0).Valid);
        QCOMPARE(Sizes(1).Values, Pair(0, 0));
        QCOMPARE(Sizes(2).Values, Pair(0, 0));
        QVERIFY(!Sizes(2).Valid);
        QCOMPARE(Sizes(3).Values, Pair(2048, 1024));
        QCOMPARE(Sizes(4).Values, Pair(1920, 1080));
        xSTILL_IS_VALID_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {1});
        Flush();
        QCOMPARE(Sizes(0).Values, Pair(0, 0));
        QVERIFY(!Sizes(0).Valid);
        QVERIFY(Sizes(4).Valid);
    }

    // Erasing library image 7 (linear index 6) clears the image slots that
    // show it; only a write of true erases, and only image slots.
    void eraseClearsImageSlots()
    {
        Slot(20, IMAGE, 7);
        Slot(21, TIMER, 7);
        Slot(22, IMAGE, 8);
        Image(8, 640, 480, true);
        Flush();
        xSTILL_ERASE_Desc->SetBool(VAR_EVT_SRC_FACTORY, false, {7});
        Flush();
        QCOMPARE(Sizes(20).Values, Pair(1920, 1080));
        QVERIFY(Sizes(20).Valid);
        xSTILL_ERASE_Desc->SetBool(VAR_EVT_SRC_FACTORY, true, {7});
        Flush();
        QCOMPARE(Sizes(20).Values, Pair(0, 0));
        QVERIFY(!Sizes(20).Valid);
        QCOMPARE(Sizes(21).Values, Pair(2048, 1024));
        QVERIFY(Sizes(21).Valid);
        QCOMPARE(Sizes(22).Values, Pair(640, 480));
        QVERIFY(Sizes(22).Valid);
    }
};

DRX_TEST(TestFrameFormat)
#include "tst_frame_format.moc"
