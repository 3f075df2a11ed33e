// The launcher's constant tables, the version table, the ordering numbers,
// the device configurations and the tile names.
#include "drxtest.h"
#include "launcher_fixture.h"
#include "launcher_sessions.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassTrvVersionInfo.h"
#include "LAUNCHER/DEVICE/DEVICE_Tables.h"
#include "QT_UTILS/UTILS_Durability.h"
#include "launcher_gui/GUI_ClassDeviceConfig.h"
#include "launcher_gui/GUI_ClassSelectPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTextEdit>

#include <sys/stat.h>

using namespace LauncherTest;

namespace
{
// Writes a bit array as text with bit 0 first, the order used in the tables and expected strings.
// A wrong size shows up as a wrong length, so one comparison covers both.
QString Bits(QBitArray const &Array)
{
    QString Text;
    for (int i = 0; i < Array.size(); ++i)
        Text += Array.testBit(i) ? '1' : '0';
    return Text;
}

// Reads a cell such as "0,2,1" as 0, 2, 1. Empty parts are skipped so that an empty cell gives an
// empty list, where a plain split would give one part that reads as 0.
QList<int> Ints(QString const &Cell)
{
    QList<int> Values;
    for (QString const &Part : Cell.split(',', Qt::SkipEmptyParts))
        Values << Part.toInt();
    return Values;
}

// Looks at the item's own flag, as a combo box has no call for the state of a single row. Row must
// exist, because the item is used directly.
bool ItemEnabled(QComboBox *Combo, int Row)
{
    auto *Model = qobject_cast<QStandardItemModel *>(Combo->model());
    return Model->item(Row)->flags().testFlag(Qt::ItemIsEnabled);
}
}

// Goes from the constant tables up to the widgets that use them. Tables and version rules are
// compared with shipped lists or literal bit strings; ordering numbers are followed from a
// configuration through the back end to the label of the right form; the last tests drive single
// forms, device configurations and tile lists without a launcher. The number and the tile labels
// are updated some time after the change, so the tests wait for them with WaitFor() instead of
// reading them straight away.
class TestLauncherTables : public QObject
{
    Q_OBJECT
private slots:
    // A missing key gives an empty name or 0. The reverse lookup also returns 0 when no entry has
    // the code, so 0 can mean either key 0 or nothing found: device code 7 truly belongs to key 0,
    // while device code 0 and input code 99 only fall back to it.
    void lookups()
    {
        QCOMPARE(DEVICE_ModelNameTable.value(7), QString());
        QCOMPARE(DEVICE_ModelNameTable.value(0), QString("MV alpha"));
        QCOMPARE(DEVICE_ModelNameTable.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(DEVICE_OutputCardCodeMap.value(6), 0);
        QCOMPARE(DEVICE_SlotNameTable.size(), 20);
        QCOMPARE(DEVICE_SlotNameTable.value(20), QString());
        QCOMPARE(DEVICE_ReverseLookup(DEVICE_InputCardCodeMap, 0), 8);
        QCOMPARE(DEVICE_ReverseLookup(DEVICE_OutputCardCodeMap, 0), 6);
        QCOMPARE(DEVICE_ReverseLookup(DEVICE_DeviceTypeCodeMap, 7), 0);
        QCOMPARE(DEVICE_ReverseLookup(DEVICE_DeviceTypeCodeMap, 0), 0);
        QCOMPARE(DEVICE_ReverseLookup(DEVICE_InputCardCodeMap, 99), 0);
    }

    void versionTableMatchesShippedList()
    {
        Environment Env;
        Launcher L;
        CLASS_TRV_VERSION_INFO *Versions = L.BackEnd->VersionTable();
        QVERIFY(Versions != nullptr);
        // Columns used here: 0 the number, 1 the name, 3 to 5 the input, output and MOC bits.
        QList<QStringList> const Rows = Table("launcher-versions.tsv");
        QCOMPARE(Versions->GetMapVersionEnumToVersionName().size(), Rows.size());
        for (QStringList const &Row : Rows)
        {
            int const Enum = Row.at(0).toInt();
            QCOMPARE(Versions->GetMapVersionEnumToVersionName().value(Enum), Row.at(1));
            QCOMPARE(Bits(Versions->GetVersionInputPlugSupport(Enum)), Row.at(3));
            QCOMPARE(Bits(Versions->GetVersionOutputPlugSupport(Enum)), Row.at(4));
            QCOMPARE(Bits(Versions->GetVersionMocPlugSupport(Enum)), Row.at(5));
        }
        // A number with no version gives an empty bit array rather than one of zeros. The save
        // check takes absent bits as supported, so the two are not the same.
        QCOMPARE(Versions->GetVersionInputPlugSupport(7).size(), 0);
        // versionsconfig in the working folder, with the default text.
        QSettings Config(Env.Path("work/versionsconfig"), QSettings::IniFormat);
        QCOMPARE(Config.value("LAST_VERSION_CHECKED").toString(), QString("2.1.2"));
    }

    // The default text is only for a new versionsconfig. A value that is already there survives
    // the launcher's start.
    void versionsconfigKeepsItsValue()
    {
        Environment Env;
        WriteFile(Env.Path("work/versionsconfig"), "[General]\nLAST_VERSION_CHECKED=2.0.9\n");
        Launcher L;
        QCOMPARE(L.BackEnd->GetLastVersionChecked(), QString("2.0.9"));
    }

    // The version checked last is stored at once (not when the launcher
    // ends), its file and its name synced; a new versionsconfig too.
    void versionsconfigStoredWithItsName()
    {
        Environment Env;
        QString const Work = QFileInfo(Env.Path("work")).canonicalFilePath();
        QStringList Synced;
        // Only syncs of the working folder itself and of versionsconfig are recorded. The paths
        // are compared in full, so Work has to be the canonical path, as the links in /proc are.
        UTILS_SetSyncCallForTests([&](int Fd, bool) {
            QString const Path = QFile::symLinkTarget(QString("/proc/self/fd/%1").arg(Fd));
            if (Path == Work)
                Synced << "folder";
            else if (Path == Work + "/versionsconfig")
                Synced << "file";
            return 0;
        });
        Launcher L;
        // The start, which creates the file, and the later change are recorded apart, so that a
        // sync missing from one can't be made up by the other.
        QStringList const AtStart = Synced;
        Synced.clear();
        L.BackEnd->SetLastVersionChecked("2.2.0");
        QStringList const AtSet = Synced;
        UTILS_SetSyncCallForTests(nullptr);
        QCOMPARE(AtStart, QStringList({"file", "folder"}));
        QCOMPARE(AtSet, QStringList({"file", "folder"}));
        // Read while the launcher is still alive, which shows that the value doesn't wait for its
        // end.
        QCOMPARE(QSettings(Env.Path("work/versionsconfig"), QSettings::IniFormat).value("LAST_VERSION_CHECKED"),
                 QVariant("2.2.0"));
    }

    // The bit at position n is for row n of the card list. Input row 4, for example, is off in 2_0
    // and on from 2_0_14.
    void versionRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("moc");
        QTest::newRow("2_0") << "2_0"
                             << "111100001"
                             << "1111001"
                             << "10";
        QTest::newRow("2_0_14") << "2_0_14"
                                << "111110001"
                                << "1111101"
                                << "10";
        QTest::newRow("2_1") << "2_1"
                             << "111110001"
                             << "1111101"
                             << "10";
        // Not the same as 2_1 above: the second MOC bit comes on only with the third number
        // present, so a two-part name ranks below the same name ending in _0.
        QTest::newRow("2_1_0") << "2_1_0"
                               << "111110001"
                               << "1111101"
                               << "11";
        // Input rows 5 and 7 and output row 5 come on by this version. Input row 6 stays off even
        // in 3_0_999 and comes on with 3_1.
        QTest::newRow("2_3_0") << "2_3_0"
                               << "111111011"
                               << "1111111"
                               << "11";
        QTest::newRow("3_0_999") << "3_0_999"
                                 << "111111011"
                                 << "1111111"
                                 << "11";
        QTest::newRow("3_1") << "3_1"
                             << "111111111"
                             << "1111111"
                             << "11";
        // A name that is not a version gets the same bits as 2_0, the smallest set in these rows.
        QTest::newRow("unparsable") << "abc"
                                    << "111100001"
                                    << "1111001"
                                    << "10";
    }

    void versionRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, moc);
        QBitArray Input, Output, Moc;
        DEVICE_VersionCardSupport(name, Input, Output, Moc);
        QCOMPARE(Bits(Input), input);
        QCOMPARE(Bits(Output), output);
        QCOMPARE(Bits(Moc), moc);
    }

    // The digits are the rows plus one: inputs 0, 0, 1, 2 give 1123 and outputs 0, 0, 0, 0 give
    // 1111, followed by the two unit counts, 21. MOC row 1 adds "-2" at the end, and row 0 adds
    // nothing.
    void orderingNumbers_data()
    {
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<QString>("number");
        QTest::newRow("Vento") << QList<int>{0, 5, 0, 0, 1, 2, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1}
                               << "CSL-Vento-1123-1111-21";
        QTest::newRow("Vento+") << QList<int>{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 1, 3, 2}
                                << "CSL-Vento+-111322-11111-32-2";
        // A filler card is written as "xx". It is accepted as the second card, but makes the
        // number invalid in the first.
        QTest::newRow("filler second card")
            << QList<int>{0, 5, 0, 0, 7, 7, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1} << "CSL-Vento-11xx-1111-21";
        QTest::newRow("filler first card")
            << QList<int>{0, 5, 7, 0, 0, 0, -1, -1, 0, 0, 0, 0, -1, 1, 2, 1} << "Invalid Configuration";
        // A card may have both plugs empty, written as 00, but not just one of them.
        QTest::newRow("one empty plug") << QList<int>{0, 5, 0, 0, 8, 0, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1}
                                        << "Invalid Configuration";
        QTest::newRow("both plugs empty")
            << QList<int>{0, 5, 0, 0, 8, 8, -1, -1, 0, 0, 0, 0, -1, 0, 2, 1} << "CSL-Vento-1100-1111-21";
        QTest::newRow("empty output") << QList<int>{0, 5, 0, 0, 0, 0, -1, -1, 6, 0, 0, 0, -1, 0, 2, 1}
                                      << "CSL-Vento-1111-0111-21";
        // Models other than the two Vento ones have no ordering number, so the text is empty, not
        // "Invalid Configuration".
        QTest::newRow("MV2") << QList<int>{0, 2, 0, 0, 1, 2, -1, -1, 0, 0, 0, -1, -1, 1, 2, 1} << "";
    }

    void orderingNumbers()
    {
        QFETCH(QList<int>, config);
        QFETCH(QString, number);
        Environment Env;
        Launcher L;
        L.New();
        L.Form()->SetConfig(config);
        Settle();
        // Makes sure that the form took the list as it is, since the number is built from what the
        // form holds.
        QCOMPARE(L.Form()->GetConfig(), config);
        QCOMPARE(L.BackEnd->GenerateOrderingNumber(), number);
        QVERIFY(WaitFor([&] { return L.Form()->OrderingLabel()->text() == number; }, 2000));
    }

    // Each session's form shows the number of its own configuration with no
    // edit: sessions loaded, a new one, a duplicate; a change of a form not
    // shown gives it its own number, not the shown one's. The rows without
    // an ordering number (the MV models, MV3 among them) have no row.
    void orderingNumberOfEachSession()
    {
        Environment Env;
        LauncherSessions::MakeSessions(LauncherSessions::DeviceTypes, LauncherSessions::SettingsOfEachType());
        Launcher L;
        QCOMPARE(L.Count(), LauncherSessions::DeviceTypes);
        // Compares three places: the number worked out from the form's configuration, the one
        // stored in the form, and the label. An empty prefix needs its own case, because any text
        // starts with an empty string.
        auto const Shows = [&](CLASS_GLOBAL_SETUP *Form, QString const &Prefix) {
            QString const Number = CLASS_MAIN_BACKEND::OrderingNumber(Form->GetConfig());
            return (Prefix.isEmpty() ? Number.isEmpty() : Number.startsWith(Prefix)) &&
                   Form->GetOrderingNumber() == Number && Form->OrderingLabel()->text() == Number;
        };
        for (int i = 0; i < L.Count(); ++i)
        {
            L.Select(i);
            int const Type = L.Form()->GetConfig().value(1);
            // The closing dash keeps the two apart: "CSL-Vento-" is no prefix of a Vento+ number.
            QString const Prefix = Type == 5 ? "CSL-Vento-" : Type == 6 ? "CSL-Vento+-" : "";
            QVERIFY2(WaitFor([&] { return Shows(L.Form(), Prefix); }, 2000),
                     qPrintable(QString("type %1: \"%2\" (stored \"%3\", of its configuration \"%4\")")
                                    .arg(Type)
                                    .arg(L.Form()->OrderingLabel()->text(), L.Form()->GetOrderingNumber(),
                                         CLASS_MAIN_BACKEND::OrderingNumber(L.Form()->GetConfig()))));
            QCOMPARE(L.Form()->OrderingRow()->isVisible(), !Prefix.isEmpty());
            if (Type == 3)
                QVERIFY(L.Form()->OrderingLabel()->text().isEmpty());
        }
        L.New();
        QVERIFY2(WaitFor([&] { return Shows(L.Form(), "CSL-Vento+-"); }, 2000),
                 qPrintable(L.Form()->OrderingLabel()->text()));
        QVERIFY(L.Form()->OrderingRow()->isVisible());

        // Finds the first session of type 5. QVERIFY returns without a value and so can't be used
        // in this lambda, hence the -1 that is checked right after it.
        int const Vento = [&] {
            for (int i = 0; i < L.Count(); ++i)
                if (L.FormOf(L.Session(i))->GetConfig().value(1) == 5)
                    return i;
            return -1;
        }();
        QVERIFY(Vento >= 0);
        L.Select(Vento);
        QTest::mouseClick(L.Window->DuplicateButton(), Qt::LeftButton);
        // The loaded sessions, the new one and the duplicate.
        QVERIFY(WaitFor([&] { return L.Count() == LauncherSessions::DeviceTypes + 2; }));
        QVERIFY(WaitFor([&] { return Shows(L.Form(), "CSL-Vento-"); }, 2000));

        // The Vento form changed while the new Vento+ one is shown.
        L.Select(LauncherSessions::DeviceTypes);
        CLASS_GLOBAL_SETUP *Hidden = L.FormOf(L.Session(Vento));
        QList<int> Config = Hidden->GetConfig();
        // Switches the first input between rows 0 and 1, which changes the configuration whatever
        // it held.
        Config[2] = Config[2] == 0 ? 1 : 0;
        Hidden->SetConfig(Config);
        QString const Expected = CLASS_MAIN_BACKEND::OrderingNumber(Config);
        QVERIFY(Expected.startsWith("CSL-Vento-"));
        QVERIFY2(WaitFor([&] { return Hidden->GetOrderingNumber() == Expected && L.Session(Vento)->Modified; }),
                 qPrintable(Hidden->GetOrderingNumber()));
        // The shown form has to keep its own number while the hidden one gets a new one.
        QVERIFY(Shows(L.Form(), "CSL-Vento+-"));
    }

    void orderingLabelFollowsAfter250ms()
    {
        CLASS_GLOBAL_SETUP Form(nullptr, nullptr);
        Form.Init();
        Form.Build();
        // Lets the delayed updates from building the form run out, so that they can't show the new
        // number early.
        Settle(400);
        Form.SetOrderingNumber("TEST-NUMBER");
        // Cleared first, so that text left from before can't pass for the copy.
        QApplication::clipboard()->clear();
        QTest::mouseClick(Form.CopyButton(), Qt::LeftButton);
        Settle(50);
        // The copy takes the stored number, before the label shows it.
        QCOMPARE(QApplication::clipboard()->text(), QString("TEST-NUMBER"));
        emit Form.SIGNAL_RequestUpdate();
        // Well inside the 250 ms delay, so the label must still be the old one here. The wait
        // after it is generous, as only the order matters.
        QTest::qWait(120);
        QVERIFY(Form.OrderingLabel()->text() != "TEST-NUMBER");
        QVERIFY(WaitFor([&] { return Form.OrderingLabel()->text() == "TEST-NUMBER"; }, 2000));
    }

    // Runs two sessions side by side, so that a change made to the first form shows up on the
    // wrong tile if the current session is used in place of the form's own.
    void setupForm()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.New();
        CLASS_GLOBAL_SETUP *First = L.FormOf(L.Session(0));
        CLASS_GLOBAL_SETUP *Second = L.FormOf(L.Session(1));
        QCOMPARE(First->GetConfig().size(), 16);
        // A new form starts with version row 0 and device type 6, the Vento+.
        QCOMPARE(First->GetConfig().mid(0, 2), QList<int>({0, 6}));
        QComboBox *Versions = First->Platform()->VersionList();
        QCOMPARE(Versions->count(), 4);
        QCOMPARE(Versions->itemText(0), QString("3.1.78"));
        QCOMPARE(Versions->itemText(3), QString("2.4.27"));
        First->SetConfig({2, 3, 0, 1, 2, 3, 0, 1, 0, 1, 2, -1, -1, 1, 1, 0});
        Settle();
        Second->SetConfig(First->GetConfig());
        Settle();
        QCOMPARE(Second->GetConfig(), First->GetConfig());
        // Setting the same list a second time must change nothing, as a setter that reacts to
        // differences could drop or reset values.
        Second->SetConfig(First->GetConfig());
        Settle();
        QCOMPARE(Second->GetConfig(), First->GetConfig());
        // The ordering row shows for the two Vento models only.
        First->Platform()->SetDeviceType(2);
        Settle();
        // isHidden() is used because the second form is current: isVisible() would be false for
        // any widget of a form that is not shown.
        QVERIFY(First->OrderingRow()->isHidden());
        QTest::mouseClick(First->Platform()->TypeButton(5), Qt::LeftButton);
        Settle();
        QCOMPARE(First->GetConfig().value(1), 5);
        QVERIFY(!First->OrderingRow()->isHidden());
        // The model label follows on the form's own tile, the first, though
        // the second is current (two queued steps away: waited for, not timed).
        QVERIFY2(WaitFor([&] { return L.Tile(0)->GetMachineType() == QString("Castrel Vento"); }, 10000),
                 qPrintable(L.Tile(0)->GetMachineType()));
        // The second form still has type 3 from the copied configuration.
        QCOMPARE(L.Tile(1)->GetMachineType(), QString("Castrel MV3"));
        // Name and port limits.
        First->SetSessionName("ABCDEFGHIJKLMNOPQRST");
        QCOMPARE(First->GetSessionName(), QString("ABCDEFGHIJKLMNOPQ"));
        // The port field keeps what it is given, up to 99999 (Save refuses
        // what is not a web port).
        First->SetPortValue(80);
        QCOMPARE(First->GetPortValue(), 80);
        First->SetPortValue(123456);
        QCOMPARE(First->GetPortValue(), 99999);
    }

    // A form not built yet holds what its widgets would show: the same
    // configuration, name, description and port, before and after it is
    // built, whatever it was given.
    void heldValuesAreTheWidgets_data()
    {
        // The types run from -1 to 7, one step past the valid 0 to 6 at both ends. For each type
        // there is a list of zeros, one with values past the ends of the lists (20 for the slots,
        // 9 for the counts), and one of -1. The short lists at the end leave entries unset, down
        // to none.
        QTest::addColumn<QList<int>>("config");
        auto const Repeated = [](int Count, int Value) { return QVector<int>(Count, Value).toList(); };
        QList<int> const Zeros = Repeated(16, 0);
        QList<int> Big = QList<int>{3, 0} + Repeated(12, 20) + QList<int>{9, 9};
        for (int Type = -1; Type <= 7; ++Type)
        {
            QList<int> Typed = Zeros;
            Typed[1] = Type;
            QTest::newRow(qPrintable(QString("type %1, zeros").arg(Type))) << Typed;
            Big[1] = Type;
            QTest::newRow(qPrintable(QString("type %1, past the items").arg(Type))) << Big;
            QList<int> Negative = QList<int>{1, Type} + Repeated(14, -1);
            QTest::newRow(qPrintable(QString("type %1, none").arg(Type))) << Negative;
        }
        QTest::newRow("version only") << QList<int>{2};
        QTest::newRow("type only") << QList<int>{1, 3};
        QTest::newRow("some slots") << QList<int>{0, 5, 1, 2, 3};
        QTest::newRow("empty") << QList<int>{};
    }

    // Two forms get the same calls, one built before them and one after. The built form's widgets
    // cut and clamp the input, so they give the expected result for the form that has only stored
    // values.
    void heldValuesAreTheWidgets()
    {
        QFETCH(QList<int>, config);
        CLASS_GLOBAL_SETUP Held(nullptr, nullptr);
        CLASS_GLOBAL_SETUP Shown(nullptr, nullptr);
        Held.Init();
        Shown.Init();
        Shown.Build();
        for (CLASS_GLOBAL_SETUP *Form : {&Held, &Shown})
        {
            QCOMPARE(Form->GetConfig().size(), 16);
            QStringList const Versions = {"3_1_78", "3_0_255", "2_5_14", "2_4_27"};
            for (int Enum = 0; Enum < Versions.size(); ++Enum)
                Form->AddUpdater(Versions.at(Enum), Enum);
            Form->SetConfig(config);
            // Chosen to go past the limits: a name of 19 characters where 17 fit, a description
            // with markup and more than 280 characters, and a port above 99999.
            Form->SetSessionName("A name of twenty ch");
            Form->SetDescriptionText(QString("<b>bold</b> then ") + QString(300, 'x'));
            Form->SetPortValue(123456);
        }
        // None of the setters may build the form, or the comparison would be between two built
        // ones.
        QVERIFY(!Held.IsBuilt());
        QCOMPARE(Held.GetConfig(), Shown.GetConfig());
        QCOMPARE(Held.GetVersion(), Shown.GetVersion());
        QCOMPARE(Held.GetSessionName(), Shown.GetSessionName());
        QCOMPARE(Held.GetDescription(), Shown.GetDescription());
        QCOMPARE(Held.GetPortValue(), Shown.GetPortValue());
        // Building moves the held values into real widgets. The values are compared right away and
        // again after Settle(), since queued signals from the new widgets could still change them.
        Held.Build();
        QCOMPARE(Held.GetConfig(), Shown.GetConfig());
        QCOMPARE(Held.GetSessionName(), Shown.GetSessionName());
        QCOMPARE(Held.GetDescription(), Shown.GetDescription());
        QCOMPARE(Held.GetPortValue(), Shown.GetPortValue());
        Settle(50);
        QCOMPARE(Held.GetConfig(), Shown.GetConfig());
    }

    void descriptionLimit()
    {
        CLASS_GLOBAL_SETUP Form(nullptr, nullptr);
        Form.Init();
        Form.show();
        QTextEdit *Box = Form.DescriptionBox();
        // Exactly at the limit of 280 characters, so the next key has to be refused.
        Form.SetDescriptionText(QString(280, 'a'));
        Settle();
        QTextCursor Cursor = Box->textCursor();
        Cursor.setPosition(100);
        Box->setTextCursor(Cursor);
        Box->setFocus();
        QTest::keyClick(Box, Qt::Key_B);
        Settle();
        QCOMPARE(Box->toPlainText(), QString(280, 'a'));
        // The cursor stays where the user was typing and doesn't jump to either end when the key
        // is refused.
        QCOMPARE(Box->textCursor().position(), 100);
        Form.SetDescriptionText(QString(270, 'a'));
        Settle();
        Cursor.setPosition(270);
        Box->setTextCursor(Cursor);
        // 30 characters are inserted where 10 fit. The first 10 are kept, giving 270 + 10 = 280.
        Box->insertPlainText("0123456789ABCDEFGHIJKLMNOPQRST");
        Settle();
        QCOMPARE(Box->toPlainText(), QString(270, 'a') + "0123456789");
    }

    // Types 7 and -1 don't exist and are expected to act like the last row of the table.
    void deviceConfigurations_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("row");
        for (QStringList const &Row : Table("launcher-device-configurations.tsv"))
            QTest::newRow(qPrintable(Row.at(1))) << Row.at(0).toInt() << Row;
        QList<QStringList> const Rows = Table("launcher-device-configurations.tsv");
        QTest::newRow("type 7") << 7 << Rows.last();
        QTest::newRow("type -1") << -1 << Rows.last();
    }

    void deviceConfigurations()
    {
        QFETCH(int, type);
        QFETCH(QStringList, row);
        CLASS_DEVICE_CONFIGURATION Config(nullptr, type);
        // The expected list is put together from columns 15 and 16 and the single value in column
        // 17, in the order in which the configuration returns its selections.
        QList<int> Expected = Ints(row.at(15)) + Ints(row.at(16));
        Expected << row.at(17).toInt();
        QCOMPARE(Config.GetListOfSelectedCardsTypes(), Expected);
        QCOMPARE(Config.VpuSpinBox()->minimum(), row.at(7).toInt());
        QCOMPARE(Config.VpuSpinBox()->maximum(), row.at(8).toInt());
        QCOMPARE(Config.GetVPUValue(), row.at(9).toInt());
        QCOMPARE(Config.IpuSpinBox()->minimum(), row.at(10).toInt());
        QCOMPARE(Config.IpuSpinBox()->maximum(), row.at(11).toInt());
        QCOMPARE(Config.GetIPUValue(), row.at(12).toInt());
        QCOMPARE(Config.VpuSpinBox()->isEnabled(), row.at(13) == "1");
        // Column 14 says whether item 4 starts disabled. Combo boxes without items are passed
        // over, because ItemEnabled() needs the row to exist.
        for (int Slot = 0; Slot < 11; ++Slot)
            if (Config.SlotCombo(Slot)->count() > 0)
                QCOMPARE(ItemEnabled(Config.SlotCombo(Slot), 4), row.at(14) == "0");
        // A slot without a choice shows no (empty) combo box.
        QList<int> const Choices = CLASS_DEVICE_CONFIGURATION::SlotChoices(type);
        for (int Slot = 0; Slot < CLASS_DEVICE_CONFIGURATION::SLOT_COUNT; ++Slot)
        {
            QCOMPARE(Config.SlotCombo(Slot)->count(), Choices.at(Slot));
            QCOMPARE(Config.SlotCombo(Slot)->isHidden(), Choices.at(Slot) == 0);
        }
        // Validity: a cleared bit disables the item, the selection stays.
        Config.SlotCombo(0)->setCurrentIndex(5);
        QBitArray Input(9, true);
        Input.clearBit(5);
        // Item 4 may have started disabled, see column 14, so its set bit also shows that validity
        // turns an item back on.
        Input.setBit(4);
        Config.SetInputPlugValidity(Input);
        QVERIFY(!ItemEnabled(Config.SlotCombo(0), 5));
        QVERIFY(ItemEnabled(Config.SlotCombo(0), 4));
        QCOMPARE(Config.SlotCombo(0)->currentIndex(), 5);
        Config.SetVPUValue(9);
        // 9 is cut to the spin box's maximum for the type.
        QCOMPARE(Config.GetVPUValue(), row.at(8).toInt());
    }

    // One list of tiles is carried through the whole test, so the indexes build on the steps
    // before. The lambda on the signal records which tile is to be hidden or shown, and in which
    // order.
    void tileNames()
    {
        CLASS_GLOBAL_SESSION List(nullptr);
        List.Init();
        QList<QPair<int, bool>> Signals;
        connect(&List, &CLASS_GLOBAL_SESSION::SIGNAL_SessionToHide, this, [&Signals](int Index, bool Hide) {
            Signals.append({Index, Hide});
        });
        auto Names = [&List]() {
            QStringList Result;
            for (int i = 0; i < List.GetSessionCount(); ++i)
                Result << List.GetSessionWidget(i)->GetSessionName();
            return Result;
        };
        QCOMPARE(List.GetCurrentSessionIndex(), -1);
        List.CreateNewSession();
        List.CreateNewSession();
        QCOMPARE(Names(), QStringList({"Session 1", "Session 2"}));
        // A copy takes the first number free among the tiles' names.
        List.SLOT_SessionChanged(List.GetSessionWidget(0));
        List.DuplicateSession();
        QCOMPARE(Names().last(), QString("Session 1 (1)"));
        List.SLOT_SessionChanged(List.GetSessionWidget(1));
        List.DuplicateSession();
        QCOMPARE(Names().last(), QString("Session 2 (1)"));
        List.SLOT_SessionChanged(List.GetSessionWidget(1));
        List.DuplicateSession();
        QCOMPARE(Names().last(), QString("Session 2 (2)"));
        // Creating a tile hides every existing one, in order.
        Signals.clear();
        List.CreateNewSession();
        // Two created tiles and three copies exist by now, with the indexes 0 to 4.
        QCOMPARE(Signals.size(), 5);
        QCOMPARE(Signals.first(), qMakePair(0, true));
        QCOMPARE(Signals.last(), qMakePair(4, true));
        QCOMPARE(List.GetSessionWidget(-1), nullptr);
        QCOMPARE(List.GetSessionWidget(List.GetSessionCount()), nullptr);
        // Deleting the last tile makes the first current; a middle one the next.
        Signals.clear();
        // The tile just created is the current one and the last in the list.
        List.DeleteSession();
        QCOMPARE(List.GetCurrentSessionIndex(), 0);
        QCOMPARE(Signals, (QList<QPair<int, bool>>{{0, false}}));
        List.SLOT_SessionChanged(List.GetSessionWidget(1));
        Signals.clear();
        CLASS_SESSION_WIDGET *Next = List.GetSessionWidget(2);
        List.DeleteSession();
        // The index is the one the next tile had before the deletion: tile 1 goes, and the signal
        // says 2 for the tile that becomes current.
        QCOMPARE(Signals, (QList<QPair<int, bool>>{{2, false}}));
        QCOMPARE(List.GetCurrentSessionWidget(), Next);
    }

    // The number in a new name is not the count of tiles. After two tiles and one deletion the
    // next is still "Session 3", so the number doesn't go back, and a copy uses one up too:
    // "Session 1", its copy, then "Session 3".
    void tileNumbering()
    {
        CLASS_GLOBAL_SESSION List(nullptr);
        List.Init();
        List.CreateNewSession();
        List.CreateNewSession();
        List.SLOT_SessionChanged(List.GetSessionWidget(0));
        List.DeleteSession();
        List.CreateNewSession();
        QCOMPARE(List.GetSessionWidget(1)->GetSessionName(), QString("Session 3"));

        CLASS_GLOBAL_SESSION Single(nullptr);
        Single.Init();
        Single.CreateNewSession();
        Single.DuplicateSession();
        QCOMPARE(Single.GetSessionWidget(1)->GetSessionName(), QString("Session 1 (1)"));
        Single.CreateNewSession();
        QCOMPARE(Single.GetSessionWidget(2)->GetSessionName(), QString("Session 3"));
        // Deleting the only tile leaves none current and emits nothing.
        CLASS_GLOBAL_SESSION One(nullptr);
        One.Init();
        One.CreateNewSession();
        int Emitted = 0;
        connect(&One, &CLASS_GLOBAL_SESSION::SIGNAL_SessionToHide, this, [&Emitted]() { ++Emitted; });
        One.DeleteSession();
        QCOMPARE(One.GetCurrentSessionIndex(), -1);
        QCOMPARE(Emitted, 0);
    }

    // A tile built on its own takes its number from the constructor and shows defaults for the
    // rest, with an empty version.
    void tileDefaults()
    {
        CLASS_SESSION_WIDGET Tile(nullptr, 3);
        QCOMPARE(Tile.GetSessionName(), QString("Session 3"));
        QCOMPARE(Tile.GetMachineType(), QString("Castrel Vento+"));
        QCOMPARE(Tile.GetSessionVersion(), QString());
        QCOMPARE(Tile.GetSessionPort(), QString("3000"));
        QCOMPARE(Tile.GetLedIcon(), 2);
        // Neither 3 nor -1 changes the icon from 2, while 1 is taken.
        Tile.SetLedIcon(3);
        Tile.SetLedIcon(-1);
        QCOMPARE(Tile.GetLedIcon(), 2);
        Tile.SetLedIcon(1);
        QCOMPARE(Tile.GetLedIcon(), 1);
        Tile.SetSessionPort(10000);
        QCOMPARE(Tile.GetSessionPort(), QString("10000"));
        int Clicks = 0;
        connect(&Tile, &CLASS_SESSION_WIDGET::SIGNAL_ClickedWithMouse, this, [&Clicks]() { ++Clicks; });
        // A click with the right button counts as well, so the signal is not tied to the left one.
        QTest::mouseClick(&Tile, Qt::RightButton);
        QCOMPARE(Clicks, 1);
    }
};

DRX_TEST(TestLauncherTables)
#include "tst_launcher_tables.moc"
