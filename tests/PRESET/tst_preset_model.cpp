/*
 * Pins down the tables and rules that saving and recalling presets build on, so that a catalogue
 * variable added or retyped without its table row fails here. The table test walks
 * PRESET_FamilyTable and PresetModel_FamilyVars() side by side by family number, then searches the
 * catalogue by name to check the opposite direction. Rescaling and mode mapping are data-driven,
 * each _data slot feeding its namesake row by row. The helper tests work on process-wide
 * variables, so each calls Reset before using them.
 */
#include "drxtest.h"
#include "preset_fixture.h"

#include "PRESET/PRESET_Helpers.h"
#include "PRESET/PRESET_Model.h"

#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_External.h"
#include "catalogue/external/CATALOGUE_ExternalLists.h"

#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

#include <QSet>

namespace
{
using PresetFixture::Get;
using PresetFixture::Set;

// Type, range, default and enumeration of a variable, for comparing twins.
QString Shape(CLASS_VARS *Var)
{
    // The default at linear index 0 stands for the whole variable.
    QVariant const Default = Var->LinearGetDefaultValue(0);
    QString Value = Default.toString();
    // QVariant has no string form for a QBitArray, so toString() gave an empty text and two
    // different flag defaults would compare equal. The bits are spelled out instead: seven bits
    // with 1 and 6 set become 0100001.
    if (Var->GetItemType() == CLASS_VARS::BOOL_ARRAY)
        for (int Bit = 0; Bit < Default.toBitArray().size(); ++Bit)
            Value += Default.toBitArray().testBit(Bit) ? '1' : '0';
    // A variable without an enumeration leaves the last field empty, which sets it apart from a
    // twin that has a named one.
    CLASS_VARS_ENUM const *Enum = Var->GetEnum();
    return QStringList({QString::number(Var->GetItemType()), Var->GetMinValue().toString(),
                        Var->GetMaxValue().toString(), Value, Enum != nullptr ? Enum->GetName() : QString()})
        .join('|');
}

// Suffixes of the catalogue variables that start with Prefix and use exactly the named index. The
// index test keeps out variables that share the prefix but are laid out differently, such as
// xPEMEM_BANK_LABEL, which is indexed by slot alone.
QSet<QString> Names(QString const &Prefix, QString const &Index)
{
    QSet<QString> Result;
    for (CLASS_VARS *Var : VAR_EXT_Desc_List)
        if (Var->GetVarName().startsWith(Prefix) && Var->GetIndex() != nullptr && Var->GetIndex()->GetName() == Index)
            Result << Var->GetVarName().mid(Prefix.size());
    return Result;
}
}

// The family table against the catalogue, the rescaling rule and the
// mapping of a preset mode to a live preset.
class TestPresetModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test. The tests that write variables reset again themselves.
    void initTestCase() { PresetFixture::Reset(); }

    // 68 live, bank and shadow variables and 64 layer memories, of the
    // table's types; the stored twins share range and default, the live ones
    // differ in exactly five places.
    void familyTableMatchesCatalogue()
    {
        QSet<QString> Table;
        T_PRESET_FAMILY_VARS const *Vars = PresetModel_FamilyVars();
        QStringList Differences;
        QVector<int> PerCategory(PRESET_CATEGORY_COUNT, 0);
        for (int Family = 0; Family < PRESET_FAMILY_COUNT; ++Family)
        {
            T_PRESET_FAMILY_ROW const &Row = PRESET_FamilyTable[Family];
            Table << Row.Suffix;
            // QVERIFY2 leaves the test on failure, so the dereferences below are reached only with
            // all three pointers set.
            QVERIFY2(Vars[Family].Live && Vars[Family].Bank && Vars[Family].Shadow, Row.Suffix);
            // Mask families have no layer memory, and they alone: 68 families less the 4 of the
            // mask category give the 64 layer memories.
            QCOMPARE(Vars[Family].LayerMem == nullptr, Row.Category == PRESET_CATEGORY_MASK);
            // Must come before the category is used as an index into PerCategory.
            QVERIFY(Row.Category < PRESET_CATEGORY_COUNT);
            // Categories never decrease along the table, so the families of one category form a
            // single contiguous run.
            if (Family > 0)
                QVERIFY(Row.Category >= PRESET_FamilyTable[Family - 1].Category);
            ++PerCategory[Row.Category];
            for (CLASS_VARS *Var : {Vars[Family].Live, Vars[Family].Bank, Vars[Family].Shadow, Vars[Family].LayerMem})
                if (Var != nullptr)
                    QVERIFY2(Var->GetItemType() == Row.Type, qPrintable(Var->GetVarName()));
            QCOMPARE(Shape(Vars[Family].Shadow), Shape(Vars[Family].Bank));
            if (Vars[Family].LayerMem != nullptr)
                QCOMPARE(Shape(Vars[Family].LayerMem), Shape(Vars[Family].Bank));
            // A difference is collected rather than failed at once. The comparison after the loop
            // then catches a missing one as well as an extra one. The number is the live maximum:
            // BORDER_EDGE_SIZE_H stops at 255 live, while its bank twin has another range.
            if (Shape(Vars[Family].Live) != Shape(Vars[Family].Bank))
                Differences << QString::fromLatin1(Row.Suffix) + ":" + Vars[Family].Live->GetMaxValue().toString();
            // Checked apart from Shape, which sees only the default's value. TRANSITION_FLAGS has
            // equal shapes on both sides and differs only here.
            if (Vars[Family].Live->HasACustomDefaultValue() != Vars[Family].Bank->HasACustomDefaultValue())
                Differences << QString::fromLatin1(Row.Suffix) + ":default";
        }
        // The live transition flags take their default from the preferences.
        QCOMPARE(Differences,
                 QStringList({"BORDER_EDGE_SIZE_H:255", "BORDER_EDGE_SIZE_V:255", "TRANSITION_FLAGS:default",
                              "OPENING_TRANSITION:5", "CLOSING_TRANSITION:5"}));
        // One count per category in category order; the 13 counts add up to 68.
        QCOMPARE(PerCategory, QVector<int>({4, 7, 2, 1, 5, 16, 5, 1, 7, 5, 3, 8, 4}));
        QCOMPARE(ENUM_PEMEM_CATEGORY_Desc->GetCount(), int(PRESET_CATEGORY_COUNT));

        QCOMPARE(Names("xPE_", "IDX_SCREENAUX_PRESET_LAYER"), Table);
        // The banks hold one layered variable that is no family: the capability of the layer,
        // which a save takes from the screen's status and not from the live preset.
        QCOMPARE(Names("xPEMEM_BANK_", "IDX_PEMEM_BANK_SLOT_LAYER"), Table + QSet<QString>{"LAYER_CAPABILITY"});
        QCOMPARE(Names("xPEMEM_SHADOW_BANK_", "IDX_PEMEM_SHADOW_BANK_SLOT_LAYER"),
                 Table + QSet<QString>{"LAYER_CAPABILITY"});
        // Only the number is checked here: the 64 layer memories of the table and 7 further
        // variables.
        QCOMPARE(Names("xLAYERMEM_BANK_", "IDX_LAYERMEM_BANK_SLOT").size(), 64 + 7);

        // Only the positions and sizes follow the screen size.
        QStringList Scaled;
        for (T_PRESET_FAMILY_ROW const &Row : PRESET_FamilyTable)
            if (Row.Scale != PRESET_SCALE_NONE)
                Scaled << QString("%1:%2").arg(Row.Suffix).arg(Row.Scale == PRESET_SCALE_WIDTH ? "W" : "H");
        QCOMPARE(Scaled, QStringList({"POSH:W", "POSV:H", "SIZEH:W", "SIZEV:H"}));
    }

    // Both copy orders visit each family once, category by category.
    void copyOrdersArePermutationsByCategory()
    {
        // The save and the recall may order the families differently inside a category, but
        // neither may mix categories.
        for (T_PRESET_FAMILY const *Order : {PRESET_SaveOrder.data(), PRESET_RecallOrder.data()})
        {
            QSet<int> Seen;
            for (int i = 0; i < PRESET_FAMILY_COUNT; ++i)
            {
                Seen << Order[i];
                if (i > 0)
                    QVERIFY(PRESET_FamilyTable[Order[i]].Category >= PRESET_FamilyTable[Order[i - 1]].Category);
            }
            // As many distinct entries as there are families means that none is repeated and so
            // none is left out.
            QCOMPARE(Seen.size(), int(PRESET_FAMILY_COUNT));
        }
    }

    void rescale_data()
    {
        QTest::addColumn<float>("Stored");
        QTest::addColumn<int>("Current");
        QTest::addColumn<int>("Saved");
        QTest::addColumn<float>("Expected");
        QTest::newRow("double width") << 960.0f << 3840 << 1920 << 1920.0f;
        // Flooring comes after the scaling: 100.7 times 2 is 201.4, giving 201, whereas flooring
        // first would give 200.
        QTest::newRow("fraction doubled") << 100.7f << 3840 << 1920 << 201.0f;
        QTest::newRow("double height") << 1080.0f << 2160 << 1080 << 2160.0f;
        // A ratio of 1 still drops the fraction, so calling the function with equal sizes can
        // change the value.
        QTest::newRow("equal sizes floor") << 100.7f << 1920 << 1920 << 100.0f;
        QTest::newRow("negative floors down") << -10.25f << 1920 << 1920 << -11.0f;
        // Fixes the order of the arithmetic. Multiplying first gives 2250 * 1366 / 900 = 3415
        // exactly; dividing first rounds 1366 / 900 slightly down in float, the product falls just
        // short of 3415 and floors to 3414.
        QTest::newRow("ratio first") << 2250.0f << 1366 << 900 << 3414.0f;
        // 131072 * 65535 is 8589803520, above the largest 32-bit int; the row expects the lowest
        // one.
        QTest::newRow("beyond 32 bits") << 131072.0f << 65535 << 1 << -2147483648.0f;
    }
    void rescale()
    {
        QFETCH(float, Stored);
        QFETCH(int, Current);
        QFETCH(int, Saved);
        QFETCH(float, Expected);
        // QCOMPARE allows floats a relative difference of about 1 in 100000, still fine enough to
        // tell 3414 from 3415.
        QCOMPARE(PresetModel_Rescale(Stored, Current, Saved), Expected);
    }

    // Group 3 has C up and A down; screens 5 and 9 belong to it.
    void helperMapping_data()
    {
        QTest::addColumn<int>("Status");
        QTest::addColumn<int>("Program");
        QTest::addColumn<int>("Preview");
        QTest::addColumn<int>("Simplified");
        // Program and Preview are preset numbers, 0 for A and 2 for C. Simplified is 0 while the
        // down preset is on program and 1 while the up preset is. Odd statuses are the up ones.
        QTest::newRow("AT_DOWN") << 0 << 0 << 2 << 0;
        QTest::newRow("AT_UP") << 1 << 2 << 0 << 1;
        QTest::newRow("EFFECT_FROM_DOWN") << 2 << 0 << 2 << 0;
        QTest::newRow("EFFECT_FROM_UP") << 3 << 2 << 0 << 1;
        QTest::newRow("COPY_FROM_DOWN") << 4 << 0 << 2 << 0;
        QTest::newRow("COPY_FROM_UP") << 5 << 2 << 0 << 1;
        // A status outside 0..5 counts as AT_DOWN.
        QTest::newRow("negative") << -1 << 0 << 2 << 0;
        QTest::newRow("beyond") << 6 << 0 << 2 << 0;
    }
    void helperMapping()
    {
        QFETCH(int, Status);
        QFETCH(int, Program);
        QFETCH(int, Preview);
        QFETCH(int, Simplified);
        QCOMPARE(PresetHelpers_GetPresetStatusSimplified(Status), Simplified);
        PresetFixture::Reset();
        for (int Screen : {5, 9})
            Set(xSCREEN_SCREENGROUP_Desc, {Screen}, 3);
        // The down preset is not set, because its default is already A.
        Set(xSCREENAUXGROUP_PRESET_UP_Desc, {3}, 2);
        Set(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, {3}, 70);
        Set(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {3}, 30);
        // Into the store directly: the variable itself refuses values outside 0..5.
        xSCREENAUXGROUP_STATUS_Desc->CacheWriteVarValue(Status, 3, QString());
        int const UpTime = 70;
        int const DownTime = 30;
        // Neither screen number equals the group number, so a helper that used the screen as the
        // group would fail.
        for (int Screen : {5, 9})
        {
            QCOMPARE(PresetHelpers_GetPresetFromPresetModeAndScreen(0, Screen), Program);
            QCOMPARE(PresetHelpers_GetPresetFromPresetModeAndScreen(1, Screen), Preview);
            // The times swap sides with the presets: at AT_UP program reads 70 and preview 30, at
            // AT_DOWN the reverse.
            QCOMPARE(PresetHelpers_GetTimeFromPresetModeAndScreen(0, Screen), Simplified ? UpTime : DownTime);
            QCOMPARE(PresetHelpers_GetTimeFromPresetModeAndScreen(1, Screen), Simplified ? DownTime : UpTime);
        }
        // Screen 6 keeps its own group 6 at its defaults: A on program, B on preview.
        QCOMPARE(PresetHelpers_GetPresetFromPresetModeAndScreen(0, 6), 0);
        QCOMPARE(PresetHelpers_GetPresetFromPresetModeAndScreen(1, 6), 1);

        // The setter writes the side the mode means.
        PresetHelpers_SetTimeFromPresetModeAndScreen(1, 9, 123);
        // Mode 1 is preview, so at AT_DOWN the up time becomes 123 and the down time stays 30; at
        // AT_UP the down time becomes 123 and the up time stays 70.
        QCOMPARE(Get(xSCREENAUXGROUP_TAKE_UP_TIME_Desc, {3}).toInt(), Simplified ? UpTime : 123);
        QCOMPARE(Get(xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc, {3}).toInt(), Simplified ? 123 : DownTime);
    }

    void helperModeNotHandled()
    {
        PresetFixture::Reset();
        CHANGE_RECORDER Recorder({xSCREENAUXGROUP_TAKE_UP_TIME_Desc, xSCREENAUXGROUP_TAKE_DOWN_TIME_Desc});
        for (int Mode : {2, -1})
        {
            QCOMPARE(PresetHelpers_GetPresetFromPresetModeAndScreen(Mode, 0), -1);
            QCOMPARE(PresetHelpers_GetTimeFromPresetModeAndScreen(Mode, 0), -1);
            PresetHelpers_SetTimeFromPresetModeAndScreen(Mode, 0, 55);
        }
        QStringList const Errors = ScreenFixture::TakeErrors();
        // Two modes times three calls, each reporting one line.
        QCOMPARE(Errors.size(), 6);
        for (QString const &Line : Errors)
            QVERIFY2(Line.startsWith("PRESET/PRESET_Helpers PresetHelpers_") &&
                         Line.endsWith(" Preset Mode not Handle"),
                     qPrintable(Line));
        // The setter returns nothing to check, so the recorder shows that it left both take times
        // alone.
        QCOMPARE(Recorder.Changes.size(), 0);
    }

    // An equal take time is not stored again.
    void helperSetEqualTimeIsQuiet()
    {
        PresetFixture::Reset();
        CHANGE_RECORDER Recorder({xSCREENAUXGROUP_TAKE_UP_TIME_Desc});
        // Screen 4 is in its own group at AT_DOWN, so preview means the up time, whose default is
        // 10.
        PresetHelpers_SetTimeFromPresetModeAndScreen(1, 4, 10);
        ScreenFixture::Settle();
        QCOMPARE(Recorder.Changes.size(), 0);
        // Proves that the recorder watches the side being written; without this step the zero
        // count above would also pass for a write to the down time.
        PresetHelpers_SetTimeFromPresetModeAndScreen(1, 4, 11);
        QCOMPARE(Recorder.Values(xSCREENAUXGROUP_TAKE_UP_TIME_Desc), QStringList({"11"}));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file;
// without it the class has no meta-object code to link.
DRX_TEST(TestPresetModel)
#include "tst_preset_model.moc"
