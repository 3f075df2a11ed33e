// The launcher's back end without its windows: a window of the test's own
// behind the window interfaces records what the back end asks of it and
// sends the user's requests, queued, as the windows do. Sessions recalled
// from disk, new, edited, saved, started and stopped with a fake draxim,
// deleted; the ends of the simulator it did not ask for.
#include "drxtest.h"
#include "launcher_env.h"

#include "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd.h"
#include "LAUNCHER/DEVICE/DEVICE_WindowInterfaces.h"

#include <memory>

using namespace LauncherTest;

namespace
{
// Holds what the back end last set, so that a test compares plain fields. It stays copyable
// because FAKE_WINDOW::DuplicateSession makes the second tile with the copy constructor.
struct FAKE_TILE : CLASS_SESSION_TILE_IF
{
    QString Name;
    // Text, as GetSessionPort returns it, though SetSessionPort takes a number: 3100 is kept as
    // "3100". The default differs from the 3100 of SavedSession, so a recalled port cannot be
    // mistaken for the default.
    QString Port = "3000";
    QString Model;
    QString Version;
    // -1 until an icon is set; the tests expect 0 for a running session and 2 for a stopped one.
    int Led = -1;

    QString GetSessionName() const override { return Name; }
    void SetSessionName(QString const &Text) override { Name = Text; }
    QString GetSessionPort() const override { return Port; }
    void SetSessionPort(int Number) override { Port = QString::number(Number); }
    void SetMachineType(QString const &Text) override { Model = Text; }
    void SetSessionVersion(QString const &Text) override { Version = Text; }
    void SetLedIcon(int Icon) override { Led = Icon; }
};

// A setup form: its configuration, texts and port; an edit reaches the back
// end as the windows' queued signals do.
struct FAKE_FORM : CLASS_SESSION_FORM_IF
{
    // GetVersion answers with the first of these numbers. SetConfig may replace the list with one
    // of another length: value(0) gives 0 even for an empty list.
    QList<int> Config{0, 6, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 3, 2};
    QString Name;
    QString Description;
    int Port = 0;
    QString Ordering;
    QStringList Updaters;
    bool Shown = false;
    bool Enabled = true;
    // DeleteForm only raises this flag. The form itself stays in FAKE_WINDOW::Forms, so a test can
    // still read it after the session is deleted.
    bool Deleted = false;
    // Null until the back end calls ConnectChangeTracking; before that, Edit changes the text and
    // reports nothing.
    CLASS_MAIN_BACKEND *Tracking = nullptr;

    void AddUpdater(QString Text, int) override { Updaters << Text; }
    QList<int> GetConfig() const override { return Config; }
    void SetConfig(QList<int> Values) override { Config = Values; }
    QString GetSessionName() const override { return Name; }
    void SetSessionName(QString const &Text) override { Name = Text; }
    QString GetDescription() const override { return Description; }
    void SetDescriptionText(QString const &Text) override { Description = Text; }
    int GetPortValue() const override { return Port; }
    void SetPortValue(int Number) override { Port = Number; }
    int GetVersion() const override { return Config.value(0); }
    void SetOrderingNumber(QString const &Number) override { Ordering = Number; }
    void ShowForm(bool Visible) override { Shown = Visible; }
    void EnableForm(bool Editable) override { Enabled = Editable; }
    void DeleteForm() override { Deleted = true; }
    void ConnectTypeRequest(CLASS_MAIN_BACKEND *) override {}
    void ConnectChangeTracking(CLASS_MAIN_BACKEND *BackEnd) override { Tracking = BackEnd; }

    // The user edits the description.
    void Edit(QString const &Text)
    {
        // Set before the report is queued, so that the back end finds the new text when its slot
        // runs.
        Description = Text;
        // Edit returns before the back end knows of the change, so a test has to wait for
        // Modified. The back end is the context of the queued call: if it is destroyed first, Qt
        // drops the call. The form must live until the call has run.
        if (Tracking != nullptr)
            QMetaObject::invokeMethod(
                Tracking, [this] { Tracking->SLOT_ConfigModified(this); }, Qt::QueuedConnection);
    }
};

// Keeps state and does nothing with it: buttons are flags, the link and the texts are strings. The
// tests declare it before the back end, so it is destroyed after the back end that holds its
// address. The narrower return types (FAKE_TILE, FAKE_FORM) let a test use the fields without a
// cast.
class FAKE_WINDOW : public CLASS_MAIN_WINDOW_IF
{
public:
    // Owned through pointers, so that a tile given to the back end keeps its address when the
    // vector grows. Deleting a session frees its tile.
    std::vector<std::unique_ptr<FAKE_TILE>> Tiles;
    // Grows only: a deleted session's form stays here, which keeps a test's reference to it valid.
    // After a deletion the indexes of Forms and Tiles therefore no longer match.
    std::vector<std::unique_ptr<FAKE_FORM>> Forms;
    // Index into Tiles, or -1 when there is no session; GetSessionWidget turns -1 into a null
    // pointer.
    int Current = -1;
    bool StartEnabled = false;
    bool SaveEnabled = false;
    bool DiscardEnabled = false;
    bool LinkEnabled = false;
    QString StartText;
    QString Link;
    QStringList Statuses;
    CLASS_MAIN_BACKEND *BackEnd = nullptr;

    int GetCurrentSessionIndex() const override { return Current; }
    FAKE_TILE *GetCurrentSessionWidget() const override { return GetSessionWidget(Current); }
    FAKE_TILE *GetSessionWidget(int Index) const override
    {
        return Index >= 0 && Index < int(Tiles.size()) ? Tiles[size_t(Index)].get() : nullptr;
    }
    void EnableOrDisableStartButton(bool Enable) override { StartEnabled = Enable; }
    void EnableOrDisableSaveButton(bool Enable) override { SaveEnabled = Enable; }
    void EnableOrDisableDiscardButton(bool Enable) override { DiscardEnabled = Enable; }
    void EnableOrDisableLink(bool Enable) override { LinkEnabled = Enable; }
    void ChangeStartButtonText(QString const &Text) override { StartText = Text; }
    void SetNewLink(QString const &Text) override { Link = Text; }
    void ShowStatus(QString const &Text) override { Statuses << Text; }
    void CreateNewSessionWidget() override
    {
        Tiles.emplace_back(new FAKE_TILE);
        // Counted after the tile was added, so the first one is "Session 1", the name that
        // newEditSaveStartStopDelete expects in the form and in the saved settings.
        Tiles.back()->Name = QString("Session %1").arg(Tiles.size());
        Current = int(Tiles.size()) - 1;
    }
    void DeleteCurrentSession() override
    {
        // Needs a current session: Current must be an index of Tiles here.
        Tiles.erase(Tiles.begin() + Current);
        // The first tile left becomes the current one, whichever was deleted; -1 when none is
        // left.
        Current = Tiles.empty() ? -1 : 0;
    }
    void DuplicateSession(int Source) override
    {
        // The copy is made before the vector grows, as the argument is evaluated first. Source
        // must be an index of Tiles.
        Tiles.emplace_back(new FAKE_TILE(*Tiles[size_t(Source)]));
        Current = int(Tiles.size()) - 1;
    }
    void SelectSession(int Index) override { Current = Index; }
    void ShowCancel(bool Shown) override { CancelShown = Shown; }
    bool CancelShown = false;
    FAKE_FORM *CreateSetupForm(CLASS_TRV_VERSION_INFO *) override
    {
        // The window keeps the ownership; the back end gets a bare pointer and gives the form up
        // through DeleteForm.
        Forms.emplace_back(new FAKE_FORM);
        return Forms.back().get();
    }
    // Has to run before the first Request, which posts its call to this back end. The recall test
    // checks that the constructor has done it.
    void ConnectRequests(CLASS_MAIN_BACKEND *Requests) override { BackEnd = Requests; }

    // A request of the user, queued as the windows send it; done when it ran.
    void Request(std::function<void(CLASS_MAIN_BACKEND *)> Call)
    {
        // A local that the queued call writes to, which is why Request waits for the call before
        // it returns.
        bool Done = false;
        // Qt delivers calls posted to one object in the order of posting, so an edit queued
        // earlier by FAKE_FORM::Edit reaches the back end before this request.
        QMetaObject::invokeMethod(
            BackEnd,
            [this, Call, &Done] {
                Call(BackEnd);
                Done = true;
            },
            Qt::QueuedConnection);
        // The wait runs the event loop, without which the queued call would not be delivered. A
        // QVERIFY that fails in a helper leaves the helper only: the test is marked as failed, but
        // its next line still runs.
        QVERIFY(WaitFor([&] { return Done; }));
    }
};

// The name, the port and the description differ from the defaults of FAKE_TILE and FAKE_FORM, so
// finding them there shows that they were read from disk.
QByteArray const SavedSession = "[General]\nVERSION=3_1_78\nDEVICE_TYPE=2\nDEVICE_CHASSIS_TYPE=0\nPORT=3100\n"
                                "NAME=Saved\nDESCRIPTION=kept\n[IN_1]\nCARD_TYPE=2\nCARD_FEBE_TYPE_0=3\n"
                                "CARD_FEBE_TYPE_1=3\n";
} // namespace

// The tests talk to the fake simulator through three files: it logs its starts and its
// terminations in one, and takes its way of ending and its error text from the other two.
class TestLauncherCore : public QObject
{
    Q_OBJECT

    QString Log;
    // Tells the fake how to end: an exit status, "crash", or "always 1" for a reboot request at
    // each start. With no such file the simulator of newEditSaveStartStopDelete runs until it is
    // stopped.
    QString CodeFile;
    QString ErrorFile;

    int Starts() const
    {
        int Count = 0;
        // The log also holds lines such as "term ", so only those that begin with "start " are
        // counted.
        for (QByteArray const &Line : ReadFile(Log).split('\n'))
            Count += Line.startsWith("start ") ? 1 : 0;
        return Count;
    }

    // A saved session, started: its simulator ends as the code file says.
    void StartSaved(FAKE_WINDOW &Window, CLASS_MAIN_BACKEND &BackEnd)
    {
        // Created, saved and started in three requests, each finished before the next is sent: the
        // start button is enabled only once the session is saved.
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->CreateSession(); });
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_SaveRequest(); });
        QVERIFY(Window.StartEnabled);
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_StartOrStop(0); });
        // Read as soon as the request is done, with no wait between, because a simulator told to
        // end at once will soon set Stopped again.
        QVERIFY(!BackEnd.Sessions().first()->Stopped);
    }

    // The session is shown stopped, as after a Stop Session.
    static void VerifyShownStopped(FAKE_WINDOW const &Window, CLASS_MAIN_BACKEND const &BackEnd)
    {
        QVERIFY(BackEnd.Sessions().first()->Stopped);
        // Stopped and Process must agree: a session shown stopped holds on to no process.
        QVERIFY(BackEnd.Sessions().first()->Process == nullptr);
        QCOMPARE(Window.Tiles.front()->Led, 2);
        QVERIFY(Window.Forms.front()->Enabled);
        QCOMPARE(Window.StartText, QString("Start Session"));
        QVERIFY(!Window.LinkEnabled);
    }

private slots:
    void initTestCase()
    {
        TraceFolder();
        MakeVersionResources();
        MakeFakeSimulators({"3_1_78"});
        Log = DrxTest::TempDir() + "/fake-draxim-core.log";
        CodeFile = DrxTest::TempDir() + "/fake-draxim-core.code";
        ErrorFile = DrxTest::TempDir() + "/fake-draxim-core.stderr";
        // Passed through the environment, which a child process inherits from the launcher's
        // process. The paths are set once for the whole class, so init() clears the files and
        // leaves the variables alone.
        qputenv("FAKE_DRAXIM_LOG", QFile::encodeName(Log));
        qputenv("FAKE_DRAXIM_CODE", QFile::encodeName(CodeFile));
        qputenv("FAKE_DRAXIM_STDERR", QFile::encodeName(ErrorFile));
    }

    void init()
    {
        // A code file left by the test before would end the next simulator early, and an old log
        // would add to the count of Starts().
        for (QString const &File : {Log, CodeFile, ErrorFile})
            QFile::remove(File);
    }

    // The clock is set for the class, not for one back end, so it would outlast the test. That of
    // rebootRequestsSpreadOut refers to a local variable of the test. cleanup() also runs after a
    // failed test.
    void cleanup() { CLASS_MAIN_BACKEND::SetClock(nullptr); }

    void recallsTheSessionsOnDisk()
    {
        Environment Env;
        // Written before the back end exists, since its constructor is what recalls the sessions:
        // the checks below wait for nothing.
        MakeSession("Meridane2024_01_01_00_00_00", SavedSession);
        FAKE_WINDOW Window;
        CLASS_MAIN_BACKEND BackEnd(&Window, nullptr);
        QCOMPARE(Window.BackEnd, &BackEnd);
        QCOMPARE(BackEnd.Sessions().size(), 1);
        QCOMPARE(Window.Tiles.size(), size_t(1));
        FAKE_TILE const &Tile = *Window.Tiles.front();
        QCOMPARE(Tile.Name, QString("Saved"));
        QCOMPARE(Tile.Port, QString("3100"));
        // Derived from VERSION=3_1_78: a "v" in front and dots for the underscores.
        QCOMPARE(Tile.Version, QString("v3.1.78"));
        FAKE_FORM const &Form = *Window.Forms.front();
        QCOMPARE(Form.Name, QString("Saved"));
        QCOMPARE(Form.Description, QString("kept"));
        QCOMPARE(Form.Port, 3100);
        QVERIFY(!Form.Updaters.isEmpty());
        QVERIFY(!Tile.Model.isEmpty());
        // Loaded, not edited; the form's changes are tracked once its filling is over.
        QVERIFY(WaitFor([&] { return Form.Tracking == &BackEnd; }));
        // Looked at only after the tracking is on, so that a change reported by the filling itself
        // would be caught.
        QVERIFY(!BackEnd.Sessions().first()->Modified);
        QVERIFY(Window.StartEnabled && !Window.SaveEnabled && !Window.DiscardEnabled);
        QCOMPARE(Env.BoxTexts(), QStringList());
    }

    void newEditSaveStartStopDelete()
    {
        Environment Env;
        FAKE_WINDOW Window;
        CLASS_MAIN_BACKEND BackEnd(&Window, nullptr);
        QVERIFY(BackEnd.Sessions().isEmpty());

        Window.Request([](CLASS_MAIN_BACKEND *B) { B->CreateSession(); });
        QCOMPARE(BackEnd.Sessions().size(), 1);
        FAKE_FORM &Form = *Window.Forms.back();
        QCOMPARE(Form.Name, QString("Session 1"));
        QVERIFY(Window.SaveEnabled);
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_SaveRequest(); });
        // The back end picks the folder's name, so the test learns it from the disk.
        QStringList const Folders = Env.SessionFolders();
        QCOMPARE(Folders.size(), 1);
        QString const Folder = Env.Root() + Folders.first();
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("NAME"), QString("Session 1"));
        QVERIFY(Window.StartEnabled && !Window.SaveEnabled);

        // An edit of the form: modified, a new ordering number, saved again.
        Form.Edit("for the show");
        QVERIFY(WaitFor([&] { return BackEnd.Sessions().first()->Modified; }));
        // A modified session cannot be started until it is saved or its changes are discarded: the
        // simulator reads the folder, not the form.
        QVERIFY(Window.SaveEnabled && Window.DiscardEnabled && !Window.StartEnabled);
        QVERIFY(!Form.Ordering.isEmpty());
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_SaveRequest(); });
        QCOMPARE(ReadSettings(Folder + "/settings.ini").value("DESCRIPTION"), QString("for the show"));

        // Start: the simulator of the session's version on its folder; the
        // tile's light, the form and the start button follow.
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_StartOrStop(0); });
        // The line is written by another process, some time after the back end has marked the
        // session as started, hence the wait.
        QVERIFY(WaitFor([&] { return ReadFile(Log).startsWith("start "); }));
        QVERIFY(ReadFile(Log).contains("/MERIDANE_3_1_78/bin/draxim 1 " + QFile::encodeName(Folder) + "/"));
        QVERIFY(!BackEnd.Sessions().first()->Stopped);
        QCOMPARE(Window.Tiles.front()->Led, 0);
        QVERIFY(!Form.Enabled);
        QCOMPARE(Window.StartText, QString("Stop Session"));
        QVERIFY(Window.LinkEnabled);

        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_StartOrStop(0); });
        QVERIFY(BackEnd.Sessions().first()->Stopped);
        // Read without a wait: the stop request returns only after the simulator has noted its
        // termination.
        QVERIFY(ReadFile(Log).contains("term "));
        QCOMPARE(Window.Tiles.front()->Led, 2);
        QVERIFY(Form.Enabled);
        QCOMPARE(Window.StartText, QString("Start Session"));

        // Delete: the tile, the form and the folder go.
        Env.Answers = {QMessageBox::Yes};
        // The Yes prepared above answers the question that the deletion asks.
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->DeleteSession(); });
        QVERIFY(BackEnd.Sessions().isEmpty());
        QVERIFY(Window.Tiles.empty());
        // Form is still a valid reference here, as the fake window keeps deleted forms.
        QVERIFY(Form.Deleted);
        QVERIFY(Env.SessionFolders().isEmpty());
        QVERIFY(!Window.SaveEnabled && !Window.StartEnabled && !Window.DiscardEnabled);
        QCOMPARE(Env.BoxTexts(), QStringList());
    }

    // Any end but a reboot request shows the session stopped; an end with
    // another status than 0 says so in a warning box, with the last lines of
    // the simulator's standard error, as plain text.
    void simulatorEnds_data()
    {
        // code goes into the code file, standardError into the error file, and box is the whole
        // text expected in the warning box; an empty box means that none may appear.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<QString>("box");
        // 20000 lines, 268890 bytes in all: far more than a box should show, to prove that only
        // the end is kept.
        QByteArray Noise;
        for (int i = 0; i < 20000; ++i)
            Noise += "warning " + QByteArray::number(i) + "\n";
        QTest::newRow("shutdown request") << "0" << QByteArray("draxim: shutting down\n") << QString();
        // The pattern of the box: a sentence on the exit status, an empty line, then the end of
        // the standard error without its last line break.
        QTest::newRow("refused start")
            << "255" << QByteArray("QStandardPaths: a warning\ndraxim: QVP port 10500 is taken\n")
            << "The simulator stopped with exit status 255.\n\nQStandardPaths: a warning\ndraxim: QVP port 10500 is taken";
        QTest::newRow("settings not stored")
            << "4" << QByteArray("draxim: 2 settings could not be stored in /s/: No space left on device\n")
            << "The simulator stopped, but some of its settings could not be stored: they are lost.\n\n"
               "draxim: 2 settings could not be stored in /s/: No space left on device";
        // A setting in place whose sync had not answered is said as it is, never as lost.
        QByteArray const InPlace = "draxim: 1 setting may not be stored in /s/: the disk had not confirmed it (the "
                                   "stop was ended by a second signal)\n";
        // The status is 0 and there is still a box: the line on standard error is enough to cause
        // one, so the exit status alone does not decide.
        QTest::newRow("settings in place, unconfirmed")
            << "0" << QByteArray("draxim: stopping: waiting for the disk\n") + InPlace
            << "The simulator stopped, but the disk had not confirmed some of its settings: they may not be stored.\n\n"
               "draxim: stopping: waiting for the disk\n" +
                   QString::fromLatin1(InPlace).trimmed();
        QTest::newRow("settings lost and unconfirmed")
            << "4"
            << QByteArray("draxim: 2 settings could not be stored in /s/: the stop was ended by a second signal\n") +
                   InPlace
            << "The simulator stopped, but some of its settings could not be stored: they are lost. The disk had not "
               "confirmed others: they may not be stored.\n\n"
               "draxim: 2 settings could not be stored in /s/: the stop was ended by a second signal\n" +
                   QString::fromLatin1(InPlace).trimmed();
        // With nothing on standard error the box ends after its first sentence, without the empty
        // line.
        QTest::newRow("nothing said") << "3" << QByteArray() << "The simulator stopped with exit status 3.";
        QTest::newRow("crash") << "crash" << QByteArray("draxim: crash report in crash.txt\n")
                               << "The simulator stopped: it was ended by signal 11 (Segmentation fault).\n\n"
                                  "draxim: crash report in crash.txt";
        // Four lines are shown. The empty one between the noise and the last message is skipped,
        // so three warnings, 19997 to 19999, come before it.
        QTest::newRow("only its last lines")
            << "255" << Noise + "\ndraxim: the web server did not start: port 3000 is taken\n"
            << "The simulator stopped with exit status 255.\n\nwarning 19997\nwarning 19998\nwarning 19999\n"
               "draxim: the web server did not start: port 3000 is taken";
        // The tags and the "&" must come through unchanged, which the check for Qt::PlainText
        // completes; the "\r\n" at the end is dropped.
        QTest::newRow("text as written")
            << "255" << QByteArray("draxim: <b>settings.ini</b>: QVP_INT_PORT=abc & more\r\n")
            << "The simulator stopped with exit status 255.\n\ndraxim: <b>settings.ini</b>: QVP_INT_PORT=abc & more";
    }

    void simulatorEnds()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, standardError);
        QFETCH(QString, box);
        Environment Env;
        // Both files are in place before the start, as the fake may read them at once.
        WriteFile(CodeFile, code.toUtf8());
        WriteFile(ErrorFile, standardError);
        FAKE_WINDOW Window;
        CLASS_MAIN_BACKEND BackEnd(&Window, nullptr);
        StartSaved(Window, BackEnd);
        // (bounded for a loaded machine)
        QVERIFY(WaitFor([&] { return BackEnd.Sessions().first()->Stopped; }, 60000));
        VerifyShownStopped(Window, BackEnd);
        // One start only: an end that is no reboot request must not bring the simulator back.
        QCOMPARE(Starts(), 1);
        QVERIFY(BackEnd.Sessions().first()->ErrorTail.size() <= CLASS_MAIN_BACKEND::ErrorTailBytes);
        if (box.isEmpty())
        {
            QCOMPARE(Env.BoxTexts(), QStringList());
            return;
        }
        QCOMPARE(Env.BoxTexts(), QStringList{box});
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);
        QCOMPARE(Env.Boxes.first().Title, QString("Meridane Simulator"));
        QCOMPARE(Env.Boxes.first().Format, Qt::PlainText);
        // The first line of the box, the sentence on the status, is also traced as an error.
        QVERIFY(WaitTrace("ERROR", box.section('\n', 0, 0)));
    }

    // Reboot requests at once, one after the other: five are served, the
    // sixth within 10 s stops the session and says why.
    void rebootRequestsAtOnce()
    {
        Environment Env;
        // The clock stands still, so the requests all fall within the 10 s however slowly the
        // machine starts the fakes.
        CLASS_MAIN_BACKEND::SetClock([] { return qint64(1000); });
        WriteFile(CodeFile, "always 1");
        WriteFile(ErrorFile, "draxim: reboot requested\n");
        FAKE_WINDOW Window;
        CLASS_MAIN_BACKEND BackEnd(&Window, nullptr);
        StartSaved(Window, BackEnd);
        // (bounded for a loaded machine: each fake start takes 0.3 s)
        QVERIFY(WaitFor([&] { return BackEnd.Sessions().first()->Stopped; }, 120000));
        VerifyShownStopped(Window, BackEnd);
        // The user's start and five restarts make 6; the sixth request is the one refused.
        QCOMPARE(Starts(), 1 + CLASS_MAIN_BACKEND::RestartLimit);
        QCOMPARE(Env.BoxTexts(), QStringList{"The simulator asked to be restarted more than 5 times within 10 s: the "
                                             "session is stopped.\n\ndraxim: reboot requested"});
        QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Warning);

        // Started again by the user, it has its five reboots again.
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_StartOrStop(0); });
        QVERIFY(WaitFor([&] { return BackEnd.Sessions().first()->Stopped; }, 120000));
        // 12 starts in all: a start by the user clears the count of earlier reboots, otherwise the
        // second round would end after its first request.
        QCOMPARE(Starts(), 2 * (1 + CLASS_MAIN_BACKEND::RestartLimit));
        QCOMPARE(Env.Boxes.size(), 2);
    }

    // Reboot requests 2.5 s apart are all served.
    void rebootRequestsSpreadOut()
    {
        Environment Env;
        qint64 Time = 0;
        // Each reading is 2.5 s later than the one before. The sixth request thus comes at least
        // 12.5 s after the first, outside the 10 s, and the limit is not reached.
        CLASS_MAIN_BACKEND::SetClock([&Time] { return Time += 2500; });
        WriteFile(CodeFile, "always 1");
        FAKE_WINDOW Window;
        CLASS_MAIN_BACKEND BackEnd(&Window, nullptr);
        StartSaved(Window, BackEnd);
        // 15 starts, well beyond the 6 at which rebootRequestsAtOnce is stopped.
        int const Wanted = 3 * CLASS_MAIN_BACKEND::RestartLimit;
        // Also ends when the session stops, so that a wrong stop fails on the next line at once
        // instead of after two minutes.
        QVERIFY(WaitFor([&] { return Starts() >= Wanted || BackEnd.Sessions().first()->Stopped; }, 120000));
        QVERIFY(!BackEnd.Sessions().first()->Stopped);
        // Removed before the stop, so that a simulator started from now on is no longer told to
        // ask for a reboot.
        QFile::remove(CodeFile);
        Window.Request([](CLASS_MAIN_BACKEND *B) { B->SLOT_StartOrStop(0); });
        VerifyShownStopped(Window, BackEnd);
        QCOMPARE(Env.BoxTexts(), QStringList());
    }
};

DRX_TEST(TestLauncherCore)
#include "tst_launcher_core.moc"
