// The ISO 3309 CRC (the stored bank files' names) against Qt's: every
// length around the eight-byte steps, every byte value, and a large file.

#include "drxtest.h"

#include "QT_UTILS/UTILS_Crc.h"

#include <QByteArray>
#include <QRandomGenerator>

class TestCrc16 : public QObject
{
    Q_OBJECT
private slots:
    void SameAsQt_data()
    {
        QTest::addColumn<QByteArray>("Data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one zero") << QByteArray(1, '\0');
        QTest::newRow("ones") << QByteArray(17, '\xFF');
        QTest::newRow("text") << QByteArray("123456789");
        QByteArray Every;
        for (int Byte = 0; Byte < 256; ++Byte)
            Every.append(char(Byte));
        QTest::newRow("every byte") << Every;
        QRandomGenerator Random(94);
        for (int Size : {2, 7, 8, 9, 15, 16, 23, 63, 64, 65, 1000, 300001})
        {
            QByteArray Data(Size, '\0');
            for (char &Byte : Data)
                Byte = char(Random.bounded(256));
            QTest::newRow(qPrintable(QString("random %1").arg(Size))) << Data;
        }
    }
    void SameAsQt()
    {
        QFETCH(QByteArray, Data);
        QCOMPARE(CLASS_UTILS_CRC::GetIso3309(Data.constData(), size_t(Data.size())),
                 qChecksum(Data.constData(), uint(Data.size()), Qt::ChecksumIso3309));
        // Every start offset within a step: unaligned data.
        for (int Offset = 1; Offset < 8 && Offset < Data.size(); ++Offset)
            QCOMPARE(CLASS_UTILS_CRC::GetIso3309(Data.constData() + Offset, size_t(Data.size() - Offset)),
                     qChecksum(Data.constData() + Offset, uint(Data.size() - Offset), Qt::ChecksumIso3309));
    }
};
DRX_TEST(TestCrc16)

#include "tst_crc_iso3309.moc"
