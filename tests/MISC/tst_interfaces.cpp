// The interface manager closes the LAN-side servers alone, or everything.
#include "drxdevice.h"
#include "drxtest.h"
#include "misc_catalogue.h"

#include "VARS_IF/VARS_IF_Catalogue.h"
#include "VARS_IF/VARS_IF_ClassVarsEthExtMgr.h"
#include "VARS_IF/VARS_IF_ClassVarsIfManager.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Public.h"
#include "catalogue/internal/CATALOGUE_Internal.h"

#include <QTcpSocket>

namespace
{
// One request on a fresh connection; the first answer (empty when none comes).
QByteArray Ask(quint16 Port, QByteArray const &Request, char End)
{
    QTcpSocket Socket;
    Socket.connectToHost(QHostAddress::LocalHost, Port);
    DrxTest::WaitFor(
        [&] {
            return Socket.state() == QAbstractSocket::ConnectedState ||
                   Socket.error() != QAbstractSocket::UnknownSocketError;
        },
        2000);
    if (Socket.state() != QAbstractSocket::ConnectedState)
        return QByteArray();
    Socket.write(Request + End);
    QByteArray Data;
    DrxTest::WaitFor(
        [&] {
            Data += Socket.readAll();
            return Data.contains(End) || Socket.state() != QAbstractSocket::ConnectedState;
        },
        2000);
    return Data.left(Data.indexOf(End));
}
}

class TestInterfaceManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        MiscTest::BuildCatalogue();
        VARS_IF_Catalogue.ExternalList = &VAR_EXT_Desc_List;
        VARS_IF_Catalogue.InternalList = &VAR_INTERNAL_Desc_List;
        VARS_IF_Catalogue.PublicList = &VAR_PUBLIC_Desc_List;
    }
    void cleanupTestCase() { VARS_IF_Catalogue = T_VARS_IF_CATALOGUE(); }

    void disconnects()
    {
        quint16 const Qvp = DrxTest::FreePort();
        quint16 const Qvj = DrxTest::FreePort();
        CLASS_VARS_IF_MANAGER Manager(Qvp, Qvj, nullptr);
        QVERIFY(Manager.GetEthExtManager() != nullptr);
        QCOMPARE(Manager.GetEthExtManager()->parent(), &Manager);
        QByteArray const Json = "{\"op\":\"get\",\"path\":\"DeviceObject\"}";
        QCOMPARE(Ask(Qvp, "ITcgi", '\n'), QByteArray("ITcgi24"));
        QVERIFY(!Ask(Qvj, Json, '\x04').isEmpty());
        Manager.DisconnectAllExceptUsbMocDoLocalhostAndDBusFav();
        QCOMPARE(Ask(Qvp, "ITcgi", '\n'), QByteArray("ITcgi24"));
        QVERIFY(!Ask(Qvj, Json, '\x04').isEmpty());
        Manager.DisconnectAll();
        QCOMPARE(Ask(Qvp, "ITcgi", '\n'), QByteArray());
        QCOMPARE(Ask(Qvj, Json, '\x04'), QByteArray());
    }
};
DRX_TEST(TestInterfaceManager)

#include "tst_interfaces.moc"
