// The real draxim over QVJ and QVP: a replace of an array that gives only
// some of its elements, and texts written over one protocol and read back
// over both.

#include "drxdevice.h"
#include "drxtest.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{
QByteArray const Label = "DeviceObject/system/@props/label";

QJsonValue ValueOf(QByteArray const &Frame)
{
    return QJsonDocument::fromJson(Frame).object().value("value");
}

// The codes of an error answer; empty for any other frame.
QStringList ErrorCodes(QByteArray const &Frame)
{
    QStringList Codes;
    for (QJsonValue const &Entry : QJsonDocument::fromJson(Frame).object().value("error").toArray())
        Codes << Entry.toObject().value("code").toString();
    return Codes;
}

QByteArray Replace(QByteArray const &Path, QJsonValue const &Value)
{
    QJsonObject const Request{{"op", "replace"}, {"path", QString::fromUtf8(Path)}, {"value", Value}};
    return QJsonDocument(Request).toJson(QJsonDocument::Compact);
}

QByteArray Get(QByteArray const &Path)
{
    return R"({"op":"get","path":")" + Path + R"("})";
}

// The text in QVP's string form: quoted, a backslash before every backslash
// and quotation mark, in UTF-8.
QByteArray QvpText(QString const &Text)
{
    QString Escaped;
    for (QChar const C : Text)
    {
        if (C == '\\' || C == '"')
            Escaped += '\\';
        Escaped += C;
    }
    return '"' + Escaped.toUtf8() + '"';
}

// A QVP string answer's text, its escapes undone.
QString QvpAnswerText(QByteArray const &Line, QByteArray const &Code)
{
    QString const Quoted = DrxTest::Quoted(Line, Code);
    QString Text;
    for (int I = 0; I < Quoted.size(); ++I)
    {
        if (Quoted.at(I) == '\\' && I + 1 < Quoted.size())
            ++I;
        Text += Quoted.at(I);
    }
    return Text;
}

QJsonArray Repeated(QJsonValue const &Element, int Count)
{
    QJsonArray Array;
    for (int I = 0; I < Count; ++I)
        Array.append(Element);
    return Array;
}
} // namespace

class TestDeviceValues : public QObject
{
    Q_OBJECT
    DrxTest::Session Session{DrxTest::Session::NO_CARDS};
    DrxTest::Device Device;

private slots:
    void initTestCase()
    {
        QVERIFY(Device.Start(Session));
        QVERIFY(Device.WaitReady());
    }

    // Each array is first given a value away from its defaults; a replace
    // then gives every element (taken), fewer (refused with E13, the value
    // kept whole) or more (refused).
    void partialArrayReplace_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonArray>("held");
        QTest::addColumn<QJsonArray>("written");
        QTest::addColumn<bool>("taken");

        QByteArray const Screens = "DeviceObject/gpio/$gpi/@items/1/control/@props/screensToTake";
        QJsonArray AllTrue = Repeated(true, 48);
        QJsonArray Alternate;
        for (int I = 0; I < 48; ++I)
            Alternate.append(I % 2 == 1);
        QTest::newRow("bits, 48 of 48") << Screens << AllTrue << Alternate << true;
        QTest::newRow("bits, 2 of 48") << Screens << AllTrue << QJsonArray{false, true} << false;
        QTest::newRow("bits, none") << Screens << AllTrue << QJsonArray{} << false;
        QTest::newRow("bits, 49 of 48") << Screens << AllTrue << Repeated(false, 49) << false;

        QByteArray const Ipv4 = "DeviceObject/system/ntp/cmd/@props/ipv4";
        QTest::newRow("bytes, 4 of 4") << Ipv4 << QJsonArray{10, 1, 2, 3} << QJsonArray{192, 168, 0, 9} << true;
        QTest::newRow("bytes, 1 of 4") << Ipv4 << QJsonArray{10, 1, 2, 3} << QJsonArray{192} << false;
        QTest::newRow("bytes, 5 of 4") << Ipv4 << QJsonArray{10, 1, 2, 3} << QJsonArray{1, 2, 3, 4, 5} << false;

        QByteArray const Ipv6 = "DeviceObject/system/network/ipv6/control/@props/ip";
        QJsonArray const Address{8193, 3512, 0, 0, 0, 0, 0, 1};
        QTest::newRow("list, 8 of 8") << Ipv6 << Address << QJsonArray{64768, 0, 0, 0, 0, 0, 0, 2} << true;
        QTest::newRow("list, 3 of 8") << Ipv6 << Address << QJsonArray{64768, 0, 1} << false;
    }
    void partialArrayReplace()
    {
        QFETCH(QByteArray, path);
        QFETCH(QJsonArray, held);
        QFETCH(QJsonArray, written);
        QFETCH(bool, taken);
        QByteArray const First = Device.Qvj(Replace(path, held));
        QCOMPARE(ValueOf(First), QJsonValue(held));
        QByteArray const Answer = Device.Qvj(Replace(path, written));
        if (taken)
            QCOMPARE(ValueOf(Answer), QJsonValue(written));
        else
            QCOMPARE(ErrorCodes(Answer), QStringList{"E13"});
        QJsonArray const Expected = taken ? written : held;
        QCOMPARE(ValueOf(Device.Qvj(Get(path))), QJsonValue(Expected));
    }

    // A text with characters of Latin-1 and beyond, written over one
    // protocol, is kept whole and reads back the same over QVJ; QVP writes
    // it in Latin-1, a character Latin-1 cannot hold as "?". A line control
    // cannot travel inside a QVP string: written over QVJ, QVP reads "?" in
    // its place.
    void textBothWays_data()
    {
        QTest::addColumn<bool>("overQvp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("qvpReads");

        QString const Euro = QString::fromUtf8("5 € ok");
        QString const Mixed = QString::fromUtf8("café £ – 日本 ✓ \"q\" \\");
        QString const Astral = QString::fromUtf8("🎬 take");
        for (bool Qvp : {false, true})
        {
            QByteArray const By = Qvp ? "over QVP" : "over QVJ";
            QTest::newRow("euro, " + By) << Qvp << Euro << QString("5 ? ok");
            QTest::newRow("Latin-1 and beyond, " + By) << Qvp << Mixed << QString::fromUtf8("café £ ? ?? ? \"q\" \\");
            QTest::newRow("beyond the basic plane, " + By) << Qvp << Astral << QString("? take");
        }
        QTest::newRow("line feed, over QVJ") << false << QString("a\nb") << QString("a?b");
    }
    void textBothWays()
    {
        QFETCH(bool, overQvp);
        QFETCH(QString, text);
        QFETCH(QString, qvpReads);
        // The change as the QVP client hears it, then each protocol's read.
        if (overQvp)
            QCOMPARE(QvpAnswerText(Device.Ask(QvpText(text) + "DVlab", "DVlab"), "DVlab"), qvpReads);
        else
        {
            QCOMPARE(ValueOf(Device.Qvj(Replace(Label, text))), QJsonValue(text));
            // A line of the row before may come first on a loaded machine (an
            // answer left behind when its change was heard late): this change.
            QString Heard;
            QElapsedTimer Waited;
            Waited.start();
            do
                Heard = QvpAnswerText(Device.WaitLine("DVlab"), "DVlab");
            while (Heard != qvpReads && Waited.elapsed() < 5000);
            QCOMPARE(Heard, qvpReads);
        }
        QCOMPARE(ValueOf(Device.Qvj(Get(Label))), QJsonValue(text));
        QCOMPARE(QvpAnswerText(Device.Ask("DVlab", "DVlab"), "DVlab"), qvpReads);
    }

    void cleanupTestCase() { QCOMPARE(Device.Shutdown(), 0); }
};

DRX_TEST(TestDeviceValues)
#include "tst_device_values.moc"
