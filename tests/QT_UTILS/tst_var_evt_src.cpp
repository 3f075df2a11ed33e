/*
 * Pins the text of the VAR_EVT_SRC_ lists, so that a changed, added or missing string in one of
 * them fails here.
 */
#include "drxtest.h"

#include "QT_UTILS/UTILS_VarEvtSrc.h"

class TestVarEvtSrc : public QObject
{
    Q_OBJECT
private slots:
    void tagsAreSingleExactStrings()
    {
        // Both lists are paired by position, so a new entry must go to the same place in each.
        QList<QStringList> const Lists{VAR_EVT_SRC_INIT,         VAR_EVT_SRC_INTERNAL,   VAR_EVT_SRC_MEM,
                                       VAR_EVT_SRC_EXTERN,       VAR_EVT_SRC_DEBUG,      VAR_EVT_SRC_DIESE_INTERN,
                                       VAR_EVT_SRC_DIESE_EXTERN, VAR_EVT_SRC_COM_INTERN, VAR_EVT_SRC_REQUEST_INTERN,
                                       VAR_EVT_SRC_IGNORE,       VAR_EVT_SRC_FACTORY,    VAR_EVT_SRC_FAV,
                                       VAR_EVT_SRC_RESET,        VAR_EVT_SRC_TPP,        VAR_EVT_SRC_MTVW,
                                       VAR_EVT_SRC_DBG_TOOL,     VAR_EVT_SRC_SERIALIZER};
        QStringList const Tags{
            "INIT",       "INTERNAL",       "MEM",       "EXTERN",  "DEBUG", "DIESE INTERN", "DIESE EXTERN",
            "COM INTERN", "REQUEST INTERN", "IGNORE",    "FACTORY", "FAV",   "RESET",        "TPP",
            "MTVW",       "DBG TOOL",       "SERIALIZER"};
        // Must come before the loop: QCOMPARE leaves the slot on a mismatch, so Tags.at(i) cannot
        // run past the end.
        QCOMPARE(Lists.size(), Tags.size());
        // Comparing whole lists also catches a second string in an entry.
        for (int i = 0; i < Lists.size(); ++i)
            QCOMPARE(Lists.at(i), QStringList{Tags.at(i)});
        QVERIFY(!Tags.contains("EXTERN "));
        QVERIFY(!Tags.contains("extern"));
    }
};
DRX_TEST(TestVarEvtSrc)

#include "tst_var_evt_src.moc"
