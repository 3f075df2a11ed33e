/*
 * Fixes the results of the three checksums for known inputs, then checks that a checksum computed
 * in pieces equals one computed in a single pass. Compute starts from each checksum's own initial
 * value, while Resume continues from a value passed in. Since Compute's result can go straight
 * into Resume, the splitting test needs no conversion between them.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_Crc.h"

class TestUtilsCrc : public QObject
{
    Q_OBJECT
private slots:
    void checkValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<uint>("crc32");
        QTest::addColumn<uint>("crc8");
        QTest::addColumn<uint>("ccitt");
        QTest::newRow("check") << QByteArray("123456789") << 0x340BC6D9u << 0xF4u << 0x31C3u;
        QTest::newRow("abc") << QByteArray("abc") << 0xCADBBE3Du << 0x5Fu << 0x9DD6u;
        // Empty input exposes the initial values: all ones for the 32-bit checksum, zero for the
        // other two.
        QTest::newRow("empty") << QByteArray() << 0xFFFFFFFFu << 0u << 0u;
        // From a start of zero, a zero byte leaves the 8-bit and CCITT values at zero, so these
        // two do not notice leading zero bytes. The 32-bit one does.
        QTest::newRow("zero byte") << QByteArray(1, '\0') << 0x2DFD1072u << 0u << 0u;
        // A byte above 127 is negative where char is signed, so this row catches sign extension in
        // the calculation.
        QTest::newRow("high byte") << QByteArray(1, '\xFF') << 0x00FFFFFFu << 0xF3u << 0x1EF0u;
    }
    void checkValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(uint, crc32);
        QFETCH(uint, crc8);
        QFETCH(uint, ccitt);
        QCOMPARE(CLASS_UTILS_CRC::Get32_Compute(data), crc32);
        QCOMPARE(CLASS_UTILS_CRC::Get8_Compute(data), crc8);
        QCOMPARE(CLASS_UTILS_CRC::GetCCITT_Compute(data), ccitt);
    }

    void crc32IsComplementOfCommonCrc32()
    {
        // The common CRC-32 of "123456789" is 0xCBF43926.
        QCOMPARE(~CLASS_UTILS_CRC::Get32_Compute("123456789"), 0xCBF43926u);
    }

    // With no data the running value comes back cut to the checksum's width: 0x1234 gives 0x34 for
    // 8 bits, and 0x123456 gives 0x3456 for CCITT.
    void resumeOfEmptyGivesRunningValue()
    {
        QCOMPARE(CLASS_UTILS_CRC::Get32_Resume(0x12345678u, QByteArray()), 0x12345678u);
        QCOMPARE(CLASS_UTILS_CRC::Get8_Resume(0x1234u, QByteArray()), 0x34u);
        QCOMPARE(CLASS_UTILS_CRC::GetCCITT_Resume(0x123456u, QByteArray()), 0x3456u);
    }

    void resumeUsesOnlyLowBits()
    {
        QByteArray const Data("some data");
        QCOMPARE(CLASS_UTILS_CRC::Get8_Resume(0xAB00u | 0x5Au, Data), CLASS_UTILS_CRC::Get8_Resume(0x5Au, Data));
        QCOMPARE(CLASS_UTILS_CRC::GetCCITT_Resume(0xFFFF0000u | 0x1D0Fu, Data),
                 CLASS_UTILS_CRC::GetCCITT_Resume(0x1D0Fu, Data));
    }

    void splitThenResumeEqualsWhole()
    {
        QByteArray Data;
        // 37 is odd, so the first 256 bytes take each byte value exactly once.
        for (int i = 0; i < 300; ++i)
            Data.append(char((i * 37 + 11) & 0xFF));
        // Cuts run from 0 to 289. The first has an empty head, which checks that resuming from the
        // initial value equals a full computation.
        for (int Cut = 0; Cut <= Data.size(); Cut += 17)
        {
            QByteArray const Head = Data.left(Cut);
            QByteArray const Tail = Data.mid(Cut);
            QCOMPARE(CLASS_UTILS_CRC::Get32_Resume(CLASS_UTILS_CRC::Get32_Compute(Head), Tail),
                     CLASS_UTILS_CRC::Get32_Compute(Data));
            QCOMPARE(CLASS_UTILS_CRC::Get8_Resume(CLASS_UTILS_CRC::Get8_Compute(Head), Tail),
                     CLASS_UTILS_CRC::Get8_Compute(Data));
            QCOMPARE(CLASS_UTILS_CRC::GetCCITT_Resume(CLASS_UTILS_CRC::GetCCITT_Compute(Head), Tail),
                     CLASS_UTILS_CRC::GetCCITT_Compute(Data));
        }
    }
};
DRX_TEST(TestUtilsCrc)

#include "tst_crc.moc"
