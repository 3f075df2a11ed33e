// The archive machinery without a device: the serializer container, the
// version and package helpers, the comment listing of an archive, the file
// helpers and the random member name.
#include "archive_fixture.h"
#include "drxdevice.h"
#include "drxtest.h"
#include "drxtraces.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "DEVICE_SERIALIZER/SERIALIZER_ClassSerializerContainer.h"
#include "DEVICE_SERIALIZER/SERIALIZER_Helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ArchiveTest;

namespace
{
QJsonObject Object(char const *Key, int Value)
{
    return QJsonObject{{Key, Value}};
}

// The line that closes the member part of an archive listing. The metadata rows below place it by
// hand, and archiveCommentFromZipnote expects it in a real listing, so this text has to equal the
// one the helpers search for.
QByteArray const MARKER = "@ (zip file comment below this line)";
}

// A slot named with _data fills the rows for the slot of the same name without it. The other slots
// run once.
class TestArchiveHelpers : public QObject
{
    Q_OBJECT
private slots:
    void containerKeepsTheOrderOfAppending();
    void containerReadsUnusualFiles();
    void compareVersions_data();
    void compareVersions();
    void packageLookups();
    void metadataComment_data();
    void metadataComment();
    void archiveCommentFromZipnote();
    void directorySize();
    void wholeFileWriteAndRead();
    void randomFileName();
};

void TestArchiveHelpers::containerKeepsTheOrderOfAppending()
{
    // Three objects that differ in key and value, so that a wrong order or a wrong match shows in
    // the comparisons.
    QJsonObject const X = Object("x", 1), Y = Object("y", 2), Z = Object("z", 3);
    CLASS_SERIALIZER_CONTAINER Written;
    QVERIFY(Written.Empty());
    Written.Append("variables", X);
    Written.Append("variables", Y);
    Written.Append("variables", Z);
    Written.Append("other", X);
    // Append puts the new object in front: X, then Y, then Z reads back as Z, Y, X. ToJson has the
    // same order.
    QCOMPARE(Written.GetJSonObjectList("variables"), QList<QJsonObject>({Z, Y, X}));
    QCOMPARE(Written.ToJson().value("variables").toArray(), QJsonArray({Z, Y, X}));
    // QJsonObject sorts its keys, so "other" comes first although it was appended last.
    QCOMPARE(Written.ToJson().keys(), QStringList({"other", "variables"}));
    QVERIFY(Written.GetJSonObjectList("none").isEmpty());
    QVERIFY(Written.Contains("variables", Y));
    // A match needs the whole object and the right list: the same key with the value 3 is not Y,
    // and Y is not found under "other".
    QVERIFY(!Written.Contains("variables", Object("y", 3)));
    QVERIFY(!Written.Contains("other", Y));
    // Indented text, four blanks per level.
    QVERIFY(Written.Serialize().contains("\n    \"other\": [\n        {\n            \"x\": 1\n"));

    // A reader gets the order of appending back; writing it again gives the same text.
    CLASS_SERIALIZER_CONTAINER Read;
    // Deserialize puts each element in front as well. The text holds Z, Y, X, so the list becomes
    // X, Y, Z; each trip through text reverses the order once.
    Read.Deserialize(Written.Serialize());
    QCOMPARE(Read.GetJSonObjectList("variables"), QList<QJsonObject>({X, Y, Z}));
    QCOMPARE(Read.Serialize(),
             QJsonDocument(QJsonObject{{"other", QJsonArray{X}}, {"variables", QJsonArray{X, Y, Z}}}).toJson());
    // A second read of the same text doubles every list.
    Read.Deserialize(Written.Serialize());
    // Reading adds to what is already there: 3 entries and 3 more give 6. A caller that wants just
    // the file's content has to start from a new container.
    QCOMPARE(Read.GetJSonObjectList("variables").size(), 6);

    CLASS_SERIALIZER_CONTAINER Blank;
    // An object without keys is still an entry, so Empty() turns false even though nothing useful
    // was stored.
    Blank.Append("variables", QJsonObject());
    QVERIFY(!Blank.Empty());
    QCOMPARE(CLASS_SERIALIZER_CONTAINER().Serialize(), QByteArray("{\n}\n"));
}

void TestArchiveHelpers::containerReadsUnusualFiles()
{
    CLASS_SERIALIZER_CONTAINER Container;
    // "variables" holds an object where a list is expected and reads as no entries. In "list" the
    // 5 is not dropped but becomes an empty object; the reversal on reading then places it after
    // {"b": 2}.
    Container.Deserialize("{\"variables\": {\"a\": 1}, \"list\": [5, {\"b\": 2}]}");
    QVERIFY(Container.GetJSonObjectList("variables").isEmpty());
    QCOMPARE(Container.GetJSonObjectList("list"), QList<QJsonObject>({Object("b", 2), QJsonObject()}));
    // Broken text, a root that is an array and no text at all leave the container empty, with no
    // other sign of the failure.
    for (QByteArray const &Text : {QByteArray("not json"), QByteArray("[{\"a\": 1}]"), QByteArray()})
    {
        // A new container for each text, since Deserialize would add to the previous one.
        CLASS_SERIALIZER_CONTAINER Other;
        Other.Deserialize(Text);
        QVERIFY2(Other.Empty(), Text.constData());
    }
}

void TestArchiveHelpers::compareVersions_data()
{
    // Supported is the first argument of the comparison and Candidate the version held against it.
    // Traced tells whether the complaint about the form of a version is expected.
    QTest::addColumn<QString>("Supported");
    QTest::addColumn<QString>("Candidate");
    QTest::addColumn<bool>("Accepted");
    QTest::addColumn<bool>("Traced");
    QTest::newRow("equal") << "01.00.01"
                           << "01.00.01" << true << false;
    QTest::newRow("newer minor") << "01.00.01"
                                 << "01.04.07" << true << false;
    // The one well-formed pair that is refused: the major field 02 is above 01. Higher minor or
    // patch fields pass, and so does any lower version in these rows.
    QTest::newRow("newer major") << "01.00.01"
                                 << "02.00.00" << false << false;
    QTest::newRow("older") << "01.00.01"
                           << "00.09.09" << true << false;
    // A letter after the last field keeps the version readable, on either side of the comparison.
    QTest::newRow("pre-release") << "01.00.01"
                                 << "01.00.01b" << true << false;
    QTest::newRow("newer than pre-release") << "01.00.01b"
                                            << "01.00.01" << true << false;
    QTest::newRow("newer patch") << "01.00.01"
                                 << "01.00.09" << true << false;
    // Refused for its form, not its value: three fields are needed, and "1.0" has two. The trace
    // tells this case from a version that is too new.
    QTest::newRow("two fields") << "01.00.01"
                                << "1.0" << false << true;
    QTest::newRow("empty") << "01.00.01"
                           << "" << false << true;
    // The supported version is checked for its form too, so "1" refuses a candidate that is itself
    // well formed.
    QTest::newRow("supported unreadable") << "1"
                                          << "01.00.01" << false << true;
}

void TestArchiveHelpers::compareVersions()
{
    QFETCH(QString, Supported);
    QFETCH(QString, Candidate);
    QFETCH(bool, Accepted);
    QFETCH(bool, Traced);
    bool Result = false;
    QStringList const Errors =
        DrxTest::ErrorTraces([&] { Result = SERIALIZER_Helpers_CompareVersions(Supported, Candidate); });
    QCOMPARE(Result, Accepted);
    // This asks whether there was a complaint at all; the number of traces is left open.
    QCOMPARE(!Errors.filter("does not respect naming convention").isEmpty(), Traced);
}

void TestArchiveHelpers::packageLookups()
{
    // "General" is a plain string here instead of a group, and "Nothing" is a JSON null, to try
    // the lookups on values of the wrong kind.
    QJsonObject const Package = QJsonDocument::fromJson(R"({"General": "flat",
        "Platform": {"VersionExport": "01.00.01", "Number": 3, "Nothing": null},
        "Modules": {"ModulesList": ["LUT", "LOGS"]}})")
                                    .object();
    // A group that is not an object counts as having no keys.
    QVERIFY(!SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(Package, "General", "ExportStandard"));
    QVERIFY(SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(Package, "Platform", "VersionExport"));
    // Group names are matched with their case.
    QVERIFY(!SERIALIZER_Helpers_FindKeyInGroupFromJsonObject(Package, "platform", "VersionExport"));
    QCOMPARE(SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "Platform", "VersionExport"), QVariant("01.00.01"));
    QVariant const Number = SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "Platform", "Number");
    // Compared as text, so the numeric type inside the variant does not matter.
    QCOMPARE(Number.toString(), QString("3"));
    // A null value and an absent key both give an invalid variant, which reads as an empty string.
    // A caller cannot tell the two apart by the result.
    for (char const *Key : {"Nothing", "Missing"})
    {
        QVariant const Value = SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "Platform", Key);
        QVERIFY2(!Value.isValid(), Key);
        QCOMPARE(Value.toString(), QString());
    }
    QCOMPARE(SERIALIZER_Helpers_GetInfoFromJsonObject(Package, "Modules", "ModulesList").toList(),
             QVariantList({QVariant("LUT"), QVariant("LOGS")}));

    // The keys are module numbers, the same as the bits of an export mask. Of the 19 modules, 4
    // have no export category (8, 13, 16 and 18), which leaves 15.
    QCOMPARE(DEV_CFG_ModuleNames.size(), 19);
    QCOMPARE(DEV_CFG_ModuleNames.value(16), QString("LUT"));
    QCOMPARE(DEV_CFG_VarsExportCategories.size(), 15);
    for (unsigned int Module : {8u, 13u, 16u, 18u})
        QVERIFY(!DEV_CFG_VarsExportCategories.contains(Module));
    QCOMPARE(DEV_CFG_VarsExportCategories.value(17), QString("HDR_INFO_BANK"));
}

void TestArchiveHelpers::metadataComment_data()
{
    QTest::addColumn<QByteArray>("Listing");
    QTest::addColumn<QByteArray>("Comment");
    QTest::addColumn<QJsonObject>("Object");
    QTest::addColumn<bool>("Traced");
    // What a listing holds before the marker. None of it may reach the comment.
    QByteArray const Head = "@ 1a2b @ (comment above this line) ";
    // The comment starts right after the marker, so the blank that follows it is kept.
    QTest::newRow("object") << Head + MARKER + " { \"General\": { \"ExportStandard\": \"01.00.01\" } }"
                            << QByteArray(" { \"General\": { \"ExportStandard\": \"01.00.01\" } }")
                            << QJsonObject{{"General", QJsonObject{{"ExportStandard", "01.00.01"}}}} << false;
    // JSON without a marker before it is not looked at: the comment is empty and the missing
    // marker is traced.
    QTest::newRow("no marker") << Head + "{\"a\": 1}" << QByteArray() << QJsonObject() << true;
    QTest::newRow("empty listing") << QByteArray() << QByteArray() << QJsonObject() << true;
    // Empty as well, but without a trace, because the marker was found and merely has nothing
    // after it.
    QTest::newRow("marker at the end") << Head + MARKER << QByteArray() << QJsonObject() << false;
    // The last of the three markers counts. The first would give the whole rest and the second
    // would cut into a string; after the third, {"b": 2} is left.
    QTest::newRow("marker inside the comment")
        << Head + MARKER + " {\"a\": \"" + MARKER + "\"} " + MARKER + " {\"b\": 2}" << QByteArray(" {\"b\": 2}")
        << Object("b", 2) << false;
    // The raw comment is returned whatever it holds. Turning it into an object gives an empty one
    // when the root is an array or the text is not JSON.
    QTest::newRow("array") << Head + MARKER + " [1, 2]" << QByteArray(" [1, 2]") << QJsonObject() << false;
    QTest::newRow("not json") << Head + MARKER + " {broken" << QByteArray(" {broken") << QJsonObject() << false;
    // The length 4 keeps the zero byte after "@ x"; without it the array would end before the
    // zero. The search stops at that byte, so the marker behind it is not found and this is
    // traced.
    QTest::newRow("marker after a zero byte")
        << QByteArray("@ x\0", 4) + MARKER + " {}" << QByteArray() << QJsonObject() << true;
}

void TestArchiveHelpers::metadataComment()
{
    QFETCH(QByteArray, Listing);
    QFETCH(QByteArray, Comment);
    QFETCH(QJsonObject, Object);
    QFETCH(bool, Traced);
    QByteArray Got;
    QStringList const Errors = DrxTest::ErrorTraces([&] { Got = SERIALIZER_CommonFct_GetMetadataComment(Listing); });
    QCOMPARE(Got, Comment);
    QCOMPARE(Errors.filter("The meta data informations does not contains the mandatory text before them").size(),
             Traced ? 1 : 0);
    // This takes the full listing, not the comment cut out above. It runs outside the trace
    // capture, so its own traces are not counted.
    QCOMPARE(SERIALIZER_CommonFct_GetJsonObjectFromMetadata(Listing), Object);
}

void TestArchiveHelpers::archiveCommentFromZipnote()
{
    QTemporaryDir Dir;
    // A name with blanks stays one argument.
    QString const Path = Dir.filePath("my archive -z.qvc");
    // The comment holds a double blank, a tab and line breaks, to show what is left of them after
    // the listing is read.
    MakeArchive(Path, "{\n    \"Label\": \"two  blanks\tand a tab\",\n    \"VerVar\": 7\n}\n");
    QByteArray const Listing = SERIALIZER_CommonFct_GetArchiveComment(Path);
    QVERIFY2(Listing.startsWith("@ member @ (comment above this line) " + MARKER), Listing.constData());
    // Runs of white space come back as one blank, inside strings too: "two  blanks\tand a tab"
    // becomes "two blanks and a tab". A label is therefore not returned exactly as it was stored.
    QCOMPARE(SERIALIZER_CommonFct_GetJsonObjectFromMetadata(Listing),
             QJsonObject({{"Label", "two blanks and a tab"}, {"VerVar", 7}}));

    // Filled beforehand, so that the empty result below must come from the call.
    QByteArray Missing = "unchanged";
    QStringList const Errors =
        DrxTest::ErrorTraces([&] { Missing = SERIALIZER_CommonFct_GetArchiveComment(Dir.filePath("none.qvc")); });
    QVERIFY(Missing.isEmpty());
    // Exactly one trace, checked from start to end: source, function, line, and the message with a
    // non-zero number directly behind it.
    QCOMPARE(Errors
                 .filter(QRegularExpression("^DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions "
                                            "SERIALIZER_CommonFct_GetArchiveComment\\(\\) Line \\d+ "
                                            "Error process during reading comment[1-9]\\d*$"))
                 .size(),
             1);
}

void TestArchiveHelpers::directorySize()
{
    QTemporaryDir Dir;
    // A folder that does not exist counts as 0 bytes and is not reported as an error.
    QCOMPARE(SERIALIZER_CommonFct_GetDirectorySize(Dir.filePath("none")), quint64(0));
    DrxTest::WriteFile(Dir.filePath("hidden/.only"), "0123456789");
    QCOMPARE(SERIALIZER_CommonFct_GetDirectorySize(Dir.filePath("hidden")), quint64(0));
    // A path that names a file instead of a folder gives 0 as well.
    QCOMPARE(SERIALIZER_CommonFct_GetDirectorySize(Dir.filePath("hidden/.only")), quint64(0));

    QString const Tree = Dir.filePath("tree");
    DrxTest::WriteFile(Tree + "/a", "0123456789");
    DrxTest::WriteFile(Tree + "/b", "0123456789");
    DrxTest::WriteFile(Tree + "/sub/c", "01234");
    DrxTest::WriteFile(Tree + "/.hidden/d", "0123456789");
    // 10 for a, 10 for b and 5 for sub/c make 25. The 10 bytes below .hidden are left out.
    QCOMPARE(SERIALIZER_CommonFct_GetDirectorySize(Tree), quint64(25));

    // Links are followed, as the archive stores what they point to; a link
    // back up its own chain of folders is not walked again.
    DrxTest::WriteFile(Dir.filePath("library/still"), "0123456789");
    // The 10 bytes lie in "library", outside the measured folder, so they can be counted through
    // the link alone. The loop adds nothing, and neither does the link to nowhere.
    QString const Data = Dir.filePath("data");
    QDir().mkpath(Data);
    QFile::link(Dir.filePath("library"), Data + "/library");
    QFile::link(Data, Data + "/loop");
    QFile::link(Dir.filePath("nowhere"), Data + "/dangling");
    QCOMPARE(SERIALIZER_CommonFct_GetDirectorySize(Data), quint64(10));
}

void TestArchiveHelpers::wholeFileWriteAndRead()
{
    QTemporaryDir Dir;
    // Writing does not create missing parent folders: it fails and leaves nothing behind.
    QVERIFY(!SERIALIZER_CommonFct_WriteDocument("x", Dir.filePath("missing/file")));
    QVERIFY(!QFileInfo::exists(Dir.filePath("missing")));
    QString const Path = Dir.filePath("file");
    QVERIFY(SERIALIZER_CommonFct_WriteDocument("a much longer first content", Path));
    // Shorter than the first content, so a write that did not cut the file would leave the tail of
    // the old text.
    QVERIFY(SERIALIZER_CommonFct_WriteDocument("short", Path));
    QByteArray Content = "old";
    // A successful read replaces the buffer, and "old" is gone. A failed one, further down, leaves
    // it untouched.
    QVERIFY(SERIALIZER_CommonFct_ReadDocument(Path, Content));
    QCOMPARE(Content, QByteArray("short"));
    QVERIFY(!SERIALIZER_CommonFct_ReadDocument(Dir.filePath("none"), Content));
    QCOMPARE(Content, QByteArray("short"));
}

void TestArchiveHelpers::randomFileName()
{
    // Lower-case hexadecimal without padding, so the length of a name varies from 1 to 8 digits.
    QRegularExpression const Form("^[0-9a-f]{1,8}$");
    QSet<QString> Names;
    for (int I = 0; I < 200; ++I)
    {
        QString const Name = SERIALIZER_Helpers_GetRandomFilename();
        QVERIFY2(Form.match(Name).hasMatch(), qPrintable(Name));
        QVERIFY(Name == "0" || !Name.startsWith('0'));
        // The value stays within 31 bits: the highest possible name is 7fffffff.
        QVERIFY(Name.toUInt(nullptr, 16) <= 0x7FFFFFFFu);
        Names.insert(Name);
    }
    // More than 190 different names out of 200 tolerates up to 9 repeats, so a rare chance repeat
    // does not fail the test.
    QVERIFY(Names.size() > 190);
}

DRX_TEST(TestArchiveHelpers)
#include "tst_archive_helpers.moc"
