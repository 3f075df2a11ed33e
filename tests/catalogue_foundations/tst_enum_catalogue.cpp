/*
 * Checks the enumeration catalogue in three ways: rules that hold for every map, a row-by-row
 * comparison with enumerations.tsv, and hand-written value and literal pairs.
 * CatalogueFixture::Build fills the globals once in initTestCase, and the cases then read the same
 * tables without changing them. The totals are fixed numbers, so an enumeration that is added,
 * dropped or lengthened has to be matched here as well as in the data file. Data-driven cases come
 * as a _data slot that fills a table and a slot of the same name that Qt Test runs once per row.
 */
#include "drxtest.h"

#include "catalogue_fixture.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "catalogue/CATALOGUE_Enums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace
{
// An unknown name gives null and does not add an entry to the table, so a misspelt name in a test
// row cannot disturb the size checks.
CLASS_VARS_ENUM const *Enum(QString const &Name)
{
    return ENUM_HashTable.value(Name, nullptr);
}
}

class TestEnumCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { CatalogueFixture::Build(); }

    // By now initTestCase has filled the globals, so this asks for the answer that the fixture
    // recorded just before its first build.
    void globalsWereNullBeforeInit() { QVERIFY(CatalogueFixture::WasEmptyBeforeBuild()); }

    void countsAndTotals()
    {
        QCOMPARE(ENUM_HashTable.size(), 310);
        // The sum of all counts catches a literal added to or lost from an enumeration that has no
        // count check of its own here.
        int Literals = 0;
        int TwoValues = 0;
        QStringList OneValue;
        for (auto It = ENUM_HashTable.cbegin(); It != ENUM_HashTable.cend(); ++It)
        {
            QVERIFY2(It.value() != nullptr, qPrintable(It.key()));
            QVERIFY2(It.value()->IsValid(), qPrintable(It.key()));
            // The key and the object's own name have to agree, since other cases walk the objects
            // and report them by GetName.
            QCOMPARE(It.value()->GetName(), It.key());
            Literals += It.value()->GetCount();
            if (It.value()->GetCount() == 2)
                ++TwoValues;
            if (It.value()->GetCount() == 1)
                OneValue.append(It.key());
        }
        QCOMPARE(Literals, 5358);
        QCOMPARE(TwoValues, 68);
        // Sorting makes the comparison independent of the order in which the hash table is walked.
        OneValue.sort();
        QCOMPARE(OneValue, (QStringList{"ENUM_INPUT_PLUG", "ENUM_MOC_OUTPUT_PLUG", "ENUM_OUTPUT_PLUG"}));
        // The count is one more than the last value: the literals table below has ETBD at 525.
        QCOMPARE(ENUM_ERRORS_Desc->GetCount(), 526);
        // 321 is 1 for value 0, 32 * 8 = 256 input channels and 8 * 8 = 64 DANTE channels.
        QCOMPARE(ENUM_AUDIO_SOURCE_Desc->GetCount(), 321);
        QCOMPARE(ENUM_TEMPLATE_FORMAT_Desc->GetCount(), 265);
        QCOMPARE(ENUM_LAYER_ID_Desc->GetCount(), 201);
    }

    // Every map holds 0..n-1 with non-empty literals of [A-Z0-9_], unique within
    // the map, and the enumeration converts both ways.
    void mapInvariants()
    {
        // The anchors make the whole literal match, so an empty one, one with a blank or a
        // lower-case letter, or one longer than 34 characters fails.
        QRegularExpression const Allowed(QStringLiteral("^[A-Z0-9_]{1,34}$"));
        // Holds the addresses of the maps, not their contents, since different enumerations may
        // well have equal lists.
        QSet<QMap<int, QString> const *> Maps;
        for (CLASS_VARS_ENUM const *E : ENUM_HashTable)
        {
            QMap<int, QString> const *Values = E->GetValues();
            QVERIFY(Values != nullptr);
            QVERIFY2(!Maps.contains(Values), qPrintable(E->GetName()));
            Maps.insert(Values);
            QCOMPARE(E->GetMin(), 0);
            // With a minimum of 0 this ties the highest value to the count: 8 literals end at
            // value 7.
            QCOMPARE(E->GetMax(), E->GetCount() - 1);
            QCOMPARE(Values->size(), E->GetCount());
            QSet<QString> Seen;
            // QMap is walked in ascending key order, so a counter running alongside finds the
            // first gap: keys 0, 1, 3 fail at the third step, where 2 is expected.
            int Expected = 0;
            for (auto It = Values->cbegin(); It != Values->cend(); ++It, ++Expected)
            {
                QCOMPARE(It.key(), Expected);
                QVERIFY2(Allowed.match(It.value()).hasMatch(), qPrintable(E->GetName() + " " + It.value()));
                // Two values with one literal would leave the way back from literal to value
                // ambiguous, and the GetDigitalValue check below could not hold for both.
                QVERIFY2(!Seen.contains(It.value()), qPrintable(E->GetName() + " " + It.value()));
                Seen.insert(It.value());
                QCOMPARE(E->GetLiteralValue(It.key()), It.value());
                QCOMPARE(E->GetDigitalValue(It.value()), It.key());
            }
            // One step outside at either end gives an empty string. No valid value does, because
            // the pattern above rules out empty literals.
            QVERIFY(E->GetLiteralValue(-1).isEmpty());
            QVERIFY(E->GetLiteralValue(E->GetCount()).isEmpty());
            // -1 is the answer for a literal that is not found; it cannot be mistaken for a value,
            // as values start at 0.
            QCOMPARE(E->GetDigitalValue(QString()), -1);
            // The added x matters for literals made of digits: "1" in lower case is still "1" and
            // would be found, while "1x" is not.
            QCOMPARE(E->GetDigitalValue(Values->first().toLower() + QStringLiteral("x")), -1);
            // Blanks are not trimmed, neither in front nor, in the next line, behind.
            QCOMPARE(E->GetDigitalValue(QLatin1Char(' ') + Values->first()), -1);
            QCOMPARE(E->GetDigitalValue(Values->last() + QLatin1Char(' ')), -1);
            // The labels map exists even when there are no labels, so an empty map and not a null
            // pointer means none.
            QVERIFY(E->GetLabels() != nullptr);
            QVERIFY(E->GetLabels()->isEmpty());
        }
        // As many addresses as enumerations: each has a map of its own.
        QCOMPARE(Maps.size(), 310);
    }

    // The objects match the project's data file row by row.
    void objectsMatchData()
    {
        QVector<QStringList> const Rows = CatalogueFixture::ReadRows(QStringLiteral("enumerations.tsv"));
        // Also catches a data file that could not be opened, for which ReadRows returns no rows.
        QCOMPARE(Rows.size(), 310);
        for (QStringList const &Row : Rows)
        {
            // The fields used are name, count, revision and the literals, in columns 1 to 4;
            // column 0 is not compared.
            QCOMPARE(Row.size(), 5);
            CLASS_VARS_ENUM const *E = Enum(Row[1]);
            QVERIFY2(E != nullptr, qPrintable(Row[1]));
            QCOMPARE(E->GetCount(), Row[2].toInt());
            QCOMPARE(E->GetVerVarRevision(), Row[3].toUInt());
            // QMap returns its values in key order, so the n-th entry of the comma-separated
            // field, counted from 0, is the literal of value n. Splitting at commas is sound
            // because mapInvariants allows none inside a literal.
            QCOMPARE(QStringList(E->GetValues()->values()), Row[4].split(QLatin1Char(',')));
        }
        // Fixes the two ends of the file, so its rows cannot be re-sorted, by name for instance,
        // without notice.
        QCOMPARE(Rows.first()[1], QStringLiteral("ENUM_DEV"));
        QCOMPARE(Rows.last()[1], QStringLiteral("ENUM_ERRORS"));
    }

    void globalsMatchTable()
    {
        // Compares pointers: the global and the table entry have to be one object, not two with
        // equal contents.
        QCOMPARE(Enum("ENUM_DEV"), ENUM_DEV_Desc);
        QCOMPARE(Enum("ENUM_INPUT"), ENUM_INPUT_Desc);
        QCOMPARE(Enum("ENUM_IMX"), ENUM_IMX_Desc);
        QCOMPARE(Enum("ENUM_ERRORS"), ENUM_ERRORS_Desc);
        QCOMPARE(ENUM_INPUT_Desc->GetName(), QStringLiteral("ENUM_INPUT"));
    }

    void unknownNamesFindNothing_data()
    {
        // The names differ from a real key by case, prefix, suffix or a trailing blank, and the
        // lookup must not forgive any of these. DIM_INPUT does exist, but in the dimension table.
        QTest::addColumn<QString>("Name");
        QTest::newRow("other case") << "enum_input";
        QTest::newRow("no prefix") << "INPUT";
        QTest::newRow("other map suffix") << "ENUM_INPUT_Literals";
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "ENUM_INPUT ";
        QTest::newRow("dimension") << "DIM_INPUT";
    }
    void unknownNamesFindNothing()
    {
        QFETCH(QString, Name);
        QVERIFY(!ENUM_HashTable.contains(Name));
    }

    void revisions()
    {
        QStringList Two, Thirty;
        for (CLASS_VARS_ENUM const *E : ENUM_HashTable)
        {
            unsigned const R = E->GetVerVarRevision();
            // Only these three revisions occur. An enumeration given a new revision fails here
            // until it is added, and one moved to 2 or 30 also has to join its list below.
            QVERIFY2(R == 1 || R == 2 || R == 30, qPrintable(E->GetName()));
            if (R == 2)
                Two.append(E->GetName());
            if (R == 30)
                Thirty.append(E->GetName());
        }
        Two.sort();
        Thirty.sort();
        QCOMPARE(Two, (QStringList{"ENUM_CAPTURE_DESTINATION", "ENUM_CAPTURE_EXPORT_STATUS", "ENUM_CAPTURE_MODE",
                                   "ENUM_INPUT_GROUP", "ENUM_WRITE_PICTURE_TYPE"}));
        QCOMPARE(Thirty, (QStringList{"ENUM_INPUT_HDR_WARNING", "ENUM_OUTPUT_HDR_WARNING", "ENUM_STILL_HDR_WARNING"}));
    }

    void jsonFormOfCatalogueEnumeration()
    {
        // This enumeration is chosen because its revision is 2, so a form that always wrote 1
        // would be noticed.
        QJsonObject const Json = ENUM_INPUT_GROUP_Desc->ToJson();
        QCOMPARE(Json.value("Name").toString(), QStringLiteral("ENUM_INPUT_GROUP"));
        QCOMPARE(Json.value("VerVar").toInt(), 2);
        QCOMPARE(Json.value("Values").toArray().size(), 8);
        // The values are written as strings, not numbers; toString on a JSON number would give an
        // empty string and fail.
        QCOMPARE(Json.value("Values").toArray().first().toString(), QStringLiteral("0"));
        QCOMPARE(Json.value("Values Name").toArray().size(), 8);
        // The two kinds of label behave differently when there are none: Labels stays as an empty
        // array, AbbrevLabel is left out.
        QVERIFY(Json.value("Labels").isArray());
        QVERIFY(Json.value("Labels").toArray().isEmpty());
        QVERIFY(!Json.contains("AbbrevLabel"));
    }

    // Telling value/literal pairs, a few per group of enumerations.
    void literals_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Value");
        QTest::addColumn<QString>("Literal");
        // Plain character pointers let the long table below be static constant data; the strings
        // are converted when the rows are added.
        struct Row
        {
            char const *Name;
            int Value;
            char const *Literal;
        };
        // A numeral in a literal is not its value: "1" is value 0 of ENUM_PIPE, but value 1 of
        // ENUM_PIPE_SELECT, where NONE takes 0. Compound names count the inner number first. In
        // ENUM_AUDIO_SOURCE, input i, channel c is (i - 1) * 8 + c, so INPUT_2_CHANNEL_1 is 9 and
        // INPUT_32_CHANNEL_8 is 256. ENUM_AUDIO_DANTE_CHANNEL has no entry in front, so
        // DANTE_2_CHANNEL_1 is 8. Spellings such as DISEAPEAR_WHEN_EFFECT are matched letter by
        // letter.
        static Row const Rows[] = {
            // device, card and input
            {"ENUM_DEV", 0, "TRV_DBG"},
            {"ENUM_DEV", 7, "TRV_MVALPHA"},
            {"ENUM_DEV", 10, "TRV_VENTOMAX"},
            {"ENUM_MIC", 2, "IN_1"},
            {"ENUM_MIC", 14, "OUT_1"},
            {"ENUM_MIC", 22, "IMX_1"},
            {"ENUM_CARD", 1, "IN_1"},
            {"ENUM_CARD", 16, "FRAME_2"},
            {"ENUM_INPUT", 0, "IN_1"},
            {"ENUM_DIESE_REQUEST", 2, "DIFFERENT_FROM_DEFAULTS"},
            {"ENUM_IN_PLUG_TYPE", 0, "DISPLAY_PORT"},
            {"ENUM_OUTPUT_FORMAT_FRAMELOCK_MODE", 0, "X1_2"},
            {"ENUM_OUTPUT_FORMAT_FRAMELOCK_REF", 0, "VIR"},
            {"ENUM_OUTPUT_FORMAT_FRAMELOCK_REF", 1, "OUTPUT_1"},
            {"ENUM_OUTPUT_FORMAT_FRAMELOCK_STATUS", 1, "OK"},
            // processing resources
            {"ENUM_CROSS_PROC_IN", 0, "NONE"},
            {"ENUM_CROSS_PROC_IN", 1, "LIVE_INPUT_1_LANE_0"},
            {"ENUM_CROSS_PROC_IN", 64, "LIVE_INPUT_32_LANE_1"},
            {"ENUM_CROSS_PROC_IN", 112, "STILL_INPUT_48"},
            {"ENUM_CROSS_PROC_IN", 134, "PROC_2_MIXER_3_PREVIEW"},
            {"ENUM_CROSS_PROC_IN", 176, "PROC_4_MIXER_8_PREVIEW"},
            {"ENUM_PROCESSING_MIXER", 21, "PROC_2_MIXER_3_PREVIEW"},
            {"ENUM_PROCESSING", 41, "PROC_3_SCALER_5B"},
            {"ENUM_PIPE", 0, "1"},
            {"ENUM_PIPE_SELECT", 0, "NONE"},
            {"ENUM_PIPE_SELECT", 1, "1"},
            // outputs
            {"ENUM_OUTPUT", 0, "1"},
            {"ENUM_OUTPUT_SELECT", 24, "24"},
            {"ENUM_OUTPUT_PLUG", 0, "1"},
            {"ENUM_OUTPUT_STRIDE", 0, "4096"},
            {"ENUM_INPUT_STRIDE", 1, "4096"},
            {"ENUM_OUTPUT_AUDIO_MODE", 2, "2_CHANNELS"},
            {"ENUM_OUTPUT_AUDIO_MODE_STATUS", 6, "2_CHANNELS"},
            {"ENUM_OUTPUT_AUDIO_MODE_STATUS", 10, "DISABLE_LOOP_MODE"},
            {"ENUM_OUTPUT_PLUG_STATUS", 9, "FORMAT_NOT_SUPPORT_BY_DISPLAY"},
            // patterns, scalers, screens and layers
            {"ENUM_OPATTERN_TYPE", 19, "SOFTEDGE"},
            {"ENUM_PATTERN_BACK_COLOR", 2, "RED"},
            {"ENUM_COLOR_RGB", 0, "RED"},
            {"ENUM_SEAMLESS", 8, "PROC_2_SCALER_1"},
            {"ENUM_SCALERWALL", 32, "PROC_2_SCALER_1"},
            {"ENUM_SCREENAUX_SELECT", 0, "NONE"},
            {"ENUM_LAYER", 0, "NATIVE"},
            {"ENUM_LAYER", 128, "128"},
            {"ENUM_PRESET", 2, "C"},
            // layer identity, grouping and status
            {"ENUM_LAYER_ID", 0, "NATIVE_1"},
            {"ENUM_LAYER_ID", 72, "1"},
            {"ENUM_LAYER_ID", 199, "128"},
            {"ENUM_LAYER_ID", 200, "NONE"},
            {"ENUM_INPUTLAYER", 0, "NONE"},
            {"ENUM_INPUTLAYER", 105, "NATIVE_1"},
            {"ENUM_LAYER_CAPABILITIES", 2, "4K"},
            {"ENUM_LAYER_CAPABILITIES", 8, "8K"},
            {"ENUM_OUTPUT_GROUP", 6, "4X1"},
            {"ENUM_DP_BOX_MODE", 1, "4X1"},
            // preset editor, transitions and updater
            {"ENUM_PE_EFFECT_FLAGS", 0, "FLIP_H"},
            {"ENUM_PE_EFFECT_FLAGS", 6, "POSTERIZE"},
            {"ENUM_OPACITY_STATUS", 2, "AT_CONSIGNE"},
            {"ENUM_PE_ASPECTOUT", 1, "1_1"},
            {"ENUM_OUTPUT_AOI_GROUP_MODE", 1, "CUSTOM"},
            // video formats and signals
            {"ENUM_OUTPUT_CUSTOM_FORMAT_SLOT", 15, "16"},
            {"ENUM_OFORMAT_NAME", 14, "HDTV_1080P"},
            {"ENUM_IFORMAT_NAME", 13, "HDTV_1080P"},
            {"ENUM_IFORMAT_NAME", 2, "UNKNOWN"},
            {"ENUM_FILL_RATIO_MODE", 7, "CUSTOM"},
            {"ENUM_HDCP_POLICY", 1, "AUTO"},
            // stills, keyers, maintenance and bank slots
            {"ENUM_EDID_BANK_SLOT", 99, "100"},
            {"ENUM_EDID_BANK_SLOT", 120, "DEFAULT_HDMI_1080P_120"},
            {"ENUM_EDID_BANK_SLOT", 121, "DEFAULT_DP_1080P_120"},
            {"ENUM_MONTH", 11, "DECEMBER"},
            {"ENUM_PREVIEW_MODE", 1, "DISEAPEAR_WHEN_EFFECT"},
            {"ENUM_EDID_CHECK_STATUS", 3, "PREFERED_FORMAT_INVALID"},
            // template formats
            {"ENUM_TEMPLATE_FORMAT", 3, "640_480_59HZ94"},
            {"ENUM_TEMPLATE_FORMAT", 34, "1080_1920_60HZ"},
            {"ENUM_TEMPLATE_FORMAT", 59, "1280_768_60HZ_RB"},
            {"ENUM_TEMPLATE_FORMAT", 60, "1280_768_60HZ"},
            {"ENUM_TEMPLATE_FORMAT", 228, "2560_1440_50HZ"},
            {"ENUM_TEMPLATE_FORMAT", 249, "3840_2160_50HZ_RB"},
            // memories, multiviewer, timers, references and designs
            {"ENUM_MTVW_SOURCE", 73, "IN_1"},
            {"ENUM_MTVW_SOURCE", 105, "TIMER_1"},
            {"ENUM_TIMER_SOURCE", 0, "TIMER_1"},
            {"ENUM_FRAMELOCK_REF", 1, "IN_1"},
            {"ENUM_CELL_WALL_MUX", 8, "MIX_8"},
            {"ENUM_CELL_WALL_MUX", 9, "EXT_1"},
            {"ENUM_FPGA_DESIGN_ID", 2, "MISMATCH"},
            {"ENUM_FPGA_DESIGN_ID", 11, "DESIGNELEVEN"},
            {"ENUM_FPGA_DESIGN_ID", 40, "DESIGNTHIRTYNINE_66"},
            {"ENUM_MICRO_DESIGN_ID", 0, "MISSING"},
            {"ENUM_MTVWBANK_CATEGORY", 0, "POS_SIZE"},
            // streams, capture, card types and audio
            {"ENUM_STREAM", 56, "MVW_1"},
            {"ENUM_AUDIO_TRANSMITTER", 32, "MVW_1"},
            {"ENUM_CAPTURE_EXPORT_STATUS", 3, "ERROR_STREAM_NOT_AVA"},
            {"ENUM_AUDIO_SOURCE", 9, "INPUT_2_CHANNEL_1"},
            {"ENUM_AUDIO_SOURCE", 256, "INPUT_32_CHANNEL_8"},
            {"ENUM_AUDIO_SOURCE", 257, "DANTE_1_CHANNEL_1"},
            {"ENUM_LCD_STANDBY_TIMEOUT", 4, "DISABLE"},
            {"ENUM_CROP_DIRECTION", 2, "LEFT"},
            // configuration, power, network, patterns and controller
            {"ENUM_AUDIO_DANTE_CHANNEL", 8, "DANTE_2_CHANNEL_1"},
            {"ENUM_AUDIO_DANTE_CHANNEL", 63, "DANTE_8_CHANNEL_8"},
            {"ENUM_PSU_UNIT", 0, "PSU1"},
            {"ENUM_MTVW_WIDGET_COLOR_PART", 15, "AUXILIAIRE_BUTTON_DISABLED"},
            {"ENUM_NTP", 9, "SYNCHRONIZED"},
            {"ENUM_AUDIO_DANTE_CARD_TYPE", 1, "8X8"},
            // GPIO, genlock, serial, grids and files
            {"ENUM_GENLOCK_SYNC_LOAD", 1, "75_OHMS"},
            {"ENUM_SCREEN_CANVAS_MODE", 1, "FREE"},
            {"ENUM_FILE_IMPORT_STATUS", 8, "ERROR_CORRUPTED_FILE"},
            {"ENUM_STILL_IMPORT_STATUS", 11, "ERROR_CORRUPTED_FILE"},
            {"ENUM_FILE_LIBRARY_FILE_TYPE", 7, "CUBA"},
            {"ENUM_GRID_SPACING", 8, "9"},
            // dynamic range and LUTs
            {"ENUM_DYNAMIC_RANGE_MODE", 1, "SDR"},
            {"ENUM_DYNAMIC_RANGE_EOTF_TYPE", 3, "HYBRID_LOG_GAMMA"},
            {"ENUM_DYNAMIC_RANGE_NIT", 10, "1000_NITS"},
            {"ENUM_DYNAMIC_RANGE_NIT", 15, "2000_NITS"},
            {"ENUM_DYNAMIC_RANGE_NIT", 23, "10000_NITS"},
            {"ENUM_CARD_SUB_DESTINATION", 30, "RESERVE_31"},
            {"ENUM_LUT_TYPE", 0, "CONVERTION"},
            {"ENUM_LUT_KEYER_BANK_SLOT", 99, "100"},
            // HDR, EDID, time, tally and links
            {"ENUM_IMX", 0, "IMX_F1"},
            {"ENUM_IMX", 1, "IMX_F2"},
            {"ENUM_HDR_INFOFRAME_BANK_SLOT", 100, "DEFAULT_HDR10_1000NITS"},
            {"ENUM_FRAME_BUFFER", 1, "1"},
            {"ENUM_EDID_DATA_SIZE", 0, "128"},
            {"ENUM_TIME_ZONE", 12, "GMT_0"},
            {"ENUM_TIME_ZONE", 26, "GMT_PLUS_14"},
            {"ENUM_DBG_REMOTE_STATUS", 5, "ERROR_SERVICE_NOT_AVA"},
            {"ENUM_TALLY_BEHAVIOUR", 3, "AUX_PRG"},
            {"ENUM_LINK_SPEED", 0, "NO_LINK"},
            // error codes
            {"ENUM_ERRORS", 0, "ENO_ERROR"},
            {"ENUM_ERRORS", 143, "EFRONT_PANEL_MANAGER"},
            {"ENUM_ERRORS", 208, "EFPGA_IO_MANAGEMENT_DESIGNELEVEN"},
            {"ENUM_ERRORS", 211, "EFPGA_DESIGNFOUR_CLK_MANAGEMENT"},
            {"ENUM_ERRORS", 373, "EFPGA_SOFT_EDGE"},
            {"ENUM_ERRORS", 411, "EOUT_HDMI_BACKEND_BITEC_PLUG_HMDI"},
            {"ENUM_ERRORS", 525, "ETBD"},
        };
        // Name and value together make the row's tag, for example "ENUM_DEV 7", so a failure names
        // the pair at once.
        for (Row const &R : Rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(R.Name)).arg(R.Value)))
                << QString::fromLatin1(R.Name) << R.Value << QString::fromLatin1(R.Literal);
    }
    void literals()
    {
        QFETCH(QString, Name);
        QFETCH(int, Value);
        QFETCH(QString, Literal);
        CLASS_VARS_ENUM const *E = Enum(Name);
        QVERIFY(E != nullptr);
        // Both directions are checked, since the two lookups are separate calls and one could be
        // right while the other is wrong.
        QCOMPARE(E->GetLiteralValue(Value), Literal);
        QCOMPARE(E->GetDigitalValue(Literal), Value);
    }

    // Literals that look alike, or are spelled otherwise elsewhere, name no value.
    void nearMissesNameNothing_data()
    {
        // Each literal here has to give -1, so the lookup must neither correct nor guess; every
        // row pairs a real enumeration with a literal it lacks.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Literal");
        // ENUM_IMX spells its values IMX_F1 and IMX_F2; IMX_1 belongs to ENUM_MIC, where it is
        // value 22.
        QTest::newRow("IMX_1 is no IMX value") << "ENUM_IMX"
                                               << "IMX_1";
        // NONE is value 0 of this enumeration, so only the case, and in the next row only the
        // blanks, make the lookup fail.
        QTest::newRow("lower case") << "ENUM_DIESE_REQUEST"
                                    << "none";
        QTest::newRow("blanks") << "ENUM_DIESE_REQUEST"
                                << " NONE ";
        // The slots are named from "1" at value 0 to "16" at value 15, so the text "0" is not the
        // same as the value 0.
        QTest::newRow("no 0 slot") << "ENUM_OUTPUT_CUSTOM_FORMAT_SLOT"
                                   << "0";
        QTest::newRow("no TOP way") << "ENUM_TRANSITION_WAY"
                                    << "TOP_TO_BOTTOM";
        // The catalogue holds the shortened ERROR_STREAM_NOT_AVA, at value 3.
        QTest::newRow("full word") << "ENUM_CAPTURE_EXPORT_STATUS"
                                   << "ERROR_STREAM_NOT_AVAILABLE";
        // The catalogue's literal is AUX_PRG, also at value 3.
        QTest::newRow("PGM for PRG") << "ENUM_TALLY_BEHAVIOUR"
                                     << "AUX_PGM";
        // This size is listed with 59HZ94 at value 3, and the rate is part of the literal, so a
        // rounded rate does not find it.
        QTest::newRow("no whole 60 Hz") << "ENUM_TEMPLATE_FORMAT"
                                        << "640_480_60HZ";
        QTest::newRow("no NONE") << "ENUM_DYNAMIC_RANGE_MODE"
                                 << "UNKNOWN";
        QTest::newRow("no NDI output plug") << "ENUM_OUTPUT_PLUG_TYPE"
                                            << "NDI";
        QTest::newRow("no 2048 output stride") << "ENUM_OUTPUT_STRIDE"
                                               << "2048";
    }
    void nearMissesNameNothing()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Literal);
        CLASS_VARS_ENUM const *E = Enum(Name);
        QVERIFY(E != nullptr);
        QCOMPARE(E->GetDigitalValue(Literal), -1);
    }

    void noneIsValueZeroIn34()
    {
        int ZeroNone = 0;
        for (CLASS_VARS_ENUM const *E : ENUM_HashTable)
        {
            // Three outcomes: 0 is counted, -1 means that the enumeration has no NONE, and another
            // value is allowed for ENUM_LAYER_ID alone.
            int const V = E->GetDigitalValue(QStringLiteral("NONE"));
            if (V == 0)
                ++ZeroNone;
            else if (V != -1)
                QCOMPARE(E, ENUM_LAYER_ID_Desc);
        }
        QCOMPARE(ZeroNone, 34);
        // Here NONE follows the layers as the last of the 201 values, so code that takes 0 for
        // NONE would pick NATIVE_1 instead.
        QCOMPARE(ENUM_LAYER_ID_Desc->GetDigitalValue(QStringLiteral("NONE")), 200);
    }

    // Enumerations with equal literal lists still have maps of their own.
    void identicalListsAreSeparateMaps_data()
    {
        // Each row names two enumerations whose lists agree now. A literal added to just one of
        // them breaks the row, although the catalogue itself may still be sound.
        QTest::addColumn<QString>("First");
        QTest::addColumn<QString>("Second");
        QTest::newRow("scaler config") << "ENUM_OUTPUT_SCALER_CONFIG"
                                       << "ENUM_OUTPUT_PROCESSING_CONFIG";
        QTest::newRow("mem slots") << "ENUM_OUTPUT_MEM_SLOT"
                                   << "ENUM_INPUT_MEM_SLOT";
        QTest::newRow("pattern fit") << "ENUM_OPATTERN_FIT_AREA"
                                     << "ENUM_OPATTERN_CENTERING";
        QTest::newRow("screens") << "ENUM_SCREEN"
                                 << "ENUM_AUXILIARY";
        QTest::newRow("groups") << "ENUM_OUTPUT_GROUP"
                                << "ENUM_INPUT_GROUP";
        QTest::newRow("capabilities") << "ENUM_LAYER_CAPABILITIES"
                                      << "ENUM_OUTPUT_CAPABILITIES";
        QTest::newRow("LUT banks") << "ENUM_LUT_CONV_BANK_SLOT"
                                   << "ENUM_LUT_CORR_BANK_SLOT";
        QTest::newRow("LUT status") << "ENUM_CONVERT_LUT_STATUS"
                                    << "ENUM_KEYER_LUT_STATUS";
        QTest::newRow("HDR warning") << "ENUM_INPUT_HDR_WARNING"
                                     << "ENUM_STILL_HDR_WARNING";
    }
    void identicalListsAreSeparateMaps()
    {
        QFETCH(QString, First);
        QFETCH(QString, Second);
        CLASS_VARS_ENUM const *A = Enum(First);
        CLASS_VARS_ENUM const *B = Enum(Second);
        QVERIFY(A != nullptr && B != nullptr);
        QVERIFY(A != B);
        // The first comparison is of addresses, the next one of contents: the maps have to be two
        // objects holding the same values and literals.
        QVERIFY(A->GetValues() != B->GetValues());
        QCOMPARE(*A->GetValues(), *B->GetValues());
    }

    // Sub-range boundaries of the combined source enumerations that the
    // enumeration translations rely on.
    void translationLayouts_data()
    {
        // Values and Literals run in parallel: entry n of one belongs to entry n of the other.
        // Most rows list the first and last value of each block, so a block that grows or moves
        // shifts a checked boundary.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Count");
        QTest::addColumn<QList<int>>("Values");
        QTest::addColumn<QStringList>("Literals");
        // The blocks add up to the count: 1 + 24 + 24 + 24 + 32 + 4 + 48 = 157. To find a member,
        // add its number less one to the start of its block: IN_32 is 73 + 31 = 104.
        QTest::newRow("mtvw source") << "ENUM_MTVW_SOURCE" << 157
                                     << QList<int>{0, 1, 24, 25, 48, 49, 72, 73, 104, 105, 108, 109, 156}
                                     << QStringList{"NONE",    "PROGRAM_S1", "PROGRAM_S24", "PREVIEW_S1", "PREVIEW_S24",
                                                    "A1",      "A24",        "IN_1",        "IN_32",      "TIMER_1",
                                                    "TIMER_4", "STILL_1",    "STILL_48"};
        // 1 + 32 + 48 + 24 + 8 + 1 = 114. COLOR stands alone at the end, after the native layers.
        QTest::newRow("input layer") << "ENUM_INPUTLAYER" << 114 << QList<int>{0, 1, 32, 33, 80, 81, 104, 105, 112, 113}
                                     << QStringList{"NONE",     "LIVE_1",    "LIVE_32",  "STILL_1",  "STILL_48",
                                                    "SCREEN_1", "SCREEN_24", "NATIVE_1", "NATIVE_8", "COLOR"};
        // There is no NONE in front, so IN_1 is value 0 and the outputs start at 32.
        QTest::newRow("stream") << "ENUM_STREAM" << 58 << QList<int>{0, 31, 32, 55, 56, 57}
                                << QStringList{"IN_1", "IN_32", "OUT_1", "OUT_24", "MVW_1", "MVW_2"};
        QTest::newRow("screenaux select") << "ENUM_SCREENAUX_SELECT" << 49 << QList<int>{0, 1, 24, 25, 48}
                                          << QStringList{"NONE", "S1", "S24", "A1", "A24"};
        // NONE at 0 makes value and numeral agree: "24" is value 24 here, but value 23 in
        // ENUM_OUTPUT further down.
        QTest::newRow("output select") << "ENUM_OUTPUT_SELECT" << 25 << QList<int>{0, 1, 24}
                                       << QStringList{"NONE", "1", "24"};
        QTest::newRow("output framelock ref") << "ENUM_OUTPUT_FORMAT_FRAMELOCK_REF" << 25 << QList<int>{0, 1, 24}
                                              << QStringList{"VIR", "OUTPUT_1", "OUTPUT_24"};
        QTest::newRow("framelock ref") << "ENUM_FRAMELOCK_REF" << 33 << QList<int>{0, 1, 32}
                                       << QStringList{"IN_GENLOCK", "IN_1", "IN_32"};
        // Only the custom block is checked. It closes the list and has 16 entries, as many as the
        // slots of ENUM_OUTPUT_CUSTOM_FORMAT_SLOT: slot value 15 corresponds to 68 + 15 = 83.
        QTest::newRow("output format name") << "ENUM_OFORMAT_NAME" << 84 << QList<int>{68, 83}
                                            << QStringList{"COMPUTER_CUSTOM_1", "COMPUTER_CUSTOM_16"};
        // AUTO comes first here, which puts SDR, HDR10 and HLG one higher than in the signal
        // enumeration of the next row: HLG is 3 here and 2 there. A direct copy of the number
        // between the two would be wrong.
        QTest::newRow("dynamic range mode")
            << "ENUM_DYNAMIC_RANGE_MODE" << 4 << QList<int>{0, 1, 2, 3} << QStringList{"AUTO", "SDR", "HDR10", "HLG"};
        QTest::newRow("dynamic range signal")
            << "ENUM_DYNAMIC_RANGE_SIGNAL_TYPE" << 4 << QList<int>{0, 1, 2} << QStringList{"SDR", "HDR10", "HLG"};
        QTest::newRow("int colour space") << "ENUM_INT_SIG_COLORSPACE" << 4 << QList<int>{0, 1, 2, 3}
                                          << QStringList{"YCBCR_BT709_444", "YCBCR_BT2020_444",
                                                         "YCBCR_BT709_444_LIMITED", "YCBCR_BT2020_444_LIMITED"};
        // These four are single values picked from 36, not the ends of blocks.
        QTest::newRow("colour space") << "ENUM_SIG_COLOR_SPACE" << 36 << QList<int>{5, 17, 28, 31}
                                      << QStringList{"YUV_ITU709_444", "YUV_ITU709_FULL_SCALE_444", "YUV_ITU2020_444",
                                                     "YUV_ITU2020_FULL_SCALE_444"};
        // One lower than in ENUM_FRAMELOCK_REF, where IN_GENLOCK takes value 0 and IN_32 is 32.
        QTest::newRow("input") << "ENUM_INPUT" << 32 << QList<int>{31} << QStringList{"IN_32"};
        QTest::newRow("output") << "ENUM_OUTPUT" << 24 << QList<int>{23} << QStringList{"24"};
        QTest::newRow("moc output") << "ENUM_MOC_OUTPUT" << 2 << QList<int>{1} << QStringList{"2"};
        QTest::newRow("diese request") << "ENUM_DIESE_REQUEST" << 4 << QList<int>{0, 1, 2, 3}
                                       << QStringList{"NONE", "ALL", "DIFFERENT_FROM_DEFAULTS", "COMPATIBLE_MODE"};
    }
    void translationLayouts()
    {
        QFETCH(QString, Name);
        QFETCH(int, Count);
        QFETCH(QList<int>, Values);
        QFETCH(QStringList, Literals);
        CLASS_VARS_ENUM const *E = Enum(Name);
        QVERIFY(E != nullptr);
        QCOMPARE(E->GetCount(), Count);
        // QCOMPARE leaves the function when it fails, so the loop below cannot index past the end
        // of the shorter list.
        QCOMPARE(Values.size(), Literals.size());
        for (int I = 0; I < Values.size(); ++I)
            QCOMPARE(E->GetLiteralValue(Values[I]), Literals[I]);
    }

    // Item numberings name value v by the numeral of v + 1.
    void numberedEnumerations_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Count");
        // The count comes from the enumeration itself, so these rows test the naming and not the
        // size. The lookup can be used here because Qt Test runs initTestCase before it calls a
        // _data slot.
        for (char const *Name :
             {"ENUM_CAPTURE_STREAM", "ENUM_PIPE", "ENUM_OUTPUT", "ENUM_MOC_OUTPUT", "ENUM_OUTPUT_SLICE", "ENUM_SCREEN",
              "ENUM_STILL", "ENUM_NATIVESET", "ENUM_CASE_FAN", "ENUM_GPI", "ENUM_GPO", "ENUM_GRID_DIMENSION_LENGTH",
              "ENUM_LUT_CONV_BANK_SLOT", "ENUM_AUDIO_CHANNEL", "ENUM_STILL_TIMER_SLOT", "ENUM_SCREEN_AREA",
              "ENUM_TALLY", "ENUM_MONITORING_PIPE"})
            QTest::newRow(Name) << QString::fromLatin1(Name) << Enum(QString::fromLatin1(Name))->GetCount();
    }
    void numberedEnumerations()
    {
        QFETCH(QString, Name);
        QFETCH(int, Count);
        CLASS_VARS_ENUM const *E = Enum(Name);
        // For the 24 values of ENUM_OUTPUT this expects "1" at value 0 up to "24" at value 23.
        for (int V = 0; V < Count; ++V)
            QCOMPARE(E->GetLiteralValue(V), QString::number(V + 1));
        // The numerals start at 1, so a caller that passes a value as text, "0" for the first
        // item, gets -1.
        QCOMPARE(E->GetDigitalValue(QStringLiteral("0")), -1);
    }
};
DRX_TEST(TestEnumCatalogue)

#include "tst_enum_catalogue.moc"
