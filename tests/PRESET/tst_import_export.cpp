/*
 * Drives the preset export and import as a client would, by writing path, list and request
 * variables, and checks the statuses, the files in a temporary folder and the bank variables
 * afterwards. The JSON helpers underneath are also tested directly against Qt's own writer. An
 * import takes two steps: a parse fills numbered import rows from the file, then an apply request
 * copies each row to the bank slot chosen for it. init() restores the variables, the reported free
 * space and the folder before each test, so the tests do not depend on their order. Some cases
 * rely on POSIX calls for file size limits and fifos.
 */
#include "drxtest.h"
#include "drxvalues.h"
#include "preset_fixture.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ClassExportPresetMonitor.h"
#include "PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers.h"
#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
using PresetFixture::All;
using PresetFixture::Get;
using PresetFixture::Only;
using PresetFixture::Parse;
using PresetFixture::ParseStatus;
using PresetFixture::Request;
using PresetFixture::Set;

// What Probe() reports as free space, 1 GiB unless a test lowers it. init() puts it back, so a low
// value does not reach the next test.
qint64 FreeBytes = 1 << 30;
// Ignores the path and answers with FreeBytes, which makes the export's space check independent of
// the disk the tests run on.
qint64 Probe(QString const &)
{
    return FreeBytes;
}

// The success flag is not handed on, so callers must pass an index that exists in the variable's
// dimensions.
int Linear(CLASS_VARS *Var, std::vector<int> const &Index)
{
    bool Ok = false;
    return Var->GetLinearIndex(Index, &Ok);
}

// A value other than the default of a bank variable, within its limits.
QVariant Other(CLASS_VARS *Var, int LinearIndex, int Seed)
{
    QVariant const Default = Var->LinearGetDefaultValue(LinearIndex);
    switch (Var->GetItemType())
    {
    case CLASS_VARS::BOOL_ARRAY:
    {
        // Flips a single bit and keeps the size, as a wrong bit count would be refused. The modulo
        // keeps the bit in range: seed 9 on 7 bits flips bit 2.
        QBitArray Bits = Default.toBitArray();
        Bits.toggleBit(Seed % Bits.size());
        return Bits;
    }
    case CLASS_VARS::FLOAT:
        // The added 0.1f has no exact binary form, so the value also shows whether a float
        // survives being written as JSON text. A default of 0 with seed 1 gives 1.1f.
        return static_cast<float>(Default.toFloat() + Seed + 0.1f);
    case CLASS_VARS::UNSIGNED:
        // Unsigned arithmetic wraps: a default of 0 with seed 1 gives 4294967295, a value that a
        // signed 32-bit integer could not carry.
        return Default.toUInt() - static_cast<unsigned int>(Seed);
    default:
        // The upper neighbour is tried first, then the lower one. With limits 0 to 10, a default
        // of 10 and seed 1, 11 is refused and 9 is returned.
        for (int Value : {Default.toInt() + Seed, Default.toInt() - Seed})
            if (Value >= Var->GetMinValue().toInt() && Value <= Var->GetMaxValue().toInt())
                return Value;
        // Reached when the range is too narrow for the seed: with limits 0 to 1 and a default of
        // 0, seed 2 allows neither 2 nor -2, so the variable keeps its default.
        return Default;
    }
}

QList<CLASS_VARS *> SlotVars()
{
    // The variables held once per slot rather than per layer. The last one, the saved flag, is not
    // a member of the preset file; the import has to set it itself.
    return {xPEMEM_BANK_SCREEN_WIDTH_Desc, xPEMEM_BANK_SCREEN_HEIGHT_Desc,   xPEMEM_BANK_DURATION_Desc,
            xPEMEM_BANK_LABEL_Desc,        xPEMEM_BANK_FILTER_CATEGORY_Desc, xPEMEM_BANK_FILTER_LAYER_Desc,
            xPEMEM_BANK_WAS_SETTED_Desc};
}

// Slot 7 as the device would hold it: layers {0, 12}, SOURCE only.
void SaveSmallSlot(int Slot)
{
    // Writes the bank variables directly, without a save request, for whichever slot is passed.
    // Without this flag the export leaves the slot out even when it is selected.
    Set(xPEMEM_BANK_WAS_SETTED_Desc, {Slot}, true);
    // 129 bits stand for layers 0 to 128. In the file, bit 0 appears as "NATIVE" and bit 12 as
    // "12".
    Set(xPEMEM_BANK_FILTER_LAYER_Desc, {Slot}, Only(129, {0, 12}));
    Set(xPEMEM_BANK_FILTER_CATEGORY_Desc, {Slot}, Only(13, {0}));
    // Only layer 0 gets an input, exported as "LIVE_5"; layer 12 keeps its defaults and still
    // appears in the file because its filter bit is set.
    Set(xPEMEM_BANK_INPUTNUM_Desc, {Slot, 0}, 5);
}

QByteArray Read(QString const &Path)
{
    QFile File(Path);
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

void Write(QString const &Path, QByteArray const &Data)
{
    QFile File(Path);
    // A failure here marks the test as failed but returns only from Write(); the calling test goes
    // on.
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Data);
}

QStringList Files(QString const &Folder)
{
    // The System filter adds special files such as fifos to the list. Folders are not listed, so
    // init() does not remove them and a test that creates one must allow for that.
    return QDir(Folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

void Export(QString const &Path)
{
    // The request acts on the stored path, so the path is set first. Unlike Parse(), nothing is
    // polled here: the tests expect the final status as soon as Request() returns.
    Set(xPEMEM_EXPORT_PATH_Desc, {}, Path);
    Request(xPEMEM_EXPORT_REQ_Desc, {});
}

int ExportStatus()
{
    // The tests meet 2 for a written file, 3 for a folder that cannot be used, 4 for too little
    // space and 5 for a write that failed.
    return Get(xPEMEM_EXPORT_STATUS_Desc, {}).toInt();
}

// One preset element with every slot member; Layers maps layer keys to
// layer objects.
QJsonObject Element(int BankSlot, QJsonArray const &LayerFilter, QJsonArray const &Categories,
                    QJsonObject const &Layers, QString const &Label = QString())
{
    // Has the same eight members as an exported slot. Duration, height and width are fixed, so a
    // test can recognise 30 and 1280 in the bank after an import.
    return QJsonObject{{"BankSlot", BankSlot},
                       {"Layer", Layers},
                       {"xPEMEM_BANK_DURATION", 30},
                       {"xPEMEM_BANK_FILTER_CATEGORY", Categories},
                       {"xPEMEM_BANK_FILTER_LAYER", LayerFilter},
                       {"xPEMEM_BANK_LABEL", Label},
                       {"xPEMEM_BANK_SCREEN_HEIGHT", 720},
                       {"xPEMEM_BANK_SCREEN_WIDTH", 1280}};
}

QJsonObject SourceLayer(QString const &Input)
{
    // The capability plus the four variables of the SOURCE category, which is what a layer needs
    // to count as complete under that filter. Removing one of the four makes the import leave the
    // layer out.
    return QJsonObject{{"xPEMEM_BANK_LAYER_CAPABILITY", "DUAL"},
                       {"xPEMEM_BANK_INPUTNUM", Input},
                       {"xPEMEM_BANK_COLOR_RED", 1},
                       {"xPEMEM_BANK_COLOR_GREEN", 2},
                       {"xPEMEM_BANK_COLOR_BLUE", 3}};
}

QByteArray Document(QJsonArray const &Array)
{
    return QJsonDocument(Array).toJson();
}
}

// The JSON helpers, the preset file export and its import in the test process.
class TestImportExport : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests of the class and deleted with it; init() removes the files the previous
    // test left at its top level.
    QTemporaryDir Dir;

private slots:
    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. The reset
        // comes first because it would otherwise undo the export list set at the end.
        PresetFixture::Reset();
        CLASS_EXPORT_PRESET_MONITOR::SetFreeSpaceProbe(Probe);
        FreeBytes = 1 << 30;
        for (QString const &Name : Files(Dir.path()))
            QFile::remove(Dir.filePath(Name));
        // Bit s-1 selects slot s, so bits 2 and 6 select slots 3 and 7. Tests that save another
        // slot have to set their own list.
        Set(xPEMEM_EXPORT_LIST_Desc, {}, Only(1000, {2, 6}));
    }
    void cleanupTestCase() { CLASS_EXPORT_PRESET_MONITOR::SetFreeSpaceProbe(nullptr); }

    void categoryLists_data()
    {
        QTest::addColumn<int>("Category");
        QTest::addColumn<int>("Count");
        // One count per category, 0 to 12. They add up to 68, which with the layer capability
        // makes the 69 members that exportImportRoundTrip() expects in a full layer.
        QList<int> const Counts{4, 7, 2, 1, 5, 16, 5, 1, 7, 5, 3, 8, 4};
        for (int Category = 0; Category < Counts.size(); ++Category)
            QTest::addRow("%d", Category) << Category << Counts.at(Category);
        // The two values just outside the valid range must give an empty list, together with a
        // traced message.
        QTest::newRow("13") << 13 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void categoryLists()
    {
        QFETCH(int, Category);
        QList<CLASS_VARS *> const List = PRESET_Helpers_GetVarObjAssociateToFilter(Category);
        QTEST(List.size(), "Count");
        for (CLASS_VARS *Var : List)
            QVERIFY(Var->GetVarName().startsWith("xPEMEM_BANK_"));
        // Taken for every row, so that no message stays behind, but only the empty lists need one.
        QStringList const Errors = ScreenFixture::TakeErrors();
        if (List.isEmpty())
            QVERIFY2(Errors.join('\n').contains("Invalid category asked : " + QString::number(Category)),
                     qPrintable(Errors.join('\n')));
        // The first and last entries pin the order of the longest list, not just its length.
        if (Category == 5)
        {
            QCOMPARE(List.first(), static_cast<CLASS_VARS *>(xPEMEM_BANK_BORDER_EDGE_FLAGS_Desc));
            QCOMPARE(List.last(), static_cast<CLASS_VARS *>(xPEMEM_BANK_BORDER_SHADOW_POS_V_Desc));
        }
        if (Category == 0)
            QCOMPARE(List.first(), static_cast<CLASS_VARS *>(xPEMEM_BANK_INPUTNUM_Desc));
    }

    // The text writer gives, for a member at each depth, what Qt's indented
    // writer gives for the object helpers' member: every kind of variable,
    // enumerated or not, arrays empty and full, texts Qt escapes.
    void textWriterAsQt()
    {
        // The layered variables in this test share their slot and layer dimensions, so the index
        // found for one of them serves for the others.
        int const Index = Linear(xPEMEM_BANK_POSH_Desc, {1, 0});
        Set(xPEMEM_BANK_POSH_Desc, {1, 0}, -0.1f);
        Set(xPEMEM_BANK_SIZEH_Desc, {1, 0}, 960.0f);
        Set(xPEMEM_BANK_EFFECT_FLAGS_Desc, {1, 0}, Only(7, {1, 6}));
        // The largest 32-bit unsigned value, which would come out negative if a writer went
        // through a signed integer.
        Set(xPEMEM_BANK_MASK_CURVE_Desc, {1, 0}, 4294967295u);
        Set(xPEMEM_BANK_LABEL_Desc, {1}, QStringLiteral("a \"b\" \\ \u00e9\u2713"));
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end.
        Set(xLAN_V4_DEVICE_IP_Desc, {}, QByteArray("\x0a\x00\xff\x07", 4));
        Set(xLAN_V6_DEVICE_IP_Desc, {}, QList<QVariant>{1, 65535, 0});
        struct T_CASE
        {
            CLASS_VARS *Var;
            int At;
        };
        // The effect flags appear twice: with two bits set for slot 1, and for slot 2, which is
        // left at its default. Variables without a slot are read at index 0.
        T_CASE const Cases[] = {{xPEMEM_BANK_POSH_Desc, Index},
                                {xPEMEM_BANK_SIZEH_Desc, Index},
                                {xPEMEM_BANK_EFFECT_FLAGS_Desc, Index},
                                {xPEMEM_BANK_EFFECT_FLAGS_Desc, Linear(xPEMEM_BANK_POSH_Desc, {2, 0})},
                                {xPEMEM_BANK_MASK_CURVE_Desc, Index},
                                {xPEMEM_BANK_INPUTNUM_Desc, Index},
                                {xPEMEM_BANK_LAYER_CAPABILITY_Desc, Index},
                                {xPEMEM_BANK_WAS_SETTED_Desc, 0},
                                {xPEMEM_BANK_FILTER_LAYER_Desc, 0},
                                {xPEMEM_BANK_LABEL_Desc, 0},
                                {xPEMEM_BANK_DURATION_Desc, 0},
                                {xLAN_V4_DEVICE_IP_Desc, 0},
                                {xLAN_V6_DEVICE_IP_Desc, 0}};
        for (T_CASE const &Case : Cases)
        {
            QJsonObject Member;
            PRESET_Helpers_CreateVarJson(Case.Var, Case.At, Member);
            // The helper must add exactly one member, as that member is all the text writer is
            // compared with below.
            QCOMPARE(Member.size(), 1);
            // In the indented preset file a slot's own members sit two levels deep and those of a
            // layer four, so the indentation has to be right at more than one depth.
            for (int Depth = 1; Depth <= 4; ++Depth)
            {
                QByteArray Written;
                QVERIFY(PRESET_Helpers_AppendVarJsonText(Written, Case.Var, Case.At, Depth));
                QCOMPARE(Written, DrxTest::QtIndentedMember(Member, Case.Var->GetVarName(), Depth));
            }
        }
    }

    // Values written and read back through the variables.
    void writersRoundTrip()
    {
        int const Index = Linear(xPEMEM_BANK_POSH_Desc, {1, 0});
        Set(xPEMEM_BANK_POSH_Desc, {1, 0}, 0.1f);
        Set(xPEMEM_BANK_SIZEH_Desc, {1, 0}, 960.0f);
        Set(xPEMEM_BANK_FILTER_LAYER_Desc, {1}, Only(129, {0, 5}));
        Set(xPEMEM_BANK_EFFECT_FLAGS_Desc, {1, 0}, Only(7, {1, 6}));
        Set(xPEMEM_BANK_MASK_CURVE_Desc, {1, 0}, 4294967295u);
        QJsonObject Object;
        QList<CLASS_VARS *> const Written{static_cast<CLASS_VARS *>(xPEMEM_BANK_POSH_Desc),
                                          static_cast<CLASS_VARS *>(xPEMEM_BANK_SIZEH_Desc),
                                          static_cast<CLASS_VARS *>(xPEMEM_BANK_EFFECT_FLAGS_Desc),
                                          static_cast<CLASS_VARS *>(xPEMEM_BANK_MASK_CURVE_Desc),
                                          static_cast<CLASS_VARS *>(xPEMEM_BANK_INPUTNUM_Desc)};
        // Each call adds one member to the same object. The input was never set, so its default
        // goes out as "NONE".
        for (CLASS_VARS *Var : Written)
            PRESET_Helpers_CreateVarJson(Var, Index, Object);
        // The helper extends the object it is given and also returns it, so both sides must be
        // equal after the call.
        QCOMPARE(PRESET_Helpers_CreateVarJson(xPEMEM_BANK_FILTER_LAYER_Desc, 0, Object), Object);
        // Members come out in alphabetical order, not in the order written. 0.1f is widened to a
        // double, hence 0.10000000149011612, while 960.0f has no fraction and is written as 960.
        QCOMPARE(QJsonDocument(Object).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"xPEMEM_BANK_EFFECT_FLAGS":["FLIP_V","POSTERIZE"],"xPEMEM_BANK_FILTER_LAYER":)"
                            R"(["NATIVE","5"],"xPEMEM_BANK_INPUTNUM":"NONE","xPEMEM_BANK_MASK_CURVE":4294967295,)"
                            R"("xPEMEM_BANK_POSH":0.10000000149011612,"xPEMEM_BANK_SIZEH":960})"));

        // From here on this index, for slot 2 and layer 3, hides the function of the same name.
        // The values go back to a different place than they came from, so finding them there
        // proves that they were read from the object.
        int const Other = Linear(xPEMEM_BANK_POSH_Desc, {2, 3});
        for (CLASS_VARS *Var : Written)
            PRESET_Helpers_SetVarFromJson(Var, Object, Other);
        // This variable has no layer dimension: linear index 1 is slot 2, checked below as {2}.
        PRESET_Helpers_SetVarFromJson(xPEMEM_BANK_FILTER_LAYER_Desc, Object, 1);
        QCOMPARE(Get(xPEMEM_BANK_POSH_Desc, {2, 3}).toFloat(), 0.1f);
        QCOMPARE(Get(xPEMEM_BANK_SIZEH_Desc, {2, 3}).toFloat(), 960.0f);
        QCOMPARE(Get(xPEMEM_BANK_EFFECT_FLAGS_Desc, {2, 3}).toBitArray(), Only(7, {1, 6}));
        QCOMPARE(Get(xPEMEM_BANK_MASK_CURVE_Desc, {2, 3}).toUInt(), 4294967295u);
        QCOMPARE(Get(xPEMEM_BANK_FILTER_LAYER_Desc, {2}).toBitArray(), Only(129, {0, 5}));
        // Accepted values must not trace anything. Taking the messages here also leaves only those
        // of the refused values for the checks at the end.
        QVERIFY(ScreenFixture::TakeErrors().isEmpty());

        // What the variable refuses it keeps: a wrong bit count, a name the
        // enumeration lacks, a text with a line break.
        Set(xPEMEM_EXPORT_LIST_Desc, {}, Only(1000, {4}));
        // Three booleans for a variable of 1000 bits. The list was changed to bit 4 just before,
        // so a value left alone can be told from the one init() sets.
        PRESET_Helpers_SetVarFromJson(xPEMEM_EXPORT_LIST_Desc,
                                      QJsonObject{{"xPEMEM_EXPORT_LIST", QJsonArray{true, false, true}}}, 0);
        PRESET_Helpers_SetVarFromJson(xPEMEM_BANK_INPUTNUM_Desc, QJsonObject{{"xPEMEM_BANK_INPUTNUM", "LIVE_99"}},
                                      Other);
        Set(xPEMEM_BANK_LABEL_Desc, {3}, "Before");
        // Linear index 2 is slot 3, the slot whose label was set to "Before".
        PRESET_Helpers_SetVarFromJson(xPEMEM_BANK_LABEL_Desc, QJsonObject{{"xPEMEM_BANK_LABEL", "a\nb"}}, 2);
        QCOMPARE(Get(xPEMEM_EXPORT_LIST_Desc, {}).toBitArray(), Only(1000, {4}));
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {2, 3}).toInt(), 0);
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {3}).toString(), QString("Before"));
        QString const Errors = ScreenFixture::TakeErrors().join('\n');
        QVERIFY2(Errors.contains("Wrong Array size for xPEMEM_EXPORT_LIST"), qPrintable(Errors));
        QVERIFY2(Errors.contains("xPEMEM_BANK_LABEL"), qPrintable(Errors));
    }

    // The file holds the saved selected slots only; names are never reused.
    void exportFiles()
    {
        // Each selection case is covered: slot 7 is saved and selected, slot 4 saved but not
        // selected, slot 3 selected but not saved. Only slot 7 may reach the file.
        SaveSmallSlot(7);
        Set(xPEMEM_BANK_WAS_SETTED_Desc, {4}, true);
        // Has to exist before the export, since the test wants the passing status 1 as well as the
        // final 2.
        CHANGE_RECORDER Recorder({xPEMEM_EXPORT_STATUS_Desc});
        Export(Dir.path());
        QCOMPARE(Recorder.Values(xPEMEM_EXPORT_STATUS_Desc), QStringList({"1", "2"}));
        QCOMPARE(Get(xPEMEM_EXPORT_FILENAME_Desc, {}).toString(), QString("Preset.json"));
        QJsonArray const Array = QJsonDocument::fromJson(Read(Dir.filePath("Preset.json"))).array();
        QCOMPARE(Array.size(), 1);
        QJsonObject const Slot = Array.at(0).toObject();
        QCOMPARE(Slot.value("BankSlot").toInt(), 7);
        QCOMPARE(Slot.value("Layer").toObject().keys(), QStringList({"0", "12"}));
        // The capability and the four SOURCE variables, nothing else, because the slot's filter
        // holds only category 0. Input 5 is written by name and the untouched values as their
        // defaults.
        QCOMPARE(Slot.value("Layer").toObject().value("0").toObject(),
                 QJsonObject({{"xPEMEM_BANK_LAYER_CAPABILITY", "OFF"},
                              {"xPEMEM_BANK_INPUTNUM", "LIVE_5"},
                              {"xPEMEM_BANK_COLOR_RED", 0},
                              {"xPEMEM_BANK_COLOR_GREEN", 0},
                              {"xPEMEM_BANK_COLOR_BLUE", 0}}));
        QCOMPARE(Slot.value("xPEMEM_BANK_FILTER_LAYER").toArray(), QJsonArray({"NATIVE", "12"}));
        // Six slot variables plus BankSlot and Layer; the saved flag is not written.
        QCOMPARE(Slot.keys().size(), 8);

        // Preset(1).json taken by a folder: the next free name.
        QVERIFY(QDir(Dir.path()).mkdir("Preset(1).json"));
        // The slash at the end must make no difference to the folder used, and the content must
        // equal that of the first export.
        Export(Dir.path() + "/");
        QCOMPARE(Get(xPEMEM_EXPORT_FILENAME_Desc, {}).toString(), QString("Preset(2).json"));
        QCOMPARE(Read(Dir.filePath("Preset(2).json")), Read(Dir.filePath("Preset.json")));

        // Selected slots that are not saved: an empty array.
        Set(xPEMEM_EXPORT_LIST_Desc, {}, Only(1000, {0}));
        Export(Dir.path());
        QCOMPARE(QJsonDocument::fromJson(Read(Dir.filePath("Preset(3).json"))).array().size(), 0);

        // Nothing selected: no status change and no file.
        Set(xPEMEM_EXPORT_LIST_Desc, {}, Only(1000, {}));
        // Drops the changes of the earlier exports, so that the next check sees only what the
        // empty selection causes.
        Recorder.Changes.clear();
        Export(Dir.path());
        QCOMPARE(Recorder.Changes.size(), 0);
        // Preset.json, Preset(2).json and Preset(3).json. The folder named Preset(1).json is not
        // counted, as Files() leaves folders out.
        QCOMPARE(Files(Dir.path()).size(), 3);
    }

    void exportFailures_data()
    {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<qint64>("Free");
        QTest::addColumn<int>("Status");
        QTest::addColumn<QString>("Trace");
        // These two rows mark the limit: 153600 free bytes are enough, one byte less gives status
        // 4.
        QTest::newRow("enough space") << "" << qint64(153600) << 2 << "";
        QTest::newRow("no space") << "" << qint64(153599) << 4 << "Not enough free space for exporting preset";
        QTest::newRow("no folder") << "/nothere" << qint64(1 << 30) << 3 << "";
        QTest::newRow("a file") << "/Preset.json" << qint64(1 << 30) << 3 << "";
    }
    void exportFailures()
    {
        QFETCH(QString, Path);
        QFETCH(qint64, Free);
        // Slot 3 is in the selection made by init(), so the export has something to write and can
        // get as far as the failure under test.
        SaveSmallSlot(3);
        // Here the export folder names an existing file, which must be refused and left in place.
        if (Path == "/Preset.json")
            Write(Dir.filePath("Preset.json"), "x");
        FreeBytes = Free;
        Export(Dir.path() + Path);
        QTEST(ExportStatus(), "Status");
        QFETCH(QString, Trace);
        QString const Errors = ScreenFixture::TakeErrors().join('\n');
        QVERIFY2(Trace.isEmpty() || Errors.contains(Trace), qPrintable(Errors));
        // One file is expected after a success, or when the test itself created Preset.json; any
        // other failure must leave the folder empty.
        QCOMPARE(Files(Dir.path()).size(), ExportStatus() == 2 || Path == "/Preset.json" ? 1 : 0);
    }

    // A write that fails half-way leaves no file and reports ERROR_COPY.
    void exportFailingWrite()
    {
        SaveSmallSlot(3);
        // By default this signal ends the process when a write passes the size limit. Once
        // ignored, the write call fails with an error that the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit Saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &Saved) == 0);
        rlimit Small = Saved;
        // Only the soft limit is lowered, so the process may raise it again. 64 bytes are fewer
        // than one slot needs.
        Small.rlim_cur = 64;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &Small) == 0);
        Export(Dir.path());
        // The limit holds for the whole process, so it is restored before the checks: a failing
        // QCOMPARE returns at once and would leave it in force for later tests.
        setrlimit(RLIMIT_FSIZE, &Saved);
        QCOMPARE(ExportStatus(), 5);
        QCOMPARE(Files(Dir.path()), QStringList());
        QCOMPARE(Get(xPEMEM_EXPORT_FILENAME_Desc, {}).toString(), QString());
        ScreenFixture::TakeErrors();
    }

    // A relative folder is taken below the web bundle of the current folder.
    void exportRelativeFolder()
    {
        SaveSmallSlot(3);
        // The current folder also belongs to the whole process. It is changed only around the
        // export and put back before the first check can return.
        QString const Before = QDir::currentPath();
        QVERIFY(QDir(Dir.path()).mkpath("QV_APPS/webapp-bundle/exports"));
        QDir::setCurrent(Dir.path());
        Export("exports/");
        QDir::setCurrent(Before);
        QCOMPARE(ExportStatus(), 2);
        QVERIFY(QFile::exists(Dir.filePath("QV_APPS/webapp-bundle/exports/Preset.json")));
        // init() deletes only files directly in the folder, so this tree is removed by hand.
        QDir(Dir.filePath("QV_APPS")).removeRecursively();
    }

    // Every family of two full layers and the slot's values survive an
    // export and an import into another slot.
    void exportImportRoundTrip()
    {
        Set(xPEMEM_BANK_WAS_SETTED_Desc, {2}, true);
        // The first and the last of the 129 layers. The category filter stays at its default,
        // which takes in all the categories, as the 69 members checked below show.
        Set(xPEMEM_BANK_FILTER_LAYER_Desc, {2}, Only(129, {0, 128}));
        Set(xPEMEM_BANK_SCREEN_WIDTH_Desc, {2}, 3840);
        Set(xPEMEM_BANK_DURATION_Desc, {2}, 3000);
        Set(xPEMEM_BANK_LABEL_Desc, {2}, QString::fromUtf8("Scène 2"));
        QList<CLASS_VARS *> const Layered = PresetFixture::BankLayerVars();
        for (int Layer : {0, 128})
            for (CLASS_VARS *Var : Layered)
            {
                int const Index = Linear(Var, {2, Layer});
                // Seed 1 for layer 0 and 2 for layer 128 give the layers different values wherever
                // the range allows, so layers mixed up by the import would be noticed.
                Var->LinearSet(VAR_EVT_SRC_INIT, Other(Var, Index, Layer == 0 ? 1 : 2), Index);
            }
        // Bit 1 selects slot 2, replacing the slots 3 and 7 chosen by init().
        Set(xPEMEM_EXPORT_LIST_Desc, {}, Only(1000, {1}));
        Export(Dir.path());
        QCOMPARE(ExportStatus(), 2);
        // All 68 variables of the 13 categories plus the capability.
        QCOMPARE(QJsonDocument::fromJson(Read(Dir.filePath("Preset.json")))
                     .array()
                     .at(0)
                     .toObject()
                     .value("Layer")
                     .toObject()
                     .value("128")
                     .toObject()
                     .size(),
                 69);

        Parse(Dir.filePath("Preset.json"));
        QCOMPARE(ParseStatus(), 2);
        // Import rows count from 1, and each remembers the slot number its element had in the
        // file.
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc, {1}).toInt(), 2);
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_LABEL_Desc, {1}).toString(), QString::fromUtf8("Scène 2"));
        // Chooses the bank slot that row 1 is copied to. It differs from the source slot, so
        // values left in slot 2 cannot pass for imported ones.
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 900);
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        for (int Layer : {0, 128})
            for (CLASS_VARS *Var : Layered)
                QVERIFY2(Var->Get(VAR_EVT_SRC_INTERNAL, {900, Layer}) == Var->Get(VAR_EVT_SRC_INTERNAL, {2, Layer}),
                         qPrintable(Var->GetVarName() + " " + QString::number(Layer)));
        // The saved flag is compared too, although the file does not hold it: applying a row must
        // mark the slot as saved.
        for (CLASS_VARS *Var : SlotVars())
            QVERIFY2(Var->Get(VAR_EVT_SRC_INTERNAL, {900}) == Var->Get(VAR_EVT_SRC_INTERNAL, {2}),
                     qPrintable(Var->GetVarName()));
        QStringList const Errors = ScreenFixture::TakeErrors();
        QVERIFY2(Errors.isEmpty(), qPrintable(Errors.join('\n')));
    }

    // Incomplete layers are traced and left out; unacceptable elements get no
    // row; a label with a line break is refused.
    void importChecksTheFile()
    {
        QJsonObject Partial = SourceLayer("LIVE_2");
        // Layer 3 is announced and present but lacks one SOURCE variable, while layer 5 is
        // announced and absent. Each must be traced with its own message.
        Partial.remove("xPEMEM_BANK_COLOR_RED");
        QJsonArray const Array{
            Element(7, {"NATIVE", "3", "5"}, {"SOURCE"}, {{"0", SourceLayer("LIVE_1")}, {"3", Partial}}, "Seven"),
            QJsonObject{{"BankSlot", 8}},
            Element(9, {"NATIVE"}, {"SOURCE"}, {}),
            "text",
            Element(11, {"NATIVE"}, {"SOURCE"}, {{"0", SourceLayer("LIVE_4")}}, "two\nlines"),
        };
        // Gives slot 9 a Layer member of the wrong type, an array instead of an object. The
        // element is a copy, so it has to be put back into the array.
        QJsonObject NotLayered = Array.at(2).toObject();
        NotLayered.insert("Layer", QJsonArray());
        QJsonArray File = Array;
        File.replace(2, NotLayered);
        Write(Dir.filePath("In.json"), Document(File));
        // Leftovers that the parse must treat differently: the label of row 2 stays because the
        // new one is refused, while the valid flag of row 3 is cleared because the file fills only
        // two rows.
        Set(xPEMEM_IMPORT_PRESET_LABEL_Desc, {2}, "Old");
        Set(xPEMEM_IMPORT_PRESET_VALID_Desc, {3}, true);
        Parse(Dir.filePath("In.json"));
        QCOMPARE(ParseStatus(), 2);
        QString const Errors = ScreenFixture::TakeErrors().join('\n');
        QVERIFY2(Errors.contains("Preset do not contain layer 5 but is indicated as if. "), qPrintable(Errors));
        QVERIFY2(Errors.contains("Categorie SOURCE is not full for 3"), qPrintable(Errors));
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc, {1}).toInt(), 7);
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_LABEL_Desc, {1}).toString(), QString("Seven"));
        // Refused elements leave no gap: the fifth element of the file takes row 2, right after
        // slot 7 in row 1.
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc, {2}).toInt(), 11);
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_LABEL_Desc, {2}).toString(), QString("Old"));
        // A refused label does not make the rest of the row unusable.
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_VALID_Desc, {2}).toBool(), true);
        QCOMPARE(Get(xPEMEM_IMPORT_PRESET_VALID_Desc, {3}).toBool(), false);

        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 20);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {2}, 21);
        Set(xPEMEM_BANK_LABEL_Desc, {21}, "Bank");
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        // Of the announced layers 0, 3 and 5 only the complete one is left in the filter.
        QCOMPARE(Get(xPEMEM_BANK_FILTER_LAYER_Desc, {20}).toBitArray(), Only(129, {0}));
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {20, 0}).toInt(), 1);
        QCOMPARE(Get(xPEMEM_BANK_LAYER_CAPABILITY_Desc, {20, 0}).toInt(), 1);
        // Layer 3 is dropped as a whole: its input was valid in the file, yet the bank keeps the
        // default.
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {20, 3}).toInt(), 0);
        QCOMPARE(Get(xPEMEM_BANK_SCREEN_WIDTH_Desc, {20}).toInt(), 1280);
        QCOMPARE(Get(xPEMEM_BANK_DURATION_Desc, {20}).toInt(), 30);
        QVERIFY(Get(xPEMEM_BANK_WAS_SETTED_Desc, {20}).toBool());
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {21, 0}).toInt(), 4);
        // The label refused by the parse must not replace the one already in the bank either,
        // while the input of the same row is applied.
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {21}).toString(), QString("Bank"));
        ScreenFixture::TakeErrors();
    }

    // Files that are not a preset array: status 4 and an apply writes
    // nothing; nothing at the path: status 3, the last file kept.
    void importRefusesOtherFiles_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<int>("Status");
        QTest::newRow("object") << "object" << 4;
        QTest::newRow("invalid json") << "invalid" << 4;
        QTest::newRow("folder") << "folder" << 4;
        QTest::newRow("fifo") << "fifo" << 4;
        QTest::newRow("over 1 GiB") << "large" << 4;
        QTest::newRow("missing") << "missing" << 3;
    }
    void importRefusesOtherFiles()
    {
        QFETCH(QString, Kind);
        // A good file is parsed first, so there are rows to apply. Whether they survive the second
        // parse is what separates status 3 from status 4.
        Write(Dir.filePath("Good.json"),
              Document({Element(7, {"NATIVE"}, {"SOURCE"}, {{"0", SourceLayer("LIVE_3")}})}));
        Parse(Dir.filePath("Good.json"));
        QCOMPARE(ParseStatus(), 2);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 30);

        QString const Path = Dir.filePath("Other");
        // One call removes a file, the other an empty folder, and the one that does not fit simply
        // fails. This clears what a row that stopped early may have left.
        QFile::remove(Path);
        QDir(Dir.path()).rmdir("Other");
        // The kind "missing" matches no branch, so nothing is created at the path. The fifo has no
        // writer, and an ordinary open for reading would wait for one, so the import has to refuse
        // it without getting stuck.
        if (Kind == "object")
            Write(Path, "{}");
        else if (Kind == "invalid")
            Write(Path, "[{");
        else if (Kind == "folder")
            QVERIFY(QDir(Dir.path()).mkdir("Other"));
        else if (Kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(Path).constData(), 0600), 0);
        else if (Kind == "large")
        {
            QFile Large(Path);
            QVERIFY(Large.open(QIODevice::WriteOnly));
            // One byte over 1 GiB. The size is set without writing any data, which file systems
            // with sparse files do without using the space.
            QVERIFY(Large.resize((qint64(1) << 30) + 1));
        }
        Parse(Path);
        QTEST(ParseStatus(), "Status");
        // Created after both parses, so it records only what the apply request changes in the slot
        // variables.
        CHANGE_RECORDER Bank(SlotVars());
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        // After a missing file the rows of the good one are still there and applied: slot 30 gets
        // input 3 from "LIVE_3". After the other kinds the bank must stay untouched and the input
        // at 0.
        QCOMPARE(Bank.Changes.isEmpty(), Kind != "missing");
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {30, 0}).toInt(), Kind == "missing" ? 3 : 0);
        // Removed at once rather than left to init(), which would not delete the folder.
        QFile::remove(Path);
        QDir(Dir.path()).rmdir("Other");
    }
};

DRX_TEST(TestImportExport)
#include "tst_import_export.moc"
