/*
 * Checks the index translations between enumerations against a table of inputs and expected
 * outputs. Setup first points the catalogue globals at small descriptors, since the translations
 * take their ranges from there. Each row then names a function by a string, which the test slot
 * looks up in a hash before calling it with the row's input. The rows sit mostly on range edges,
 * where a wrong offset or bound shows up, and cleanup frees the descriptors after the last row.
 */
#include "drxtest.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"

#include <functional>

// The translations read the catalogue's globals; the test points them at
// stand-ins with the catalogue's ranges.
namespace
{
// Builds contiguous keys from 0 to Count - 1, so Values(3) gives V0, V1 and V2; a count of 0 gives
// an empty map.
QMap<int, QString> Values(int Count)
{
    QMap<int, QString> Map;
    for (int i = 0; i < Count; ++i)
        Map.insert(i, QString("V%1").arg(i));
    return Map;
}
} // namespace

class TestTranslateEnums : public QObject
{
    Q_OBJECT
    QList<QMap<int, QString> *> Maps;
    // These lists own what the helpers allocate, as the globals hold only plain pointers; cleanup
    // frees through them.
    QList<CLASS_VARS_ENUM *> Enums;
    QList<CLASS_VARS_DIM *> Dims;

    // Takes the number of values, unlike MakeDim, which takes the last index: 32 inputs are
    // MakeEnum(32) but MakeDim(31).
    CLASS_VARS_ENUM const *MakeEnum(int Count)
    {
        // The map is on the heap because the enum receives its address; a growing list then moves
        // pointers and leaves the maps where they are.
        Maps << new QMap<int, QString>(Values(Count));
        Enums << new CLASS_VARS_ENUM("E", Maps.last(), nullptr, nullptr, 0);
        return Enums.last();
    }
    CLASS_VARS_DIM const *MakeDim(unsigned int Max)
    {
        Dims << new CLASS_VARS_DIM("D", 0, Max, nullptr, 0);
        return Dims.last();
    }

private slots:
    // QtTest calls this once before the first row, so the ranges are in place when a translation
    // reads them.
    void initTestCase()
    {
        DIM_INPUT_Desc = MakeDim(31);
        DIM_OUTPUT_Desc = MakeDim(23);
        DIM_MOC_OUTPUT_Desc = MakeDim(1);
        DIM_SCREEN_Desc = MakeDim(23);
        DIM_SCREENAUX_Desc = MakeDim(47);
        DIM_STILL_Desc = MakeDim(47);
        ENUM_INPUT_Desc = MakeEnum(32);
        ENUM_OUTPUT_Desc = MakeEnum(24);
        ENUM_MOC_OUTPUT_Desc = MakeEnum(2);
        // One value more than the 24 outputs: value 0 stands for no output, and 1 to 24 map to
        // outputs 0 to 23.
        ENUM_OUTPUT_FORMAT_FRAMELOCK_REF_Desc = MakeEnum(25);
        ENUM_OUTPUT_CUSTOM_FORMAT_SLOT_Desc = MakeEnum(16);
        // The 16 custom slots take the last values, 68 to 83, as 84 - 16 = 68; that is why the
        // rows probe 67, 68, 83 and 84.
        ENUM_OFORMAT_NAME_Desc = MakeEnum(84);
        // Also one more than its 48 targets, with value 0 for none: index 47 becomes 48, and the
        // out-of-range index 48 becomes 0.
        ENUM_SCREENAUX_SELECT_Desc = MakeEnum(49);
        ENUM_FRAMELOCK_REF_Desc = MakeEnum(33);
    }
    // Enums go before the maps whose addresses they were given. The globals are not reset, so
    // translations must not be called after this point.
    void cleanupTestCase()
    {
        qDeleteAll(Dims);
        qDeleteAll(Enums);
        qDeleteAll(Maps);
    }

    // A row's title joins the function name and the input, so each such pair should appear once
    // for a failure to be traced to its row.
    void table_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("output");
        // The rows imply the layouts. Streams hold inputs at 0 to 31, outputs at 32 to 55 and MOC
        // outputs at 56 and 57, so stream 55 is output 55 - 32 = 23. Input layers start at 1 with
        // 32 inputs, then 48 stills from 33, 24 screens from 81 and 8 native sets from 105.
        struct Row
        {
            char const *Name;
            int In;
            // Many functions answer -1 for an input outside their range, but not all:
            // StreamToOutput gives 24, the number of outputs, for both 31 and 56, and
            // StreamToMocOutput gives 2 for 55. Callers must test for the right one.
            int Out;
        } const Rows[] = {
            {"MtvwSourceIntoInput", 72, -1},
            {"MtvwSourceIntoInput", 73, 0},
            {"MtvwSourceIntoInput", 104, 31},
            {"MtvwSourceIntoInput", 105, -1},
            {"InputIntoMtvwSource", 31, 104},
            {"InputIntoMtvwSource", 32, -1},
            {"MtvwSourceIntoScreen", 0, -1},
            {"MtvwSourceIntoScreen", 24, 23},
            {"MtvwSourceIntoScreen", 25, 0},
            {"MtvwSourceIntoScreen", 48, 23},
            {"MtvwSourceIntoScreen", 49, 24},
            {"MtvwSourceIntoScreen", 72, 47},
            {"MtvwSourceIntoScreen", 73, -1},
            {"OutputSelectIntoOutput", 0, -1},
            {"OutputSelectIntoOutput", 24, 23},
            {"OutputSelectIntoOutput", 25, -1},
            {"OutputSelectIntoOutput", -1, -1},
            {"ScreenAuxIntoAuxSource", 47, 72},
            {"ScreenIntoPreview", 0, 25},
            {"ScreenIntoProgram", 23, 24},
            {"ScreenIntoProgram", 24, -1},
            {"StillIntoStillSource", 47, 156},
            {"StreamToOutput", 31, 24},
            {"StreamToOutput", 32, 0},
            {"StreamToOutput", 55, 23},
            {"StreamToOutput", 56, 24},
            {"StreamToMocOutput", 55, 2},
            {"StreamToMocOutput", 57, 1},
            {"StreamToInput", 31, 31},
            {"StreamToInput", 32, 32},
            {"OutputToStream", 23, 55},
            {"OutputToStream", 24, -1},
            {"MocOutputToStream", 1, 57},
            {"InputToStream", 31, 31},
            {"OutputIntoFramelockRef", 23, 24},
            {"OutputIntoFramelockRef", 24, -1},
            {"FramelockRefIntoOutput", 0, -1},
            {"FramelockRefIntoOutput", 24, 23},
            {"FramelockRefIntoOutput", 25, -1},
            {"OFormatNameToSlot", 67, -1},
            {"OFormatNameToSlot", 68, 0},
            {"OFormatNameToSlot", 83, 15},
            {"OFormatNameToSlot", 84, -1},
            {"SlotToOFormatName", 15, 83},
            {"SlotToOFormatName", 16, -1},
            {"ScreenAuxIntoSelect", 48, 0},
            {"ScreenAuxIntoSelect", 47, 48},
            {"SelectToScreenAux", 48, 47},
            {"SelectToScreenAux", 0, -1},
            {"SelectToScreenAux", 49, -1},
            {"InputLayerToNative", 104, -1},
            {"InputLayerToNative", 105, 0},
            {"InputLayerToNative", 112, 7},
            {"InputLayerToNative", 113, -1},
            {"InputLayerToInput", 32, 31},
            {"InputLayerToStill", 80, 47},
            {"InputLayerToScreen", 81, 0},
            {"FramelockRefIntoInput", 0, -1},
            {"FramelockRefIntoInput", 32, 31},
            {"StillIntoInputlayer", 0, 33},
            {"InputIntoInputlayer", 31, 32},
            {"DynamicRange", 0, 0},
            {"DynamicRange", 3, 2},
            {"DynamicRange", 2, 1},
            {"Colorspace", -1, 17},
            {"Colorspace", 3, 28},
        };
        // QtTest stores a streamed C string as a QString, which fits the "function" column.
        for (Row const &R : Rows)
            QTest::newRow(qPrintable(QString("%1 %2").arg(R.Name).arg(R.In))) << R.Name << R.In << R.Out;
    }
    void table()
    {
        // Static, so it is built once on the first row. The std::function type lets functions with
        // differing integer types share one table, and a name used in a row needs an entry here.
        static QHash<QString, std::function<int(int)>> const Fcts{
            {"MtvwSourceIntoInput", TranslateEnumMtvwSourceIntoInputEnum},
            {"InputIntoMtvwSource", TranslateInputEnumIntoMtvwSourceEnum},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum},
            {"OutputSelectIntoOutput", TranslateEnumOutputSelectIntoEnumOutput},
            {"ScreenAuxIntoAuxSource", TranslateEnumScreenAuxIntoAuxSourceEnum},
            {"ScreenIntoPreview", TranslateEnumScreenIntoPreviewSourceEnum},
            {"ScreenIntoProgram", TranslateEnumScreenIntoProgramSourceEnum},
            {"StillIntoStillSource", TranslateEnumStillIntoStillSourceEnum},
            {"StreamToOutput", TranslateEnumStreamToEnumOutput},
            {"StreamToMocOutput", TranslateEnumStreamToEnumMocOutput},
            {"StreamToInput", TranslateEnumStreamToEnumInput},
            {"OutputToStream", TranslateEnumOutputToEnumStream},
            {"MocOutputToStream", TranslateEnumMocOutputToEnumStream},
            {"InputToStream", TranslateEnumInputToEnumStream},
            {"OutputIntoFramelockRef", TranslateOutputEnumIntoEnumOutputFormatFramelockRef},
            {"FramelockRefIntoOutput", TranslateEnumOutputFormatFramelockRefIntoOutputEnum},
            {"OFormatNameToSlot", TranslateEnumOFormatNameToEnumCustomFormatSlot},
            {"SlotToOFormatName", TranslateEnumCustomFormatSlotToEnumOFormatName},
            {"ScreenAuxIntoSelect", TranslateEnumScreenAuxIntoScreenauxSelectEnum},
            {"SelectToScreenAux", TranslateEnumScreenAuxSelectToEnumScreenAux},
            {"InputLayerToNative", TranslateEnumInputLayerToEnumNativeSet},
            {"InputLayerToInput", TranslateEnumInputLayerToEnumInput},
            {"InputLayerToStill", TranslateEnumInputLayerToEnumStill},
            {"InputLayerToScreen", TranslateEnumInputLayerToEnumScreen},
            {"FramelockRefIntoInput", TranslateEnumFramelockRefIntoInputEnum},
            {"StillIntoInputlayer", TranslateEnumStillIntoEnumInputlayer},
            {"InputIntoInputlayer", TranslateEnumInputIntoEnumInputlayer},
            {"DynamicRange", TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType},
            {"Colorspace", TranslateEnumIntSigColorspaceToEnumSigColorSpace},
        };
        QFETCH(QString, function);
        QFETCH(int, input);
        // For an unknown name, value() would return an empty std::function, and calling that
        // throws; this fails the row first.
        QVERIFY(Fcts.contains(function));
        // QTEST reads the expected value from the "output" column itself, so it is not fetched
        // above.
        QTEST(Fcts.value(function)(input), "output");
    }
};
DRX_TEST(TestTranslateEnums)

#include "tst_translate_enums.moc"
