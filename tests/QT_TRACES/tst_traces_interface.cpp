/*
 * Checks that the debug level's flag reads back as last set, first on and then off, which it
 * stays.
 */
#include "drxtest.h"

#include "QT_TRACES/TRACES_Interface.h"

class TestTracesInterface : public QObject
{
    Q_OBJECT
private slots:
    void debugFlagRoundTrips()
    {
        QvTracesLevelDebug_Enable(true);
        QVERIFY(QvTracesLevelDebug_IsEnable());
        QvTracesLevelDebug_Enable(false);
        QVERIFY(!QvTracesLevelDebug_IsEnable());
    }
};
DRX_TEST(TestTracesInterface)

#include "tst_traces_interface.moc"
