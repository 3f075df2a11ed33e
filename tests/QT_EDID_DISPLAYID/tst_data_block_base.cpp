#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAbstractDataBlock.h"

namespace
{
class TestBlock : public CLASS_ABSTRACT_DATA_BLOCK
{
public:
    using CLASS_ABSTRACT_DATA_BLOCK::CLASS_ABSTRACT_DATA_BLOCK;
};
}

class TestDisplayIdDataBlockBase : public QObject
{
    Q_OBJECT
private slots:
    void headerFromBytes()
    {
        QByteArray const bytes = QByteArray::fromHex("7F0905AABBCCDDEE");
        TestBlock block(bytes);
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x7F));
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(1));
        QCOMPARE(block.GetBlockReserved(), static_cast<unsigned char>(1));
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(5));
        QCOMPARE(block.GetDataBlock(), bytes);
        QVERIFY(block.IsBlockValid());
    }

    void revisionAndReservedBitsAreSeparate()
    {
        TestBlock block(QByteArray::fromHex("7F0900"));
        block.SetBlockReserved(0x21);
        QCOMPARE(block.GetBlockReserved(), static_cast<unsigned char>(1));
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(1));
        block.SetBlockRevision(0x0F);
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(7));
        QCOMPARE(block.GetBlockReserved(), static_cast<unsigned char>(1));
    }

    void setDataBlockWritesStoredLength()
    {
        TestBlock block(QByteArray::fromHex("010000"));
        block.SetBlockPayload(6);
        block.SetDataBlock(QByteArray::fromHex("01020304"));
        QCOMPARE(block.GetDataBlock(), QByteArray::fromHex("01000601020304"));
    }

    void headerSettersLeaveBytes()
    {
        TestBlock block(QByteArray::fromHex("0300020102"));
        block.SetBlockTag(0x04);
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0x04));
        QCOMPARE(static_cast<unsigned char>(block.GetDataBlock().at(0)), static_cast<unsigned char>(0x03));
    }

    void numberOfDescriptor_data()
    {
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("whole");
        QTest::newRow("40") << 40 << 2 << true;
        QTest::newRow("45") << 45 << 2 << false;
        QTest::newRow("0") << 0 << 0 << true;
    }
    void numberOfDescriptor()
    {
        QFETCH(int, payload);
        QFETCH(int, count);
        QFETCH(bool, whole);
        TestBlock block;
        block.SetBlockPayload(static_cast<unsigned char>(payload));
        bool flag = !whole;
        QCOMPARE(block.NumberOfDescriptor(20, &flag), count);
        QCOMPARE(flag, whole);
        QCOMPARE(block.NumberOfDescriptor(20), count);
    }

    void defaultBlockIsEmpty()
    {
        TestBlock block;
        QVERIFY(block.GetDataBlock().isEmpty());
        QCOMPARE(block.GetBlockTag(), static_cast<unsigned char>(0));
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(0));
        QCOMPARE(block.GetBlockReserved(), static_cast<unsigned char>(0));
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(0));
        QVERIFY(block.IsBlockValid());
    }

    void shortBytesReadAsZero()
    {
        TestBlock block(QByteArray::fromHex("7F"));
        QCOMPARE(block.GetBlockPayload(), static_cast<unsigned char>(0));
        QCOMPARE(block.GetBlockRevision(), static_cast<unsigned char>(0));
    }
};
DRX_TEST(TestDisplayIdDataBlockBase)

#include "tst_data_block_base.moc"
