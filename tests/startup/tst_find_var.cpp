#include "drxtest.h"

#include "startup_vars.h"

#include "app/APP_Startup.h"

// APP_FindVar answers from a name index; every way the registered lists
// change must show in the next answer.
class TestFindVar : public QObject
{
    Q_OBJECT
private slots:
    void firstRegisteredOccurrenceWins()
    {
        STARTUP_TEST_VARS First;
        STARTUP_TEST_VARS Second;
        CLASS_VARS *Early = First.Bool("xFIND_SAME");
        Second.Bool("xFIND_SAME");
        CLASS_VARS *Other = Second.Signed("xFIND_OTHER", 0, 9);
        QCOMPARE(APP_FindVar("xFIND_SAME"), Early);
        QCOMPARE(APP_FindVar("xFIND_OTHER"), Other);
        QCOMPARE(APP_FindVar("xFIND_NOWHERE"), static_cast<CLASS_VARS *>(nullptr));
        // A name appended later to the earlier list takes precedence there too.
        CLASS_VARS *Appended = First.Signed("xFIND_OTHER", 0, 9);
        QCOMPARE(APP_FindVar("xFIND_OTHER"), Appended);
        QCOMPARE(APP_FindVar("xFIND_SAME"), Early);
    }

    void listChangesShowInTheNextLookUp()
    {
        STARTUP_TEST_VARS Vars;
        Vars.Bool("xFIND_A");
        QCOMPARE(APP_FindVar("xFIND_LATE"), static_cast<CLASS_VARS *>(nullptr));
        // Appended after a look-up that missed.
        CLASS_VARS *Late = Vars.Bool("xFIND_LATE");
        QCOMPARE(APP_FindVar("xFIND_LATE"), Late);

        // Cleared and refilled with as many other variables.
        STARTUP_TEST_VARS Spare;
        CLASS_VARS *B = Spare.Bool("xFIND_B");
        CLASS_VARS *C = Spare.Bool("xFIND_C");
        Vars.List = {B, C};
        QCOMPARE(APP_FindVar("xFIND_A"), static_cast<CLASS_VARS *>(nullptr));
        QCOMPARE(APP_FindVar("xFIND_LATE"), static_cast<CLASS_VARS *>(nullptr));
        QCOMPARE(APP_FindVar("xFIND_C"), C);

        // Same size, same ends, an entry in the middle moved: the stale
        // position is noticed and the name found where it now is.
        CLASS_VARS *D = Spare.Bool("xFIND_D");
        Spare.List.removeAll(D);
        Vars.List = {B, D, C};
        QCOMPARE(APP_FindVar("xFIND_D"), D);
        Vars.List = {B, C, C};
        QCOMPARE(APP_FindVar("xFIND_D"), static_cast<CLASS_VARS *>(nullptr));
    }

    void unregisteredListIsNotSearched()
    {
        CLASS_VARS *Gone = nullptr;
        {
            STARTUP_TEST_VARS Vars;
            Gone = Vars.Bool("xFIND_GONE");
            QCOMPARE(APP_FindVar("xFIND_GONE"), Gone);
        }
        QCOMPARE(APP_FindVar("xFIND_GONE"), static_cast<CLASS_VARS *>(nullptr));
        STARTUP_TEST_VARS Again;
        CLASS_VARS *Back = Again.Bool("xFIND_GONE");
        QCOMPARE(APP_FindVar("xFIND_GONE"), Back);
    }
};

DRX_TEST(TestFindVar)
#include "tst_find_var.moc"
