#ifndef MACHINE_CONFIG_CLASSINIFILEPARSER_H
#define MACHINE_CONFIG_CLASSINIFILEPARSER_H

// Reader of the session's settings.ini: chassis, model, version, card and
// board types of every slot, and the ports of the servers.

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QSettings;

extern const QHash<QString, int> T_CARD_NAME_TO_CARD;
extern const QMap<int, int> T_CARD_TO_CARD_TYPE;

class CLASS_INI_FILE_PARSER : public QObject
{
    Q_OBJECT
public:
    // The ports of the servers, defaults where the file gives none.
    struct T_SERVER_PORTS
    {
        int PortNumber = 3000;
        int IntQvjPort = 10506;
        int ExtQvjPort = 10606;
        int IntQvpPort = 10500;
        QList<int> QvTK880Port{10691, 10692, 10693};
    };
    // What makes a settings file unusable, for people: a file that cannot
    // be read, a key given twice in one group, a value with a blank before
    // or after it, a port key whose value is not a port (a decimal number
    // from 1 to 65535), or two ports of the session that are the same;
    // empty when nothing does. A missing file or key is no fault: its
    // default is taken.
    static QString CheckSettingsFile(QString const &SettingsFile);

    CLASS_INI_FILE_PARSER(QString const &Path, QObject *Parent = nullptr);

    void ParseFile();
    int GetPortNumber() const { return Ports.PortNumber; }
    int GetIntQvjPort() const { return Ports.IntQvjPort; }
    int GetExtQvjPort() const { return Ports.ExtQvjPort; }
    int GetIntQvpPort() const { return Ports.IntQvpPort; }
    QList<int> GetQvTK880Port() const { return Ports.QvTK880Port; }

    void CreateGenericCard(int Slot, int CardType);
    void CreateFEBECard(int Slot, int BoardType, int Position);

private:
    static T_SERVER_PORTS ReadServerPorts(QSettings const &Settings);

    QString SettingsFile;
    T_SERVER_PORTS Ports;
};

#endif
