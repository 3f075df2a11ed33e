/*
 * Checks the small functions that build and parse parts of trace lines and file names, without
 * starting a trace worker. Two table-driven tests pair a _data method with the method that fetches
 * its rows; the others match a format against a pattern or set a flag and read it back. The level
 * flags outlast a test method, so the last one puts the app flag back.
 */
#include "drxtest.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QThread>

class TestTraceHelpers : public QObject
{
    Q_OBJECT
private slots:
    void threadField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::newRow("empty") << QString() << "[UNKNOWN]";
        QTest::newRow("main") << "THREAD_MAIN"
                              << "[MAIN]";
        // THREAD_ goes wherever it occurs, not just in front: THREAD_A_THREAD_B becomes A_ plus B.
        // The match is case-sensitive, as the next row shows.
        QTest::newRow("twice") << "THREAD_A_THREAD_B"
                               << "[A_B]";
        QTest::newRow("lower case kept") << "thread_x"
                                         << "[thread_x]";
        QTest::newRow("plain") << "worker"
                               << "[worker]";
    }
    void threadField()
    {
        QFETCH(QString, name);
        QFETCH(QString, field);
        // The thread is never started; its object name is enough.
        QThread Thread;
        Thread.setObjectName(name);
        QCOMPARE(TRACE_FunctionHlp_GetThreadName(&Thread), field);
    }

    void timeFieldIsThirteenDigits()
    {
        QString const Field = TRACE_FunctionHlp_GetTraceFormatTime();
        QVERIFY2(QRegularExpression("^\\[\\d{13}\\]$").match(Field).hasMatch(), qPrintable(Field));
    }

    void traceFileName()
    {
        QString const Name = TRACE_FunctionHlp_GetTraceFileName("00000008_INFO_");
        QVERIFY2(QRegularExpression("^00000008_INFO_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$")
                     .match(Name)
                     .hasMatch(),
                 qPrintable(Name));
    }

    void fileNumbers_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<uint>("prefix");
        QTest::addColumn<uint>("suffix");
        QTest::newRow("none") << QStringList() << 0u << 0u;
        // The highest run number wins. 42.log has no underscore, so its larger number does not
        // count.
        QTest::newRow("runs 7 and 12") << QStringList{"00000007_INFO_2024-03-05_14-07-09.log",
                                                      "00000012_ERROR_2024-03-05_14-07-09.log", "notes.log",
                                                      "abc_def.log", "42.log"}
                                       << 12u << 0u;
        QTest::newRow("switch files") << QStringList{"00000003_INFO_2024-03-05_14-07-09.log.002",
                                                     "00000003_INFO_2024-03-05_14-07-09.log.010",
                                                     "00000003_INFO_2024-03-05_14-07-09.log"}
                                      << 3u << 10u;
        // Splitting __5__x.log at underscores leaves 5 and x.log, so the prefix is 5; a..log..7
        // split at dots leaves a, log and 7, so the suffix is 7.
        QTest::newRow("empty parts dropped") << QStringList{"__5__x.log", "a..log..7"} << 5u << 7u;
        // With its empty part dropped, 99_ has one part left, which is not taken as a run number.
        QTest::newRow("single part") << QStringList{"99_"} << 0u << 0u;
    }
    void fileNumbers()
    {
        QFETCH(QStringList, names);
        QFETCH(uint, prefix);
        QFETCH(uint, suffix);
        QList<QFileInfo> Files;
        // The paths need not exist, since the numbers come from the names alone.
        for (QString const &Name : names)
            Files << QFileInfo("/nonexistent/" + Name);
        QCOMPARE(TRACE_FunctionHlp_GetCurrentLogFilePrefixNumber(Files), prefix);
        QCOMPARE(TRACE_FunctionHlp_GetCurrentLogFileSuffixNumber(Files), suffix);
    }

    void debugAndAppFlagsRoundTrip()
    {
        QvTracesLevelDebug_Enable(false);
        QVERIFY(!QvTracesLevelDebug_IsEnable());
        QvTracesLevelDebug_Enable(true);
        QVERIFY(QvTracesLevelDebug_IsEnable());
        bool const App = QvTracesLevelApp_IsEnable();
        QvTracesLevelApp_Enable(true);
        QVERIFY(QvTracesLevelApp_IsEnable());
        QvTracesLevelApp_Enable(App);
    }
};
DRX_TEST(TestTraceHelpers)

#include "tst_trace_helpers.moc"
