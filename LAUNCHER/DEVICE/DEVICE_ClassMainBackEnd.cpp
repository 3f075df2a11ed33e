#include "DEVICE_ClassMainBackEnd.h"

#include <algorithm>

#include "DEVICE_ClassTrvVersionInfo.h"
#include "DEVICE_Helpers.h"
#include "DEVICE_Tables.h"
#include "DEVICE_TablesData.h"

#include "DEVICE_SERIALIZER/SERIALIZER_ClassDeviceConfig_CommonFunctions.h"
#include "LAUNCHER/LAUNCHER_MessageBox.h"
#include "LAUNCHER/LAUNCHER_Types.h"
#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_Durability.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QKeySequence>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcutEvent>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#define BACKEND_FILE "LAUNCHER/DEVICE/DEVICE_ClassMainBackEnd"

namespace
{
int const MaxSessions = 10;
int const SaveAfterDuplicateMs = 100;
int const ButtonsAfterDiscardMs = 800;
int const StartTimeoutMs = 30000;
int const StopPollMs = 10;
// A simulator still stopping after the stop's time-out (a slow disk) is asked
// again: a second signal ends its stop at once, saying what it could not store.
int const SecondSignalMs = 3000;
// The orange light: the device runs but cannot store its settings.
int const LedOrange = 1;
QByteArray const StoreFailed = "draxim: cannot store settings in ";
QByteArray const StoredAgain = "draxim: settings stored again in ";
// A record of the store's log that could not be written: what a stop now
// would lose (a failed fold loses nothing, its records kept).
QByteArray const LogFailed = "draxim: the store's log in ";
// How a stop that lost nothing and kept settings in the store's log begins.
QString const KeptLead = "The simulator stopped; ";

int &StopTimeoutMs()
{
    static int Ms = 10000;
    return Ms;
}

// The wait cursor while the launcher waits for a simulator to stop.
class T_BUSY
{
public:
    T_BUSY()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
        {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            Set = true;
        }
    }
    ~T_BUSY()
    {
        if (Set)
            QGuiApplication::restoreOverrideCursor();
    }
    T_BUSY(T_BUSY const &) = delete;
    T_BUSY &operator=(T_BUSY const &) = delete;

private:
    bool Set = false;
};
// The simulator's status for a stop with settings it could not store.
int const SettingsLostCode = 4;
// The lines of the simulator's standard error a message shows.
int const ShownErrorLines = 4;

CLASS_MAIN_BACKEND::T_CLOCK &Clock()
{
    static CLASS_MAIN_BACKEND::T_CLOCK Instance;
    return Instance;
}

qint64 Now()
{
    if (Clock())
        return Clock()();
    static QElapsedTimer Steady;
    if (!Steady.isValid())
        Steady.start();
    return Steady.elapsed();
}

// Appends More to Tail, kept to its last ErrorTailBytes; a tail cut at the
// front starts with a whole line when it holds a line break.
void KeepTail(QByteArray &Tail, QByteArray const &More)
{
    Tail += More;
    if (Tail.size() <= CLASS_MAIN_BACKEND::ErrorTailBytes)
        return;
    Tail = Tail.right(CLASS_MAIN_BACKEND::ErrorTailBytes);
    int const Break = Tail.indexOf('\n');
    if (Break >= 0 && Break + 1 < Tail.size())
        Tail.remove(0, Break + 1);
}

// The last lines of a standard error that hold something, each once: a
// line said again (the stop's "waiting for the disk", every few seconds)
// shows where it was said last.
QString LastLines(QByteArray const &Tail)
{
    QStringList Lines;
    for (QString const &Line : QString::fromLocal8Bit(Tail).split('\n'))
    {
        QString const Text = Line.trimmed();
        // Of the stop's waiting lines, the last alone (its count changes).
        bool const Waiting = Text.startsWith("draxim: stopping: waiting for the disk");
        for (int i = Lines.size() - 1; i >= 0; --i)
            if (Lines.at(i) == Text || (Waiting && Lines.at(i).startsWith("draxim: stopping: waiting for the disk")))
                Lines.removeAt(i);
        if (!Text.isEmpty())
            Lines << Text;
    }
    return Lines.mid(qMax(0, Lines.size() - ShownErrorLines)).join('\n');
}

// State letter and parent id of Pid from /proc, false once it is gone.
bool ProcessState(qint64 Pid, char &State, qint64 &Parent)
{
    QFile Stat(QString("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return false;
    QByteArray const Line = Stat.readAll();
    // "pid (comm) S ppid ...": comm may hold spaces and parentheses.
    QList<QByteArray> const Fields = Line.mid(Line.lastIndexOf(')') + 1).simplified().split(' ');
    if (Fields.size() < 2 || Fields.at(0).isEmpty())
        return false;
    State = Fields.at(0).at(0);
    Parent = Fields.at(1).toLongLong();
    return true;
}

QList<qint64> ChildrenOf(qint64 Parent)
{
    QList<qint64> Result;
    for (QString const &Entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        bool Number = false;
        qint64 const Pid = Entry.toLongLong(&Number);
        char State = 0;
        qint64 Owner = 0;
        if (Number && ProcessState(Pid, State, Owner) && Owner == Parent && State != 'Z')
            Result.append(Pid);
    }
    return Result;
}

// The ones of Pids still there; a zombie counts as ended unless Reaped is asked.
QList<qint64> Remaining(QList<qint64> Pids, bool Reaped)
{
    for (int i = Pids.size() - 1; i >= 0; --i)
    {
        char State = 0;
        qint64 Parent = 0;
        if (!ProcessState(Pids.at(i), State, Parent) || (!Reaped && State == 'Z'))
            Pids.removeAt(i);
    }
    return Pids;
}

// While a stop holds the window: closes (the window manager's, Ctrl+Q) come
// through, the user's other input is dropped, as a box would drop it.
struct T_ONLY_CLOSES : QObject
{
    bool eventFilter(QObject *, QEvent *Event) override
    {
        switch (Event->type())
        {
        case QEvent::Shortcut:
            return static_cast<QShortcutEvent *>(Event)->key() != QKeySequence(QKeySequence::Quit);
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
};

// Signals the children of Parent that are still its own (a pid can be reused).
void SignalChildren(QList<qint64> const &Pids, qint64 Parent, int Signal)
{
    for (qint64 const Pid : Pids)
    {
        char State = 0;
        qint64 Owner = 0;
        if (ProcessState(Pid, State, Owner) && Owner == Parent)
            ::kill(pid_t(Pid), Signal);
    }
}

// The web ports a session may have (below: the system's own).
int const WebPortMin = 1024;
int const QvjIntPort = 10506;
int const QvjExtPort = 10606;
int const QvpIntPort = 10500;
int const Tk880Ports[3] = {10691, 10692, 10693};

int const LedGreen = 0;
int const LedRed = 2;

// Combo indexes the save check names.
int const CardHdmiFiber = 4;
int const CardSdvoe = 5;
int const CardIpSdi = 6;
int const CardFiller = 7;
int const CardEmptyInput = 8;
int const FillerDigit = 8;

// settings.ini card kinds of the groups the writer fills from the form.
int const KindMoc = 1;
int const KindInput = 2;
int const KindProc = 3;
int const KindOutput = 4;
int const KindFrame = 5;

QString const SettingsName = QStringLiteral("/settings.ini");
// Left out of a session's copy and archive: the traces are of its runs,
// not its settings (a copy starts its own), and the lock is its device's.
QStringList const NotCarried = {QStringLiteral("QV_TRACES"), QStringLiteral("draxim.lock")};
QString const FamilyFolder = QStringLiteral("MERIDANE_");

QString DottedVersion(QString Name)
{
    return "v" + Name.replace("_", ".");
}

// The archive file name of a session labelled Label: no folder separator,
// no dot (an import reads a name up to its first dot), no control; the
// folder's name when nothing is left.
QString ArchiveName(QString const &Label, QString const &Folder)
{
    QString Name = Label;
    for (QChar &C : Name)
        if (C == '/' || C == '\\' || C == '.' || C.category() == QChar::Other_Control)
            C = '_';
    Name = Name.trimmed();
    return Name.isEmpty() ? Folder : Name;
}

// A bit the array lacks counts as supported.
bool Supported(QBitArray const &Bits, int Bit)
{
    return Bit >= Bits.size() || Bits.testBit(Bit);
}

// A tool's steps told to Job in Phase; Job's cancel ends the tool.
DEVICE_T_STEPS JobSteps(CLASS_FILE_WORK &Job, QString const &Phase)
{
    return DEVICE_T_STEPS{[&Job, Phase](int Done, int Total) { Job.Progress(Done, Total, Phase); },
                          [&Job]() { return Job.Cancelled(); }};
}

// Why no private folder could be made in Folder: its disk's state, else that.
QString NoFolderIn(QString const &Folder)
{
    QString const Short = DEVICE_Helprs_RoomShortage(Folder, 0, 1);
    return !Short.isEmpty() ? Short : "no folder can be made in " + QDir::toNativeSeparators(Folder);
}

QString StoppingText(QString const &Name)
{
    return QString("Stopping the simulator of session \"%1\": it stores what it still holds first...").arg(Name);
}

QString EndingText(QString const &Name)
{
    return QString("The simulator of session \"%1\" did not stop within %2 s: ending it...")
        .arg(Name)
        .arg(StopTimeoutMs() / 1000.0);
}

QString KilledText()
{
    return QString("The simulator did not stop within %1 s of being asked and was ended: the settings it had not "
                   "stored are lost.")
        .arg(StopTimeoutMs() / 1000.0);
}

// Killed, and still there: the system holds it (in a write its disk does not answer, say).
QString StuckText(qint64 Pid)
{
    return QString("The simulator did not stop within %1 s of being asked and could not be ended: its process %2 is "
                   "still there, held by the system (a disk that does not answer?). It ends once the system lets it "
                   "go; the settings it had not stored may be lost.")
        .arg(StopTimeoutMs() / 1000.0)
        .arg(Pid);
}
}

CLASS_MAIN_BACKEND::CLASS_MAIN_BACKEND(CLASS_MAIN_WINDOW_IF *MainWindow, QObject *Parent)
    : QObject(Parent), Window(MainWindow), ApplicationFolder(QCoreApplication::applicationDirPath()),
      Work(new CLASS_FILE_WORK(this))
{
    connect(Work, &CLASS_FILE_WORK::SIGNAL_Progress, this, &CLASS_MAIN_BACKEND::ShowProgress);
    VersionSettings = new QSettings("versionsconfig", QSettings::IniFormat);
    ParseUpdaterConfFile();
    RecallExistingSession();
    if (!VersionSettings->contains("LAST_VERSION_CHECKED"))
        SetLastVersionChecked(LAUNCHER_VERSION);

    Window->ConnectRequests(this);
    bool Moves = false;
    for (T_SESSION *Session : SessionList)
    {
        Session->Loading = false;
        Moves = Moves || Session->Moving;
    }
    // Once the window is up: it is drawn and answers while they move.
    if (Moves)
        QTimer::singleShot(0, this, &CLASS_MAIN_BACKEND::MoveSessions);
}

CLASS_MAIN_BACKEND::~CLASS_MAIN_BACKEND()
{
    // No box while the windows go (they may be half gone): what a stop
    // leaves unsaid goes to the standard error and the trace.
    Quiet = true;
    Ending = true;
    for (int i = 0; i < SessionList.size(); ++i)
        if (!SessionList.at(i)->Stopped)
            SLOT_StopSession(i);
    while (!SessionList.isEmpty())
    {
        T_SESSION *Session = SessionList.takeLast();
        delete Session->Settings;
        delete Session;
    }
    delete VersionSettings;
    delete Versions;
}

// ---------------------------------------------------------------------------
// Version table and versionsconfig

void CLASS_MAIN_BACKEND::ParseUpdaterConfFile()
{
    QSettings List(":/CONF/updater.ini", QSettings::IniFormat);
    if (List.status() != QSettings::NoError || !QFile::exists(":/CONF/updater.ini"))
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to parse file");
        return;
    }
    QMap<int, QString> Names;
    QMap<int, QBitArray> Output;
    QMap<int, QBitArray> Input;
    QMap<int, QBitArray> Moc;
    for (QString const &Key : List.childKeys())
    {
        int const Enum = Key.toInt();
        QString const Name = List.value(Key).toString();
        Names.insert(Enum, Name);
        DEVICE_VersionCardSupport(Name, Input[Enum], Output[Enum], Moc[Enum]);
    }
    Versions = new CLASS_TRV_VERSION_INFO(Names, Output, Input, Moc);
}

QString CLASS_MAIN_BACKEND::GetLastVersionChecked() const
{
    return VersionSettings->value("LAST_VERSION_CHECKED").toString();
}

void CLASS_MAIN_BACKEND::SetLastVersionChecked(QString const &Version)
{
    VersionSettings->setValue("LAST_VERSION_CHECKED", Version);
    // Stored at once, its name too, as every settings file of the launcher.
    if (int const Error = UTILS_StoreSettings(*VersionSettings); Error != 0)
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Cannot store " + VersionSettings->fileName() + ": " +
                           QString::fromLocal8Bit(std::strerror(Error)));
}

QString CLASS_MAIN_BACKEND::GetVersionFileUrl() const
{
    return VersionSettings->value("VERSION_FILE_URL").toString();
}

QString CLASS_MAIN_BACKEND::VersionName(int VersionEnum) const
{
    return Versions == nullptr ? QString() : Versions->GetMapVersionEnumToVersionName().value(VersionEnum);
}

QString CLASS_MAIN_BACKEND::VersionResourceFolder(int VersionEnum) const
{
    return ApplicationFolder + "/" + FamilyFolder + VersionName(VersionEnum) + "/ressources/";
}

QString CLASS_MAIN_BACKEND::SimulatorPath(int VersionEnum) const
{
    return ApplicationFolder + "/" + FamilyFolder + VersionName(VersionEnum) + "/bin/draxim";
}

// ---------------------------------------------------------------------------
// Sessions on disk

CLASS_SESSION_FORM_IF *CLASS_MAIN_BACKEND::CreateForm()
{
    CLASS_SESSION_FORM_IF *Form = Window->CreateSetupForm(Versions);
    if (Versions != nullptr)
    {
        QMap<int, QString> const &Names = Versions->GetMapVersionEnumToVersionName();
        for (auto It = Names.cbegin(); It != Names.cend(); ++It)
            Form->AddUpdater(It.value(), Names.key(It.value(), 0));
    }
    Form->ConnectTypeRequest(this);
    return Form;
}

void CLASS_MAIN_BACKEND::TrackChanges(T_SESSION *Session)
{
    if (Session->Tracking)
        return;
    Session->Form->ConnectChangeTracking(this);
    Session->Tracking = true;
}

void CLASS_MAIN_BACKEND::SLOT_TypeRequested(int Row, CLASS_SESSION_FORM_IF *Form)
{
    // A queued request may arrive after another session was selected.
    int Index = CurrentSessionIndex();
    for (int i = 0; Form != nullptr && i < SessionList.size(); ++i)
        if (SessionList.at(i)->Form == Form)
            Index = i;
    if (CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index))
        Tile->SetMachineType(DEVICE_ModelNameTable.value(Row));
}

void CLASS_MAIN_BACKEND::SetCurrentLink()
{
    if (CLASS_SESSION_TILE_IF *Tile = Window->GetCurrentSessionWidget())
        Window->SetNewLink(QString("http://127.0.0.1:%1").arg(Tile->GetSessionPort().toInt()));
}

int CLASS_MAIN_BACKEND::ChassisOfRow(int Row) const
{
    return DEVICE_DeviceConfig(Row).ChassisType;
}

int CLASS_MAIN_BACKEND::CurrentSessionIndex() const
{
    int const Index = Window->GetCurrentSessionIndex();
    return Index >= 0 && Index < SessionList.size() ? Index : -1;
}

void CLASS_MAIN_BACKEND::RecallExistingSession()
{
    // What an interrupted import left goes first.
    DEVICE_Helprs_RemoveStaging(DEVICE_Helprs_SessionsRoot());
    QDir const Root(DEVICE_Helprs_SessionsRoot());
    QFileInfoList const Entries = Root.entryInfoList(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    for (QFileInfo const &Entry : Entries)
    {
        // A linked folder is not ours to load or to empty.
        if (Entry.isSymLink())
            continue;
        ParseSession(Entry.fileName());
    }
    if (SessionList.isEmpty())
        return;
    // Only the current session's form is built and shown.
    if (int const Current = CurrentSessionIndex(); Current >= 0)
        ShowOnlyForm(SessionList.at(Current));
    SetCurrentLink();
    for (int i = 0; i < SessionList.size(); ++i)
        if (CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(i))
            Tile->SetMachineType(DEVICE_ModelNameTable.value(SessionList.at(i)->Config.value(1)));
    Window->EnableOrDisableStartButton(true);
    Window->EnableOrDisableSaveButton(false);
    Window->EnableOrDisableDiscardButton(false);
}

void CLASS_MAIN_BACKEND::ParseSession(QString const &FolderName)
{
    // An empty name would make the sessions root itself the session folder.
    if (!DEVICE_Helprs_IsSessionName(FolderName))
        return;
    QString const Folder = DEVICE_Helprs_SessionsRoot() + FolderName;
    if (QFileInfo(Folder).isSymLink())
        return;
    if (QDir(Folder).isEmpty())
    {
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "The Session folder is empty");
        DEVICE_Helprs_RemovePath(Folder);
        return;
    }
    if (!QFile::exists(Folder + SettingsName))
    {
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "The configuration file is missing");
        DEVICE_Helprs_RemovePath(Folder);
        return;
    }
    // Checked before the tile and the form exist, so that a refused file
    // leaves the tile list and the session list aligned.
    auto *Settings = new QSettings(Folder + SettingsName, QSettings::IniFormat);
    if (Settings->status() != QSettings::NoError)
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to parse file");
        delete Settings;
        return;
    }

    Window->CreateNewSessionWidget();
    CLASS_SESSION_TILE_IF *Tile = Window->GetCurrentSessionWidget();
    CLASS_SESSION_FORM_IF *Form = CreateForm();
    auto *Session = new T_SESSION;
    Session->Form = Form;
    Session->Folder = Folder;
    Session->Settings = Settings;

    QStringList const Keys = Settings->childKeys();
    auto Has = [&Keys](char const *Key) { return Keys.contains(QLatin1String(Key)); };
    bool const HasChassis = Has("DEVICE_CHASSIS_TYPE");
    if (HasChassis)
        Session->ChassisType = Settings->value("DEVICE_CHASSIS_TYPE").toInt();
    if (Has("PORT"))
    {
        Tile->SetSessionPort(Settings->value("PORT").toInt());
        Form->SetPortValue(Settings->value("PORT").toInt());
    }
    if (Has("NAME"))
    {
        Tile->SetSessionName(Settings->value("NAME").toString());
        Form->SetSessionName(Settings->value("NAME").toString());
    }
    struct
    {
        char const *Key;
        int *Field;
        int Fixed;
    } const Ports[] = {{"QVJ_INT_PORT", &Session->QvjIntPort, QvjIntPort},
                       {"QVJ_EXT_PORT", &Session->QvjExtPort, QvjExtPort},
                       {"QVP_INT_PORT", &Session->QvpIntPort, QvpIntPort},
                       {"QV_TK880_1_PORT", &Session->Tk880Port1, Tk880Ports[0]},
                       {"QV_TK880_2_PORT", &Session->Tk880Port2, Tk880Ports[1]},
                       {"QV_TK880_3_PORT", &Session->Tk880Port3, Tk880Ports[2]}};
    for (auto const &Port : Ports)
        *Port.Field = Has(Port.Key) ? Settings->value(Port.Key).toInt() : Port.Fixed;
    if (Has("DESCRIPTION"))
        Form->SetDescriptionText(Settings->value("DESCRIPTION").toString());

    QList<int> Config;
    // Version: a name the table does not offer moves the session to the last version.
    QString const Version = Has("VERSION") ? Settings->value("VERSION").toString() : QString();
    QMap<int, QString> const Names =
        Versions != nullptr ? Versions->GetMapVersionEnumToVersionName() : QMap<int, QString>();
    if (!Version.isEmpty() && Names.values().contains(Version))
    {
        Config << Names.key(Version);
        Tile->SetSessionVersion(DottedVersion(Version));
    }
    else if (!Names.isEmpty())
    {
        // Moved to the newest version beside the window once it is up
        // (MoveSessions): its web application is copied, then its settings
        // name the version.
        int const Last = Names.lastKey();
        Session->Moving = true;
        Session->MovedFrom = Version;
        Config << Last;
        Tile->SetSessionVersion(DottedVersion(Names.value(Last)));
    }
    else
    {
        Config << 0;
    }

    int const Row = Has("DEVICE_TYPE")
                        ? DEVICE_ReverseLookup(DEVICE_DeviceTypeCodeMap, Settings->value("DEVICE_TYPE").toInt())
                        : DEVICE_DATA_DeviceConfigs_Count - 1;
    Config << Row;
    if (!HasChassis)
        Session->ChassisType = ChassisOfRow(Row);

    // Slot groups are matched by containment; the first match fills the slot.
    QStringList const Groups = Settings->childGroups();
    auto FirstGroup = [&Groups](QString const &Part) {
        for (QString const &Group : Groups)
            if (Group.contains(Part))
                return Group;
        return QString();
    };
    auto Code = [Settings](QString const &Group, char const *Key) {
        return Settings->value(Group + "/" + Key).toInt();
    };
    for (int n = 1; n <= 3; ++n)
    {
        QString const Group = FirstGroup(QString("IN_%1").arg(n));
        if (Group.isEmpty() || (n == 3 && Session->ChassisType == 0))
            Config << -1 << -1;
        else
            Config << DEVICE_ReverseLookup(DEVICE_InputCardCodeMap, Code(Group, "CARD_FEBE_TYPE_0"))
                   << DEVICE_ReverseLookup(DEVICE_InputCardCodeMap, Code(Group, "CARD_FEBE_TYPE_1"));
    }
    for (int n = 1; n <= 5; ++n)
    {
        QString const Group = FirstGroup(QString("OUT_%1").arg(n));
        if (Group.isEmpty() || (n == 5 && Session->ChassisType == 0))
            Config << -1;
        else
            Config << DEVICE_ReverseLookup(DEVICE_OutputCardCodeMap, Code(Group, "CARD_FEBE_TYPE_0"));
    }
    if (FirstGroup("MOC").isEmpty())
        Config << -1;
    else
        Config << (Settings->value("MOC/CARD_FEBE_TYPE_0").toInt() == DEVICE_DATA_MocCardCodes[0].Value ? 0 : 1);
    int Vpu = 0;
    int Ipu = 0;
    for (QString const &Group : Groups)
    {
        bool const Fitted = Code(Group, "CARD_TYPE") != 0;
        if (Group.contains("PROC") && Fitted)
            ++Vpu;
        if (Group.contains("FRAME") && Fitted)
            ++Ipu;
    }
    Config << Vpu << Ipu;

    Form->SetConfig(Config);
    Session->Config = Config;
    // The stored state as the form shows it: what differs from it later is
    // the user's change.
    Session->ShownConfig = Form->GetConfig();
    Session->Name = Form->GetSessionName();
    Session->Description = Form->GetDescription();
    Session->Port = Form->GetPortValue();
    SessionList.append(Session);
    TrackChanges(Session);
    // A device left by a launcher that ended without stopping it.
    if (qint64 const Holder = DEVICE_Helprs_SessionLockHolder(Folder))
        AdoptRunningDevice(SessionList.size() - 1, Holder);

    SetOrderingNumber(Session);
}

void CLASS_MAIN_BACKEND::CreateSession()
{
    if (HeldByAStop() || RefusedWhileWorking())
        return;
    if (SessionList.size() >= MaxSessions)
    {
        LAUNCHER_Information("You have reached the maximum number of sessions!");
        return;
    }
    Window->CreateNewSessionWidget();
    CLASS_SESSION_TILE_IF *Tile = Window->GetCurrentSessionWidget();
    CLASS_SESSION_FORM_IF *Form = CreateForm();
    Form->SetSessionName(Tile->GetSessionName());
    Form->SetPortValue(Tile->GetSessionPort().toInt());
    Tile->SetSessionVersion(DottedVersion(VersionName(Form->GetVersion())));
    auto *Session = new T_SESSION;
    Session->Form = Form;
    TrackChanges(Session);
    Session->Config = Form->GetConfig();
    Session->Name = Form->GetSessionName();
    Session->Description = Form->GetDescription();
    Session->Port = Form->GetPortValue();
    Session->Modified = true;
    SessionList.append(Session);
    // Before the form is first shown, which builds its label with it.
    SetOrderingNumber(Session);
    ShowOnlyForm(Session);
    Window->EnableOrDisableSaveButton(true);
    // What is typed next is the new session's name.
    Form->TakeFocus();
}

void CLASS_MAIN_BACKEND::DeleteSession()
{
    int const Index = CurrentSessionIndex();
    if (HeldByAStop() || Index < 0 || RefusedWhileWorking())
        return;
    T_SESSION *Session = SessionList.at(Index);
    QString const Name = Session->Form->GetSessionName();
    if (!Session->Stopped)
    {
        LAUNCHER_Information(QString("The session \"%1\" is running: stop it first, then delete it.").arg(Name));
        return;
    }
    QString const Question =
        Session->Folder.isEmpty()
            ? QString("Delete the session \"%1\"? It has never been saved.").arg(Name)
            : QString("Delete the session \"%1\"? Its folder goes with it, with every setting the device stored "
                      "there (its memory banks included). This cannot be undone.")
                  .arg(Name);
    if (LAUNCHER_Ask(nullptr, Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes ||
        RefusedWhileWorking())
        return;
    SLOT_StopSession(Index);
    Window->DeleteCurrentSession();
    Session->Form->DeleteForm();
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QString const Folder = Session->Folder;
    SessionList.removeAt(Index);
    delete Session->Settings;
    delete Session;
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir() && !QFileInfo(Folder).isSymLink())
    {
        // Moved out of the sessions at once, then removed beside the window:
        // what a quit leaves of it goes at the next start.
        QString const Staging = StagingFolder("delete");
        bool const Moved = !Staging.isEmpty() && QDir().rename(Folder, Staging + "/" + QDir(Folder).dirName());
        if (!Moved)
            DEVICE_Helprs_RemovePath(Staging);
        QString const Gone = Moved ? Staging : Folder;
        if (!RunWork(
                QString("Deleting the session \"%1\"").arg(Name),
                [Gone](CLASS_FILE_WORK &) { return DEVICE_Helprs_RemovePath(Gone); },
                Moved ? WORK_UNDONE : WORK_FINISHED) &&
            !Work->Cancelled())
        {
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Couldn't remove session directory at :" + Folder);
            if (QFileInfo::exists(Folder))
                LAUNCHER_Warning(QString("The folder of the deleted session could not be removed: %1").arg(Folder));
        }
    }
    if (SessionList.isEmpty())
    {
        Window->EnableOrDisableSaveButton(false);
        Window->EnableOrDisableStartButton(false);
        Window->EnableOrDisableDiscardButton(false);
    }
}

QString CLASS_MAIN_BACKEND::NewSessionFolder() const
{
    QString const Base =
        DEVICE_Helprs_SessionsRoot() + "Meridane" + QDateTime::currentDateTime().toString("yyyy_MM_dd_hh_mm_ss");
    QString Folder = Base;
    // Two sessions saved within one second get distinct folders.
    for (int n = 1; QFileInfo::exists(Folder) || QFileInfo(Folder).isSymLink(); ++n)
        Folder = Base + QString("_%1").arg(n);
    return Folder;
}

void CLASS_MAIN_BACKEND::DuplicateSession()
{
    if (HeldByAStop() || SessionList.isEmpty() || RefusedWhileWorking())
        return;
    if (SessionList.size() >= MaxSessions)
    {
        LAUNCHER_Information("You have reached the maximum number of sessions!");
        return;
    }
    int const Index = CurrentSessionIndex();
    if (Index < 0)
        return;
    T_SESSION *Source = SessionList.at(Index);
    if (Source->Folder.isEmpty())
    {
        LAUNCHER_Information("You should save session first!");
        return;
    }
    // Taken now: another tile may be chosen while the folder is copied.
    QString const SourceName = Window->GetSessionWidget(Index)->GetSessionName();
    QString const Folder = NewSessionFolder();
    QString const Staging = StagingFolder("copy");
    QString const From = Source->Folder;
    QString Made;
    DEVICE_T_COPY Options;
    Options.LeftOut = NotCarried;
    bool const Copied =
        !Staging.isEmpty() &&
        RunWork(
            QString("Copying the session \"%1\"").arg(SourceName),
            [=, &Made](CLASS_FILE_WORK &Job) {
                DEVICE_T_TREE_SIZE const Size = DEVICE_Helprs_TreeSize(From, Options.LeftOut);
                QString const Short = DEVICE_Helprs_RoomShortage(DEVICE_Helprs_SessionsRoot(), Size.Bytes, Size.Files);
                if (!Short.isEmpty())
                    Job.Fail(Short);
                bool Done =
                    Short.isEmpty() && DEVICE_CopyTree(From, Staging, Job, 0, Size.Files, Options) && !Job.Cancelled();
                Made = Done ? DEVICE_RenameToNew(Staging, Folder, Job) : QString();
                Done = !Made.isEmpty() && DEVICE_SyncPaths({}, {DEVICE_Helprs_SessionsRoot()}, &Job);
                if (!Done)
                    DEVICE_Helprs_RemovePath(Made.isEmpty() ? Staging : Made);
                return Done;
            },
            WORK_UNDONE_BY_SIGNAL, true);
    if (!Copied)
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to copy session : " + From + " : " + Work->Failure());
        if (Work->Cancelled())
            ShowStatus(QString("Copy of the session \"%1\" cancelled: nothing of it was kept.").arg(SourceName));
        else
            LAUNCHER_Warning(
                QString("The session \"%1\" could not be duplicated: %2. Nothing of a copy is left.")
                    .arg(SourceName, Staging.isEmpty() ? NoFolderIn(DEVICE_Helprs_SessionsRoot()) : Work->Failure()));
        return;
    }
    // The source is still there: Delete waits for the copy's end.
    int const At = SessionList.indexOf(Source);
    CLASS_SESSION_TILE_IF *SourceTile = Window->GetSessionWidget(At);
    // A tile chosen while the folder was copied stays chosen.
    int const Chosen = CurrentSessionIndex();
    int const SourcePort = SourceTile->GetSessionPort().toInt();
    Window->DuplicateSession(At);
    CLASS_SESSION_TILE_IF *Tile = Window->GetCurrentSessionWidget();

    auto *Copy = new T_SESSION;
    Copy->Folder = Made;
    CLASS_SESSION_FORM_IF *Form = CreateForm();
    Copy->Form = Form;
    Form->SetSessionName(Tile->GetSessionName());
    Form->SetPortValue(Tile->GetSessionPort().toInt());
    Tile->SetSessionVersion(DottedVersion(VersionName(Form->GetVersion())));
    TrackChanges(Copy);
    Copy->Stopped = true;
    QList<int> const SourceConfig = Source->Form->GetConfig();
    Copy->ChassisType = ChassisOfRow(SourceConfig.value(1));
    Tile->SetSessionPort(SourcePort);
    Form->SetPortValue(SourcePort);
    Form->SetConfig(SourceConfig);
    // Its form tells its type once shown, which it may not be yet.
    Tile->SetMachineType(DEVICE_ModelNameTable.value(SourceConfig.value(1)));
    Copy->Modified = true;
    SessionList.append(Copy);
    SetOrderingNumber(Copy);
    if (Chosen >= 0 && Chosen != At)
    {
        ShowOnlyForm(SessionList.at(Chosen));
        Window->SelectSession(Chosen);
    }
    else
    {
        ShowOnlyForm(Copy);
    }
    // The copy itself is saved, whichever tile is current then, once no
    // other file work or Stop holds the launcher.
    QTimer::singleShot(SaveAfterDuplicateMs, this, [this, Copy]() { SaveCopy(Copy); });
}

void CLASS_MAIN_BACKEND::SaveCopy(T_SESSION *Copy)
{
    int const Index = SessionList.indexOf(Copy);
    if (Index < 0)
        return;
    if (Working() || Stopping)
    {
        QTimer::singleShot(SaveAfterDuplicateMs, this, [this, Copy]() { SaveCopy(Copy); });
        return;
    }
    SaveSession(Index);
}

void CLASS_MAIN_BACKEND::MoveSessions()
{
    QMap<int, QString> const Names =
        Versions != nullptr ? Versions->GetMapVersionEnumToVersionName() : QMap<int, QString>();
    // Said once all have moved: no request comes between two moves.
    QList<QPair<QMessageBox::Icon, QString>> Said;
    // The old web applications, removed once the moves are said.
    QStringList Gone;
    for (T_SESSION *Session : QList<T_SESSION *>(SessionList))
    {
        if (!SessionList.contains(Session) || !Session->Moving || Names.isEmpty())
            continue;
        QString const Newest = Names.last();
        QString const Folder = Session->Folder;
        QString const Resources = VersionResourceFolder(Names.lastKey()) + "QV_APPS";
        QString const Away = StagingFolder("delete");
        bool const Moved = RunWork(
            QString("Moving the session \"%1\" to version %2").arg(Session->Name, DottedVersion(Newest)),
            [=](CLASS_FILE_WORK &Job) {
                // A disk without room for the new application says so, the
                // old one left in place.
                DEVICE_T_TREE_SIZE const Size = DEVICE_Helprs_TreeSize(Resources);
                if (QString const Short = DEVICE_Helprs_RoomShortage(Folder, Size.Bytes, Size.Files); !Short.isEmpty())
                {
                    Job.Fail(Short);
                    return false;
                }
                // The old web application out of the way at once, removed
                // last (what a quit leaves of it goes at the next start).
                QString const Apps = Folder + "/QV_APPS";
                QFileInfo const Old(Apps);
                if ((Old.exists() || Old.isSymLink()) && (Away.isEmpty() || !QDir().rename(Apps, Away + "/QV_APPS")) &&
                    !DEVICE_Helprs_RemovePath(Apps))
                {
                    Job.Fail(Apps + ": cannot be removed");
                    return false;
                }
                // Its settings name the new version once its application is
                // whole on the disk: until then the next start moves it again.
                return DEVICE_CopyTree(Resources, Apps, Job, 0, Size.Files) && !Job.Cancelled() &&
                       WriteSettings(Folder + SettingsName, {{"VERSION", Newest}}) &&
                       DEVICE_SyncPaths({Folder + SettingsName}, {Folder}, &Job);
            },
            WORK_UNDONE);
        if (!Away.isEmpty())
            Gone << Away;
        if (Work->Cancelled())
            return;
        Session->Moving = false;
        QString const From = Session->MovedFrom.isEmpty() ? QString("no version") : DottedVersion(Session->MovedFrom);
        if (!Moved)
        {
            Session->MoveFailure =
                Work->Failure().isEmpty() ? QString("its folder cannot be written") : Work->Failure();
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to copy the Webapp : " + Folder + " : " +
                               Session->MoveFailure);
            Said.append({QMessageBox::Warning,
                         QString("The session \"%1\" is of %2, which this launcher does not offer, and could not be "
                                 "moved to version %3: %4. It cannot be started; the launcher tries again at its next "
                                 "start.")
                             .arg(Session->Name, From == "no version" ? From : "version " + From, DottedVersion(Newest),
                                  Session->MoveFailure)});
            continue;
        }
        if (Session->Settings != nullptr)
            if (int const Error = UTILS_StoreSettings(*Session->Settings); Error != 0)
                Said.append(
                    {QMessageBox::Warning, QString("The settings of the session \"%1\" could not be stored: %2.")
                                               .arg(Session->Name, QString::fromLocal8Bit(std::strerror(Error)))});
        // The user is told of the move.
        if (!Session->MovedFrom.isEmpty())
            Said.append({QMessageBox::Information,
                         QString("The session \"%1\" is of version %2, which this launcher does not offer: it now "
                                 "uses version %3.")
                             .arg(Session->Name, From, DottedVersion(Newest))});
    }
    for (auto const &Text : Said)
        LAUNCHER_ShowBox(nullptr, Text.first, LAUNCHER_PRODUCT_NAME, Text.second);
    // What a quit leaves of them goes at the next start.
    if (!Gone.isEmpty() && !Working())
        RunWork(
            "Removing the web applications of the versions not offered",
            [Gone](CLASS_FILE_WORK &Job) {
                bool Done = true;
                for (QString const &Folder : Gone)
                    Done = !Job.Cancelled() && DEVICE_Helprs_RemovePath(Folder) && Done;
                return Done;
            },
            WORK_UNDONE);
}

// ---------------------------------------------------------------------------
// Selection, save and discard

void CLASS_MAIN_BACKEND::HideSetupWidget(int Index, bool Hide)
{
    if (SessionList.isEmpty())
        return;
    if (Hide)
    {
        if (Index >= 0 && Index < SessionList.size())
            SessionList.at(Index)->Form->ShowForm(false);
    }
    int const Current = Window->GetCurrentSessionIndex();
    if (Current < 0 || Current >= SessionList.size())
        return;
    T_SESSION *Session = SessionList.at(Current);
    if (!Hide)
        Session->Form->ShowForm(true);
    Window->ChangeStartButtonText(Session->Stopped ? "Start Session" : "Stop Session");
    Window->EnableOrDisableLink(!Session->Stopped);
    SetCurrentLink();
    bool const Editing = Session->Modified && !Session->Loading;
    Window->EnableOrDisableSaveButton(Editing);
    Window->EnableOrDisableDiscardButton(Editing);
    Window->EnableOrDisableStartButton(!Editing);
}

QString CLASS_MAIN_BACKEND::CheckConfiguration(QList<int> const &Config, QBitArray const &Input,
                                               QBitArray const &Output, int ChassisType)
{
    struct
    {
        int Card;
        char const *Text;
    } const PlugRules[] = {
        {CardHdmiFiber, "Hdmi Fiber is not supported in this version, please check your input and output slots."},
        {CardSdvoe, "SDVoE is not supported in this version, please check your input and output slots."},
        {CardIpSdi, "IP_SDI is not supported in this version, please check your input slots."}};

    for (int Pair = 1; Pair <= 3; ++Pair)
    {
        int const A = Config.value(2 * Pair, -1);
        int const B = Config.value(2 * Pair + 1, -1);
        if (!(Pair == 3 && ChassisType == 0))
            for (auto const &Rule : PlugRules)
                if (!Supported(Input, Rule.Card) && (A == Rule.Card || B == Rule.Card))
                    return Rule.Text;
        if ((A == CardEmptyInput) != (B == CardEmptyInput))
            return "Your configuration is wrong! Please verify your empty input slots";
        if (Pair == 1 && (A == CardFiller || B == CardFiller))
            return "Your configuration is wrong! Please verify that you don't have FILLER card in the 1st or 2nd "
                   "input slot";
    }
    for (int r = 0; r < 2; ++r)
    {
        if (Supported(Output, PlugRules[r].Card))
            continue;
        for (int Position = 8; Position <= 12; ++Position)
            if (Config.value(Position, -1) == PlugRules[r].Card)
                return PlugRules[r].Text;
    }
    return QString();
}

void CLASS_MAIN_BACKEND::SLOT_SaveRequest()
{
    int const Index = CurrentSessionIndex();
    if (Index >= 0 && !HeldByAStop())
        SaveSession(Index);
}

QString CLASS_MAIN_BACKEND::CheckWebPort(int Port) const
{
    if (Port < 1 || Port > 65535)
        return QString("The web port %1 is not a port: choose one from %2 to 65535.").arg(Port).arg(WebPortMin);
    if (Port < WebPortMin)
        return QString("The web port %1 is a system port: choose one from %2 to 65535.").arg(Port).arg(WebPortMin);
    struct
    {
        int Port;
        char const *Name;
    } const Fixed[] = {{QvpIntPort, "QVP"},
                       {QvjIntPort, "internal QVJ"},
                       {QvjExtPort, "external QVJ"},
                       {Tk880Ports[0], "first TK880"},
                       {Tk880Ports[1], "second TK880"},
                       {Tk880Ports[2], "third TK880"}};
    for (auto const &Other : Fixed)
        if (Port == Other.Port)
            return QString("The web port %1 is the device's %2 port: choose another one.").arg(Port).arg(Other.Name);
    return QString();
}

bool CLASS_MAIN_BACKEND::SaveSession(int Index)
{
    if (Index < 0 || Index >= SessionList.size() || RefusedWhileWorking())
        return false;
    T_SESSION *Session = SessionList.at(Index);
    CLASS_SESSION_FORM_IF *Form = Session->Form;
    QList<int> const Config = Form->GetConfig();
    int const Version = Form->GetVersion();
    // A session never saved has the chassis of its device type.
    int const Chassis = Session->Folder.isEmpty() ? ChassisOfRow(Config.value(1)) : Session->ChassisType;
    QString const Refusal =
        CheckConfiguration(Config, Versions != nullptr ? Versions->GetVersionInputPlugSupport(Version) : QBitArray(),
                           Versions != nullptr ? Versions->GetVersionOutputPlugSupport(Version) : QBitArray(), Chassis);
    QString const Refused = Refusal.isEmpty() ? CheckWebPort(Form->GetPortValue()) : Refusal;
    if (!Refused.isEmpty())
    {
        LAUNCHER_Warning(Refused);
        return false;
    }

    // A folder removed behind the launcher (another launcher on the same
    // home deleted it) is not made again unasked.
    bool New = Session->Folder.isEmpty();
    QFileInfo const Stored(Session->Folder);
    if (!New && (!Stored.isDir() || Stored.isSymLink()))
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "The session folder is gone : " + Session->Folder);
        if (LAUNCHER_Ask(nullptr,
                         QString("The session \"%1\" cannot be saved in its folder %2: it is gone (removed or moved, "
                                 "by another launcher?). Save the session in a new folder? What the device had "
                                 "stored in the old one is not in it.")
                             .arg(Form->GetSessionName(), Session->Folder),
                         QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Save)
            return false;
        New = true;
    }
    CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index);
    Tile->SetSessionName(Form->GetSessionName());
    Tile->SetSessionPort(Form->GetPortValue());
    Tile->SetSessionVersion(DottedVersion(VersionName(Form->GetVersion())));
    // A new session is made whole in a private folder, then named: a quit
    // or a failure on the way leaves no part of it.
    QString const Folder = New ? NewSessionFolder() : Session->Folder;
    QString const Staging = New ? StagingFolder("copy") : QString();
    if (New && Staging.isEmpty())
    {
        LAUNCHER_Warning(QString("The session could not be saved: %1.").arg(NoFolderIn(DEVICE_Helprs_SessionsRoot())));
        return false;
    }
    QString const Into = New ? Staging : Folder;
    QString const Resources = VersionResourceFolder(Config.value(0));
    QList<QPair<QString, QVariant>> const Values = SettingsValues(Index);
    QString const Name = Form->GetSessionName();
    QString const Description = Form->GetDescription();
    int const Port = Form->GetPortValue();
    // Its form waits for the save's end; another request is refused meanwhile,
    // and Save and Discard are not offered.
    Form->EnableForm(false);
    bool const Shown = Index == CurrentSessionIndex();
    if (Shown)
    {
        Window->EnableOrDisableSaveButton(false);
        Window->EnableOrDisableDiscardButton(false);
    }
    bool SettingsWritten = true;
    QString Made;
    // An existing folder is written into as it is: never made again.
    DEVICE_T_COPY Options;
    Options.MakeTarget = New;
    bool const Done = RunWork(
        QString("Saving the session \"%1\"").arg(Name),
        [=, &SettingsWritten, &Made](CLASS_FILE_WORK &Job) {
            if (!New && !DEVICE_Helprs_RemovePath(Folder + "/QV_APPS/"))
                QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Couldn't remove Webapp directory");
            // A disk without room for the resources copied says so first.
            DEVICE_T_TREE_SIZE const Size = DEVICE_Helprs_TreeSize(Resources);
            QString const Short =
                DEVICE_Helprs_RoomShortage(New ? DEVICE_Helprs_SessionsRoot() : Folder, Size.Bytes, Size.Files);
            if (!Short.isEmpty())
                Job.Fail(Short);
            bool Done = Short.isEmpty() && DEVICE_CopyTree(Resources, Into, Job, 0, Size.Files, Options);
            if (Done && ::mkdir(QFile::encodeName(Into + "/tmp").constData(), 0777) != 0 && errno != EEXIST)
                Job.Fail(Into + "/tmp: " + QString::fromLocal8Bit(std::strerror(errno)));
            Done = Done && QFileInfo(Into + "/tmp").isDir();
            SettingsWritten = !Done || WriteSettings(Into + SettingsName, Values);
            Done = Done && SettingsWritten && DEVICE_SyncPaths({}, {Into}, &Job);
            if (Done && New)
            {
                // Its name given last (the next free one: another launcher
                // may have taken it meanwhile), then made durable.
                Made = Job.Cancelled() ? QString() : DEVICE_RenameToNew(Staging, Folder, Job);
                Done = !Made.isEmpty() && DEVICE_SyncPaths({}, {DEVICE_Helprs_SessionsRoot()}, &Job);
            }
            if (!Done && New)
                DEVICE_Helprs_RemovePath(Made.isEmpty() ? Staging : Made);
            return Done;
        },
        New ? WORK_UNDONE_BY_SIGNAL : WORK_FINISHED);
    Form->EnableForm(Session->Stopped);
    if (!Done && Shown && Index == CurrentSessionIndex())
    {
        Window->EnableOrDisableSaveButton(true);
        Window->EnableOrDisableDiscardButton(!Session->Folder.isEmpty());
    }
    if (!Done)
    {
        if (Work->Cancelled())
        {
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Save cancelled by the launcher's end : " + Name);
            return false;
        }
        // The session stays modified: a folder without settings.ini would be
        // removed at the next start.
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to save the session in " + Folder + " : " +
                           Work->Failure());
        QFileInfo const After(Folder);
        LAUNCHER_Warning(
            !New && (!After.isDir() || After.isSymLink())
                ? QString("The session \"%1\" could not be saved: its folder %2 was removed while it was saved (by "
                          "another launcher?). Nothing of it was made again; save again to save it in a new folder.")
                      .arg(Name, Folder)
            : !SettingsWritten
                ? QString("Failed to write the session settings file!")
                : QString("The session \"%1\" could not be saved in %2: %3.")
                      .arg(Name, Folder,
                           Work->Failure().isEmpty() ? QString("the reason is not known") : Work->Failure()));
        return false;
    }
    QString const Saved = New ? Made : Folder;
    Session->Folder = Saved;
    delete Session->Settings;
    Session->Settings = new QSettings(Saved + SettingsName, QSettings::IniFormat);
    QDir::setCurrent(Saved);
    Session->Config = Config;
    Session->ShownConfig = Config;
    Session->Name = Name;
    Session->Description = Description;
    Session->Port = Port;
    Session->Modified = Unsaved(Session);
    if (Index == CurrentSessionIndex())
    {
        Window->EnableOrDisableStartButton(!Session->Modified);
        Window->EnableOrDisableSaveButton(Session->Modified);
        Window->EnableOrDisableDiscardButton(Session->Modified);
        SetCurrentLink();
    }
    return true;
}

QStringList CLASS_MAIN_BACKEND::UnsavedSessions() const
{
    QStringList Names;
    for (T_SESSION const *Session : SessionList)
        if (Unsaved(Session))
            Names << Session->Form->GetSessionName();
    return Names;
}

void CLASS_MAIN_BACKEND::TraceUnsavedAtQuit() const
{
    QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Quit by a signal; not saved : " + UnsavedSessions().join(", "));
}

bool CLASS_MAIN_BACKEND::SaveAll()
{
    for (int i = 0; i < SessionList.size(); ++i)
        if (Unsaved(SessionList.at(i)) && !SaveSession(i))
            return false;
    return true;
}


void CLASS_MAIN_BACKEND::SLOT_DiscardRequest()
{
    int const Index = CurrentSessionIndex();
    if (HeldByAStop() || Index < 0 || RefusedWhileWorking())
        return;
    T_SESSION *Session = SessionList.at(Index);
    if (Session->Folder.isEmpty())
        return;
    // The edits go for good: a press by mistake (a Space on the wrong
    // button) keeps them.
    if (Session->Modified &&
        (LAUNCHER_Ask(nullptr,
                      QString("Discard the changes to the session \"%1\"? It goes back to what was last saved; "
                              "the changes are lost.")
                          .arg(Session->Name),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes ||
         RefusedWhileWorking() || !SessionList.contains(Session)))
        return;
    if (Session->Config.isEmpty())
        Session->Config = Session->Form->GetConfig();
    // The restore reports its changes as edits; they do not count.
    Session->Loading = true;
    Session->Form->SetSessionName(Session->Name);
    Session->Form->SetPortValue(Session->Port);
    Session->Form->SetDescriptionText(Session->Description);
    Session->Form->SetConfig(Session->Config);
    Session->ShownConfig = Session->Form->GetConfig();
    Session->Modified = false;
    QTimer::singleShot(ButtonsAfterDiscardMs, this, [this, Session]() {
        if (SessionList.contains(Session))
            Session->Loading = false;
        Window->EnableOrDisableStartButton(true);
        Window->EnableOrDisableSaveButton(false);
        Window->EnableOrDisableDiscardButton(false);
    });
}

void CLASS_MAIN_BACKEND::SLOT_ConfigModified(CLASS_SESSION_FORM_IF *Form)
{
    // The change belongs to the session whose form sent it: a queued change
    // of a form may arrive after another session was selected.
    int const Current = CurrentSessionIndex();
    T_SESSION *Session = Current >= 0 ? SessionList.at(Current) : nullptr;
    if (Form != nullptr)
    {
        auto const Owner = std::find_if(SessionList.cbegin(), SessionList.cend(),
                                        [Form](T_SESSION const *S) { return S->Form == Form; });
        Session = Owner != SessionList.cend() ? *Owner : nullptr;
    }
    if (Session == nullptr)
        return;
    // A change signal is a hint: what counts is whether the form now
    // differs from what is stored. A restore under way (Loading) waits for
    // its own end to set the buttons.
    Session->Modified = Unsaved(Session);
    SetOrderingNumber(Session);
    if (Session->Loading || Current < 0 || SessionList.at(Current) != Session)
        return;
    Window->EnableOrDisableStartButton(!Session->Modified);
    Window->EnableOrDisableDiscardButton(Session->Modified);
    Window->EnableOrDisableSaveButton(Session->Modified);
}

bool CLASS_MAIN_BACKEND::Unsaved(T_SESSION const *Session) const
{
    CLASS_SESSION_FORM_IF const *Form = Session->Form;
    return Session->Folder.isEmpty() || Form->GetConfig() != Session->ShownConfig ||
           Form->GetSessionName() != Session->Name || Form->GetDescription() != Session->Description ||
           Form->GetPortValue() != Session->Port;
}

void CLASS_MAIN_BACKEND::ShowOnlyForm(T_SESSION const *Shown)
{
    for (T_SESSION const *Session : SessionList)
        if (Session != Shown)
            Session->Form->ShowForm(false);
    Shown->Form->ShowForm(true);
}

// ---------------------------------------------------------------------------
// settings.ini and the ordering number

void CLASS_MAIN_BACKEND::GeneratePortsForSession(int Index)
{
    T_SESSION *Session = SessionList.value(Index);
    if (Session == nullptr)
        return;
    Session->QvjExtPort = QvjExtPort;
    Session->QvjIntPort = QvjIntPort;
    Session->QvpIntPort = QvpIntPort;
    Session->Tk880Port1 = Tk880Ports[0];
    Session->Tk880Port2 = Tk880Ports[1];
    Session->Tk880Port3 = Tk880Ports[2];
}

bool CLASS_MAIN_BACKEND::CreateSessionSettingsFile(int Index)
{
    T_SESSION *Session = SessionList.value(Index);
    if (Session == nullptr)
        return false;
    bool const Written = WriteSettings(Session->Folder + SettingsName, SettingsValues(Index));
    delete Session->Settings;
    Session->Settings = new QSettings(Session->Folder + SettingsName, QSettings::IniFormat);
    return Written;
}

bool CLASS_MAIN_BACKEND::WriteSettings(QString const &Path, QList<QPair<QString, QVariant>> const &Values)
{
    QSettings File(Path, QSettings::IniFormat);
    for (auto const &Value : Values)
        File.setValue(Value.first, Value.second);
    int const Error = UTILS_StoreSettings(File);
    if (Error != 0)
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Cannot store " + Path + ": " +
                           QString::fromLocal8Bit(std::strerror(Error)));
    return Error == 0;
}

QList<QPair<QString, QVariant>> CLASS_MAIN_BACKEND::SettingsValues(int Index)
{
    T_SESSION *Session = SessionList.value(Index);
    QList<QPair<QString, QVariant>> Values;
    if (Session == nullptr)
        return Values;
    struct T_FILE
    {
        QList<QPair<QString, QVariant>> &Values;
        QString Group;
        void setValue(QString const &Key, QVariant const &Value)
        {
            Values.append({Group.isEmpty() ? Key : Group + "/" + Key, Value});
        }
        void beginGroup(QString const &Name) { Group = Name; }
        void endGroup() { Group.clear(); }
    } File{Values, QString()};
    QList<int> const Config = Session->Form->GetConfig();
    CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index);

    int const Row = Config.value(1);
    bool const FourInputs = Row == 0 || Row == 1 || Row == 2 || Row == 5;
    Session->ChassisType = DEVICE_ChassisTypeMap.value(FourInputs ? "CHASSIS_TYPE_4U" : "CHASSIS_TYPE_5U");
    File.setValue("DEVICE_CHASSIS_TYPE", Session->ChassisType);
    File.setValue("DEVICE_TYPE", DEVICE_DeviceTypeCodeMap.value(Row));
    File.setValue("PORT", Tile != nullptr ? Tile->GetSessionPort() : QString::number(Session->Port));
    File.setValue("VERSION", VersionName(Config.value(0)));
    File.setValue("NAME", Tile != nullptr ? Tile->GetSessionName() : Session->Name);
    GeneratePortsForSession(Index);
    File.setValue("QVJ_INT_PORT", Session->QvjIntPort);
    File.setValue("QVJ_EXT_PORT", Session->QvjExtPort);
    File.setValue("QVP_INT_PORT", Session->QvpIntPort);
    File.setValue("QV_TK880_1_PORT", Session->Tk880Port1);
    File.setValue("QV_TK880_2_PORT", Session->Tk880Port2);
    File.setValue("QV_TK880_3_PORT", Session->Tk880Port3);
    File.setValue("DESCRIPTION", Session->Form->GetDescription());

    QMap<int, int> Ordinal;
    for (int g = 0; g < DEVICE_DATA_SettingsGroups_Count; ++g)
    {
        DEVICE_T_SETTINGS_GROUP const &Group = DEVICE_DATA_SettingsGroups[g];
        int const n = ++Ordinal[Group.CardType];
        int Values[3] = {Group.CardType, 0, 0};
        switch (Group.CardType)
        {
        case KindMoc:
            Values[1] = DEVICE_DATA_MocCardCodes[Config.value(13) != 0 ? 1 : 0].Value;
            Values[2] = DEVICE_DATA_MocSecondCode;
            break;
        case KindInput:
        {
            int const First = DEVICE_InputCardCodeMap.value(Config.value(2 * n, -1));
            if (n <= 3 && First != 0 && (n <= 2 || Session->ChassisType != 0))
            {
                Values[1] = First;
                Values[2] = DEVICE_InputCardCodeMap.value(Config.value(2 * n + 1, -1));
            }
            else
            {
                Values[0] = 0;
            }
            break;
        }
        case KindOutput:
        {
            int const Card = DEVICE_OutputCardCodeMap.value(Config.value(n + 7, -1));
            if (n <= 5 && Card != 0)
                Values[1] = Card;
            else
                Values[0] = 0;
            break;
        }
        case KindProc:
            Values[0] = n <= Config.value(14) ? KindProc : 0;
            break;
        case KindFrame:
            Values[0] = n <= Config.value(15) ? KindFrame : 0;
            break;
        default:
            break;
        }
        File.beginGroup(DEVICE_SlotNameTable.value(Group.Slot));
        File.setValue("CARD_TYPE", Values[0]);
        File.setValue("CARD_FEBE_TYPE_0", Values[1]);
        File.setValue("CARD_FEBE_TYPE_1", Values[2]);
        File.endGroup();
    }
    return Values;
}

QString CLASS_MAIN_BACKEND::GenerateOrderingNumber() const
{
    int const Index = CurrentSessionIndex();
    return Index < 0 ? QString() : OrderingNumber(SessionList.at(Index)->Form->GetConfig());
}

void CLASS_MAIN_BACKEND::SetOrderingNumber(T_SESSION const *Session)
{
    Session->Form->SetOrderingNumber(OrderingNumber(Session->Form->GetConfig()));
}

QString CLASS_MAIN_BACKEND::OrderingNumber(QList<int> const &Config)
{
    DEVICE_T_ORDERING_MODEL const *Model = nullptr;
    for (int i = 0; i < DEVICE_DATA_OrderingModels_Count; ++i)
        if (DEVICE_DATA_OrderingModels[i].Row == Config.value(1))
            Model = &DEVICE_DATA_OrderingModels[i];
    if (Model == nullptr)
        return QString();

    bool Invalid = false;
    QString Inputs;
    for (int k = 1; k <= Model->InputCards; ++k)
    {
        int const A = DEVICE_InputOrderingDigitMap.value(Config.value(2 * k, -1));
        int const B = DEVICE_InputOrderingDigitMap.value(Config.value(2 * k + 1, -1));
        if ((A == 0) != (B == 0))
            Invalid = true;
        if (k == 1 && (A == FillerDigit || B == FillerDigit))
            Invalid = true;
        for (int Digit : {A, B})
            Inputs += Digit == FillerDigit ? QString("x") : QString::number(Digit);
    }
    QString Outputs;
    for (int Position = 8; Position < 8 + Model->OutputSlots; ++Position)
        Outputs += QString::number(DEVICE_OutputOrderingDigitMap.value(Config.value(Position, -1)));
    QString const Units = QString::number(Config.value(14)) + QString::number(Config.isEmpty() ? 0 : Config.last());
    if (Invalid)
        return "Invalid Configuration";
    QString Number = QString::fromLatin1(Model->Prefix) + Inputs + "-" + Outputs + "-" + Units;
    if (Config.value(13) == 1)
        Number += "-2";
    return Number;
}

// ---------------------------------------------------------------------------
// Simulator processes

void CLASS_MAIN_BACKEND::SLOT_StartOrStop(int Index)
{
    if (HeldByAStop() || Index < 0 || Index >= SessionList.size())
        return;
    CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index);
    T_SESSION *Session = SessionList.at(Index);
    bool const IsCurrent = Tile != nullptr && Tile == Window->GetCurrentSessionWidget();
    if (Session->Stopped)
    {
        if (RefusedWhileWorking())
            return;
        for (T_SESSION const *Other : SessionList)
        {
            if (!Other->Stopped)
            {
                LAUNCHER_Warning("One session is already running!");
                return;
            }
        }
        if (!SLOT_StartSession(Index))
            return;
        Session->Stopped = false;
        if (Tile != nullptr)
            Tile->SetLedIcon(LedGreen);
        Session->Form->EnableForm(false);
        if (IsCurrent)
        {
            Window->EnableOrDisableLink(true);
            Window->ChangeStartButtonText("Stop Session");
        }
    }
    else
    {
        bool const Nested = Stopping;
        Stopping = true;
        QString const Why = StopProcess(Index);
        Session->Stopped = true;
        if (Tile != nullptr)
            Tile->SetLedIcon(LedRed);
        Session->Form->EnableForm(true);
        if (IsCurrent)
        {
            Window->EnableOrDisableLink(false);
            Window->ChangeStartButtonText("Start Session");
        }
        // Said once the window shows it stopped, and once a close asked
        // while the stop held the window is taken: its box would drop it.
        if (!Why.isEmpty())
        {
            TakeHeldCloses();
            Say(Session, Why);
        }
        Stopping = Nested;
        if (!Stopping)
        {
            StopLead.clear();
            emit SIGNAL_StopEnded();
        }
    }
}

void CLASS_MAIN_BACKEND::TakeHeldCloses()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    // What else came meanwhile is dropped, as the box would drop it.
    T_ONLY_CLOSES Filter;
    QCoreApplication::instance()->installEventFilter(&Filter);
    // With what the window system sent before now.
    QGuiApplication::sync();
    // The close a shortcut queued.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::instance()->removeEventFilter(&Filter);
}

bool CLASS_MAIN_BACKEND::SLOT_StartSession(int Index)
{
    T_SESSION *Session = SessionList.value(Index);
    if (Session == nullptr)
        return false;
    QList<int> const Config = Session->Form->GetConfig();
    // A session of a version not offered runs once it has been moved.
    if (Session->Moving || !Session->MoveFailure.isEmpty())
    {
        LAUNCHER_Warning(
            Session->Moving
                ? QString("The session \"%1\" is being moved to version %2: wait until it has ended.")
                      .arg(Session->Name, DottedVersion(VersionName(Config.value(0))))
                : QString("The session \"%1\" cannot be started: it could not be moved to version %2 "
                          "(%3). The launcher tries again at its next start.")
                      .arg(Session->Name, DottedVersion(VersionName(Config.value(0))), Session->MoveFailure));
        return false;
    }
    // A folder removed behind the launcher's back is not made again (the
    // simulator would make part of it): the user is told.
    QFileInfo const Folder(Session->Folder);
    if (Session->Folder.isEmpty() || !Folder.isDir() || Folder.isSymLink() ||
        !QFileInfo(Session->Folder + SettingsName).isFile())
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "The session folder is gone : " + Session->Folder);
        LAUNCHER_Warning(
            QString("The session \"%1\" cannot be started: its folder %2 is gone (removed or moved). Nothing was "
                    "started; delete the session, or put its folder back.")
                .arg(Session->Name, Session->Folder));
        return false;
    }
    if (Session->Process == nullptr)
        Session->Process = new QProcess;
    QProcess *Process = Session->Process;
    if (Process->state() == QProcess::Running)
        return true;
    QString const Program = SimulatorPath(Config.value(0));
    connect(Process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CLASS_MAIN_BACKEND::SLOT_ShutOrRebootSession, Qt::QueuedConnection);
    // Its standard error is read as it comes, its end kept for the message
    // of an end it did not ask for; nothing else of it is kept over a long run.
    Session->ErrorTail.clear();
    Session->ErrorLine.clear();
    Session->StoreFailure.clear();
    Session->EndHandled = false;
    connect(Process, &QProcess::readyReadStandardError, this, [this, Session, Process]() {
        QByteArray const More = Process->readAllStandardError();
        KeepTail(Session->ErrorTail, More);
        // Its lines as they come: a store failing or working again is shown.
        Session->ErrorLine += More;
        for (int Break = Session->ErrorLine.indexOf('\n'); Break >= 0; Break = Session->ErrorLine.indexOf('\n'))
        {
            WatchStore(Session, Session->ErrorLine.left(Break));
            Session->ErrorLine.remove(0, Break + 1);
        }
        if (Session->ErrorLine.size() > ErrorTailBytes)
            Session->ErrorLine = Session->ErrorLine.right(ErrorTailBytes);
    });
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setStandardOutputFile(QProcess::nullDevice());
    Process->start(Program, {Session->Folder + "/"}, QIODevice::ReadWrite);
    if (!Process->waitForStarted(StartTimeoutMs))
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to start the simulator : " + Program);
        Session->Process = nullptr;
        Process->disconnect(this);
        Process->deleteLater();
        LAUNCHER_Warning("The simulator could not be started!");
        return false;
    }
    QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "Simulator Launched");
    return true;
}

void CLASS_MAIN_BACKEND::AdoptRunningDevice(int Index, qint64 Pid)
{
    T_SESSION *Session = SessionList.at(Index);
    QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + QString("Found the device of process %1 running on : ").arg(Pid) +
                      Session->Folder);
    Session->FoundPid = Pid;
    Session->Stopped = false;
    Session->Form->EnableForm(false);
    if (CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index))
        Tile->SetLedIcon(LedGreen);
    // The session on show already may have been drawn stopped.
    if (Window->GetCurrentSessionIndex() == Index)
    {
        Window->ChangeStartButtonText("Stop Session");
        Window->EnableOrDisableLink(true);
        SetCurrentLink();
    }
    Session->FoundWatch = new QTimer(this);
    connect(Session->FoundWatch, &QTimer::timeout, this, [this, Session]() {
        if (DEVICE_Helprs_SessionLockHolder(Session->Folder) == Session->FoundPid)
            return;
        // It ended by itself (a shutdown request, or killed).
        int const At = SessionList.indexOf(Session);
        if (At >= 0)
            SimulatorEnded(At, QString());
    });
    Session->FoundWatch->start(FoundWatchMs);
}

QString CLASS_MAIN_BACKEND::StopFoundDevice(T_SESSION *Session)
{
    qint64 const Pid = Session->FoundPid;
    Session->FoundPid = 0;
    delete Session->FoundWatch;
    Session->FoundWatch = nullptr;
    QString const Folder = Session->Folder;
    auto Released = [this, Folder, Pid](int TimeoutMs) {
        return WaitWhileStopping([&] { return DEVICE_Helprs_SessionLockHolder(Folder) != Pid; }, TimeoutMs);
    };
    // While it holds the lock the pid is the device's: no other process is signalled.
    if (Released(0))
        return QString();
    StoppingName = Session->Name;
    ShowStopStatus(StoppingText(Session->Name));
    T_BUSY const Busy;
    QList<qint64> const Children = ChildrenOf(Pid);
    ::kill(pid_t(Pid), SIGTERM);
    bool const Stopped = Released(StopTimeoutMs());
    if (!Stopped)
    {
        ShowStopStatus(EndingText(Session->Name));
        ::kill(pid_t(Pid), SIGTERM);
    }
    // Not the launcher's child: its status and its words are not the
    // launcher's to read (they went to whoever started it).
    QString Why;
    if (!Stopped && Released(SecondSignalMs))
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) +
                           QString("The device of process %1 stopped on a second signal").arg(Pid));
        Why = QString("The simulator (process %1, started by another launcher) did not stop within %2 s of being "
                      "asked and was asked again, which cut its stop short: the settings it had not stored then may "
                      "be lost. What it said went to the launcher that started it.")
                  .arg(Pid)
                  .arg(StopTimeoutMs() / 1000.0);
    }
    else if (!Stopped)
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) +
                           QString("The device of process %1 did not stop: killed").arg(Pid));
        SignalChildren(Children, Pid, SIGKILL);
        if (DEVICE_Helprs_SessionLockHolder(Folder) == Pid)
            ::kill(pid_t(Pid), SIGKILL);
        if (!Released(StopTimeoutMs()))
        {
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) +
                               QString("The device of process %1 is still there").arg(Pid));
            Why = StuckText(Pid);
        }
        else
        {
            Why = KilledText();
        }
    }
    else
    {
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + QString("The device of process %1 stopped").arg(Pid));
    }
    ShowStoreStatus();
    return Why;
}

void CLASS_MAIN_BACKEND::SLOT_StopSession(int Index)
{
    bool const Nested = Stopping;
    Stopping = true;
    QString const Why = StopProcess(Index);
    if (!Why.isEmpty())
        Say(SessionList.at(Index), Why);
    Stopping = Nested;
    if (!Stopping)
    {
        StopLead.clear();
        emit SIGNAL_StopEnded();
    }
}

bool CLASS_MAIN_BACKEND::WaitWhileStopping(std::function<bool()> const &Done, int TimeoutMs)
{
    QDeadlineTimer const Deadline(TimeoutMs);
    if (Done() || TimeoutMs <= 0)
        return Done();
    // The window goes with the back end: nothing of it is served.
    if (Ending || QCoreApplication::instance() == nullptr ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
    {
        while (!Done() && !Deadline.hasExpired())
            QThread::msleep(StopPollMs);
        return Done();
    }
    // Painted, and a close or a quit signal is heard (and said), while the
    // simulator stores what it holds.
    T_ONLY_CLOSES Filter;
    bool const Filtered = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (Filtered)
        QCoreApplication::instance()->installEventFilter(&Filter);
    // Not QEventLoop::exec: once the application was told to quit, exec
    // would return at once.
    QEventLoop Loop;
    QTimer Poll;
    Poll.start(StopPollMs);
    while (!Done() && !Deadline.hasExpired())
        Loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (Filtered)
        QCoreApplication::instance()->removeEventFilter(&Filter);
    return Done();
}

void CLASS_MAIN_BACKEND::ShowStopStatus(QString const &Text)
{
    ShowStatus(StopLead + Text);
    // After a quit signal the standard error says what the quit waits for.
    if (Quiet && Quitting)
    {
        QString Said = Text;
        Said[0] = Said.at(0).toLower();
        QByteArray const Line = "lanvik: quitting, " + Said.toLocal8Bit() + "\n";
        std::fputs(Line.constData(), stderr);
        std::fflush(stderr);
    }
}

QString CLASS_MAIN_BACKEND::StopProcess(int Index)
{
    T_SESSION *Session = SessionList.value(Index);
    if (Session == nullptr)
        return QString();
    StoppingName = Session->Name;
    QString const Found = Session->FoundPid != 0 ? StopFoundDevice(Session) : QString();
    if (Session->Process == nullptr)
        return Found;
    QProcess *Process = Session->Process;
    // Its end is dealt with here, not reported.
    disconnect(Process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
               &CLASS_MAIN_BACKEND::SLOT_ShutOrRebootSession);
    QString Why;
    if (Process->state() != QProcess::NotRunning)
    {
        // Said while the launcher waits (a device that ignores SIGTERM takes
        // the whole time-out).
        ShowStopStatus(StoppingText(Session->Name));
        T_BUSY const Busy;
        // The simulator's own children (its web server) first, by parent id,
        // and only once they have ended the simulator itself: SIGTERM lets it
        // save what it still holds. Each step waits, then kills.
        qint64 const Pid = Process->processId();
        QList<qint64> const Children = ChildrenOf(Pid);
        auto const Ended = [this, Pid](QList<qint64> const &Pids, int TimeoutMs, bool Reaped) {
            WaitWhileStopping([&] { return Remaining(Pids, Reaped).isEmpty(); }, TimeoutMs);
            return Remaining(Pids, Reaped);
        };
        auto const Finished = [this, Process](int TimeoutMs) {
            return WaitWhileStopping([Process] { return Process->state() == QProcess::NotRunning; }, TimeoutMs) ||
                   Process->waitForFinished(0);
        };
        SignalChildren(Children, Pid, SIGTERM);
        QList<qint64> const Stubborn = Ended(Children, StopTimeoutMs(), false);
        SignalChildren(Stubborn, Pid, SIGKILL);
        Ended(Stubborn, StopTimeoutMs(), false);
        Process->terminate();
        bool const Stopped = Finished(StopTimeoutMs());
        if (!Stopped)
        {
            ShowStopStatus(EndingText(Session->Name));
            Process->terminate();
        }
        if (!Stopped && !Finished(SecondSignalMs))
        {
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) +
                               QString("The simulator of process %1 did not stop: killed").arg(Pid));
            Process->kill();
            Why = Finished(StopTimeoutMs()) ? KilledText() : StuckText(Pid);
        }
        // Their parent gone, the children are reaped by the system.
        if (!Ended(Children, StopTimeoutMs(), true).isEmpty())
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "A child of the simulator is still there");
        KeepTail(Session->ErrorTail, Process->readAllStandardError());
        // Status 4: it stopped as asked but some settings did not reach the
        // disk. Ended by the SIGTERM itself (one that came before its handler,
        // just after a start): it was stopped as asked, with nothing to store.
        bool const ByTheStop = Process->exitStatus() == QProcess::CrashExit && Process->exitCode() == SIGTERM;
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) +
                          QString("The simulator of process %1 ended: %2 %3")
                              .arg(Pid)
                              .arg(Process->exitStatus() == QProcess::CrashExit ? "signal" : "status")
                              .arg(Process->exitCode()));
        if (Why.isEmpty() && !ByTheStop)
            Why = EndText(Process->exitCode(), Process->exitStatus(), Session->ErrorTail);
        // Ended by a signal after it said what its stop could not store:
        // that is said all the same.
        if (Why.isEmpty() && ByTheStop)
            Why = EndText(StoreLossSaid(Session->ErrorTail) ? SettingsLostCode : 0, QProcess::NormalExit,
                          Session->ErrorTail);
    }
    else if (!Session->EndHandled)
    {
        // It ended by itself before its end was reported.
        KeepTail(Session->ErrorTail, Process->readAllStandardError());
        Why = EndText(Process->exitCode(), Process->exitStatus(), Session->ErrorTail);
    }
    Session->EndHandled = true;
    Session->Process = nullptr;
    Session->StoreFailure.clear();
    delete Process;
    ShowStoreStatus();
    return Why.isEmpty() ? Found : Why;
}

void CLASS_MAIN_BACKEND::StopRunningSessions(bool Quietly)
{
    Quitting = true;
    Quiet = Quiet || Quietly;
    for (int i = 0; i < SessionList.size(); ++i)
        if (!SessionList.at(i)->Stopped)
            SLOT_StartOrStop(i);
    Quiet = false;
}

bool CLASS_MAIN_BACKEND::StoreLossSaid(QByteArray const &StandardError)
{
    return SettingsSaid(StandardError, "could not be stored");
}

bool CLASS_MAIN_BACKEND::SettingsSaid(QByteArray const &StandardError, char const *Words)
{
    return QRegularExpression(QString("^draxim: \\d+ settings? %1 in ").arg(QLatin1String(Words)),
                              QRegularExpression::MultilineOption)
        .match(QString::fromLocal8Bit(StandardError))
        .hasMatch();
}

QString CLASS_MAIN_BACKEND::EndText(int ExitCode, QProcess::ExitStatus Status, QByteArray const &StandardError)
{
    // A setting in place whose sync had not answered: the simulator cannot
    // say it is lost, nor that it is stored.
    bool const MayNotBeStored = SettingsSaid(StandardError, "may not be stored");
    // A crashed process's exit code is the signal that ended it.
    if (Status == QProcess::CrashExit)
        return QString("The simulator stopped: it was ended by signal %1 (%2).")
            .arg(ExitCode)
            .arg(QString::fromLocal8Bit(::strsignal(ExitCode)));
    QString const Kept = KeptText(StandardError);
    QString const AlsoKept = Kept.isEmpty() ? QString() : " " + Kept.left(1).toUpper() + Kept.mid(1);
    if (ExitCode == 0 || ExitCode == 1)
    {
        if (MayNotBeStored)
            return "The simulator stopped, but the disk had not confirmed some of its settings: they may not be "
                   "stored." +
                   AlsoKept;
        return Kept.isEmpty() ? QString() : KeptLead + Kept;
    }
    if (ExitCode == SettingsLostCode)
        return QString("The simulator stopped, but some of its settings could not be stored: they are lost.") +
               (MayNotBeStored ? " The disk had not confirmed others: they may not be stored." : "") + AlsoKept;
    // The simulator could not serve: its reason is on its standard error.
    return QString("The simulator stopped with exit status %1.").arg(ExitCode);
}

QString CLASS_MAIN_BACKEND::KeptText(QByteArray const &StandardError)
{
    // draxim's last word of them.
    static QRegularExpression const Said(
        "^draxim: (\\d+) settings? (?:is|are) kept in the store's log; the next start copies (?:it|them) into "
        "the bank files: (.*)$",
        QRegularExpression::MultilineOption);
    QRegularExpressionMatch Last;
    for (QRegularExpressionMatchIterator It = Said.globalMatch(QString::fromLocal8Bit(StandardError)); It.hasNext();)
        Last = It.next();
    if (!Last.hasMatch())
        return QString();
    int const Count = Last.captured(1).toInt();
    QString const Reason = Last.captured(2).trimmed();
    QString const Because = Reason == QString::fromLocal8Bit(std::strerror(ENOSPC))
                                ? QString("the disk being full")
                                : QString("its bank files not written (%1)").arg(Reason);
    return Count == 1 ? QString("1 setting is kept in its store's log, %1: the next start copies it into the bank "
                                "files.")
                            .arg(Because)
                      : QString("%1 settings are kept in its store's log, %2: the next start copies them into the "
                                "bank files.")
                            .arg(Count)
                            .arg(Because);
}

bool CLASS_MAIN_BACKEND::IsNote(QString const &Why)
{
    return Why.startsWith(KeptLead);
}

bool CLASS_MAIN_BACKEND::IsLoss(QString const &Why)
{
    // "they are lost", "may be lost": what a stop cut short or killed lost,
    // or cannot be told not to have lost.
    return Why.contains(" lost");
}

void CLASS_MAIN_BACKEND::Say(T_SESSION const *Session, QString const &Why)
{
    if (Quitting && IsLoss(Why))
        LostAtQuit = true;
    QString const Said = LastLines(Session->ErrorTail);
    bool const Note = IsNote(Why);
    QString const Traced = Why + (Said.isEmpty() ? QString() : " " + Said.simplified());
    if (Note)
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + Traced);
    else
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + Traced);
    if (Quiet)
    {
        QByteArray const Line = "lanvik: session \"" + Session->Name.toLocal8Bit() + "\": " + Why.toLocal8Bit() +
                                (Said.isEmpty() ? QByteArray() : " (" + Said.simplified().toLocal8Bit() + ")") + "\n";
        std::fputs(Line.constData(), stderr);
        std::fflush(stderr);
        return;
    }
    // Plain text: what the simulator wrote is shown as written.
    LAUNCHER_ShowBox(nullptr, Note ? QMessageBox::Information : QMessageBox::Warning, LAUNCHER_PRODUCT_NAME,
                     Said.isEmpty() ? Why : Why + "\n\n" + Said, Qt::PlainText);
}

void CLASS_MAIN_BACKEND::WatchStore(T_SESSION *Session, QByteArray const &Line)
{
    int const Index = SessionList.indexOf(Session);
    QString const &Name = Session->Name;
    QString const Said = QString::fromLocal8Bit(Line.mid(int(sizeof("draxim: ")) - 1)).trimmed();
    if (Line.startsWith(StoreFailed) || Line.startsWith(LogFailed))
    {
        Session->StoreFailure = Said;
        Session->LogFailing = Session->LogFailing || Line.startsWith(LogFailed);
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Session " + Name + ": " + Said);
        if (CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index))
            Tile->SetLedIcon(LedOrange);
    }
    else if (Line.startsWith(StoredAgain) && !Session->StoreFailure.isEmpty())
    {
        Session->StoreFailure.clear();
        Session->LogFailing = false;
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "Session " + Name + ": " + Said);
        if (CLASS_SESSION_TILE_IF *Tile = Window->GetSessionWidget(Index))
            Tile->SetLedIcon(LedGreen);
    }
    else
    {
        return;
    }
    ShowStoreStatus();
}

void CLASS_MAIN_BACKEND::ShowStoreStatus()
{
    for (T_SESSION const *Session : SessionList)
        if (Session->Process != nullptr && !Session->StoreFailure.isEmpty())
        {
            ShowStatus(QString("Session \"%1\": %2. %3")
                           .arg(Session->Name, Session->StoreFailure,
                                Session->LogFailing ? QString("What it has not stored is lost if it stops now.")
                                                    : QString("What it was sent is kept in its store's log: the next "
                                                              "start copies it into the bank files.")));
            return;
        }
    ShowStatus(QString());
}

void CLASS_MAIN_BACKEND::ShowStatus(QString const &Text)
{
    if (!Ending)
        Window->ShowStatus(Text);
}

bool CLASS_MAIN_BACKEND::RunWork(QString const &Doing, CLASS_FILE_WORK::T_JOB const &Job, T_WORK_KIND Kind,
                                 bool Cancellable)
{
    WorkText = Doing;
    WorkKind = Kind;
    WorkLine = Doing + "...";
    ShownDone = -1;
    ShownPhase.clear();
    WorkVerb = "copied";
    QuitLead.clear();
    ShowStatus(WorkLine);
    QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + Doing);
    if (Cancellable)
        Window->ShowCancel(true);
    bool const Done = Work->Run(Job, Kind != WORK_FINISHED || Cancellable);
    if (Cancellable)
        Window->ShowCancel(false);
    WorkText.clear();
    QuitLead.clear();
    ShowStoreStatus();
    // What waited for the work's end (a close) comes after what follows it here.
    QList<std::function<void()>> const Then = AfterWork;
    AfterWork.clear();
    for (auto const &Step : Then)
        QTimer::singleShot(0, this, Step);
    return Done;
}

void CLASS_MAIN_BACKEND::ShowProgress(int Done, int Total, QString const &Phase)
{
    if (WorkText.isEmpty())
        return;
    // The helper threads' syncs may be told out of order.
    if (Phase == ShownPhase && Done <= ShownDone)
        return;
    ShownPhase = Phase;
    ShownDone = Done;
    QLocale const Numbers(QLocale::English);
    if (Phase == "copy" || Phase == "unpack" || Phase == "pack")
        WorkVerb = Phase == "copy" ? "copied" : Phase == "unpack" ? "unpacked" : "packed";
    QString Line;
    if (Phase == "storing")
        Line = QString("%1... %2 of %3 files %4; storing them on the disk")
                   .arg(WorkText, Numbers.toString(Done), Numbers.toString(Total), WorkVerb);
    else if (Phase == "stored")
        Line = QString("%1... %2 of %3 files stored on the disk")
                   .arg(WorkText, Numbers.toString(Done), Numbers.toString(Total));
    else if (Phase == "sync")
        Line = QString("%1... %2 of %3 files and folders stored on the disk")
                   .arg(WorkText, Numbers.toString(Done), Numbers.toString(Total));
    else
        Line =
            QString("%1... %2 of %3 files %4").arg(WorkText, Numbers.toString(Done), Numbers.toString(Total), WorkVerb);
    WorkLine = Line;
    ShowStatus(QuitLead + Line);
}

void CLASS_MAIN_BACKEND::SLOT_CancelRequest()
{
    if (!Working())
        return;
    QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "Cancelled by the user : " + WorkText);
    Work->Cancel();
    QuitLead = "Cancelling: ";
    ShowStatus(QuitLead + WorkLine);
}

void CLASS_MAIN_BACKEND::QuitAfterWork(bool BySignal)
{
    Quitting = true;
    QString Said;
    if (Working())
    {
        bool const Undo = WorkKind == WORK_UNDONE || (BySignal && WorkKind == WORK_UNDONE_BY_SIGNAL);
        if (Undo)
            Work->Cancel();
        QuitLead = Undo ? QString("Closing once this is undone: ") : QString("Closing once this has ended: ");
        ShowStatus(QuitLead + WorkLine);
        Said = (Undo ? QString("undoing first: ") : QString("waiting for the end of: ")) + WorkLine;
    }
    else if (Stopping)
    {
        StopLead = QString("Closing once it has stopped: ");
        ShowStatus(QString("Closing once the simulator of session \"%1\" has stopped: it stores what it still holds "
                           "first...")
                       .arg(StoppingName));
        Said = QString("waiting for the simulator of session \"%1\" to stop: it stores what it still holds first")
                   .arg(StoppingName);
        Quiet = Quiet || BySignal;
    }
    if (BySignal && !Said.isEmpty())
    {
        QByteArray const Line = "lanvik: quitting, " + Said.toLocal8Bit() + "\n";
        std::fputs(Line.constData(), stderr);
        std::fflush(stderr);
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "Quit by a signal, " + Said);
    }
}

bool CLASS_MAIN_BACKEND::HeldByAStop() const
{
    if (Stopping)
        QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "A request during a stop, dropped");
    return Stopping;
}

bool CLASS_MAIN_BACKEND::RefusedWhileWorking()
{
    if (!Working())
        return false;
    LAUNCHER_Information(QString("%1 is under way: wait until it has ended, then try again.").arg(WorkText));
    return true;
}

void CLASS_MAIN_BACKEND::WhenIdle(std::function<void()> const &Then)
{
    if (Working())
        AfterWork.append(Then);
    else
        QTimer::singleShot(0, this, Then);
}

QString CLASS_MAIN_BACKEND::StagingFolder(QString const &Kind)
{
    QDir().mkpath(DEVICE_Helprs_SessionsRoot());
    QTemporaryDir Made(DEVICE_Helprs_SessionsRoot() + "." + Kind + "-XXXXXX");
    if (!Made.isValid())
        return QString();
    Made.setAutoRemove(false);
    return Made.path();
}

void CLASS_MAIN_BACKEND::SetStopTimeout(int Ms)
{
    StopTimeoutMs() = Ms;
}

int CLASS_MAIN_BACKEND::StopTimeout()
{
    return StopTimeoutMs();
}

void CLASS_MAIN_BACKEND::SLOT_ShutOrRebootSession(int ExitCode, QProcess::ExitStatus Status)
{
    int Index = -1;
    for (int i = 0; i < SessionList.size() && Index < 0; ++i)
    {
        QProcess const *Process = SessionList.at(i)->Process;
        if (Process != nullptr && Process->state() == QProcess::NotRunning)
            Index = i;
    }
    if (Index < 0)
    {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Failed to identify session");
        return;
    }
    T_SESSION *Session = SessionList.at(Index);
    Session->EndHandled = true;
    KeepTail(Session->ErrorTail, Session->Process->readAllStandardError());
    if (Status == QProcess::CrashExit)
    {
        SimulatorEnded(Index, EndText(ExitCode, Status, Session->ErrorTail));
    }
    else if (ExitCode == 0)
    {
        // A shutdown request (said when the disk had not confirmed settings).
        SimulatorEnded(Index, EndText(ExitCode, Status, Session->ErrorTail));
    }
    else if (ExitCode == 1)
    {
        // A reboot request, served unless the simulator keeps asking at once.
        qint64 const Time = Now();
        while (!Session->Restarts.isEmpty() && Time - Session->Restarts.first() >= RestartWindowMs)
            Session->Restarts.removeFirst();
        if (Session->Restarts.size() >= RestartLimit)
        {
            Session->Restarts.clear();
            SimulatorEnded(Index, QString("The simulator asked to be restarted more than %1 times within %2 s: "
                                          "the session is stopped.")
                                      .arg(RestartLimit)
                                      .arg(RestartWindowMs / 1000));
            return;
        }
        Session->Restarts.append(Time);
        SLOT_StartOrStop(Index);
        SLOT_StartOrStop(Index);
    }
    else
    {
        // Status 4: it stopped as asked, but some of its settings did not
        // reach the disk; another: it could not serve (its reason is on its
        // standard error).
        SimulatorEnded(Index, EndText(ExitCode, Status, Session->ErrorTail));
    }
}

void CLASS_MAIN_BACKEND::SimulatorEnded(int Index, QString const &Why)
{
    T_SESSION *Session = SessionList.at(Index);
    if (!Session->Stopped)
        SLOT_StartOrStop(Index);
    else
        SLOT_StopSession(Index);
    if (!Why.isEmpty())
        Say(Session, Why);
}

void CLASS_MAIN_BACKEND::SetClock(T_CLOCK NewClock)
{
    Clock() = std::move(NewClock);
}

bool CLASS_MAIN_BACKEND::CheckIfPortIsAvailable(int Port) const
{
    QTcpSocket Socket;
    Socket.bind(QHostAddress::Any, quint16(Port), QAbstractSocket::DontShareAddress);
    return Socket.state() != QAbstractSocket::UnconnectedState;
}

void CLASS_MAIN_BACKEND::GetFreePort(int Index, int &Port) const
{
    CLASS_SESSION_FORM_IF const *Own = Index >= 0 && Index < SessionList.size() ? SessionList.at(Index)->Form : nullptr;
    while (Port > 0 && Port <= 65535)
    {
        if (!CheckIfPortIsAvailable(Port))
        {
            ++Port;
            continue;
        }
        bool Clash = false;
        for (T_SESSION const *Session : SessionList)
        {
            if (Session->Form == Own)
                continue;
            for (int Used : {Session->QvjIntPort, Session->QvpIntPort, Session->QvjExtPort, Session->Tk880Port1,
                             Session->Tk880Port2, Session->Tk880Port3})
                Clash = Clash || Used == Port;
        }
        if (!Clash)
            return;
        ++Port;
    }
    // No free port up to 65535.
    Port = 0;
}

// ---------------------------------------------------------------------------
// Session archives

void CLASS_MAIN_BACKEND::ExportRequest()
{
    if (HeldByAStop() || SessionList.isEmpty())
        return;
    T_SESSION const *Session = SessionList.value(Window->GetCurrentSessionIndex());
    if (Session == nullptr || Session->Folder.isEmpty())
        return;
    if (RefusedWhileWorking())
        return;
    QString const Target = LAUNCHER_ChooseDirectory("Export session");
    if (Target.isEmpty() || RefusedWhileWorking())
        return;
    QTemporaryFile Comment;
    if (Comment.open())
    {
        QTextStream Stream(&Comment);
        Stream << LAUNCHER_PRODUCT_NAME << Qt::endl << LAUNCHER_VERSION;
        Stream.flush();
        Comment.close();
    }
    QString const Name = QDir(Session->Folder).dirName();
    // Named after the session; the folder inside keeps its own name.
    QString const Archive = Target + "/" + ArchiveName(Session->Form->GetSessionName(), Name) + ".zip";
    QString const CommentFile = Comment.fileName();
    // Packed in a private folder of the sessions root (what a kill leaves
    // there goes at the next start), then put in place whole: a cancel or a
    // failure leaves the folder chosen as it was, an older archive included.
    QString const Staging = StagingFolder("export");
    QString const Folder = Session->Folder;
    bool const Done =
        !Staging.isEmpty() &&
        RunWork(
            QString("Exporting the session \"%1\"").arg(Session->Name),
            [=](CLASS_FILE_WORK &Job) {
                // Links stay in the session, as in a copy, and are stored as
                // a copy makes them: relative, leading to the same place of the
                // session wherever it is unpacked (the device's are absolute).
                QList<DEVICE_T_LINK> Links;
                QString Why;
                if (!DEVICE_TreeLinks(Folder, "the session", NotCarried, &Links, Why))
                {
                    Job.Fail(Why);
                    DEVICE_Helprs_RemovePath(Staging);
                    return false;
                }
                QList<QPair<QString, QString>> Relinked;
                for (DEVICE_T_LINK const &Link : Links)
                    if (Link.Stored != Link.Relative)
                        Relinked.append({Link.Name, Link.Relative});
                QString const Packed = Staging + "/archive.zip";
                DEVICE_T_STEPS const Steps = JobSteps(Job, "pack");
                bool Made = DEVICE_Helprs_CompressArchive(DEVICE_Helprs_SessionsRoot(), Name, Packed, CommentFile,
                                                          &Steps, NotCarried, &Why, Relinked);
                if (!Made && !Job.Cancelled())
                    Job.Fail(Why);
                // Copied to another disk: one without room for it is said as that.
                struct stat From;
                struct stat To;
                QString const Short = Made && ::stat(QFile::encodeName(Staging).constData(), &From) == 0 &&
                                              ::stat(QFile::encodeName(Target).constData(), &To) == 0 &&
                                              From.st_dev != To.st_dev
                                          ? DEVICE_Helprs_RoomShortage(Target, QFileInfo(Packed).size(), 1)
                                          : QString();
                if (!Short.isEmpty())
                    Job.Fail(Short);
                // Where a part of it lies should the launcher be killed meanwhile.
                QFile Into(Staging + "/" + DEVICE_EXPORT_TARGET);
                if (Made && Short.isEmpty() && Into.open(QIODevice::WriteOnly))
                    Into.write(Archive.toUtf8());
                Into.close();
                Made = Made && Short.isEmpty() && !Job.Cancelled() && DEVICE_MoveFileInto(Packed, Archive, Job) &&
                       DEVICE_SyncPaths({Archive}, {Target}, &Job);
                DEVICE_Helprs_RemovePath(Staging);
                return Made;
            },
            WORK_FINISHED, true);
    if (!Done)
    {
        if (Work->Cancelled())
        {
            QvTracesLevelInfo(TRACE_LOCATION(BACKEND_FILE) + "Export cancelled : " + Archive);
            ShowStatus(QString("Export of the session \"%1\" cancelled: no archive was written in %2.")
                           .arg(Session->Name, QDir::toNativeSeparators(Target)));
            return;
        }
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Couldn't compress session : " + Work->Failure());
        QString const Why = Staging.isEmpty()           ? NoFolderIn(DEVICE_Helprs_SessionsRoot())
                            : Work->Failure().isEmpty() ? QString("the archive could not be made")
                                                        : Work->Failure();
        LAUNCHER_Warning(QString("The session \"%1\" could not be exported: %2. Nothing was written in %3.")
                             .arg(Session->Form->GetSessionName(), Why, QDir::toNativeSeparators(Target)));
        return;
    }
    LAUNCHER_Information(
        QString("The session \"%1\" was exported to %2").arg(Session->Form->GetSessionName(), Archive));
}

void CLASS_MAIN_BACKEND::ImportRequest()
{
    if (HeldByAStop() || RefusedWhileWorking())
        return;
    QString const Archive = LAUNCHER_ChooseOpenFile("Import session", "Compressed (*.zip *.rar *.7z)");
    if (Archive.isEmpty() || RefusedWhileWorking())
        return;
    QString const Root = DEVICE_Helprs_SessionsRoot();
    QDir().mkpath(Root);
    // A refused or damaged archive gets one box: the file and what is wrong.
    auto const Refuse = [&Archive](QString const &Why) {
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Refused session archive : " + Archive + " : " + Why);
        LAUNCHER_Warning(QString("The file %1 cannot be imported: %2. Nothing was imported.")
                             .arg(QDir::toNativeSeparators(Archive), Why));
    };
    QString Top;
    QString Why;
    bool Checked = false;
    RunWork(
        QString("Importing %1").arg(QFileInfo(Archive).fileName()),
        [&](CLASS_FILE_WORK &) {
            Checked = DEVICE_Helprs_CheckSessionArchive(Archive, Top, &Why);
            return Checked;
        },
        WORK_UNDONE_BY_SIGNAL, true);
    if (Work->Cancelled())
    {
        ShowStatus(QString("Import of %1 cancelled: nothing of it was kept.").arg(QFileInfo(Archive).fileName()));
        return;
    }
    if (!Checked)
    {
        Refuse(Why);
        return;
    }
    QFileInfo const Existing(Root + Top);
    if (Existing.exists() || Existing.isSymLink())
    {
        LAUNCHER_Information(
            QString("A session folder named \"%1\" already exists: the archive was not imported.").arg(Top));
        return;
    }
    bool Placed = false;
    bool const Extracted = RunWork(
        QString("Importing %1").arg(QFileInfo(Archive).fileName()),
        [&](CLASS_FILE_WORK &Job) {
            // Made durable before it is given its name; a quit undoes it. A
            // link of the archive leads where its text says once unpacked:
            // one leading out of the session is not made.
            auto const Sync = [&Job, &Why](QString const &Folder) {
                if (QString const Out = DEVICE_LinkLeadingOut(Folder, "the session"); !Out.isEmpty())
                {
                    QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Refused link : " + Out);
                    Why = "it holds " + QString(Out).replace(": a link to ", ", a link to ");
                    return false;
                }
                QStringList Files;
                QStringList Folders = {Folder};
                QDirIterator It(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
                while (It.hasNext())
                {
                    QString const Path = It.next();
                    if (!It.fileInfo().isSymLink())
                        (It.fileInfo().isDir() ? Folders : Files) << Path;
                }
                Job.SyncAsFiles(int(Files.size()), int(Files.size()));
                bool const Synced = !Job.Cancelled() && DEVICE_SyncPaths(Files, Folders, &Job);
                Job.SyncAsFiles(-1, 0);
                return Synced;
            };
            DEVICE_T_STEPS const Steps = JobSteps(Job, "unpack");
            Placed = DEVICE_Helprs_ExtractSessionArchive(Archive, Root, Top, &Why, Sync, &Steps);
            return Placed && !Job.Cancelled() && DEVICE_SyncPaths({}, {Root}, &Job);
        },
        WORK_UNDONE_BY_SIGNAL, true);
    if (!Extracted)
    {
        if (Placed)
            DEVICE_Helprs_RemovePath(Root + Top);
        if (Work->Cancelled())
        {
            ShowStatus(QString("Import of %1 cancelled: nothing of it was kept.").arg(QFileInfo(Archive).fileName()));
            return;
        }
        Refuse(Why.isEmpty() ? Work->Failure() : Why);
        return;
    }
    // A version this launcher does not offer is refused: loading it would
    // move the session to another version without a word. An archive that
    // names none takes the newest, as a session folder does.
    QSettings const Imported(Root + Top + SettingsName, QSettings::IniFormat);
    QString const Version = Imported.value("VERSION").toString();
    QStringList const Offered =
        Versions != nullptr ? Versions->GetMapVersionEnumToVersionName().values() : QStringList();
    if (!Version.isEmpty() && !Offered.contains(Version))
    {
        if (!DEVICE_Helprs_RemovePath(Root + Top))
            QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Couldn't remove session directory at :" + Root + Top);
        QStringList Dotted;
        for (int i = Offered.size() - 1; i >= 0; --i)
            Dotted << DottedVersion(Offered.at(i));
        QString const Found = "version " + DottedVersion(Version);
        QvTracesLevelError(TRACE_LOCATION(BACKEND_FILE) + "Refused session archive of " + Found + " : " + Archive);
        LAUNCHER_Warning(QString("This archive holds a session of %1, which this launcher does not offer (it offers "
                                 "%2): it was not imported.")
                             .arg(Found, Dotted.join(", ")));
        return;
    }
    // Loaded under the folder and the name it holds, whatever the file is
    // named: what is unpacked is shown, or removed and said.
    int const Before = SessionList.size();
    ParseSession(Top);
    if (SessionList.size() != Before + 1)
    {
        DEVICE_Helprs_RemovePath(Root + Top);
        Refuse(QString("its folder %1 could not be read as a session (its settings.ini is not an INI file)").arg(Top));
        return;
    }
    ShowOnlyForm(SessionList.last());
    Window->SelectSession(SessionList.size() - 1);
    Window->EnableOrDisableStartButton(true);
    Window->EnableOrDisableSaveButton(false);
    Window->EnableOrDisableDiscardButton(false);
    SetCurrentLink();
    QString const Label = SessionList.last()->Form->GetSessionName();
    ShowStatus(QString("The session \"%1\" was imported from %2 (its folder: %3).")
                   .arg(Label, QFileInfo(Archive).fileName(), Top));
}
