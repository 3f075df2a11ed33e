/*
 * Pins two properties of the format record that other code relies on: an empty record reads as
 * zero, and the enumerations and table sizes keep their values.
 */
#include "drxtest.h"

#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cea861.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Common.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Cvt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Dmt.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Gtf.h"
#include "QT_FORMAT_UTILS/FORMAT_UTILS_Smpte.h"

class TestFormatRecord : public QObject
{
    Q_OBJECT
private slots:
    void valueInitialisedRecordIsZero()
    {
        // The empty braces give the zeros; the lookup tests read such a record as "not found".
        _FORMAT_PARAMETERS const f{};
        QCOMPARE(f.PIXEL_CLK, quint64(0));
        QCOMPARE(f.PIXEL_REPEAT_COEFF, quint8(0));
        QCOMPARE(int(f.FORMAT_STANDARD), 0);
        QCOMPARE(int(f.ASPECT_RATIO), 0);
        QVERIFY(f.NAME.isEmpty());
    }
    void enumerationsAre32Bit()
    {
        QCOMPARE(sizeof(_FORMAT_STANDARD), size_t(4));
        QCOMPARE(sizeof(_FORMAT_TYPE), size_t(4));
        QCOMPARE(sizeof(_FORMAT_ASP_RATIO), size_t(4));
        QCOMPARE(sizeof(_FORMAT_SCAN_TYPE), size_t(4));
        // These counts bound the loops that walk the tables by row number.
        QCOMPARE(DMT_FORMAT_COUNT, 88);
        QCOMPARE(SMPTE_FORMAT_COUNT, 74);
        QCOMPARE(COM_FRMT_COUNT, 231);
        QCOMPARE(CEA861_FORMAT_COUNT, 244);
    }
};
DRX_TEST(TestFormatRecord)

#include "tst_format_record.moc"
