/*
 * Imports and exports preset files through the monitors and compares the outcome with what Qt's
 * JSON classes make of the same data. An import has two stages: a parse fills numbered rows with a
 * label and the slot named in the file, then the test gives rows a target slot and an apply
 * request writes those presets to the bank. Exports are compared byte for byte with a document
 * built from the same slots. The file reader is also driven alone, batch by batch. Row targets and
 * bank slots are shared variables, so they are cleared between tests.
 */
#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/IMPORT_EXPORT/PRESET_ClassExportPresetMonitor.h"
#include "PRESET/IMPORT_EXPORT/PRESET_ClassImportPresetMonitor.h"
#include "PRESET/IMPORT_EXPORT/PRESET_ImportExportHelpers.h"
#include "PRESET/IMPORT_EXPORT/PRESET_PresetFileReader.h"
#include "PRESET/PRESET_Init.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>


namespace
{
using PresetFixture::Get;
using PresetFixture::Only;
using PresetFixture::Parse;
using PresetFixture::ParseStatus;
using PresetFixture::Request;
using PresetFixture::Set;

// QVERIFY and QCOMPARE return only from this helper: a failed write marks the test as failed, but
// the caller goes on. The file is closed when File goes out of scope, so the data is on disk
// before anyone reads it back.
void Write(QString const &Path, QByteArray const &Data)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(File.write(Data), qint64(Data.size()));
}

// The marker keeps a file that cannot be opened apart from an empty one, and it can never equal an
// exported document.
QByteArray Read(QString const &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

// A preset of the native layer with the SOURCE category.
QByteArray PresetText(QByteArray const &BankSlot, QByteArray const &Label)
{
    // Both arguments are pasted in as raw JSON. This lets a test pass a fraction, a huge number or
    // a quoted text as the slot, but a label with quotes or backslashes must already be escaped.
    return R"({"BankSlot": )" + BankSlot + R"(, "Layer": {"0": {"xPEMEM_BANK_LAYER_CAPABILITY": "DUAL",
        "xPEMEM_BANK_INPUTNUM": "LIVE_2", "xPEMEM_BANK_COLOR_RED": 1, "xPEMEM_BANK_COLOR_GREEN": 2,
        "xPEMEM_BANK_COLOR_BLUE": 3}}, "xPEMEM_BANK_DURATION": 30, "xPEMEM_BANK_FILTER_CATEGORY": ["SOURCE"],
        "xPEMEM_BANK_FILTER_LAYER": ["NATIVE"], "xPEMEM_BANK_LABEL": ")" +
           Label + R"(", "xPEMEM_BANK_SCREEN_HEIGHT": 720, "xPEMEM_BANK_SCREEN_WIDTH": 1280})";
}

// An export of every slot: its status, the file, and the document of the
// same slots as Qt writes it.
struct T_EXPORTED
{
    int Status;
    QByteArray File;
    QByteArray Document;
};

T_EXPORTED ExportEverySlot()
{
    // The directory is deleted on return, so the exported bytes are read into the result first.
    QTemporaryDir Out;
    QBitArray const Selection(1000, true);
    Set(xPEMEM_EXPORT_LIST_Desc, {}, Selection);
    Set(xPEMEM_EXPORT_PATH_Desc, {}, Out.path());
    Request(xPEMEM_EXPORT_REQ_Desc, {});
    return {Get(xPEMEM_EXPORT_STATUS_Desc, {}).toInt(), Read(Out.filePath("Preset.json")),
            PresetFixture::PresetDocument(Selection)};
}

// Every valid row: its label and its "BankSlot".
QStringList ValidRows()
{
    // Rows count from 1, and rows that are not valid are skipped, so the list shows the order of
    // the valid rows but not their numbers. An entry looks like "first5@5".
    QStringList Rows;
    for (int Row = 1; Row <= 1000; ++Row)
        if (Get(xPEMEM_IMPORT_PRESET_VALID_Desc, {Row}).toBool())
            Rows << Get(xPEMEM_IMPORT_PRESET_LABEL_Desc, {Row}).toString() + "@" +
                        Get(xPEMEM_IMPORT_PRESET_INDEX_FROM_FILE_Desc, {Row}).toString();
    return Rows;
}

// What the reader makes of Text: the element count, or -1 when invalid.
int ReaderCount(QString const &Path, QByteArray const &Text)
{
    // Reads batches until the reader reports the end or an error. An error in a late batch
    // discards the count so far, as the JSON parser also gives nothing for a text that is broken
    // near its end.
    Write(Path, Text);
    CLASS_PRESET_FILE_READER Reader;
    if (!Reader.Open(Path))
        return -1;
    QJsonArray Elements;
    QVector<CLASS_PRESET_FILE_READER::T_PLACE> Places;
    int Count = 0;
    for (;;)
    {
        CLASS_PRESET_FILE_READER::T_STATE const State = Reader.Next(Elements, Places);
        if (State == CLASS_PRESET_FILE_READER::INVALID)
            return -1;
        // Each element needs its place in the file. -2 is neither a count nor the value for
        // invalid, so a mismatch fails whatever the caller expects.
        if (Elements.size() != Places.size())
            return -2;
        // Counted before the state is tested, because the call that reports the end may still
        // deliver elements.
        Count += Elements.size();
        if (State == CLASS_PRESET_FILE_READER::END)
            return Count;
    }
}
}

// Preset files read and written as streams: rows follow the file, the
// stream agrees with the JSON parser, an import keeps the event loop turning.
class TestPresetFileStream : public QObject
{
    Q_OBJECT
private:
    // Shared by all tests of the class and removed with it; each test uses its own file name.
    QTemporaryDir Dir;

private slots:
    void init()
    {
        PresetFixture::Reset();
        // Targets given by an earlier test would otherwise send rows of the next file to those
        // slots. Only rows 1 to 4 are cleared here, so a test that uses higher rows clears them
        // itself.
        for (int Row = 1; Row <= 4; ++Row)
            Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {Row}, 0);
    }

    // Presets 5, 5 and 6 given rows 1 -> 10, 2 -> 20, 3 -> 30: three slots,
    // each with its own preset.
    void repeatedBankSlotKeepsEveryPreset()
    {
        QString const Path = Dir.filePath("repeated.json");
        Write(Path, Read(QStringLiteral(DRX_SOURCE_DIR "/tests/PRESET/data/preset-repeated-bankslot.json")));
        Parse(Path);
        QCOMPARE(ParseStatus(), 2);
        // Two rows carry slot 5, and both must stay valid with their own label.
        QCOMPARE(ValidRows(), QStringList({"first5@5", "second5@5", "six@6"}));
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 10);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {2}, 20);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {3}, 30);
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        // The request helper is expected to come back only when the apply has ended; the slots
        // read below would not be final before that.
        QVERIFY(!PRESETMEMORY_ImportMonitor()->IsBusy());
        QStringList Labels;
        for (int Slot : {10, 20, 30})
        {
            QVERIFY(Get(xPEMEM_BANK_WAS_SETTED_Desc, {Slot}).toBool());
            Labels << Get(xPEMEM_BANK_LABEL_Desc, {Slot}).toString();
            // Of the 129 layer bits only bit 0 is set, which is the "NATIVE" entry in the file.
            QCOMPARE(Get(xPEMEM_BANK_FILTER_LAYER_Desc, {Slot}).toBitArray(), Only(129, {0}));
        }
        QCOMPARE(Labels, QStringList({"first5", "second5", "six"}));
    }

    // A "BankSlot" that is not a whole number of 0 to 1000 is an error for
    // that preset alone; text reads as 0.
    void outOfRangeBankSlot_data()
    {
        QTest::addColumn<QByteArray>("BankSlot");
        QTest::addColumn<bool>("Kept");
        QTest::newRow("1001") << QByteArray("1001") << false;
        QTest::newRow("-1") << QByteArray("-1") << false;
        // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give 5, a valid slot. The range
        // has to be checked before the number is narrowed.
        QTest::newRow("beyond int") << QByteArray("4294967301") << false;
        QTest::newRow("fraction") << QByteArray("7.5") << false;
        QTest::newRow("0") << QByteArray("0") << true;
        QTest::newRow("1000") << QByteArray("1000") << true;
        QTest::newRow("text") << QByteArray("\"7\"") << true;
    }
    void outOfRangeBankSlot()
    {
        QFETCH(QByteArray, BankSlot);
        QFETCH(bool, Kept);
        QString const Path = Dir.filePath("range.json");
        // The tested preset stands between two good ones, which shows that an error neither ends
        // the parse nor drops the preset after it.
        Write(Path, "[" + PresetText("3", "a") + "," + PresetText(BankSlot, "b") + "," + PresetText("4", "c") + "]");
        // Drops earlier errors, so the count below belongs to this parse alone.
        ScreenFixture::TakeErrors();
        Parse(Path);
        QCOMPARE(ParseStatus(), 2);
        // The kept values other than 1000 are "0" and the text "7", and both read as 0. For
        // refused values Middle is not used.
        QString const Middle = "b@" + QString::number(BankSlot == "1000" ? 1000 : 0);
        QCOMPARE(ValidRows(), Kept ? QStringList({"a@3", Middle, "c@4"}) : QStringList({"a@3", "c@4"}));
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.filter("BankSlot out of range").size(), Kept ? 0 : 1);
    }

    // A file of many batches, checked a few at a time by the workers: rows
    // in file order, the presets past row 1000 counted, an out-of-range
    // "BankSlot" left out where it stands; the apply reads back the right
    // preset for rows far apart.
    void rowsFollowTheFileAcrossBatches()
    {
        QByteArray Text = "[";
        QStringList Expected;
        // The preset at 700 is refused and takes no row. Presets 0 to 699 fill rows 1 to 700, 701
        // fills row 701, and 1000 fills row 1000. Of the 2999 good presets, 2999 - 1000 = 1999 are
        // left over, the number expected in the message.
        for (int I = 0; I < 3000; ++I)
        {
            QByteArray const Slot = I == 700 ? QByteArray("1001") : QByteArray::number(I % 1000);
            Text += (I > 0 ? ",\n" : "") + PresetText(Slot, "p" + QByteArray::number(I));
            if (I != 700 && Expected.size() < 1000)
                Expected << "p" + QString::number(I) + "@" + QString::number(I % 1000);
        }
        QString const Path = Dir.filePath("batches.json");
        Write(Path, Text + "]");
        ScreenFixture::TakeErrors();
        Parse(Path);
        QCOMPARE(ParseStatus(), 2);
        QCOMPARE(ValidRows(), Expected);
        QStringList const Errors = ScreenFixture::TakeErrors();
        QCOMPARE(Errors.filter("BankSlot out of range").size(), 1);
        QCOMPARE(Errors.filter("1999 presets beyond row 1000 are left out").size(), 1);
        // The first row, the first row after the refused preset and the last row. If the refused
        // preset had shifted the link between rows and file places, row 701 would bring back the
        // wrong label.
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 11);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {701}, 12);
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1000}, 13);
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        QVERIFY(!PRESETMEMORY_ImportMonitor()->IsBusy());
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {11}).toString(), QString("p0"));
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {12}).toString(), QString("p701"));
        QCOMPARE(Get(xPEMEM_BANK_LABEL_Desc, {13}).toString(), QString("p1000"));
        // All presets name the same input, so the first and the last row must give the same
        // number.
        QCOMPARE(Get(xPEMEM_BANK_INPUTNUM_Desc, {13, 0}).toInt(), Get(xPEMEM_BANK_INPUTNUM_Desc, {11, 0}).toInt());
        // init() resets only rows 1 to 4, so the targets of rows 701 and 1000 have to be cleared
        // here.
        for (int Row : {1, 701, 1000})
            Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {Row}, 0);
    }

    // The stream's verdict is the JSON parser's, across batch boundaries.
    void readerAgreesWithParser_data()
    {
        QTest::addColumn<QByteArray>("Text");
        // The label holds brackets, a comma, braces and an escaped quote. A reader that looks for
        // the ends of elements must ignore them inside a string, in every one of the 3000 presets.
        QByteArray Many = "[";
        for (int I = 0; I < 3000; ++I)
            Many += (I > 0 ? ",\n" : "") + PresetText(QByteArray::number(I % 1000), "x[,]{\\\"}");
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("blank inside") << QByteArray(" [ \n ] \n");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[1]");
        QTest::newRow("scalars") << QByteArray("[1, \"a]\", null, true, [], {}]");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("leading comma") << QByteArray("[,1]");
        QTest::newRow("double comma") << QByteArray("[1,,2]");
        QTest::newRow("garbage after") << QByteArray("[1] x");
        QTest::newRow("two arrays") << QByteArray("[1],[2]");
        QTest::newRow("brace closes") << QByteArray("[1}");
        QTest::newRow("unterminated") << QByteArray("[{\"a\":1}");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("bad inner") << QByteArray("[{\"a\" 1}]");
        QTest::newRow("repeated keys") << QByteArray(R"([{"":[""],"":2}])");
        QTest::newRow("many presets") << Many + "]";
        // The fault comes after 3000 good elements, so the reader may already have handed out
        // batches before it has to answer INVALID.
        QTest::newRow("many presets, bad end") << Many + ",]";
        // The stray brace lands wherever half the length falls. No verdict is written down for it,
        // since the expected value is computed from the same text.
        QTest::newRow("many presets, bad middle") << Many.left(Many.size() / 2) + "}" + Many.mid(Many.size() / 2) + "]";
    }
    void readerAgreesWithParser()
    {
        QFETCH(QByteArray, Text);
        QJsonParseError Error;
        QJsonDocument const Document = QJsonDocument::fromJson(Text, &Error);
        // An object is valid JSON but not an array, so it also counts as -1. An empty array gives
        // 0 and must not be mistaken for an error.
        int const Expected =
            Error.error == QJsonParseError::NoError && Document.isArray() ? Document.array().size() : -1;
        QCOMPARE(ReaderCount(Dir.filePath("reader.json"), Text), Expected);
    }

    // A file changed after its parse: the apply writes none of it.
    void changedFileIsNotApplied()
    {
        QString const Path = Dir.filePath("changing.json");
        Write(Path, "[" + PresetText("3", "old") + "]");
        Parse(Path);
        QCOMPARE(ValidRows(), QStringList({"old@3"}));
        // "old" and "new" are equally long, so the file keeps its size and a comparison of sizes
        // alone would not notice the change.
        Write(Path, "[" + PresetText("3", "new") + "]");
        Set(xPEMEM_IMPORT_PRESET_INDEX_TO_BANK_Desc, {1}, 40);
        ScreenFixture::TakeErrors();
        Request(xPEMEM_IMPORT_APPLY_Desc, {});
        // The slot must stay free: the apply has to refuse the file before it writes anything to
        // the bank.
        QVERIFY(!Get(xPEMEM_BANK_WAS_SETTED_Desc, {40}).toBool());
        QCOMPARE(ScreenFixture::TakeErrors().filter("changed since its parse").size(), 1);
    }

    // The streamed export is byte for byte the document of the same slots.
    void exportIsTheDocument_data()
    {
        QTest::addColumn<QList<int>>("Slots");
        // With no slot in use the export must still end with status 2 and write a file equal to
        // the document.
        QTest::newRow("none set") << QList<int>();
        QTest::newRow("one") << QList<int>{7};
        QTest::newRow("three") << QList<int>{1, 500, 1000};
    }
    void exportIsTheDocument()
    {
        QFETCH(QList<int>, Slots);
        for (int Slot : Slots)
        {
            Set(xPEMEM_BANK_WAS_SETTED_Desc, {Slot}, true);
            Set(xPEMEM_BANK_FILTER_LAYER_Desc, {Slot}, Only(129, {0, 12}));
            Set(xPEMEM_BANK_FILTER_CATEGORY_Desc, {Slot}, Only(13, {0, 1}));
            // Layers 0 and 12 are both in the filter, but only layer 12 gets an input number, so
            // the export covers a layer left at its defaults beside a changed one.
            Set(xPEMEM_BANK_INPUTNUM_Desc, {Slot, 12}, 5);
        }
        T_EXPORTED const Exported = ExportEverySlot();
        QCOMPARE(Exported.Status, 2);
        QCOMPARE(Exported.File, Exported.Document);
    }

    // Every layer and category of a few slots, values of every kind (whole
    // and fractional, negative, enumerated, arrays, texts Qt escapes): the
    // file is still the document, byte for byte.
    void exportOfEveryKindIsTheDocument()
    {
        QBitArray AllCategories(13, true);
        QBitArray AllLayers(129, true);
        QList<CLASS_VARS *> Vars = PRESET_Helpers_GetVarObjAssociateToFilters(AllCategories);
        // The capability is not taken from the category list but added by hand at the front, so it
        // is the first variable set for each layer.
        Vars.prepend(xPEMEM_BANK_LAYER_CAPABILITY_Desc);
        int Seed = 7;
        auto const Next = [&Seed] { return Seed = (Seed * 1103515245 + 12345) & 0x7fffffff; };
        auto const Varied = [&](CLASS_VARS *Var, QVariant const &Current) -> QVariant {
            double const Low = Var->GetMinValue().toDouble(), High = Var->GetMaxValue().toDouble();
            // When the limits leave no room, a span of 1 keeps std::fmod below from dividing by 0,
            // which would give NaN.
            double const Span = High > Low ? High - Low : 1.0;
            switch (Var->GetItemType())
            {
            case CLASS_VARS::BOOL:
                return Next() % 2 == 0;
            case CLASS_VARS::FLOAT:
                // Dividing by 977 gives numbers with a fraction, and the remainder keeps them from
                // Low up to, but not including, Low + Span.
                return Low + std::fmod(Next() / 977.0, Span);
            case CLASS_VARS::STRING:
                // Quotes, a backslash, a tab and characters beyond ASCII, each of which the writer
                // must put out exactly as Qt does.
                return QStringLiteral("p \"%1\" \\ \u00e9\u2713\t").arg(Next() % 100);
            case CLASS_VARS::BOOL_ARRAY:
            {
                // Starts from the current value to keep the array's own length; only the bits
                // change.
                QBitArray Bits = Current.toBitArray();
                for (int Bit = 0; Bit < Bits.size(); ++Bit)
                    Bits.setBit(Bit, Next() % 3 == 0);
                return Bits;
            }
            default:
                // Whole numbers from Low to High: for -10 to 10 the modulus is 21, which gives
                // offsets 0 to 20. The cap of 2e9 keeps the modulus within int for very wide
                // ranges, and the lower limit of 1 prevents a division by zero.
                return Low + double(Next() % qMax(1, int(qMin(Span + 1, 2e9))));
            }
        };
        for (int Slot : {2, 130, 1000})
        {
            Set(xPEMEM_BANK_WAS_SETTED_Desc, {Slot}, true);
            Set(xPEMEM_BANK_FILTER_LAYER_Desc, {Slot}, AllLayers);
            Set(xPEMEM_BANK_FILTER_CATEGORY_Desc, {Slot}, AllCategories);
            Set(xPEMEM_BANK_LABEL_Desc, {Slot}, QStringLiteral("\"slot\" %1 \u00e9").arg(Slot));
            // Gives 2, 4 and 6 for slots 2, 130 and 1000, so a duration written to the wrong slot
            // would show.
            Set(xPEMEM_BANK_DURATION_Desc, {Slot}, Slot % 7);
            for (int Layer = 0; Layer < 129; ++Layer)
            {
                bool Ok = false;
                // One linear index serves all variables in Vars, as they are all indexed by slot
                // and layer.
                int const Index = IDX_PEMEM_BANK_SLOT_LAYER_Desc->GetLinearIndex({Slot, Layer}, &Ok);
                QVERIFY(Ok);
                for (CLASS_VARS *Var : Vars)
                    Var->LinearSet(VAR_EVT_SRC_INIT,
                                   Varied(Var, Var->LinearGetValue(VAR_EVT_SRC_INTERNAL, Index, QString())), Index);
            }
        }
        T_EXPORTED const Exported = ExportEverySlot();
        QCOMPARE(Exported.Status, 2);
        QByteArray const &Written = Exported.File;
        // The values did vary: fractions, escapes and several layers' keys.
        QVERIFY(Written.contains("\\\"slot\\\" 130"));
        // 128 is the last of the 129 layers, so the export did reach the end of the layer list.
        QVERIFY(Written.contains("\"128\": {"));
        // Two nearly empty texts would also be equal, so the size shows that the comparison below
        // covers real content.
        QVERIFY(Written.size() > 100000);
        QCOMPARE(Written, Exported.Document);
    }

    // A parse of a file of several MB runs over many event-loop turns:
    // other events are served while it runs, and it ends with its rows.
    void parseLeavesTheLoopTurning()
    {
        QByteArray Text = "[";
        // The slots run from 1 to 1000 and none is refused, so exactly 20000 - 1000 = 19000
        // presets are left out.
        for (int I = 0; I < 20000; ++I)
            Text += (I > 0 ? "," : "") + PresetText(QByteArray::number(I % 1000 + 1), "p");
        Write(Dir.filePath("large.json"), Text + "]");
        Set(xPEMEM_IMPORT_PATH_Desc, {}, Dir.filePath("large.json"));
        bool ServedWhileBusy = false;
        int Done = 0;
        // The lambda refers to the local counter while the connection lasts as long as the test
        // object, so it is cut below before the function ends.
        QMetaObject::Connection const Ended =
            connect(PRESETMEMORY_ImportMonitor(), &CLASS_IMPORT_PRESET_MONITOR::SIGNAL_WorkDone, this, [&] { ++Done; });
        // Set directly, so that the test does its own waiting and can look at the monitor while
        // the parse is under way.
        xPEMEM_IMPORT_PARSE_REQ_Desc->Set(VAR_EVT_SRC_EXTERN, true, {});
        QTRY_VERIFY_WITH_TIMEOUT(PRESETMEMORY_ImportMonitor()->IsBusy(), 20000);
        // A queued call runs only when the event loop gets to it. The flag therefore becomes true
        // only if the loop turned while the parse was still busy; a parse done in one go would
        // leave it false.
        QMetaObject::invokeMethod(
            this, [&] { ServedWhileBusy = PRESETMEMORY_ImportMonitor()->IsBusy(); }, Qt::QueuedConnection);
        // Exactly one end signal is expected; the wait itself runs the event loop that the parse
        // needs to go on.
        QTRY_VERIFY_WITH_TIMEOUT(Done == 1, 120000);
        disconnect(Ended);
        QVERIFY(ServedWhileBusy);
        QCOMPARE(ParseStatus(), 2);
        QCOMPARE(PRESETMEMORY_ImportMonitor()->RowCount(), 1000);
        QVERIFY(ScreenFixture::TakeErrors().filter("19000 presets beyond row 1000").size() == 1);
    }
};

DRX_TEST(TestPresetFileStream)
#include "tst_preset_file_stream.moc"
