#include "drxtest.h"

#include "QT_EDID/EXTENSIONS/DISPLAYID_DATA_BLOCKS/EDID_ClassAdditionalCeaDataBlocks.h"
#include "QT_EDID/EXTENSIONS/EDID_ClassExtensionCea861.h"

namespace
{
QByteArray Block(char Tag, QByteArray const &Payload, char Revision = 0)
{
    QByteArray b;
    b.append(Tag);
    b.append(Revision);
    b.append(static_cast<char>(Payload.size()));
    return b + Payload;
}

QByteArray const AudioBlock = QByteArray::fromHex("23090707");
}

class TestDisplayIdCeaDataBlocks : public QObject
{
    Q_OBJECT
private slots:
    void audio_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("audio");
        QTest::newRow("audio block") << AudioBlock << true;
        QTest::newRow("after one video descriptor") << QByteArray::fromHex("4110") + AudioBlock << true;
        // With the timings placed after the payload, an audio block behind
        // a long video block is still inside the collection.
        QTest::newRow("after ten video descriptors")
            << QByteArray::fromHex("4a0102030405060708090a") + AudioBlock << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("video only") << QByteArray::fromHex("4110") << false;
    }
    void audio()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, audio);
        CLASS_ADDITIONAL_CEA_DATA_BLOCKS block(Block(static_cast<char>(0x81), payload));
        QVERIFY(block.IsBlockValid());
        QCOMPARE(block.GetRawData(), payload);
        QVERIFY(block.GetCeaExtension() != nullptr);
        QVERIFY(block.GetCeaExtension()->IsValid());
        QCOMPARE(block.IsAudioSupported(), audio);
        QVERIFY(block.GetString().isEmpty());
    }

    void wrappedBlock()
    {
        QByteArray const wrapped = CLASS_ADDITIONAL_CEA_DATA_BLOCKS::WrapPayload(AudioBlock);
        QCOMPARE(wrapped.size(), 128);
        QCOMPARE(wrapped.left(8), QByteArray::fromHex("020308f123090707"));
        QCOMPARE(wrapped.mid(8, 119), QByteArray(119, '\0'));
        unsigned int sum = 0;
        for (char c : wrapped)
            sum += static_cast<unsigned char>(c);
        QCOMPARE(sum % 256, 0u);

        QByteArray const big(200, '\x01');
        CLASS_ADDITIONAL_CEA_DATA_BLOCKS longBlock(QByteArray::fromHex("8100c8") + big);
        QCOMPARE(longBlock.GetRawData().size(), 200);
        QByteArray const cut = CLASS_ADDITIONAL_CEA_DATA_BLOCKS::WrapPayload(big);
        QCOMPARE(cut.mid(4, 122), QByteArray(122, '\x01'));
        QCOMPARE(static_cast<unsigned char>(cut.at(2)), static_cast<unsigned char>(126));
    }

    void wrongTag()
    {
        CLASS_ADDITIONAL_CEA_DATA_BLOCKS block(Block(0x7F, AudioBlock));
        QVERIFY(!block.IsBlockValid());
        QVERIFY(block.GetCeaExtension() == nullptr);
        QVERIFY(block.GetRawData().isEmpty());
        QVERIFY(!block.IsAudioSupported());
    }

    void writeBack()
    {
        // Unedited, the payload goes back as read.
        CLASS_ADDITIONAL_CEA_DATA_BLOCKS block(Block(static_cast<char>(0x81), AudioBlock, 0x02));
        block.SaveConfiguration();
        QCOMPARE(block.GetDataBlock(), Block(static_cast<char>(0x81), AudioBlock, 0x02));

        CLASS_ADDITIONAL_CEA_DATA_BLOCKS def;
        QCOMPARE(def.GetBlockTag(), static_cast<unsigned char>(0x81));
        QVERIFY(!def.IsAudioSupported());
        def.SetString("23090707");
        def.SaveConfiguration();
        QCOMPARE(def.GetRawData(), AudioBlock);
        QCOMPARE(def.GetDataBlock(), QByteArray::fromHex("81000423090707"));

        def.SetRawSata(QByteArray("AB\0C", 4));
        def.DecodeData();
        QCOMPARE(def.GetString(), QString("AB"));
    }
};
DRX_TEST(TestDisplayIdCeaDataBlocks)

#include "tst_cea_data_blocks.moc"
