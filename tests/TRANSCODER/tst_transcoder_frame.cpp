#include "drxtest.h"

#include "QT_VARSMANAGER/TRANSCODER/VARSMANAGER_ClassVarsTranscoder.h"

class TestTranscoderFrame : public QObject
{
    Q_OBJECT
private slots:
    void evtTypeText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("write") << 0 << "WRITE_IDX";
        QTest::newRow("read") << 1 << "READ_IDX";
        QTest::newRow("read all") << 2 << "READ_ALL";
        QTest::newRow("read non-default") << 3 << "READ_ALL_IGNORE_DEFAULT";
        QTest::newRow("fetch") << 4 << "FETCH";
        QTest::newRow("five") << 5 << "ERROR";
        QTest::newRow("negative") << -1 << "ERROR";
    }
    void evtTypeText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QCOMPARE(CLASS_VARS_TRANSCODER::EvtTypeToString(type), text);
        QCOMPARE(CLASS_VARS_TRANSCODER::EvtTypeToString(static_cast<CLASS_VARS_TRANSCODER::T_EVT_TYPE>(type)), text);
    }

    void eventRecordDefaults()
    {
        CLASS_VARS_TRANSCODER::T_EVT_INFO Info;
        QCOMPARE(Info.EvtType, CLASS_VARS_TRANSCODER::WRITE_IDX);
        QVERIFY(Info.VarDesc == nullptr);
        QCOMPARE(Info.LinearIndex, 0);
        QVERIFY(!Info.Value.isValid());
        QVariant Wrapped = QVariant::fromValue(Info);
        QCOMPARE(Wrapped.value<CLASS_VARS_TRANSCODER::T_EVT_INFO>().EvtType, CLASS_VARS_TRANSCODER::WRITE_IDX);
    }
};

DRX_TEST(TestTranscoderFrame)
#include "tst_transcoder_frame.moc"
