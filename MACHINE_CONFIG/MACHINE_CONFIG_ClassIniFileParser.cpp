/*
 * Validates the session's settings file and loads it into the server ports and the factory values
 * of the device, card and board variables. CheckSettingsFile is the strict half: it returns the
 * first fault as a message and changes nothing. ParseFile is the lenient half: it turns unreadable
 * numbers into 0, so it relies on the check having passed before. Both go through the same port
 * table and ReadServerPorts, which keeps the checked ports and the loaded ones identical, defaults
 * included.
 */
#include "MACHINE_CONFIG_ClassIniFileParser.h"

#include "QT_TRACES/TRACES_Interface.h"
#include "QT_UTILS/UTILS_VarEvtSrc.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"
#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"
#include "catalogue/CATALOGUE_External.h"

#include <QFileInfo>
#include <QSettings>

// Has to be a macro, because __LINE__ must expand at the place of the trace call; in a function it
// would give the same line each time.
#define PARSER_LOCATION                                                                     \
    (QStringLiteral("MACHINE_CONFIG/MACHINE_CONFIG_ClassIniFileParser ParseFile() Line ") + \
     QString::number(__LINE__) + " ")

// Group name in the file to slot number, which is also the index of the card variables. Names
// match exactly, including case.
const QHash<QString, int> T_CARD_NAME_TO_CARD{
    {"MOC", 0},    {"IN_1", 1},     {"IN_2", 2},     {"IN_3", 3},   {"IN_4", 4},   {"PROC_1", 5}, {"PROC_2", 6},
    {"PROC_3", 7}, {"PROC_4", 8},   {"OUT_1", 9},    {"OUT_2", 10}, {"OUT_3", 11}, {"OUT_4", 12}, {"OUT_5", 13},
    {"OUT_6", 14}, {"FRAME_1", 15}, {"FRAME_2", 16}, {"FDP", 17},   {"FAV", 18},   {"AUDIO", 19}, {"SUPPLY", 20}};

// The one card type each slot accepts, by slot number: OUT_3 is slot 11 and takes type 4. Each
// slot named above needs an entry, since a lookup without one yields 0 and any card there would
// count as a mismatch.
const QMap<int, int> T_CARD_TO_CARD_TYPE{{0, 1},  {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 3},  {6, 3},
                                         {7, 3},  {8, 3},  {9, 4},  {10, 4}, {11, 4}, {12, 4}, {13, 4},
                                         {14, 4}, {15, 5}, {16, 5}, {17, 6}, {18, 7}, {19, 8}, {20, 9}};

namespace
{
// Decimal integer, 0 for anything else.
int ToInt(QVariant const &Value)
{
    // QSettings turns an unquoted value with commas into a string list, and a list of several
    // items converts to an empty string, so "1,2" gives 0 just as "0x10" does.
    bool Ok = false;
    int const Number = Value.toString().toInt(&Ok, 10);
    return Ok ? Number : 0;
}
}

// The relative file name resolves against the working directory of the process. Nothing is read
// here: until ParseFile runs, the getters return the default ports.
CLASS_INI_FILE_PARSER::CLASS_INI_FILE_PARSER(QString const &, QObject *Parent)
    : QObject(Parent), SettingsFile(QStringLiteral("settings.ini"))
{
}

void CLASS_INI_FILE_PARSER::CreateGenericCard(int Slot, int CardType)
{
    // Type 0 means no card: the variable is left as it is, not set to 0.
    if (CardType != 0)
        xCARD_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, CardType, {Slot});
}

void CLASS_INI_FILE_PARSER::CreateFEBECard(int Slot, int BoardType, int Position)
{
    if (BoardType != 0)
        xCARD_FEBE_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, BoardType, {Slot, Position});
}

namespace
{
// The port keys, each with where ReadServerPorts puts it.
struct T_PORT_KEY
{
    // Exactly one destination applies: a member pointer, or, when that is null, an index into the
    // QvTK880Port list.
    char const *Key;
    int CLASS_INI_FILE_PARSER::T_SERVER_PORTS::*Port;
    int Tk880;
};
T_PORT_KEY const PortKeys[] = {{"PORT", &CLASS_INI_FILE_PARSER::T_SERVER_PORTS::PortNumber, -1},
                               {"QVJ_INT_PORT", &CLASS_INI_FILE_PARSER::T_SERVER_PORTS::IntQvjPort, -1},
                               {"QVJ_EXT_PORT", &CLASS_INI_FILE_PARSER::T_SERVER_PORTS::ExtQvjPort, -1},
                               {"QVP_INT_PORT", &CLASS_INI_FILE_PARSER::T_SERVER_PORTS::IntQvpPort, -1},
                               {"QV_TK880_1_PORT", nullptr, 0},
                               {"QV_TK880_2_PORT", nullptr, 1},
                               {"QV_TK880_3_PORT", nullptr, 2}};

int &PortOf(CLASS_INI_FILE_PARSER::T_SERVER_PORTS &Ports, T_PORT_KEY const &Key)
{
    // Returns a reference, so the same lookup serves for storing and reading. The index must stay
    // within the three default entries of the list, which is never extended here.
    return Key.Port != nullptr ? Ports.*Key.Port : Ports.QvTK880Port[Key.Tk880];
}

// A port as the file writes it: decimal digits.
bool IsPort(QVariant const &Value)
{
    // A value with a comma arrives as a string list and is refused here.
    if (Value.type() != QVariant::String)
        return false;
    QString const Text = Value.toString().trimmed();
    bool Ok = !Text.isEmpty();
    // Checking the characters first rejects forms toInt would accept, such as "+80". A number too
    // large for an int passes this loop but makes toInt clear Ok.
    for (QChar const Char : Text)
        Ok = Ok && Char >= '0' && Char <= '9';
    int const Number = Ok ? Text.toInt(&Ok, 10) : 0;
    return Ok && Number >= 1 && Number <= 65535;
}
}

namespace
{
// A value as a message shows it: a key's or password's never.
QString Shown(QString const &Key, QString const &Value)
{
    bool const Secret = Key.contains(QLatin1String("KEY"), Qt::CaseInsensitive) ||
                        Key.contains(QLatin1String("PASS"), Qt::CaseInsensitive);
    return Secret ? QStringLiteral("(hidden)") : Value;
}

// What the lines of a settings file give that QSettings hides: a key given
// twice in one group (QSettings keeps the last), or a value with a blank
// before or after it (QSettings trims it); empty when none is.
QString LineFault(QString const &SettingsFile, QByteArray const &Text)
{
    // Full key name to the line and raw value where it first appeared. A group opened twice uses
    // the same names, so a repeat across its two sections is found as well.
    QHash<QString, QPair<int, QString>> Seen;
    QString Group;
    QList<QByteArray> const Lines = Text.split('\n');
    for (int Number = 1; Number <= Lines.size(); ++Number)
    {
        QString Line = QString::fromUtf8(Lines.at(Number - 1));
        // Files with CRLF line ends keep the carriage return after the split; left in place, it
        // would count as a blank after each value.
        if (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        QString const Trimmed = Line.trimmed();
        if (Trimmed.isEmpty() || Trimmed.startsWith(QLatin1Char(';')) || Trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (Trimmed.startsWith(QLatin1Char('[')) && Trimmed.endsWith(QLatin1Char(']')))
        {
            Group = Trimmed.mid(1, Trimmed.size() - 2).trimmed();
            // Keys of [General] are the keys outside any group.
            if (Group == QLatin1String("General"))
                Group.clear();
            continue;
        }
        int const Equal = Line.indexOf(QLatin1Char('='));
        if (Equal < 0)
            continue;
        QString const Key = Line.left(Equal).trimmed();
        QString const Value = Line.mid(Equal + 1);
        QString const Name = Group.isEmpty() ? Key : Group + QLatin1Char('/') + Key;
        // Catches "PORT =3000" and " PORT=3000" as well as "PORT= 3000". Blanks inside quotes
        // pass, because the quotes are still part of the raw value.
        if (Value != Value.trimmed() || Line.left(Equal) != Key)
            return QStringLiteral("%1: \"%2=%3\" has a blank around its key or value (line %4)")
                .arg(SettingsFile, Line.left(Equal), Shown(Key, Value))
                .arg(Number);
        auto const Earlier = Seen.constFind(Name);
        if (Earlier != Seen.cend())
            return QStringLiteral("%1: %2 is given twice (%2=%3 on line %4, %2=%5 on line %6)")
                .arg(SettingsFile, Name, Shown(Key, Earlier->second))
                .arg(Earlier->first)
                .arg(Shown(Key, Value))
                .arg(Number);
        Seen.insert(Name, {Number, Value});
    }
    return QString();
}
}

QString CLASS_INI_FILE_PARSER::CheckSettingsFile(QString const &SettingsFile)
{
    QFileInfo const Info(SettingsFile);
    if (!Info.exists())
        return QString();
    QFile File(SettingsFile);
    if (!Info.isFile() || !File.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read (%2)")
            .arg(SettingsFile, Info.isFile() ? File.errorString() : QStringLiteral("not a file"));
    // A settings file is a few kilobytes; more is not one.
    qint64 const Limit = 1 << 20;
    // One byte beyond the limit is requested so that a file of exactly 1048576 bytes passes while
    // a longer one is recognised without reading all of it.
    QByteArray const Text = File.read(Limit + 1);
    File.close();
    if (Text.size() > Limit)
        return QStringLiteral("%1 is not a settings file that can be read (over %2 bytes)")
            .arg(SettingsFile)
            .arg(Limit);
    QSettings const Settings(SettingsFile, QSettings::IniFormat);
    // QSettings parses on first access: its status tells after it.
    Settings.allKeys();
    if (Settings.status() != QSettings::NoError)
        return QStringLiteral("%1 is not a settings file that can be read").arg(SettingsFile);
    if (QString const Fault = LineFault(SettingsFile, Text); !Fault.isEmpty())
        return Fault;
    for (T_PORT_KEY const &Key : PortKeys)
    {
        QString const Name = QString::fromLatin1(Key.Key);
        if (!Settings.contains(Name) || IsPort(Settings.value(Name)))
            continue;
        QVariant const Value = Settings.value(Name);
        // Joins a list again so that the message shows "3000,3001" instead of an empty value.
        QString const Text = Value.type() == QVariant::StringList ? Value.toStringList().join(',') : Value.toString();
        return QStringLiteral("%1: %2=%3 is not a port (a number from 1 to 65535)").arg(SettingsFile, Name, Text);
    }
    // Every port of the session must differ: the device's, its web
    // server's and the controllers'.
    T_SERVER_PORTS Ports = ReadServerPorts(Settings);
    int const Count = int(sizeof(PortKeys) / sizeof(PortKeys[0]));
    for (int First = 0; First < Count; ++First)
        for (int Second = First + 1; Second < Count; ++Second)
            if (PortOf(Ports, PortKeys[First]) == PortOf(Ports, PortKeys[Second]))
                return QStringLiteral("%1: %2 and %3 are both %4 (each port must differ)")
                    .arg(SettingsFile, QString::fromLatin1(PortKeys[First].Key),
                         QString::fromLatin1(PortKeys[Second].Key))
                    .arg(PortOf(Ports, PortKeys[First]));
    return QString();
}

CLASS_INI_FILE_PARSER::T_SERVER_PORTS CLASS_INI_FILE_PARSER::ReadServerPorts(QSettings const &Settings)
{
    T_SERVER_PORTS Ports;
    for (T_PORT_KEY const &Key : PortKeys)
        if (Settings.contains(QString::fromLatin1(Key.Key)))
            PortOf(Ports, Key) = ToInt(Settings.value(QString::fromLatin1(Key.Key)).toString().trimmed());
    return Ports;
}

void CLASS_INI_FILE_PARSER::ParseFile()
{
    if (!QFileInfo(SettingsFile).isFile())
    {
        // No fault (the start checked it): the defaults, said once.
        QStringList Defaults;
        for (T_PORT_KEY const &Key : PortKeys)
            Defaults << QString::fromLatin1(Key.Key) + QLatin1Char('=') + QString::number(PortOf(Ports, Key));
        QvTracesLevelInfo(PARSER_LOCATION + QFileInfo(SettingsFile).absoluteFilePath() +
                              " not found: the defaults are taken (" + Defaults.join(QStringLiteral(", ")) +
                              ", no cards)",
                          0);
        return;
    }
    QSettings Settings(SettingsFile, QSettings::IniFormat);
    if (Settings.status() != QSettings::NoError)
    {
        QvTracesLevelError(PARSER_LOCATION + "Failed to parse file", 0);
        return;
    }
    Ports = ReadServerPorts(Settings);
    // A port the file does not give is the default, said once.
    for (T_PORT_KEY const &Key : PortKeys)
        if (!Settings.contains(QString::fromLatin1(Key.Key)))
            QvTracesLevelInfo(PARSER_LOCATION + QString::fromLatin1(Key.Key) +
                                  " not given: " + QString::number(PortOf(Ports, Key)),
                              0);
    // Only keys outside any group. An unreadable chassis or device type is written as 0, unlike a
    // card type, where 0 is skipped. A version such as 1_2_3 is stored as 1.2.3.
    for (QString const &Key : Settings.childKeys())
    {
        QVariant const Value = Settings.value(Key);
        if (Key == "DEVICE_CHASSIS_TYPE")
            xDEVICE_CHASSIS_TYPE_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, ToInt(Value), {});
        else if (Key == "DEVICE_TYPE")
            xDEV_Desc->SetVarSigned(VAR_EVT_SRC_FACTORY, ToInt(Value), {});
        else if (Key == "VERSION")
            xVER_UPDATER_Desc->SetString(VAR_EVT_SRC_FACTORY, Value.toString().replace('_', '.'), {});
    }
    for (QString const &Group : Settings.childGroups())
    {
        auto const Slot = T_CARD_NAME_TO_CARD.constFind(Group);
        if (Slot == T_CARD_NAME_TO_CARD.cend())
            continue;
        int const CardType = ToInt(Settings.value(Group + "/CARD_TYPE"));
        // A missing or zero type passes, and the boards of that slot are still set below. A wrong
        // type, such as 3 for IN_1, which expects 2, ends the loop: groups not yet visited are not
        // applied, while cards already created stay.
        if (CardType != 0 && CardType != T_CARD_TO_CARD_TYPE.value(*Slot))
        {
            QvTracesLevelError(PARSER_LOCATION + "A Type of card doesn't match", 0);
            break;
        }
        CreateGenericCard(*Slot, CardType);
        CreateFEBECard(*Slot, ToInt(Settings.value(Group + "/CARD_FEBE_TYPE_0")), 0);
        CreateFEBECard(*Slot, ToInt(Settings.value(Group + "/CARD_FEBE_TYPE_1")), 1);
    }
}

#include "moc_MACHINE_CONFIG_ClassIniFileParser.cpp"
