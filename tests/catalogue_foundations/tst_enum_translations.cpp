/*
 * Runs integer enum translations against a table of inputs and expected results, where the inputs
 * sit on or next to the ends of the ranges the translations accept. The catalogue is built once,
 * before the first case. The data function then writes one row for each table entry and fills a
 * member list with the matching function pointers. A row carries only a position in that list, and
 * the test function uses it to pick the translation to call. Two translations that follow no plain
 * offset are compared directly in a test of their own.
 */
#include "drxtest.h"

#include "catalogue_fixture.h"

#include "VARSMANAGER/VARSMANAGER_TypeTranslate.h"

// The translations of the variable manager read their bounds from the
// catalogue objects; these cases run them against the device's catalogue.
class TestEnumTranslations : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the other tests, so the bounds exist by the time a
    // translation is called.
    void initTestCase() { CatalogueFixture::Build(); }

    // Qt Test runs this before offsets() and then calls offsets() once for each row made here. It
    // has two products that must stay in step: the rows, and m_Fcts.
    void offsets_data()
    {
        // Holds a position in m_Fcts, not an enum value.
        QTest::addColumn<int>("Function");
        QTest::addColumn<int>("Input");
        QTest::addColumn<int>("Expected");
        // One expected translation. The same function appears in several entries, one for each
        // input tried.
        struct Case
        {
            // Shared by the entries of one function, so it does not identify an entry until the
            // input is added to it.
            char const *Name;
            // Fixes the signature: only a translation that takes one int and returns an int fits
            // into the table.
            int (*Fct)(int);
            // The two ranges of MtvwSourceIntoScreen that give 0 to 23 show why inputs inside a
            // range matter too: 24 gives 23, 25 starts again at 0, 48 gives 23, and 49 goes on
            // with 24 up to 72, which gives 47.
            int Input;
            // A refused input mostly gives -1, but not everywhere. StreamToOutput gives 24, one
            // past its last result, for 31 and 56; StreamToMocOutput gives 2 for 55; StreamToInput
            // gives 32 for 32; ScreenAuxIntoSelect gives 0 for 48. Callers cannot test for -1
            // alone with these.
            int Expected;
        };
        // Each accepted range is a shift by a constant. MtvwSourceIntoInput takes 73 off: 73 gives
        // 0 and 104 gives 31, while 72 and 105 fall outside. Input layers lie end to end: 32 is
        // the last input (31), 80 the last still (47), 104 the last screen (23), and 105 to 112
        // give native sets 0 to 7. Where a source enum keeps 0 for no selection, as in
        // OutputSelectIntoOutput, 0 is refused and 24 gives 23. If a count in the catalogue
        // changes, the numbers behind it move as well.
        static Case const Cases[] = {
            {"MtvwSourceIntoInput", TranslateEnumMtvwSourceIntoInputEnum, 72, -1},
            {"MtvwSourceIntoInput", TranslateEnumMtvwSourceIntoInputEnum, 73, 0},
            {"MtvwSourceIntoInput", TranslateEnumMtvwSourceIntoInputEnum, 104, 31},
            {"MtvwSourceIntoInput", TranslateEnumMtvwSourceIntoInputEnum, 105, -1},
            {"InputIntoMtvwSource", TranslateInputEnumIntoMtvwSourceEnum, 31, 104},
            {"InputIntoMtvwSource", TranslateInputEnumIntoMtvwSourceEnum, 32, -1},
            {"OutputSelectIntoOutput", TranslateEnumOutputSelectIntoEnumOutput, 0, -1},
            {"OutputSelectIntoOutput", TranslateEnumOutputSelectIntoEnumOutput, 24, 23},
            {"OutputSelectIntoOutput", TranslateEnumOutputSelectIntoEnumOutput, 25, -1},
            {"OutputSelectIntoOutput", TranslateEnumOutputSelectIntoEnumOutput, -1, -1},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 0, -1},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 24, 23},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 25, 0},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 48, 23},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 49, 24},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 72, 47},
            {"MtvwSourceIntoScreen", TranslateEnumMtvwSourceIntoScreenEnum, 73, -1},
            {"ScreenAuxIntoAuxSource", TranslateEnumScreenAuxIntoAuxSourceEnum, 47, 72},
            {"ScreenAuxIntoAuxSource", TranslateEnumScreenAuxIntoAuxSourceEnum, 48, -1},
            {"ScreenIntoPreviewSource", TranslateEnumScreenIntoPreviewSourceEnum, 23, 48},
            {"ScreenIntoPreviewSource", TranslateEnumScreenIntoPreviewSourceEnum, 24, -1},
            {"ScreenIntoProgramSource", TranslateEnumScreenIntoProgramSourceEnum, 0, 1},
            {"ScreenIntoProgramSource", TranslateEnumScreenIntoProgramSourceEnum, -1, -1},
            {"StillIntoStillSource", TranslateEnumStillIntoStillSourceEnum, 47, 156},
            {"StillIntoStillSource", TranslateEnumStillIntoStillSourceEnum, 48, -1},
            {"FramelockRefIntoOutput", TranslateEnumOutputFormatFramelockRefIntoOutputEnum, 0, -1},
            {"FramelockRefIntoOutput", TranslateEnumOutputFormatFramelockRefIntoOutputEnum, 24, 23},
            {"FramelockRefIntoOutput", TranslateEnumOutputFormatFramelockRefIntoOutputEnum, 25, -1},
            {"OutputIntoFramelockRef", TranslateOutputEnumIntoEnumOutputFormatFramelockRef, 23, 24},
            {"OutputIntoFramelockRef", TranslateOutputEnumIntoEnumOutputFormatFramelockRef, 24, -1},
            {"StreamToInput", TranslateEnumStreamToEnumInput, 31, 31},
            {"StreamToInput", TranslateEnumStreamToEnumInput, 32, 32},
            {"StreamToOutput", TranslateEnumStreamToEnumOutput, 31, 24},
            {"StreamToOutput", TranslateEnumStreamToEnumOutput, 32, 0},
            {"StreamToOutput", TranslateEnumStreamToEnumOutput, 55, 23},
            {"StreamToOutput", TranslateEnumStreamToEnumOutput, 56, 24},
            {"StreamToMocOutput", TranslateEnumStreamToEnumMocOutput, 55, 2},
            {"StreamToMocOutput", TranslateEnumStreamToEnumMocOutput, 57, 1},
            {"OutputToStream", TranslateEnumOutputToEnumStream, 23, 55},
            {"OutputToStream", TranslateEnumOutputToEnumStream, 24, -1},
            {"MocOutputToStream", TranslateEnumMocOutputToEnumStream, 1, 57},
            {"MocOutputToStream", TranslateEnumMocOutputToEnumStream, 2, -1},
            {"InputToStream", TranslateEnumInputToEnumStream, 31, 31},
            {"InputToStream", TranslateEnumInputToEnumStream, 32, -1},
            {"CustomSlotToOFormatName", TranslateEnumCustomFormatSlotToEnumOFormatName, 15, 83},
            {"CustomSlotToOFormatName", TranslateEnumCustomFormatSlotToEnumOFormatName, 16, -1},
            {"OFormatNameToCustomSlot", TranslateEnumOFormatNameToEnumCustomFormatSlot, 67, -1},
            {"OFormatNameToCustomSlot", TranslateEnumOFormatNameToEnumCustomFormatSlot, 68, 0},
            {"OFormatNameToCustomSlot", TranslateEnumOFormatNameToEnumCustomFormatSlot, 83, 15},
            {"OFormatNameToCustomSlot", TranslateEnumOFormatNameToEnumCustomFormatSlot, 84, -1},
            {"ScreenAuxSelectToScreenAux", TranslateEnumScreenAuxSelectToEnumScreenAux, 0, -1},
            {"ScreenAuxSelectToScreenAux", TranslateEnumScreenAuxSelectToEnumScreenAux, 48, 47},
            {"ScreenAuxSelectToScreenAux", TranslateEnumScreenAuxSelectToEnumScreenAux, 49, -1},
            {"ScreenAuxIntoSelect", TranslateEnumScreenAuxIntoScreenauxSelectEnum, 47, 48},
            {"ScreenAuxIntoSelect", TranslateEnumScreenAuxIntoScreenauxSelectEnum, 48, 0},
            {"InputLayerToInput", TranslateEnumInputLayerToEnumInput, 32, 31},
            {"InputLayerToInput", TranslateEnumInputLayerToEnumInput, 33, -1},
            {"InputLayerToStill", TranslateEnumInputLayerToEnumStill, 80, 47},
            {"InputLayerToScreen", TranslateEnumInputLayerToEnumScreen, 104, 23},
            {"InputLayerToNativeSet", TranslateEnumInputLayerToEnumNativeSet, 104, -1},
            {"InputLayerToNativeSet", TranslateEnumInputLayerToEnumNativeSet, 105, 0},
            {"InputLayerToNativeSet", TranslateEnumInputLayerToEnumNativeSet, 112, 7},
            {"InputLayerToNativeSet", TranslateEnumInputLayerToEnumNativeSet, 113, -1},
            {"FramelockRefIntoInput", TranslateEnumFramelockRefIntoInputEnum, 0, -1},
            {"FramelockRefIntoInput", TranslateEnumFramelockRefIntoInputEnum, 32, 31},
            {"FramelockRefIntoInput", TranslateEnumFramelockRefIntoInputEnum, 33, -1},
            {"StillIntoInputlayer", TranslateEnumStillIntoEnumInputlayer, 47, 80},
            {"StillIntoInputlayer", TranslateEnumStillIntoEnumInputlayer, 48, -1},
            {"InputIntoInputlayer", TranslateEnumInputIntoEnumInputlayer, 31, 32},
            {"InputIntoInputlayer", TranslateEnumInputIntoEnumInputlayer, 32, -1},
        };
        // Counts entries in table order. The second loop walks the same table in the same order,
        // so position n in m_Fcts belongs to row n.
        int Index = 0;
        for (Case const &C : Cases)
        {
            // Name and input together give each row its own label, such as "MtvwSourceIntoInput
            // 72", which is what a failure reports.
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(C.Name)).arg(C.Input)))
                << Index << C.Input << C.Expected;
            ++Index;
        }
        // Starts the list afresh, so that a further call would not leave old pointers in front and
        // shift the positions held by the rows.
        m_Fcts.clear();
        for (Case const &C : Cases)
            m_Fcts.append(C.Fct);
    }
    void offsets()
    {
        // The names and types fetched here must match the columns declared in offsets_data(), or
        // Qt Test aborts the run.
        QFETCH(int, Function);
        QFETCH(int, Input);
        QFETCH(int, Expected);
        QCOMPARE(m_Fcts.at(Function)(Input), Expected);
    }

    // A failing QCOMPARE leaves the function, so the comparisons after it do not run.
    void tables()
    {
        QCOMPARE(TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(1), 0);
        QCOMPARE(TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(2), 1);
        QCOMPARE(TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(3), 2);
        // Input 0 shares its result with input 1; there is no -1 for it as there is in many of the
        // offset translations.
        QCOMPARE(TranslateEnumDynamicRangeModeToEnumDynamicRangeSignalType(0), 0);
        // The results 17, 31, 5 and 28 have no common distance from their inputs, so each input
        // needs its own comparison.
        QCOMPARE(TranslateEnumIntSigColorspaceToEnumSigColorSpace(0), 17);
        QCOMPARE(TranslateEnumIntSigColorspaceToEnumSigColorSpace(1), 31);
        QCOMPARE(TranslateEnumIntSigColorspaceToEnumSigColorSpace(2), 5);
        QCOMPARE(TranslateEnumIntSigColorspaceToEnumSigColorSpace(3), 28);
        // A negative input gives the same result as input 0.
        QCOMPARE(TranslateEnumIntSigColorspaceToEnumSigColorSpace(-1), 17);
    }

private:
    // Filled by offsets_data() and read by offsets(). Both run on the same test object, so the
    // list is still there when the rows are executed.
    QList<int (*)(int)> m_Fcts;
};
DRX_TEST(TestEnumTranslations)

#include "tst_enum_translations.moc"
