// Sessions through the main window: new, save, refusals, limit, duplicate,
// delete, discard, change tracking, tile colours and prepared roots.
#include "drxtest.h"
#include "launcher_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>

#include <QTime>

using namespace LauncherTest;

namespace
{
// Drives the launcher's main window and back end on a sessions root that belongs to the running
// test, then compares the tiles, the buttons, the message boxes and the folders on disk.
// Environment comes first in a test, then whatever the root should already hold, and the Launcher
// last, because it loads and tidies the root while it is built. Environment records the boxes and
// questions shown, and Answers holds the replies to the coming questions. Work the launcher does
// later, on a timer or from the event loop, is awaited with WaitFor or Settle before it is
// checked.
QString const Limit = "You have reached the maximum number of sessions!";

// The share of the tile's pixels that have the colour.
double ColourShare(QWidget *Widget, QColor const &Colour)
{
    // Colours are compared by their #rrggbb names, so a blended edge pixel of the text does not
    // count as a match.
    QImage const Image = Widget->grab().toImage();
    int Matching = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (QColor(Image.pixel(x, y)).name() == Colour.name())
                ++Matching;
    // From 0 to 1. The cast comes first, or the integer division would give 0 for any partial
    // match: 600 of 1000 pixels is 0.6.
    return double(Matching) / (Image.width() * Image.height());
}

// Sends real key presses, so the edit takes the same path as a user's typing. The text joins the
// name already there: "A" typed into "Saved" gives "SavedA".
void TypeName(CLASS_GLOBAL_SETUP *Form, QString const &Text)
{
    Form->NameField()->setFocus();
    QTest::keyClicks(Form->NameField(), Text);
    Settle();
}

// A complete session as it lies on disk, for tests that need one before the launcher starts. Its
// version is one the launcher offers, so loading it moves nothing and marks nothing as modified.
QByteArray const SavedSession = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=2\nDEVICE_CHASSIS_TYPE=0\nPORT=3000\n"
                                "NAME=Saved\n[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\nCARD_FEBE_TYPE_1=3\n";
}

class TestLauncherSessions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the test slots, which need the version files when they save a
    // session.
    void initTestCase() { MakeVersionResources(); }

    // Follows one session from an empty launcher to a saved folder, and then saves it again to
    // show that an unchanged session gives the same bytes.
    void newThenSave()
    {
        Environment Env;
        Launcher L;
        QVERIFY(!L.SaveEnabled() && !L.StartEnabled());
        L.New();
        QCOMPARE(L.Count(), 1);
        QVERIFY(L.SaveEnabled());
        QCOMPARE(L.Tile(0)->GetSessionVersion(), QString("v3.1.78"));
        // An empty Folder is the mark of a session that was never saved; the first save fills it
        // in.
        QVERIFY(L.Current()->Folder.isEmpty());
        L.Save();
        QStringList const Folders = Env.SessionFolders();
        QCOMPARE(Folders.size(), 1);
        // The name is the date and time down to the second, so two saves within a second need a
        // further distinction (see sameSecondFoldersStayDistinct).
        QVERIFY(QRegularExpression("^Meridane\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d$")
                    .match(Folders.first())
                    .hasMatch());
        QString const Folder = Env.Root() + Folders.first();
        QCOMPARE(L.Current()->Folder, Folder);
        // Besides settings.ini, a save puts the version's application files and the media into the
        // folder.
        for (char const *Entry : {"tmp", "QV_APPS/webapp-bundle/dist/server/server.app.js", "media/QV_EDID/edid.bin"})
            QVERIFY2(QFileInfo::exists(Folder + "/" + Entry), Entry);
        // The save also makes the session's folder the working directory of the whole process,
        // which is why deleting the session has to leave it again.
        QCOMPARE(QDir::currentPath(), Folder);
        // settings.ini equals the launcher's default session, key by key.
        QMap<QString, QString> const File = ReadSettings(Folder + "/settings.ini");
        QList<QStringList> const Rows = Table("launcher-settings-default.tsv");
        // The equal sizes catch a key too many in the file; the loop below catches a missing or
        // different one.
        QCOMPARE(File.size(), Rows.size());
        for (QStringList const &Row : Rows)
        {
            // Column 0 is the section and may be empty: an empty one with PORT gives "PORT", while
            // IN_1 with CARD_TYPE gives "IN_1/CARD_TYPE".
            QString const Key = Row.at(0).isEmpty() ? Row.at(1) : Row.at(0) + "/" + Row.at(1);
            // The fallback text tells an absent key from one that is present with an empty value.
            QCOMPARE(File.value(Key, "<missing>"), Row.value(3));
        }
        QVERIFY(!L.SaveEnabled() && !L.DiscardEnabled() && L.StartEnabled());
        QVERIFY(!L.Current()->Modified);
        QCOMPARE(L.Window->GetLink(), QString("http://127.0.0.1:3000"));

        // A second save keeps the folder and writes the same file.
        QByteArray const First = ReadFile(Folder + "/settings.ini");
        // The slot is called directly, since the Save button is off after the first save.
        L.BackEnd->SLOT_SaveRequest();
        QCOMPARE(Env.SessionFolders(), Folders);
        QCOMPARE(ReadFile(Folder + "/settings.ini"), First);
        QVERIFY(Env.Boxes.isEmpty());
    }

    // Entry 0 of a configuration picks the version and entry 1 the device type; the cards of the
    // input slots follow.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QList<int>>("config");
        QTest::addColumn<QString>("text");
        QTest::newRow("filler in slot 1")
            << QList<int>{0, 6, 7, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2}
            << "Your configuration is wrong! Please verify that you don't have FILLER card in the 1st or 2nd input slot";
        QTest::newRow("one empty slot") << QList<int>{0, 6, 0, 0, 8, 0, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2}
                                        << "Your configuration is wrong! Please verify your empty input slots";
        // Entry 0 is 1, the version shown as v3.0.255 in the duplicate test, so this card is
        // refused because of the version.
        QTest::newRow("IP_SDI before 3.1") << QList<int>{1, 6, 6, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2}
                                           << "IP_SDI is not supported in this version, please check your input slots.";
    }

    // A refused save has to stop before it makes a folder, and has to leave the session as unsaved
    // as it was, so that the user can correct the slots and save again.
    void refusalsWriteNothing()
    {
        QFETCH(QList<int>, config);
        QFETCH(QString, text);
        Environment Env;
        Launcher L;
        L.New();
        L.Form()->SetConfig(config);
        Settle();
        L.Save();
        // Exactly one box: a second refusal text, or a success after the refusal, would fail here.
        QCOMPARE(Env.BoxTexts(), QStringList({text}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(Env.Boxes.first().Title, QString("Meridane Simulator"));
        QVERIFY(Env.SessionFolders().isEmpty());
        QVERIFY(L.Current()->Folder.isEmpty());
        QVERIFY(L.SaveEnabled());
    }

    // New and Duplicate obey the same limit, and a request beyond it adds no session.
    void tenSessionsAtMost()
    {
        Environment Env;
        Launcher L;
        for (int i = 0; i < 10; ++i)
            L.New();
        QCOMPARE(L.Count(), 10);
        QVERIFY(Env.Boxes.isEmpty());
        L.New();
        QCOMPARE(L.Count(), 10);
        QCOMPARE(Env.BoxTexts(), QStringList({Limit}));
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Information);
        // None of the ten was ever saved, yet the box names the limit and not the missing save:
        // the limit is tested first.
        L.Click(L.Window->DuplicateButton());
        QVERIFY(WaitFor([&] { return Env.Boxes.size() == 2; }));
        QCOMPARE(L.Count(), 10);
        QCOMPARE(Env.BoxTexts(), QStringList({Limit, Limit}));
    }

    // A copy is made from a saved session only. It appears at once as a modified session and is
    // saved a moment later into a folder of its own.
    void duplicate()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Click(L.Window->DuplicateButton());
        QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
        QCOMPARE(Env.BoxTexts(), QStringList({"You should save session first!"}));
        QCOMPARE(L.Count(), 1);

        // Values other than the defaults, so that the checks below can tell a real copy from a
        // fresh session.
        L.Form()->SetConfig({1, 3, 0, 0, 0, 2, 1, 1, 0, 0, 0, -1, -1, 0, 2, 2});
        Settle();
        L.Save();
        QString const Source = L.Current()->Folder;
        QTest::mouseClick(L.Window->DuplicateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return L.Count() == 2; }));
        QCOMPARE(L.Tile(1)->GetSessionName(), QString("Session 1 (1)"));
        QCOMPARE(L.Session(1)->ChassisType, 1);
        // Has to be read before the delayed save, which clears the flag.
        QVERIFY(L.Session(1)->Modified);
        // About 100 ms later the copy is saved.
        QVERIFY(WaitFor([&] { return !L.Session(1)->Modified; }, 2000));
        QString const Copy = L.Session(1)->Folder;
        QVERIFY(Copy != Source);
        QVERIFY(QFileInfo::exists(Copy + "/settings.ini"));
        QVERIFY(!L.SaveEnabled() && !L.DiscardEnabled());
        // Version and device type come from entries 0 and 1 of the configuration set above: 1
        // gives v3.0.255, 3 gives DEVICE_TYPE=3.
        QCOMPARE(L.Tile(1)->GetSessionVersion(), QString("v3.0.255"));
        QCOMPARE(ReadSettings(Copy + "/settings.ini").value("DEVICE_TYPE"), QString("3"));
        QCOMPARE(ReadSettings(Copy + "/settings.ini").value("NAME"), QString("Session 1 (1)"));
    }

    // Covers both kinds of session, a saved one with a folder and a new one without, and both
    // answers to the question.
    void deleteRemovesTheFolder()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        L.New();
        // Kept aside, since the session that holds the path is gone once it is deleted.
        QString const Saved = L.Session(0)->Folder;
        // Each delete asks, naming the session; "No" (or Escape) deletes nothing.
        L.Select(0);
        // One answer for two clicks: the first question gets No, the second finds no answer left
        // and counts as dismissed.
        Env.Answers = {QMessageBox::No};
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return Env.Questions.size() == 1; }));
        QCOMPARE(Env.Questions.last().Text,
                 QString("Delete the session \"Session 1\"? Its folder goes with it, with every setting the device "
                         "stored there (its memory banks included). This cannot be undone."));
        QCOMPARE(Env.Questions.last().Buttons, QMessageBox::Yes | QMessageBox::No);
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return Env.Questions.size() == 2; }));
        Settle();
        QCOMPARE(L.Count(), 2);
        QVERIFY(QFileInfo::exists(Saved + "/settings.ini"));
        // The never-saved session goes without touching a folder.
        L.Select(1);
        Env.Answers = {QMessageBox::Yes};
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return L.Count() == 1; }));
        // The wording differs from the first question because there is no folder to lose.
        QCOMPARE(Env.Questions.last().Text, QString("Delete the session \"Session 2\"? It has never been saved."));
        QVERIFY(QFileInfo::exists(Saved));
        // No Select is needed: after the delete above, the remaining session is the current one.
        Env.Answers = {QMessageBox::Yes};
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return L.Count() == 0; }));
        QVERIFY(!QFileInfo::exists(Saved));
        QVERIFY(Env.SessionFolders().isEmpty());
        QVERIFY(!L.SaveEnabled() && !L.StartEnabled() && !L.DiscardEnabled());
        // The save had moved the process into the session's folder. It has to be out of it by now,
        // or it would be left in a directory that no longer exists.
        QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
    }

    // Discard brings the saved values back into the form at once, while the buttons follow only
    // when a timer has run out.
    void discardResetsTheButtonsLater()
    {
        Environment Env;
        Launcher L;
        L.New();
        // Nothing is saved yet, so there is no state to return to; the steps below show that the
        // session still works after this click.
        L.Click(L.Start()->DiscardButton());
        L.Form()->SetDescriptionText("first");
        Settle();
        L.Save();
        // The name becomes "Session 1X", so its return to "Session 1" shows below that the restore
        // has happened.
        TypeName(L.Form(), "X");
        L.Form()->SetDescriptionText("changed");
        Settle();
        QVERIFY(L.SaveEnabled() && L.DiscardEnabled() && !L.StartEnabled());
        Env.Answers = {QMessageBox::Yes};
        QTest::mouseClick(L.Start()->DiscardButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return L.Form()->GetSessionName() == "Session 1"; }));
        // Started once the restore is seen, a little after the 800 ms timer began. The bound below
        // is therefore 500 ms and not 800.
        QElapsedTimer Restored;
        Restored.start();
        QCOMPARE(L.Form()->GetDescription(), QString("first"));
        // The buttons wait for the 800 ms timer.
        QVERIFY(L.SaveEnabled());
        QVERIFY(WaitFor([&] { return !L.SaveEnabled(); }, 5000));
        QVERIFY(Restored.elapsed() > 500);
        QVERIFY(!L.DiscardEnabled() && L.StartEnabled());
        // The restore did not mark the session modified.
        QVERIFY(!L.Current()->Modified);
        // Going to another session and back sets the buttons again from the session's own state,
        // which must agree with what the timer left.
        L.New();
        L.Select(0);
        QVERIFY(!L.SaveEnabled() && L.StartEnabled());
    }

    // A loaded session's edits count from the start (none is lost to a
    // delay), and its loading marks nothing.
    void changesCountFromTheStart()
    {
        Environment Env;
        MakeSession("S1", SavedSession);
        Launcher L;
        QCOMPARE(L.Count(), 1);
        QVERIFY(L.StartEnabled() && !L.SaveEnabled());
        QVERIFY(!L.Current()->Modified);
        // Typed right after loading, with no wait in between, as this is when a delayed start of
        // the tracking would lose the edit.
        TypeName(L.Form(), "A");
        QVERIFY(L.SaveEnabled() && L.DiscardEnabled() && !L.StartEnabled());
        // Unsaved sessions are listed by the name now in the form, "Saved" plus "A", and not by
        // the name on disk.
        QCOMPARE(L.BackEnd->UnsavedSessions(), QStringList({"SavedA"}));
    }

    // One set of buttons serves all sessions, so a selection has to set them from the session
    // chosen: here one is saved and the other is new.
    void switchingShowsEachSessionsButtons()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        L.New();
        QVERIFY(L.SaveEnabled());
        L.Select(0);
        QVERIFY(!L.SaveEnabled() && !L.DiscardEnabled() && L.StartEnabled());
        // Both forms exist all the time; selecting shows one and hides the other.
        QVERIFY(L.FormOf(L.Session(0))->isVisible() && !L.FormOf(L.Session(1))->isVisible());
        L.Select(1);
        QVERIFY(L.SaveEnabled() && !L.StartEnabled());
    }

    // A form's change that arrives after another session was selected
    // counts for the form's own session.
    void lateChangeCountsForItsOwnSession()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        L.New();
        L.Save();
        L.Select(0);
        QVERIFY(!L.Session(0)->Modified && !L.Session(1)->Modified);
        // Changes the form that is out of sight while session 0 is selected.
        L.FormOf(L.Session(1))->SetDescriptionText("changed out of sight");
        QVERIFY(WaitFor([&] { return L.Session(1)->Modified; }));
        QVERIFY(!L.Session(0)->Modified);
        // The buttons still speak for the selected session, which has no changes.
        QVERIFY(!L.SaveEnabled() && !L.DiscardEnabled() && L.StartEnabled());
        L.Select(1);
        // The change was kept with session 1 and shows as soon as that session is selected.
        QVERIFY(L.SaveEnabled() && L.DiscardEnabled() && !L.StartEnabled());
    }

    // The tile made last is the selected one. Half of the pixels is enough, since the text and
    // pictures on a tile cover part of its background.
    void tileColours()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.New();
        Settle();
        QVERIFY(ColourShare(L.Tile(1), QColor("#2185D0")) > 0.5);
        QVERIFY(ColourShare(L.Tile(0), QColor("#1B272F")) > 0.5);
        L.Select(0);
        QVERIFY(ColourShare(L.Tile(0), QColor("#2185D0")) > 0.5);
        QVERIFY(ColourShare(L.Tile(1), QColor("#1B272F")) > 0.5);
    }

    // Starting tidies the root. Empty, OnlyHidden and NoSettings hold no settings.ini and are
    // removed; the hidden folder and the link stay, though neither is listed as a session.
    void preparedRoot()
    {
        Environment Env;
        QString const Root = Env.Root();
        QDir().mkpath(Root + "Empty");
        WriteFile(Root + "OnlyHidden/.keep", "x");
        WriteFile(Root + "NoSettings/file.txt", "x");
        WriteFile(Root + ".Hidden/settings.ini", SavedSession);
        WriteFile(Env.Path("outside/user.txt"), "keep me");
        // The folder behind the link has no settings.ini either. Tidying through the link would
        // delete the user's file, which is checked below.
        QFile::link(Env.Path("outside"), Root + "Linked");
        Launcher L;
        QCOMPARE(L.Count(), 0);
        QStringList const Left = Env.SessionFolders();
        QCOMPARE(Left, QStringList({".Hidden", "Linked"}));
        QCOMPARE(ReadFile(Env.Path("outside/user.txt")), QByteArray("keep me"));
        QVERIFY(!L.StartEnabled());
    }

    void emptyOrMissingRoot()
    {
        Environment Env;
        Launcher L;
        QCOMPARE(L.Count(), 0);
        QVERIFY(!L.StartEnabled() && !L.SaveEnabled());
        // Starting does not make the root: it is still missing after the launcher has loaded
        // nothing from it.
        QVERIFY(!QFileInfo::exists(Env.Root()));
    }

    // A session of a version the launcher does not offer is moved to v2.4.27: its settings and its
    // application files are both replaced, and the user is told.
    void versionFallback()
    {
        Environment Env;
        QString const Folder =
            MakeSession("Old", "[General]\nVERSION=1_0_0\nDEVICE_TYPE=6\nDEVICE_CHASSIS_TYPE=1\nNAME=Old\n");
        // A file the new version does not have. It must vanish, which shows that the old folder is
        // replaced and not merely written over.
        WriteFile(Folder + "/QV_APPS/stale.js", "stale");
        Launcher L;
        QCOMPARE(L.Count(), 1);
        // The tile and the configuration already carry the new version here, before the files on
        // disk have been moved.
        QCOMPARE(L.Session(0)->Config.value(0), 3);
        QCOMPARE(L.Tile(0)->GetSessionVersion(), QString("v2.4.27"));
        // Moved beside the window once it is up.
        QVERIFY(WaitFor([&] { return !Env.Boxes.isEmpty(); }));
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("VERSION"), QString("2_4_27"));
        QVERIFY(!QFileInfo::exists(Folder + "/QV_APPS/stale.js"));
        // The first line of the test's server file names its version, so this shows which version
        // was copied.
        QCOMPARE(ReadFile(Folder + "/QV_APPS/webapp-bundle/dist/server/server.app.js"), QByteArray("// 2_4_27\n"));
        QCOMPARE(L.Tile(0)->GetMachineType(), QString("Castrel Vento+"));
        // Nothing is rewritten without a word.
        QCOMPARE(Env.BoxTexts(),
                 QStringList({"The session \"Old\" is of version v1.0.0, which this launcher does not offer: it now "
                              "uses version v2.4.27."}));
    }

    // The section header lacks its closing bracket, so the file cannot be read as settings. Such a
    // folder is neither listed nor removed, because it may still hold a user's data.
    void unparsableSettingsBesideASession()
    {
        Environment Env;
        QString const Good = MakeSession("Good", SavedSession);
        QString const Bad = MakeSession("Bad", "[General\nVERSION=3_1_78\n");
        Launcher L;
        QCOMPARE(L.Count(), 1);
        QCOMPARE(L.List()->GetSessionCount(), 1);
        QCOMPARE(L.Session(0)->Folder, Good);
        QCOMPARE(L.Tile(0)->GetMachineType(), QString("Castrel MV2"));
        Env.Answers = {QMessageBox::Yes};
        L.Click(L.Window->DeleteButton());
        QVERIFY(WaitFor([&] { return !QFileInfo::exists(Good); }));
        // The delete went to the folder of the listed session and not to its neighbour in the
        // root.
        QVERIFY(QFileInfo::exists(Bad + "/settings.ini"));
    }

    void settingsThatCannotBeWritten()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        QString const Folder = L.Current()->Folder;
        QFile::remove(Folder + "/settings.ini");
        // A folder of that name makes the file impossible to open for writing, even for a user
        // whom file permissions do not stop.
        QDir().mkpath(Folder + "/settings.ini");
        TypeName(L.Form(), "Z");
        L.Save();
        QCOMPARE(Env.BoxTexts(), QStringList({"Failed to write the session settings file!"}));
        // After a failed write the session stays modified and Save stays on, so the edit is not
        // lost and can be tried again.
        QVERIFY(L.SaveEnabled());
        QVERIFY(L.Current()->Modified);
    }

    // The two saves follow each other directly and will mostly fall in the same second, where the
    // time alone would give one name to both.
    void sameSecondFoldersStayDistinct()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.New();
        // Saves the current session, which is the one made last; the other is selected next.
        L.BackEnd->SLOT_SaveRequest();
        L.Select(0);
        L.BackEnd->SLOT_SaveRequest();
        QCOMPARE(Env.SessionFolders().size(), 2);
        QVERIFY(L.Session(0)->Folder != L.Session(1)->Folder);
    }

    // Two windows on one home save new sessions in the same second: the one
    // whose folder name the other took meanwhile takes the next free one;
    // both are saved, and nothing is said.
    void twoWindowsSavingAtOnce()
    {
        // One Environment for both launchers: they share a sessions root as two running programs
        // would.
        Environment Env;
        Launcher A;
        Launcher B;
        A.New();
        B.New();
        // Early in a second: both names are made within it.
        QVERIFY(WaitFor([] { return QTime::currentTime().msec() < 500; }, 2000));
        bool Asked = false;
        // The status text is shown in the middle of a save, which gives the test a fixed point at
        // which to step in, without threads or a race.
        QMetaObject::Connection const Hook =
            connect(A.Window.get(), &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this, [&](QString const &Text) {
                // The flag is set before B saves, so B's save runs once even if A shows such a
                // text again.
                if (Asked || !Text.startsWith("Saving the session"))
                    return;
                // A's name is chosen, its folder not made yet: B saves first.
                Asked = true;
                B.BackEnd->SaveSession(0);
            });
        bool const Saved = A.BackEnd->SaveSession(0);
        // The hook refers to local variables of this test and must not outlive them.
        disconnect(Hook);
        QVERIFY(Asked);
        QCOMPARE(Env.BoxTexts(), QStringList());
        QVERIFY(Saved);
        QVERIFY(!A.Session(0)->Modified && !B.Session(0)->Modified);
        // B has the plain name because it made its folder first; A finds it taken and adds "_1".
        QCOMPARE(QFileInfo(A.Session(0)->Folder).fileName(), QFileInfo(B.Session(0)->Folder).fileName() + "_1");
        QCOMPARE(Env.SessionFolders().size(), 2);
        for (Launcher const *L : {&A, &B})
            QCOMPARE(ReadSettings(L->Session(0)->Folder + "/settings.ini").value("NAME"), QString("Session 1"));
    }

    // A saved session whose folder another launcher removed: its Save asks
    // before it makes a new folder (no answer: nothing is made); a folder
    // removed while the Save runs is said, and nothing of it made again.
    void removedFolderIsNotMadeAgain()
    {
        Environment Env;
        Launcher L;
        L.New();
        L.Save();
        QString const Folder = L.Current()->Folder;
        TypeName(L.Form(), "X");
        // The session's name is now "Session 1X", which the messages below must quote.
        QString const Name = L.Form()->GetSessionName();
        QVERIFY(DEVICE_Helprs_RemovePath(Folder));
        L.Save();
        // No answer is waiting, so the question counts as dismissed and the save ends without a
        // box or a folder.
        QCOMPARE(Env.Questions.size(), 1);
        QVERIFY2(Env.Questions.first().Text.startsWith(
                     QString("The session \"%1\" cannot be saved in its folder %2: it is gone").arg(Name, Folder)),
                 qPrintable(Env.Questions.first().Text));
        QVERIFY(Env.SessionFolders().isEmpty());
        QVERIFY(L.Current()->Modified);
        QVERIFY(Env.Boxes.isEmpty());

        // Put back, then removed once the Save has begun.
        WriteFile(Folder + "/settings.ini", SavedSession);
        // This time the folder exists when the save begins, so no question is asked; it vanishes
        // once the status text is shown.
        QMetaObject::Connection const Hook =
            connect(L.Window.get(), &CLASS_MAIN_WINDOW::SIGNAL_StatusShown, this, [&](QString const &Text) {
                if (Text.startsWith("Saving the session"))
                    DEVICE_Helprs_RemovePath(Folder);
            });
        L.Save();
        disconnect(Hook);
        QCOMPARE(Env.BoxTexts(),
                 QStringList({QString("The session \"%1\" could not be saved: its folder %2 was removed while it was "
                                      "saved (by another launcher?). Nothing of it was made again; save again to save "
                                      "it in a new folder.")
                                  .arg(Name, Folder)}));
        QVERIFY(Env.SessionFolders().isEmpty());
        QVERIFY(L.Current()->Modified);

        // Asked again and answered: a new folder.
        Env.Answers = {QMessageBox::Save};
        L.Save();
        // Two in all: the save that lost its folder midway showed a box and asked nothing.
        QCOMPARE(Env.Questions.size(), 2);
        QVERIFY(!L.Current()->Modified);
        QVERIFY(L.Current()->Folder != Folder);
        // The settings come from the form: the file put back above had the name "Saved", and
        // nothing of it returns.
        QCOMPARE(ReadSettings(L.Current()->Folder + "/settings.ini").value("NAME"), Name);
        QCOMPARE(Env.SessionFolders(), QStringList({QFileInfo(L.Current()->Folder).fileName()}));
    }

    // One session exists, so 0 is the one valid index. A start request for -1 or 5 has to be
    // ignored without a box, and must not touch the session that is there.
    void startAndStopWithoutSimulator()
    {
        Environment Env;
        Launcher L;
        L.New();
        // Index checks of the start request.
        L.BackEnd->SLOT_StartOrStop(-1);
        L.BackEnd->SLOT_StartOrStop(5);
        QVERIFY(L.Session(0)->Stopped);
        QVERIFY(Env.Boxes.isEmpty());
    }
};

DRX_TEST(TestLauncherSessions)
#include "tst_launcher_sessions.moc"
