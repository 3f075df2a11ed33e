/*
 * Runs one classification check over a table of source lists. The data slot builds rows of a list
 * and the kind expected for it, and QtTest then calls the test slot once for each row. That slot
 * classifies the list once and compares the result with the expected kind and with the separate
 * predicates. Because both sides are compared as booleans, a predicate that wrongly accepts
 * another tag fails just like one that misses its own.
 */
#include "drxtest.h"

#include "VARSMANAGER/VARSMANAGER_Helpers.h"

// The hooks decide on the kind of a source list: it must be what every
// VarsHelpers_Is<X>Src test says, for each tag, its near misses and lists
// without a tag.

class TestSourceKind : public QObject
{
    Q_OBJECT
private slots:
    void kindAgreesWithEveryTest_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("kind");
        struct
        {
            char const *Tag;
            T_VARS_SRC_KIND Kind;
        } const Tags[] = {
            {"EXTERN", VARS_SRC_EXTERN},
            {"FAV", VARS_SRC_FAV},
            {"TPP", VARS_SRC_TPP},
            {"COM INTERN", VARS_SRC_COM_INTERN},
            {"MTVW", VARS_SRC_MTVW},
            {"DIESE INTERN", VARS_SRC_DIESE_INTERN},
            {"DIESE EXTERN", VARS_SRC_DIESE_EXTERN},
            {"MEM", VARS_SRC_MEM},
            {"INIT", VARS_SRC_INIT},
            {"IGNORE", VARS_SRC_IGNORE},
            {"FACTORY", VARS_SRC_FACTORY},
            {"DEBUG", VARS_SRC_DEBUG},
            {"INTERNAL", VARS_SRC_INTERNAL},
            {"IMX", VARS_SRC_IMX},
        };
        // Seven rows per tag: two that must match and five near misses. With 14 tags and the four
        // rows after the loop, that makes 102 rows.
        for (auto const &Entry : Tags)
        {
            QString const Tag = QString::fromLatin1(Entry.Tag);
            // The kind travels as int because the column is declared so; the enum then needs no
            // metatype.
            QTest::newRow(Entry.Tag) << QStringList{Tag} << int(Entry.Kind);
            QTest::newRow(qPrintable(Tag + " with key")) << QStringList{Tag, "12"} << int(Entry.Kind);
            QTest::newRow(qPrintable(Tag + " lower")) << QStringList{Tag.toLower()} << int(VARS_SRC_OTHER);
            QTest::newRow(qPrintable(Tag + " longer")) << QStringList{Tag + "X"} << int(VARS_SRC_OTHER);
            // Keeps the length and alters one letter, so "FAV" becomes "FAQ"; this catches a test
            // that looks at length and leading letters alone.
            QTest::newRow(qPrintable(Tag + " last changed"))
                << QStringList{Tag.left(Tag.size() - 1) + "Q"} << int(VARS_SRC_OTHER);
            QTest::newRow(qPrintable(Tag + " first changed")) << QStringList{"Q" + Tag.mid(1)} << int(VARS_SRC_OTHER);
            // A tag counts only as the first element.
            QTest::newRow(qPrintable(Tag + " second")) << QStringList{"OTHER", Tag} << int(VARS_SRC_OTHER);
        }
        // Here there is no first element to read, while the next row has one that is empty.
        QTest::newRow("empty list") << QStringList() << int(VARS_SRC_OTHER);
        QTest::newRow("empty tag") << QStringList{QString()} << int(VARS_SRC_OTHER);
        QTest::newRow("reset") << VAR_EVT_SRC_RESET << int(VARS_SRC_OTHER);
        // As long as both DIESE tags and one letter away from "DIESE INTERN".
        QTest::newRow("diese mixed") << QStringList{"DIESE INTEXN"} << int(VARS_SRC_OTHER);
    }
    void kindAgreesWithEveryTest()
    {
        QFETCH(QStringList, sources);
        QFETCH(int, kind);
        T_VARS_SRC_KIND const Kind = VarsHelpers_GetSrcKind(sources);
        // A failed comparison leaves the slot, so the later ones do not run for that row.
        QCOMPARE(int(Kind), kind);
        QCOMPARE(VarsHelpers_IsExternSrc(sources), VarsHelpers_IsExternKind(Kind));
        QCOMPARE(VarsHelpers_IsFavSrc(sources), Kind == VARS_SRC_FAV);
        QCOMPARE(VarsHelpers_IsWebAppSrc(sources), Kind == VARS_SRC_EXTERN);
        QCOMPARE(VarsHelpers_IsInternalComSrc(sources), Kind == VARS_SRC_COM_INTERN);
        QCOMPARE(VarsHelpers_IsMTVWSrc(sources), Kind == VARS_SRC_MTVW);
        QCOMPARE(VarsHelpers_IsInternalDieseSrc(sources), Kind == VARS_SRC_DIESE_INTERN);
        QCOMPARE(VarsHelpers_IsExternalDieseSrc(sources), Kind == VARS_SRC_DIESE_EXTERN);
        QCOMPARE(VarsHelpers_IsMemSrc(sources), Kind == VARS_SRC_MEM);
        QCOMPARE(VarsHelpers_IsInitSrc(sources), Kind == VARS_SRC_INIT);
        QCOMPARE(VarsHelpers_IsIgnoreSrc(sources), Kind == VARS_SRC_IGNORE);
        QCOMPARE(VarsHelpers_IsFactorySrc(sources), Kind == VARS_SRC_FACTORY);
        QCOMPARE(VarsHelpers_IsDebugSrc(sources), Kind == VARS_SRC_DEBUG);
        QCOMPARE(VarsHelpers_IsInternalSrc(sources), Kind == VARS_SRC_INTERNAL);
        QCOMPARE(VarsHelpers_IsImxSrc(sources), Kind == VARS_SRC_IMX);
    }
};

DRX_TEST(TestSourceKind)
#include "tst_source_kind.moc"
