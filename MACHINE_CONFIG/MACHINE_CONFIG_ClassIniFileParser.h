#ifndef MACHINE_CONFIG_CLASSINIFILEPARSER_H
#define MACHINE_CONFIG_CLASSINIFILEPARSER_H

// Reader of the session's settings.ini: chassis, model, version, card and
// board types of every slot, and the ports of the servers.

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

extern const QHash<QString, int> T_CARD_NAME_TO_CARD;
extern const QMap<int, int> T_CARD_TO_CARD_TYPE;

class CLASS_INI_FILE_PARSER : public QObject
{
    Q_OBJECT
public:
    CLASS_INI_FILE_PARSER(QString const &Path, QObject *Parent = nullptr);

    void ParseFile();
    int GetPortNumber() const { return PortNumber; }
    int GetIntQvjPort() const { return IntQvjPort; }
    int GetExtQvjPort() const { return ExtQvjPort; }
    int GetIntQvpPort() const { return IntQvpPort; }
    QList<int> GetQvTK880Port() const { return QvTK880Port; }

    void CreateGenericCard(int Slot, int CardType);
    void CreateFEBECard(int Slot, int BoardType, int Position);

private:
    QString SettingsFile;
    int PortNumber = 3000;
    int IntQvjPort = 10506;
    int ExtQvjPort = 10606;
    int IntQvpPort = 10500;
    QList<int> QvTK880Port{10691, 10692, 10693};
};

#endif
