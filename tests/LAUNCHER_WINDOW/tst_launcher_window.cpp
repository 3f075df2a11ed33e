// The launcher window: title, header, menus, exit, style sheet, About box,
// release messages, and screenshots kept as test artefacts.
#include "drxtest.h"
#include "launcher_fixture.h"

#include "LAUNCHER/DEVICE/DEVICE_TablesData.h"
#include "LAUNCHER/LAUNCHER_ClassLauncherBackEnd.h"
#include "LAUNCHER/LAUNCHER_QuitSignals.h"
#include "LAUNCHER/MODULES/QT_UPDATER/UPDATER_ClassAbstractUpdater.h"
#include "launcher_gui/GUI_ClassLauncherWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>

using namespace LauncherTest;

namespace
{
// A Qt message handler is a plain function pointer with no user data, so the messages it keeps
// need a variable at file scope. styleSheet() clears the list before it installs the handler and
// reads it after putting the previous one back.
QStringList Warnings;

// Debug and info messages are dropped. Nothing is passed on to the previous handler, so while this
// one is installed the messages appear only in Warnings.
void RecordWarnings(QtMsgType Type, QMessageLogContext const &, QString const &Message)
{
    if (Type == QtWarningMsg || Type == QtCriticalMsg)
        Warnings << Message;
}

// Renders the widget with its children into an image and reads one point of it. The point counts
// in image pixels, which match widget coordinates at a device pixel ratio of 1. Alpha is dropped,
// and name() then gives lower-case "#rrggbb", hence the lower-case colours the tests compare with.
QColor Pixel(QWidget *Widget, QPoint const &At)
{
    return QColor(Widget->grab().toImage().pixel(At));
}

// A screenshot kept in the build folder, replaced whole: another run of this
// test on the same build may be reading it meanwhile.
bool SaveShot(QPixmap const &Shot, QString const &Path)
{
    // The PNG is encoded in memory first. The && chain stops at the first failure, so a shot that
    // cannot be encoded leaves the file at Path untouched.
    QByteArray Png;
    QBuffer Buffer(&Png);
    return Buffer.open(QIODevice::WriteOnly) && Shot.save(&Buffer, "PNG") && WriteFileAtomically(Path, Png);
}

// The version server's answer: a JSON array with one release, 2.2.0, newer than the 2.1.2 the
// window reports. The arguments go in unescaped, so a quote or backslash in them would break the
// JSON. Both are filled in by one arg() call, so a "%2" inside Product would stay as it is.
QString ReleaseBody(QString const &Product = "Meridane Simulator", QString const &Url = "https://quorvane.example/r")
{
    return QString("[{\"Version\": \"2.2.0\", \"ProductName\": \"%1\", \"Url\": \"%2\", \"ProductId\": 1000}]")
        .arg(Product, Url);
}

// A launcher window whose update check asks the given address.
std::unique_ptr<CLASS_LAUNCHER_BACKEND> Open(Environment &Env, QString const &Url)
{
    QSettings Config(Env.Path("work/versionsconfig"), QSettings::IniFormat);
    Config.setValue("VERSION_FILE_URL", Url);
    // Config is still alive while OpenLauncher() runs, so its destructor would write too late. The
    // sync puts the address in the file before the launcher starts.
    Config.sync();
    return OpenLauncher();
}

// Reads the file through a new QSettings object; the result is empty when the key has not been
// stored.
QString LastChecked(Environment &Env)
{
    return QSettings(Env.Path("work/versionsconfig"), QSettings::IniFormat).value("LAST_VERSION_CHECKED").toString();
}
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(QUrl const &Url) { Urls.append(Url); }
};

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows of the test it is named after. Each test that opens a launcher makes its own Environment
// first, so the counts of message boxes start from zero in each.
class TestLauncherWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { MakeFakeSimulatorRun(); }

    void windowHeaderAndMenus()
    {
        Environment Env;
        auto BackEnd = Open(Env, QString());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        QCOMPARE(Window->windowTitle(), QString("Meridane Simulator v2.1.2"));
        QCOMPARE(Window->minimumSize(), QSize(1350, 900));
        // A request below the minimum size is raised to it by Qt, so the window must still measure
        // at least 1350 x 900.
        Window->resize(100, 100);
        QVERIFY(Window->width() >= 1350 && Window->height() >= 900);
        QCOMPARE(Window->Header()->height(), 48);
        // Half the header's height of 48 is 24, and 3 pixels from the right edge the bare
        // background shows.
        QCOMPARE(Pixel(Window->Header(), QPoint(Window->Header()->width() - 3, 24)).name(), QString("#08141b"));
        QCOMPARE(Window->menuWidget(), Window->Header());
        // The header takes the place of the main window's menu bar, so the real QMenuBar has to be
        // looked up among the header's children.
        auto *Bar = Window->Header()->findChild<QMenuBar *>();
        QVERIFY(Bar != nullptr);
        QStringList Menus;
        for (QAction *Action : Bar->actions())
            Menus << Action->text();
        QCOMPARE(Menus, QStringList({"&File", "&Help"}));
        auto Texts = [](QMenu *Menu) {
            QStringList Result;
            for (QAction *Action : Menu->actions())
                Result << Action->text();
            return Result;
        };
        QCOMPARE(Texts(Window->FileMenu()), QStringList({"&Import Session Files", "&Export Session Files", "E&xit"}));
        QCOMPARE(Texts(Window->HelpMenu()), QStringList({"&About Meridane Simulator", "Check for &Updates..."}));
        QVERIFY(qobject_cast<QScrollArea *>(Window->centralWidget()) != nullptr);
        // SVG support is an image plugin found at run time: if it were missing the program would
        // still build and start, only without its SVG pictures.
        QVERIFY(QImageReader::supportedImageFormats().contains("svg"));
    }

    void exitAndCloseStopTheSimulator_data()
    {
        QTest::addColumn<bool>("viaMenu");
        // 0 means no signal is raised; viaMenu then chooses between the menu entry and closing the
        // window.
        QTest::addColumn<int>("signal");
        QTest::newRow("&Exit") << true << 0;
        QTest::newRow("close button") << false << 0;
        // A logout, a kill or Ctrl-C does what closing the window does.
        QTest::newRow("SIGTERM") << false << int(SIGTERM);
        QTest::newRow("SIGHUP") << false << int(SIGHUP);
        QTest::newRow("SIGINT") << false << int(SIGINT);
    }

    void exitAndCloseStopTheSimulator()
    {
        QFETCH(bool, viaMenu);
        QFETCH(int, signal);
        Environment Env;
        // Must exist before a signal is raised: by default SIGTERM, SIGHUP and SIGINT would end
        // the test process itself.
        CLASS_QUIT_SIGNALS QuitSignals;
        QVERIFY(QuitSignals.IsValid());
        QFile::remove(DrxTest::TempDir() + "/fake.log");
        auto BackEnd = Open(Env, QString());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QTest::mouseClick(Main->CreateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Window->BackEnd()->Sessions().size() == 1; }));
        Settle();
        // A new session starts out unsaved, and Start is disabled for it, as styleSheet() checks.
        // It is therefore saved before it is started.
        Window->BackEnd()->SLOT_SaveRequest();
        Window->BackEnd()->SLOT_StartOrStop(0);
        qint64 const Pid = Window->BackEnd()->Sessions().first()->Process->processId();
        // Signal 0 delivers nothing; kill() only reports whether the process exists.
        QVERIFY(::kill(pid_t(Pid), 0) == 0);
        connect(&QuitSignals, &CLASS_QUIT_SIGNALS::SIGNAL_Quit, BackEnd.get(), &CLASS_LAUNCHER_BACKEND::Close);
        // The timer fires once RunApplication() has its event loop running, so the quit comes from
        // inside the loop as it would for a user. The lambda runs later, so it captures viaMenu
        // and signal by value.
        QTimer::singleShot(200, Window, [Window, viaMenu, signal]() {
            if (signal != 0)
                ::raise(signal);
            else if (viaMenu)
                Window->ExitAction()->trigger();
            else
                Window->close();
        });
        QCOMPARE(RunApplication(60000), 0);
        BackEnd.reset();
        // A child that has ended but has not been waited for still answers signal 0. This holds
        // only once the simulator process has both ended and been reaped.
        QVERIFY(WaitFor([&] { return ::kill(pid_t(Pid), 0) != 0; }, 5000));
    }

    void styleSheet()
    {
        QString const Sheet = CLASS_LAUNCHER_WINDOW::StyleSheetText();
        QVERIFY(!Sheet.isEmpty());
        // Every colour name of the table must have been replaced by its value; one left in the
        // text would be no valid colour to Qt. On failure the message is the name that was left.
        for (int i = 0; i < DEVICE_DATA_Colours_Count; ++i)
            QVERIFY2(!Sheet.contains(DEVICE_DATA_Colours[i].Name), DEVICE_DATA_Colours[i].Name);
        // Longer names are not eaten by their shorter prefixes.
        QVERIFY(Sheet.contains("#3D4951") && Sheet.contains("#343846"));
        // If a shorter name were replaced first inside a longer one, the rest of the longer name
        // would stay behind the colour, as the 0 after #F2F2F3 or the underscore after #0E121A.
        QVERIFY(!Sheet.contains("#F2F2F30") && !Sheet.contains("#0E121A_"));
        // Qt reads eight hex digits as #AARRGGBB, alpha first: E6 is 230 of 255, so this is white
        // at about 90 % opacity.
        QVERIFY(Sheet.contains("color: #E6FFFFFF;"));

        Environment Env;
        Warnings.clear();
        // Installed before the launcher opens, so that what Qt says while the sheet is parsed and
        // applied is caught too.
        QtMessageHandler Previous = qInstallMessageHandler(RecordWarnings);
        auto BackEnd = Open(Env, QString());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        QVERIFY(QTest::qWaitForWindowExposed(Window));
        CLASS_MAIN_WINDOW *Main = Window->MainWindow();
        QTest::mouseClick(Main->CreateButton(), Qt::LeftButton);
        QVERIFY(WaitFor([&] { return Window->BackEnd()->Sessions().size() == 1; }));
        Settle(300);
        qInstallMessageHandler(Previous);
        QCOMPARE(qApp->styleSheet(), Sheet);
        // Only messages that mention "stylesheet" or "style sheet", in any case, make the test
        // fail, but the failure prints every warning recorded.
        QVERIFY2(
            Warnings.filter(QRegularExpression("style ?sheet", QRegularExpression::CaseInsensitiveOption)).isEmpty(),
            qPrintable(Warnings.join('\n')));

        QCOMPARE(Pixel(Main, QPoint(Main->width() / 2, 3)).name(), QString("#323f48"));
        CLASS_GLOBAL_SESSION *List = Main->SessionList();
        QCOMPARE(Pixel(List, QPoint(List->width() / 2, List->height() - 5)).name(), QString("#08141b"));
        QPushButton *Save = Main->StartWindow()->SaveButton();
        QPushButton *Start = Main->StartWindow()->StartButton();
        // The session just created is unsaved, which gives one enabled and one disabled button.
        // The two pixel checks below depend on this, as they compare the enabled colour with the
        // disabled one.
        QVERIFY(Save->isEnabled() && !Start->isEnabled());
        QCOMPARE(Pixel(Save, QPoint(3, Save->height() / 2)).name(), QString("#f2711c"));
        QCOMPARE(Pixel(Start, QPoint(3, Start->height() / 2)).name(), QString("#49535b"));
        QCOMPARE(Pixel(Window, QPoint(Window->width() - 3, Window->height() - 3)).name(), QString("#323f48"));
    }

    void screenshots()
    {
        Environment Env;
        QString const Folder = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(Folder);
        {
            auto BackEnd = Open(Env, QString());
            QVERIFY(QTest::qWaitForWindowExposed(BackEnd->Window()));
            Settle(300);
            QVERIFY(SaveShot(BackEnd->Window()->grab(), Folder + "/launcher-0-sessions.png"));
            for (int i = 0; i < 3; ++i)
            {
                // Counted anew in each round, so every click waits for its own session: 0 to 1, 1
                // to 2, then 2 to 3.
                int const Before = WindowOf(BackEnd)->BackEnd()->Sessions().size();
                QTest::mouseClick(WindowOf(BackEnd)->MainWindow()->CreateButton(), Qt::LeftButton);
                QVERIFY(WaitFor([&] { return WindowOf(BackEnd)->BackEnd()->Sessions().size() == Before + 1; }));
            }
            // The window widens to show the three sessions once its layout has run.
            QTRY_VERIFY_WITH_TIMEOUT(BackEnd->Window()->width() >= 1350, 20000);
            Settle(300);
            QPixmap const Shot = BackEnd->Window()->grab();
            QVERIFY2(Shot.width() >= 1350, qPrintable(QString::number(Shot.width())));
            QVERIFY(SaveShot(Shot, Folder + "/launcher-3-sessions.png"));
        }
        // Read back from disk after the launcher is gone. A missing or unreadable file gives a
        // null image of width 0 and fails as well.
        QImage const Saved(Folder + "/launcher-3-sessions.png");
        QVERIFY2(Saved.width() >= 1350, qPrintable(QString::number(Saved.width())));
    }

    void aboutBox()
    {
        Environment Env;
        QString const Target = Env.Path("target.txt");
        WriteFile(Target, "someone else's file");
        // A mode for the owner alone, set before the first stat(). If the launcher wrote through
        // the link or changed permissions through it, the content or st_mode compared below would
        // differ.
        QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        struct stat Before = {};
        ::stat(QFile::encodeName(Target).constData(), &Before);
        // Plants a symbolic link at the very path where the launcher puts its licence copy, before
        // the launcher is opened.
        QFile::link(Target, CLASS_ABOUT_WINDOW::LicencePath());
        // The copy is in the user's own cache folder, 0700, never in the shared temporary folder.
        QCOMPARE(CLASS_ABOUT_WINDOW::LicencePath(), Env.Path("cache/lanvik/Meridane_Simulator_Licence.txt"));
        // The mask keeps the owner (0x7000), group (0x0070) and other (0x0007) bits. It leaves out
        // Qt's "user" bits (0x0700), which repeat the rights of the current user. The result must
        // be 0x7000, which is mode 0700.
        QCOMPARE(QFileInfo(Env.Path("cache/lanvik")).permissions() & QFileDevice::Permissions(0x7077),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        auto BackEnd = Open(Env, QString());
        CLASS_LAUNCHER_WINDOW *Window = WindowOf(BackEnd);
        CLASS_ABOUT_WINDOW *About = Window->AboutBox();
        // The planted link is replaced, its target keeps its content and mode.
        struct stat After = {};
        ::stat(QFile::encodeName(Target).constData(), &After);
        QCOMPARE(After.st_mode, Before.st_mode);
        QCOMPARE(ReadFile(Target), QByteArray("someone else's file"));
        QFileInfo const Copy(CLASS_ABOUT_WINDOW::LicencePath());
        QVERIFY(Copy.exists() && !Copy.isSymLink());
        QVERIFY(ReadFile(Copy.filePath()).startsWith("Meridane Simulator - licence"));
        QCOMPARE(Copy.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
        QVERIFY(About->LicenceLink()->text().contains("href=\"file://" + Copy.filePath() + "\""));

        QCOMPARE(About->windowTitle(), QString("About Meridane Simulator"));
        QVERIFY(!About->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(About->VersionCaption()->text(), QString("Version "));
        QCOMPARE(About->VersionValue()->text(), QString("2.1.2"));
        QCOMPARE(About->BuildCaption()->text(), QString("Built on "));
        // The shape of the compiler's __DATE__ and __TIME__ joined by a space. __DATE__ pads a day
        // below 10 with a space, hence the blank allowed before the digit.
        QVERIFY(QRegularExpression("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$")
                    .match(About->BuildValue()->text())
                    .hasMatch());
        QVERIFY(About->QtLabel()->text().contains(QString("Qt5 (") + QT_VERSION_STR + ") Library"));
        QPixmap const Logo = About->Logo()->pixmap(Qt::ReturnByValue);
        QVERIFY(!Logo.isNull());
        QVERIFY(Logo.width() <= 180 && Logo.height() <= 400);

        QVERIFY(!About->isVisible());
        Window->AboutAction()->trigger();
        QVERIFY(WaitFor([&] { return About->isVisible(); }, 2000));
        QTest::mouseClick(About->CloseButton(), Qt::LeftButton);
        QVERIFY(!About->isVisible());
        Window->AboutAction()->trigger();
        QVERIFY(WaitFor([&] { return About->isVisible(); }, 2000));
        // Closing only hides the box: the window hands out the same object after it has been
        // closed and shown again.
        QCOMPARE(Window->AboutBox(), About);
        About->close();
    }

    void releaseMessages()
    {
        Environment Env;
        VersionServer Server;
        Server.Body = ReleaseBody().toUtf8();
        QString const Expected = "Meridane Simulator v2.2.0 is available on Quorvane website. Please click "
                                 "<a href='https://quorvane.example/r'>here</a> for more information.";
        {
            auto BackEnd = Open(Env, Server.Url());
            // Env.Boxes is never cleared here, so each step waits for the next total: 1 for the
            // start-up check, then 2, 3 and 4 for the three manual ones.
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
            QCOMPARE(Env.Boxes.first().Text, Expected);
            QCOMPARE(Env.Boxes.first().Title, QString("Meridane Simulator"));
            QCOMPARE(Env.Boxes.first().Icon, QMessageBox::Information);
            QCOMPARE(Env.Boxes.first().Format, Qt::RichText);
        }
        // Read after the first launcher has been destroyed. This stored version is what keeps the
        // next start silent about 2.2.0.
        QCOMPARE(LastChecked(Env), QString("2.2.0"));
        {
            // The next start stays silent; a manual check shows the box again.
            auto BackEnd = Open(Env, Server.Url());
            // There is no event to wait for when nothing should happen, so the start-up check gets
            // a fixed second in which a box could appear.
            QTest::qWait(1000);
            QCOMPARE(Env.Boxes.size(), 1);
            WindowOf(BackEnd)->UpdateAction()->trigger();
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 2; }));
            QCOMPARE(Env.Boxes.last().Text, Expected);
            // Nothing newer: a manual check says so.
            Server.Body = "[]";
            WindowOf(BackEnd)->UpdateAction()->trigger();
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 3; }));
            QCOMPARE(Env.Boxes.last().Text, QString("There are currently no updates available."));
            // With the server closed the download itself fails, which must give a different
            // message from an empty list of releases.
            Server.Server.close();
            WindowOf(BackEnd)->UpdateAction()->trigger();
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 4; }));
            QCOMPARE(Env.Boxes.last().Text,
                     QString("Failed to check version, please check your connection before retrying."));
            QCOMPARE(Env.Boxes.last().Format, Qt::AutoText);
        }
        {
            // A start-up check that fails shows nothing.
            auto BackEnd = Open(Env, Server.Url());
            QTest::qWait(1000);
            QCOMPARE(Env.Boxes.size(), 4);
        }
    }

    void noUpdateAddress()
    {
        // No address configured: no check at start (no error trace), and
        // the menu entry says why it cannot check.
        TraceFolder();
        Environment Env;
        // Marks where this test begins in the error trace, which may already hold errors of
        // earlier tests. Waiting for the mark makes sure it is written before the launcher opens.
        QvTracesLevelError(QString("noUpdateAddress start"));
        QVERIFY(WaitTrace("ERROR", "noUpdateAddress start"));
        {
            auto BackEnd = Open(Env, QString());
            QVERIFY(QTest::qWaitForWindowExposed(BackEnd->Window()));
            Settle(300);
            // Once this second mark can be read, errors traced before it can be looked for as
            // well; without it a missing error might only be a late one.
            QvTracesLevelError(QString("noUpdateAddress end"));
            QVERIFY(WaitTrace("ERROR", "noUpdateAddress end"));
            // Section -1 is the text after the last start mark, so older errors do not count.
            QString const During = Traces("ERROR").section("noUpdateAddress start", -1);
            QVERIFY2(!During.contains("Download of"), qPrintable(During));
            QVERIFY(Env.Boxes.isEmpty());
            WindowOf(BackEnd)->UpdateAction()->trigger();
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
            QCOMPARE(Env.Boxes.last().Text, QString("No update address is configured."));
        }
        {
            // An address of blanks alone counts as no address.
            auto BackEnd = Open(Env, QString("  "));
            WindowOf(BackEnd)->UpdateAction()->trigger();
            QVERIFY(WaitFor([&] { return Env.Boxes.size() == 2; }));
            QCOMPARE(Env.Boxes.last().Text, QString("No update address is configured."));
        }
    }

    void releaseTextIsEscaped()
    {
        // The product name is shown as text, so its markup is escaped. In the address, & and ' are
        // escaped too, since it stands inside a single-quoted href that a bare ' would end.
        QCOMPARE(CLASS_LAUNCHER_WINDOW::ReleaseText("<b>x</b>", "2.2.0", "http://a/?q=1&r='2'"),
                 QString("&lt;b&gt;x&lt;/b&gt; v2.2.0 is available on Quorvane website. Please click "
                         "<a href='http://a/?q=1&amp;r=&#39;2&#39;'>here</a> for more information."));
        // An address with the javascript scheme gets no link and appears as plain text in the
        // sentence.
        QCOMPARE(CLASS_LAUNCHER_WINDOW::ReleaseText("P", "2.2.0", "javascript:alert(1)"),
                 QString("P v2.2.0 is available on Quorvane website. Please click javascript:alert(1) for more "
                         "information."));

        Environment Env;
        VersionServer Server;
        // The same markup once more by the whole route, from the server's answer through the
        // start-up check to the box.
        Server.Body = ReleaseBody("<b>x</b>").toUtf8();
        auto BackEnd = Open(Env, Server.Url());
        QVERIFY(WaitFor([&] { return Env.Boxes.size() == 1; }));
        QVERIFY(Env.Boxes.first().Text.startsWith("&lt;b&gt;x&lt;/b&gt; v2.2.0"));
    }
};

DRX_TEST(TestLauncherWindow)
#include "tst_launcher_window.moc"
