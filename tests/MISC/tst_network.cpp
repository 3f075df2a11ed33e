// Network address helpers (cross-checked with Python's ipaddress), host
// interfaces through a fake provider, and the DHCP-server commands.
#include "drxtest.h"
#include "misc_catalogue.h"
#include "misc_test.h"

#include "MISC/NetworkFct_Helpers.h"
#include "QT_UTILS/UTILS_QvProcess.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QProcess>

#include <memory>

namespace
{
// Checks the network helper functions in three ways: address conversions against answers from
// Python's ipaddress module, interface queries against a fake interface list, and DHCP-server
// control against fake command-line tools. Python is started once, and its answers are kept in a
// table that the address tests look up by question text. The fakes change process-wide state, the
// interface provider and PATH, and put it back in their destructors, so they must live as long as
// the calls that depend on them. Helpers that log errors are run inside a capture, so that the
// exact lines can be checked.
QString const Source = QStringLiteral("MISC/NetworkFct_Helpers");

// These lists feed both the questions to Python and the loops in the tests, so a new entry is
// covered on both sides without further edits. Entries must be distinct, because the answers are
// keyed by text and initTestCase compares the counts.
QStringList const V6Texts{"fe80::1",
                          "::1",
                          "2001:db8::",
                          "::",
                          "2001:db8::5",
                          "1:2:3:4:5:6:7:8",
                          "ffff::ffff:0:0",
                          "2001:db8:0:1:1:1:1:1",
                          "1::",
                          "a:b::c:d"};
QStringList const Masks{"255.255.255.0", "255.255.0.0", "255.255.255.255", "255.255.255.254", "0.0.0.0", "255.128.0.0"};
// Each entry reads gateway, device, mask. The last one is a near miss: a mask ending in 254 pairs
// the device's final octet 3 with 2, so a gateway ending in 4 lies outside.
QStringList const Gateways{"192.168.1.1,192.168.1.10,255.255.255.0", "192.168.2.1,192.168.1.10,255.255.255.0",
                           "10.200.3.4,10.1.2.3,255.0.0.0", "10.1.2.3,10.1.2.3,255.255.255.255",
                           "10.1.2.4,10.1.2.3,255.255.255.254"};

// Python's ipaddress answers, one per question "kind:argument": the eight
// groups of an IPv6 address, the prefix length of a mask, whether a gateway
// lies in the device's subnet. One interpreter start for the whole class.
QHash<QString, QString> PythonAnswers()
{
    // The order of this list matters, since answers come back as bare lines and are matched to
    // questions by position.
    QStringList Questions;
    for (QString const &T : V6Texts)
        Questions << "v6:" + T;
    for (QString const &M : Masks)
        Questions << "mask:" + M;
    for (QString const &G : Gateways)
        Questions << "gw:" + G;
    // Splitting at the first colon only keeps the colons of an IPv6 text in the argument. Each
    // question prints exactly one line, which the matching by position relies on. With
    // strict=False a device address may have host bits set, where ip_network would otherwise raise
    // an error.
    QString const Script = QStringLiteral(
        "import ipaddress,sys\n"
        "for q in sys.argv[1:]:\n"
        "  k,a=q.split(':',1)\n"
        "  if k=='v6': print(' '.join(str(int(g,16)) for g in ipaddress.ip_address(a).exploded.split(':')))\n"
        "  elif k=='mask': print(ipaddress.IPv4Network('0.0.0.0/'+a).prefixlen)\n"
        "  else:\n"
        "    g,d,m=a.split(',')\n"
        "    print(ipaddress.ip_address(g) in ipaddress.ip_network(d+'/'+m, strict=False))");
    QProcess P;
    // The questions travel as separate arguments without a shell, so they need no quoting.
    P.start(QStringLiteral("python3"), QStringList{"-c", Script} + Questions);
    // If Python is absent, fails or takes longer than 30 seconds, the output is short or empty.
    // This function does not report that itself; the count check in initTestCase does.
    P.waitForFinished(30000);
    QStringList const Lines = QString::fromUtf8(P.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QHash<QString, QString> Answers;
    // Stops at the shorter list, so a script that broke off midway leaves the remaining questions
    // without an answer and causes no out-of-range access.
    for (int i = 0; i < Questions.size() && i < Lines.size(); ++i)
        Answers.insert(Questions.at(i), Lines.at(i));
    return Answers;
}

QList<QVariant> Fields(std::initializer_list<int> Values)
{
    QList<QVariant> List;
    for (int V : Values)
        List << QVariant(V);
    return List;
}

QList<int> Ints(QList<QVariant> const &List)
{
    QList<int> Out;
    for (QVariant const &V : List)
        Out << V.toInt();
    return Out;
}

// Makes a variable for a single test, so nothing in the catalogue has to be changed or restored.
// The caller owns it and passes the raw pointer to the helpers.
std::unique_ptr<CLASS_VARS_STRING> StringVar()
{
    return std::unique_ptr<CLASS_VARS_STRING>(
        new CLASS_VARS_STRING(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xTEST_IP", 0, QString(), true, nullptr, nullptr, "",
                              "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 255, "STRING"));
}

// Default is kept apart from the current value: addresses creates the variable with 8 and then
// sets 16 to find out which of the two a helper reads.
std::unique_ptr<CLASS_VARS_SIGNED<int>> SignedVar(int Default)
{
    return std::unique_ptr<CLASS_VARS_SIGNED<int>>(new CLASS_VARS_SIGNED<int>(
        1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xTEST_MASK", 0, -100, 100, Default, true, nullptr, nullptr, "", "", 0, 0,
        "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "SDWORD"));
}

// Count is the number of bytes the variable holds. The mac test uses 6 for a full address and 3
// for a short one.
std::unique_ptr<CLASS_VARS_BYTE_ARRAY> BytesVar(int Count)
{
    return std::unique_ptr<CLASS_VARS_BYTE_ARRAY>(new CLASS_VARS_BYTE_ARRAY(
        1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xTEST_MAC", 0, 0, 255, 0, true, nullptr, nullptr, "", "", 0, 0, "",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, static_cast<unsigned int>(Count), "TAB_BYTE"));
}

QNetworkAddressEntry Entry(QString const &Ip, int Prefix)
{
    QNetworkAddressEntry E;
    E.setIp(QHostAddress(Ip));
    E.setPrefixLength(Prefix);
    return E;
}

// Installs a fixed interface list for the lifetime of the object. The lambda holds its own copy,
// so the caller's list may go away. Passing nullptr in the destructor removes the fake even when a
// failed check returns early from a test. Two of these must not overlap, as the end of one would
// remove the other's provider.
struct FAKE_INTERFACES
{
    explicit FAKE_INTERFACES(QList<T_NETWORKFCT_INTERFACE> const &List)
    {
        NetworkFct_SetInterfaceProvider([List] { return List; });
    }
    ~FAKE_INTERFACES() { NetworkFct_SetInterfaceProvider(nullptr); }
};

// A folder put first on PATH, holding fake tools that record their arguments.
struct FAKE_TOOLS
{
    // Members are initialised before the constructor body runs, so the folder exists and the old
    // PATH is saved by the time PATH is changed. On destruction the body restores PATH first, and
    // the folder is deleted after that.
    QTemporaryDir Dir;
    QByteArray OldPath = qgetenv("PATH");
    FAKE_TOOLS() { qputenv("PATH", Dir.path().toUtf8() + ":" + OldPath); }
    ~FAKE_TOOLS() { qputenv("PATH", OldPath); }
    // Writes a shell script that stores its arguments one per line in a file named after the tool,
    // then exits with the given code. Calling it again with the same name changes the exit code,
    // as dhcpServer does for pgrep.
    void Tool(QString const &Name, int ExitCode)
    {
        QString const Path = Dir.filePath(Name);
        MiscTest::WriteFile(Path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                      Dir.filePath(Name + ".args").toUtf8() + "\"\nexit " +
                                      QByteArray::number(ExitCode) + "\n");
        // The script has to be executable by its owner, or it could not be started through PATH.
        QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The marker text separates a tool that never ran from one that ran without arguments, which
    // leaves an empty file and gives an empty list. Empty arguments are dropped by the split.
    QStringList Args(QString const &Name) const
    {
        QFile File(Dir.filePath(Name + ".args"));
        if (!File.open(QIODevice::ReadOnly))
            return {"<not run>"};
        return QString::fromUtf8(File.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};
}

// Holds Python's answers for the whole class. The tests look them up by prefix and text, for
// example "mask:" followed by the mask.
class TestNetworkAddresses : public QObject
{
    Q_OBJECT
    QHash<QString, QString> Answers;
private slots:
    void initTestCase()
    {
        MiscTest::BuildCatalogue();
        Answers = PythonAnswers();
        // Guards the tests that depend on Python. When this check fails, Qt Test skips the
        // remaining test functions, so they do not run against missing answers.
        QCOMPARE(Answers.size(), V6Texts.size() + Masks.size() + Gateways.size());
    }

    void ipv4_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("lan") << "192.168.1.10" << QByteArray::fromHex("c0a8010a");
        QTest::newRow("any") << "0.0.0.0" << QByteArray::fromHex("00000000");
        QTest::newRow("broadcast") << "255.255.255.255" << QByteArray::fromHex("ffffffff");
        // A null address converts to a single zero byte, not to four.
        QTest::newRow("null") << "" << QByteArray::fromHex("00");
    }
    void ipv4()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QHostAddress const Address(text);
        QCOMPARE(NetworkFct_ConvertIPv4HostAddressToByteArray(Address), bytes);
        // The way back is skipped for the null address, since its one byte is not a four-byte
        // address.
        if (!text.isEmpty())
            QCOMPARE(NetworkFct_ConvertByteArrayToIPv4HostAddress(bytes), Address);
    }
    void ipv4NotFourBytes()
    {
        QVERIFY(NetworkFct_ConvertByteArrayToIPv4HostAddress(QByteArray()).isNull());
        QVERIFY(NetworkFct_ConvertByteArrayToIPv4HostAddress(QByteArray::fromHex("010203040506")).isNull());
    }

    // Each IPv6 text's eight groups, against Python's exploded form.
    // Each IPv6 text's eight groups, against Python's exploded form.
    void ipv6AgainstPython()
    {
        for (QString const &Text : V6Texts)
        {
            QList<QVariant> const Got = NetworkFct_ConvertIPv6HostAddressToVariantArray(QHostAddress(Text));
            // The groups are turned into decimal text because the script prints them that way:
            // group fe80 appears as 65152 on both sides.
            QStringList Numbers;
            for (QVariant const &V : Got)
                Numbers << QString::number(V.toInt());
            QCOMPARE(Numbers.join(' '), Answers.value("v6:" + Text));
            // The address rebuilt from the groups is the same address.
            QCOMPARE(NetworkFct_ConvertVariantArrayToIPv6HostAddress(Got), QHostAddress(Text));
        }
    }
    // Covers input that is no ordinary IPv6 address. A null address gives eight zero groups
    // without complaint, while an IPv4 address gives an empty list and one error line.
    void ipv6Edges()
    {
        QCOMPARE(Ints(NetworkFct_ConvertIPv6HostAddressToVariantArray(QHostAddress())), QVector<int>(8, 0).toList());
        QStringList Lines = MiscTest::Errors(
            [] { QVERIFY(NetworkFct_ConvertIPv6HostAddressToVariantArray(QHostAddress("10.0.0.1")).isEmpty()); });
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "NetworkFct_ConvertIPv6HostAddressToVariantArray",
                                 "Invalid Ipv6 Address conversion"));
        QCOMPARE(NetworkFct_ConvertVariantArrayToIPv6HostAddress(Fields({0xFE80, 0, 0, 0, 0, 0, 0, 1})),
                 QHostAddress("fe80::1"));
        QVERIFY(NetworkFct_ConvertVariantArrayToIPv6HostAddress(Fields({1, 2, 3, 4, 5, 6, 7})).isNull());
        // A group has 16 bits, so 70000 exceeds the limit of 65535 and the whole address is
        // rejected instead of being cut down.
        QVERIFY(NetworkFct_ConvertVariantArrayToIPv6HostAddress(Fields({70000, 0, 0, 0, 0, 0, 0, 1})).isNull());
        QVERIFY(NetworkFct_ConvertVariantArrayToIPv6HostAddress({}).isNull());
        // The all-zero IPv6 address is the one rejected here. A null address and an IPv4 address
        // both pass, so a true result does not prove that the argument is an IPv6 address.
        QVERIFY(!NetworkFct_IPv6IsValid(QHostAddress("::")));
        QVERIFY(NetworkFct_IPv6IsValid(QHostAddress("::1")));
        QVERIFY(NetworkFct_IPv6IsValid(QHostAddress()));
        QVERIFY(NetworkFct_IPv6IsValid(QHostAddress("0.0.0.0")));
    }

    void mac()
    {
        QCOMPARE(NetworkFct_ConvertMacAddressToByteArray("aa:bb:cc:dd:ee:ff"), QByteArray::fromHex("aabbccddeeff"));
        // The result has one byte per part, not a fixed six. A single digit is accepted, b
        // becoming 0x0B, and a part that is not hexadecimal becomes 0.
        QCOMPARE(NetworkFct_ConvertMacAddressToByteArray("AA:b:zz"), QByteArray::fromHex("aa0b00"));
        auto Var = BytesVar(6);
        Var->SetByteArray({"INTERNAL"}, QByteArray::fromHex("0a0b0c0d0e0f"), {});
        QCOMPARE(NetworkFct_GetStringMacAddressFromVariable(Var.get()), QString("0A:0B:0C:0D:0E:0F"));
        QVERIFY(xLAN_MAC_ADDRESS_Desc != nullptr);
        xLAN_MAC_ADDRESS_Desc->SetByteArray({"INIT"}, QByteArray::fromHex("112233445566"), {});
        QCOMPARE(NetworkFct_GetStringMacAddressFromVariable(xLAN_MAC_ADDRESS_Desc), QString("11:22:33:44:55:66"));
        // This variable belongs to the shared catalogue, unlike the local ones, so it is put back
        // for the tests that follow.
        xLAN_MAC_ADDRESS_Desc->ResetVar({"INIT"});
        // A short value shows "00" for the missing bytes.
        auto Short = BytesVar(3);
        Short->SetByteArray({"INTERNAL"}, QByteArray::fromHex("a1b2c3"), {});
        QCOMPARE(NetworkFct_GetStringMacAddressFromVariable(Short.get()), QString("A1:B2:C3:00:00:00"));
    }

    // The variable holds the number of host bits, not the prefix length. The test goes both ways,
    // from mask to number and from the number back to the same mask.
    void netmask()
    {
        for (QString const &Mask : Masks)
        {
            // Python's prefix length of the mask is 32 minus the host bits.
            int const HostBits = 32 - Answers.value("mask:" + Mask, "-1").toInt();
            auto Var = SignedVar(0);
            NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress(Mask), Var.get());
            QCOMPARE(Var->GetVarSigned({"INTERNAL"}, {}), HostBits);
            QCOMPARE(NetworkFct_GetVarMask(Var.get()), QHostAddress(Mask));
        }
        auto Var = SignedVar(0);
        NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress("255.255.255.0"), Var.get());
        // A fixed number that does not depend on Python: 24 leading ones leave 32 - 24 = 8 host
        // bits.
        QCOMPARE(Var->GetVarSigned({"INTERNAL"}, {}), 8);
    }
    void netmaskEdges()
    {
        auto Var = SignedVar(0);
        // Only the leading run of ones counts.
        NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress("255.0.255.0"), Var.get());
        // The mask starts with eight ones before its first zero, so 32 - 8 = 24 host bits are
        // stored and the later ones are ignored.
        QCOMPARE(Var->GetVarSigned({"INTERNAL"}, {}), 24);
        NetworkFct_SetCurrentVarDeviceNetmask(QHostAddress("::1"), Var.get());
        // An IPv6 address has no IPv4 mask bits to count, so all 32 bits are taken as host bits.
        QCOMPARE(Var->GetVarSigned({"INTERNAL"}, {}), 32);
        // The valid range is 0 to 32. The two values just outside it must give a null mask, with
        // no wrapping or clamping.
        for (int Bad : {33, -1})
        {
            Var->SetVarSigned({"INTERNAL"}, Bad, {});
            QVERIFY(NetworkFct_GetVarMask(Var.get()).isNull());
        }
    }

    void gateway()
    {
        for (QString const &Case : Gateways)
        {
            QStringList const P = Case.split(',');
            QString const Expected = Answers.value("gw:" + Case);
            // A missing answer would be an empty string, which the comparison below would read as
            // a no. This check makes it a failure.
            QVERIFY(Expected == "True" || Expected == "False");
            QCOMPARE(NetworkFct_IsGatewayIpValid(QHostAddress(P.at(0)), QHostAddress(P.at(1)), QHostAddress(P.at(2))),
                     Expected == "True");
        }
    }
    // Without a usable IPv4 subnet the answer is always no here: a null device address, a mask
    // with a gap in its ones, and IPv6 addresses.
    void gatewayInvalidSubnet()
    {
        QVERIFY(
            !NetworkFct_IsGatewayIpValid(QHostAddress("192.168.1.1"), QHostAddress(), QHostAddress("255.255.255.0")));
        QVERIFY(!NetworkFct_IsGatewayIpValid(QHostAddress("192.168.1.1"), QHostAddress("192.168.1.10"),
                                             QHostAddress("255.0.255.0")));
        QVERIFY(!NetworkFct_IsGatewayIpValid(QHostAddress("::1"), QHostAddress("::2"), QHostAddress("255.255.255.0")));
    }

    // One string variable serves for both device and gateway, since each helper writes plain
    // address text. A null address is stored as empty text and reads back as null.
    void addressVariables()
    {
        auto Ip = StringVar();
        NetworkFct_SetCurrentVarDeviceIP(QHostAddress("10.1.2.3"), Ip.get());
        QCOMPARE(Ip->GetString({"INTERNAL"}, {}), QString("10.1.2.3"));
        QCOMPARE(NetworkFct_GetVarDeviceIP(Ip.get()), QHostAddress("10.1.2.3"));
        NetworkFct_SetCurrentVarGatewayIP(QHostAddress(), Ip.get());
        QCOMPARE(Ip->GetString({"INTERNAL"}, {}), QString());
        QVERIFY(NetworkFct_GetVarGatewayIP(Ip.get()).isNull());
        std::unique_ptr<CLASS_VARS_BOOL> Dhcp(
            new CLASS_VARS_BOOL(1, 1, "VAR_TYPE_EXTERNAL", "G", "S", "xTEST_DHCP", 0, false, true, nullptr, nullptr, "",
                                "", 0, 0, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "BOOL"));
        NetworkFct_SetCurrentVarDHCPIP(true, Dhcp.get());
        QVERIFY(Dhcp->GetBool({"INTERNAL"}, {}));
    }
};
DRX_TEST(TestNetworkAddresses)

class TestNetworkInterfaces : public QObject
{
    Q_OBJECT
private slots:
    // The expected roles are listed in the order internal, sync, external. With four ports the
    // external role moves to eth0 and the other two shift up by one.
    void roles_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("roles");
        QTest::newRow("four ports") << QStringList{"eth0", "eth1", "eth2", "eth3"}
                                    << QStringList{"eth1", "eth2", "eth0"};
        // The loopback entry brings the list to four names, yet the three-port assignment is
        // expected, so counting entries is not enough.
        QTest::newRow("three ports") << QStringList{"lo", "eth0", "eth1", "eth2"}
                                     << QStringList{"eth0", "eth1", "eth2"};
        // The name eth30 begins with eth3 but must not be taken for the fourth port.
        QTest::newRow("eth30") << QStringList{"eth0", "eth30"} << QStringList{"eth0", "eth1", "eth2"};
    }
    void roles()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, roles);
        QList<T_NETWORKFCT_INTERFACE> List;
        // MAC and address list stay empty, so the names are the only input that can decide the
        // roles.
        for (QString const &Name : names)
            List << T_NETWORKFCT_INTERFACE{Name, "", {}};
        FAKE_INTERFACES Fake(List);
        QCOMPARE(
            (QStringList{NetworkFct_GetIntInterface(), NetworkFct_GetSyncInterface(), NetworkFct_GetExtInterface()}),
            roles);
    }

    // The three interfaces separate the address kinds. eth0 has a usable IPv4 address and only a
    // link-local IPv6 one, eth1 has nothing but loopback and link-local addresses, and eth2 has a
    // global IPv6 address.
    void addresses()
    {
        FAKE_INTERFACES Fake(
            {{"eth0", "00:11:22:33:44:55", {Entry("fe80::1", 64), Entry("10.1.2.3", 8)}},
             {"eth1", "AA:BB:CC:DD:EE:FF", {Entry("127.0.0.1", 8), Entry("::1", 128), Entry("fe80::2", 64)}},
             {"eth2", "", {Entry("2001:db8::5", 64)}}});
        auto Ip = StringVar();
        Ip->SetString({"INTERNAL"}, "192.168.2.140", {});
        auto Mask = SignedVar(8);
        // Value and default differ on purpose, 16 against 8, so that the netmask fallback further
        // down reveals which one it used.
        Mask->SetVarSigned({"INTERNAL"}, 16, {});

        QVERIFY(NetworkFct_IsInterfaceValid("eth0"));
        // Ordinary negative answers must stay silent. Even the unknown eth9 gives a plain false
        // here, whereas other helpers log an unknown interface.
        QStringList Lines = MiscTest::Errors([&] {
            QVERIFY(!NetworkFct_IsInterfaceValid("eth9"));
            QVERIFY(NetworkFct_IsInterfaceHasValidIPv4Address("eth0"));
            QVERIFY(!NetworkFct_IsInterfaceHasValidIPv6Address("eth0"));
            QVERIFY(!NetworkFct_IsInterfaceHasValidIPv4Address("eth1"));
            QVERIFY(!NetworkFct_IsInterfaceHasValidIPv6Address("eth1"));
            QVERIFY(NetworkFct_IsInterfaceHasValidIPv6Address("eth2"));
            QCOMPARE(NetworkFct_GetDeviceIP("eth0", Ip.get()), QHostAddress("10.1.2.3"));
            QCOMPARE(NetworkFct_GetDeviceNetmask("eth0", Mask.get()), QHostAddress("255.0.0.0"));
        });
        QVERIFY2(Lines.isEmpty(), qPrintable(Lines.join('\n')));

        // Loopback only: the fallback variable, with a trace.
        Lines = MiscTest::Errors(
            [&] { QCOMPARE(NetworkFct_GetDeviceIP("eth1", Ip.get()), QHostAddress("192.168.2.140")); });
        QCOMPARE(Lines.size(), 1);
        QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "NetworkFct_GetDeviceIP",
                                 "Can't find a valid IPv4 address for interface eth1"));
        // A missing interface: the netmask from the fallback's default, not its value.
        Lines = MiscTest::Errors([&] {
            // The default of 8 host bits gives the /24 mask expected here; the current value of 16
            // would have given a /16 mask.
            QCOMPARE(NetworkFct_GetDeviceNetmask("eth7", Mask.get()), QHostAddress("255.255.255.0"));
            QCOMPARE(NetworkFct_GetStringMacAddressFromInterface("eth7"), QString());
            QVERIFY(!NetworkFct_IsInterfaceHasValidIPv4Address("eth7"));
        });
        // One line for each of the three calls, in call order, so index 0 belongs to the netmask
        // call and index 2 to the IPv4 check.
        QCOMPARE(Lines.size(), 3);
        QVERIFY(MiscTest::IsLine(Lines.at(0), Source, "NetworkFct_GetDeviceNetmask", "Can't find interface eth7"));
        QVERIFY(MiscTest::IsLine(Lines.at(2), Source, "NetworkFct_IsInterfaceHasValidIPv4Address",
                                 "Can't find interface eth7"));

        QCOMPARE(NetworkFct_GetStringMacAddressFromInterface("eth1"), QString("AA:BB:CC:DD:EE:FF"));
        QCOMPARE(NetworkFct_GetMacAddress("eth1"), QByteArray::fromHex("aabbccddeeff"));
    }

    // With no interfaces at all the helper has to make up an address. It must have six bytes,
    // begin with a fixed two-byte prefix and stay the same for the rest of the process, whichever
    // interface name is asked for.
    void madeUpMac()
    {
        FAKE_INTERFACES Fake({});
        QByteArray First;
        MiscTest::Errors([&] { First = NetworkFct_GetMacAddress("eth0"); });
        QCOMPARE(First.size(), 6);
        QVERIFY(First.startsWith(QByteArray::fromHex("0253")));
        // Drawn once per process, also from several threads at once.
        QList<QByteArray> Seen;
        // Protects Seen, which all four threads append to. It is taken after the helper has
        // returned, so the helper calls themselves may still overlap.
        QMutex Lock;
        QList<QThread *> Threads;
        for (int i = 0; i < 4; ++i)
            Threads << QThread::create([&] {
                QByteArray const Mac = NetworkFct_GetMacAddress("eth5");
                QMutexLocker Locker(&Lock);
                Seen << Mac;
            });
        // Starting and joining both happen inside the capture, so the threads have finished before
        // it ends.
        MiscTest::Errors([&] {
            for (QThread *T : Threads)
                T->start();
            for (QThread *T : Threads)
            {
                // A QThread must not be deleted while it is running, so each one is joined first.
                // The joins also let the loop below read Seen without the lock.
                T->wait();
                delete T;
            }
        });
        for (QByteArray const &Mac : Seen)
            QCOMPARE(Mac, First);
    }

    // Arguments stay separate and unquoted, while Line builds the readable form and puts quotes
    // around an argument that contains spaces. The pgrep pattern is therefore one argument but
    // appears quoted in the text.
    void commands()
    {
        T_NETWORKFCT_COMMAND const Test = NetworkFct_DhcpServerTestCommand("eth1");
        QCOMPARE(Test.Program, QString("pgrep"));
        QCOMPARE(Test.Arguments, (QStringList{"-f", "/usr/sbin/dhcpd -q eth1"}));
        QCOMPARE(Test.Line(), QString("pgrep -f \"/usr/sbin/dhcpd -q eth1\""));
        T_NETWORKFCT_COMMAND const Start = NetworkFct_DhcpServerStartCommand("eth1", "/etc/dhcpd.conf", "/run/d.pid");
        QCOMPARE(Start.Program, QString("/usr/sbin/dhcpd"));
        QCOMPARE(Start.Arguments, (QStringList{"-q", "eth1", "-cf", "/etc/dhcpd.conf", "-pf", "/run/d.pid"}));
        QCOMPARE(Start.Line(), QString("/usr/sbin/dhcpd -q eth1 -cf /etc/dhcpd.conf -pf /run/d.pid"));
        QCOMPARE(NetworkFct_DhcpServerStopCommand(1234).Line(), QString("kill -9 1234"));
    }

    // Runs the helpers with fake pgrep and kill scripts, so no real process is looked up or
    // stopped. The exit code of pgrep decides the answer: 0 means started, 1 means not started.
    void dhcpServer()
    {
        FAKE_TOOLS Tools;
        Tools.Tool("pgrep", 0);
        CLASS_UTILS_QVPROCESS Process(true, true);
        QStringList Infos;
        MiscTest::Traces([&] { QVERIFY(NetworkFct_IsDhcpServerStarted(&Process, "eth1")); }, nullptr, &Infos);
        QCOMPARE(Tools.Args("pgrep"), (QStringList{"-f", "/usr/sbin/dhcpd -q eth1"}));
        QVERIFY(Infos.contains("SHELL= pgrep -f \"/usr/sbin/dhcpd -q eth1\""));
        Tools.Tool("pgrep", 1);
        MiscTest::Errors([&] { QVERIFY(!NetworkFct_IsDhcpServerStarted(&Process, "eth1")); });

        Tools.Tool("kill", 0);
        MiscTest::CURRENT_DIR Dir;
        // The line break at the end of the file must not reach the command, which is expected to
        // receive plain 1234.
        MiscTest::WriteFile("d.pid", "1234\n");
        MiscTest::Traces([&] { QVERIFY(NetworkFct_DisableDhcpServer(&Process, "d.pid")); }, nullptr, &Infos);
        QVERIFY(Infos.contains("SHELL= kill -9 1234"));
        // The kill script records its arguments in a child process, so the test waits for it to
        // finish before reading the record.
        QVERIFY(DrxTestWait([&] { return Process.GetProcessHasFinished(); }));
        QCOMPARE(Tools.Args("kill"), (QStringList{"-9", "1234"}));

        // No PID file: false, nothing started; a file without a positive number starts nothing.
        QFile::remove(Tools.Dir.filePath("kill.args"));
        QVERIFY(!NetworkFct_DisableDhcpServer(&Process, "none.pid"));
        // These calls return true although nothing is started, so the result tells that the PID
        // file was found, not that a server was stopped.
        for (QByteArray const &Text : {QByteArray("abc"), QByteArray("-5"), QByteArray("0"), QByteArray("")})
        {
            MiscTest::WriteFile("d.pid", Text);
            QVERIFY(NetworkFct_DisableDhcpServer(&Process, "d.pid"));
        }
        // Allows time for a process started by mistake to write its record; an immediate check
        // could miss it.
        QTest::qWait(50);
        QCOMPARE(Tools.Args("kill"), QStringList{"<not run>"});
    }

private:
    // Polls about every 10 ms for up to 5 seconds. Waiting through qWait keeps the event loop
    // running, which a condition fed by process signals needs. The condition is evaluated once
    // more at the end, so a change during the last wait still counts.
    template <typename F> static bool DrxTestWait(F Condition)
    {
        QElapsedTimer Timer;
        Timer.start();
        while (!Condition() && Timer.elapsed() < 5000)
            QTest::qWait(10);
        return Condition();
    }
};
DRX_TEST(TestNetworkInterfaces)

#include "tst_network.moc"
