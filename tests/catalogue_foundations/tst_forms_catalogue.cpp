/*
 * Checks that the store of encoded descriptions agrees with the live enumeration, dimension and
 * index objects of the catalogue. Each object is encoded again and compared with its stored bytes,
 * which are looked up both by name and by object address. Lookups with a foreign name, kind or
 * address must come back null.
 */
#include "drxtest.h"

#include "catalogue_fixture.h"

#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassDescriptionForms.h"
#include "QT_VARSMEMFAT/FILE/VARSMEMFAT_ClassVarsBankFile.h"
#include "catalogue/CATALOGUE_Dims.h"
#include "catalogue/CATALOGUE_Enums.h"
#include "catalogue/CATALOGUE_Forms.h"
#include "catalogue/CATALOGUE_Indexes.h"

#include <QJsonObject>

namespace
{
// Empty when every object of the table has its form, the one the bank
// encoder makes of it now, found under its name.
template <typename OBJ>
QString CheckForms(CLASS_VARS_DESCRIPTION_FORMS const *Forms, QHash<QString, OBJ const *> const &Table)
{
    // Stops at the first fault and returns its text, so a table with several faults reports one of
    // them.
    for (auto It = Table.constBegin(); It != Table.constEnd(); ++It)
    {
        QByteArray const Now = JsonToBankData(It.value()->ToJson(), CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON);
        QByteArray const *Form = nullptr;
        // The lookup must lead to this very object, not just to an equal one.
        if (Forms->template Find<OBJ>(It.key(), &Form) != It.value() || Form == nullptr)
            return "no form for " + It.key();
        // Comparing bytes finds a form encoded before its object last changed; comparing pointers
        // shows that both lookups reach one stored array.
        if (*Form != Now || Forms->FormOf(It.value()) != Form)
            return "stale form for " + It.key();
    }
    return QString();
}
}

class TestFormsCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CatalogueFixture::Build(); }

    void everyDescriptionHasItsCurrentForm()
    {
        CLASS_VARS_DESCRIPTION_FORMS const *Forms = Catalogue_DescriptionForms();
        QVERIFY(Forms != nullptr);
        QCOMPARE(Forms->GetSaveType(), int(CLASS_VARS_BANK_FILE::SAVE_TYPE_QT_BINARY_JSON));
        // CheckForms() accepts an empty table, so without this line an unfilled catalogue would
        // pass.
        QVERIFY(!ENUM_HashTable.isEmpty() && !DIM_HashTable.isEmpty() && !IDX_HashTable.isEmpty());
        QString Fault = CheckForms(Forms, ENUM_HashTable);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
        Fault = CheckForms(Forms, DIM_HashTable);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
        Fault = CheckForms(Forms, IDX_HashTable);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
    }

    void otherNamesAndKindsFindNothing()
    {
        CLASS_VARS_DESCRIPTION_FORMS const *Forms = Catalogue_DescriptionForms();
        // A non-null start value that is not dereferenced: finding null afterwards proves that
        // Find() reset it.
        QByteArray const *Form = reinterpret_cast<QByteArray const *>(this);
        QVERIFY(Forms->Find<CLASS_VARS_ENUM>("ENUM_NOT_THERE", &Form) == nullptr && Form == nullptr);
        // A dimension's name is no enumeration's.
        QString const Dim = DIM_HashTable.constBegin().key();
        // The lookup below means something only if no enumeration shares this name.
        QVERIFY(!ENUM_HashTable.contains(Dim));
        QVERIFY(Forms->Find<CLASS_VARS_ENUM>(Dim, &Form) == nullptr && Form == nullptr);
        QVERIFY(Forms->FormOf(this) == nullptr);
    }
};

DRX_TEST(TestFormsCatalogue)
#include "tst_forms_catalogue.moc"
