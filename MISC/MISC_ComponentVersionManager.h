#ifndef MISC_COMPONENTVERSIONMANAGER_H
#define MISC_COMPONENTVERSIONMANAGER_H

// Checks the FPGA and microcontroller designs the cards report against the
// values "system.ini" lists per design (group named by the design, key CRC),
// at the end of the start-up synchronisation and on each later availability
// change, and publishes the outdated flags. Idle when the file is missing
// (an info line: sessions usually have none) or does not parse. Main thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;
class CLASS_VARS_ENUM;
class QSettings;

class CLASS_COMPONENT_VERSION_MANAGER : public QObject
{
    Q_OBJECT
public:
    CLASS_COMPONENT_VERSION_MANAGER(QString const &configurationFile, QObject *parent);

    bool ParseSystemConfigurationFile();
    bool ParseFpgaInformations(QSettings const &settings);
    bool ParseMicroInformations(QSettings const &settings);
    void CheckFpgaDesign(int card, int fpga);
    void CheckMicroDesign(int card, int micro);
    void SLOT_NewFpgaAvailable(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void SLOT_NewMicroAvailable(CLASS_VARS *variable, QStringList const &sources, int index, QVariant const &value);
    void SLOT_SynchroFinished();

    QHash<QString, quint32> const &GetFpgaVersionHashMap() const { return fpgaVersions; }
    QHash<QString, quint32> const &GetMicroVersionHashMap() const { return microVersions; }
    // Watching the variables and the synchronisation (false: idle).
    bool IsActive() const { return active; }

private:
    bool ParseInformations(QSettings const &settings, CLASS_VARS_ENUM const *designs, QHash<QString, quint32> &map,
                           char const *function);

    QString configurationFile;
    QHash<QString, quint32> fpgaVersions;
    QHash<QString, quint32> microVersions;
    bool active = false;
};

#endif
