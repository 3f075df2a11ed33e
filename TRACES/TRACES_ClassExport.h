#ifndef TRACES_CLASSEXPORT_H
#define TRACES_CLASSEXPORT_H

// Log export (every trace folder with a package.ini, zipped into a folder a
// client names) and the user marker line of the information trace.

#include <QDir>
#include <QObject>
#include <QStringList>
#include <QVariant>

class CLASS_VARS;

class CLASS_TRACES_EXPORT : public QObject
{
    Q_OBJECT
public:
    CLASS_TRACES_EXPORT(QString const &TraceFolder, QObject *Parent = nullptr);

    // 0 done, 1 no free space at the destination, 2 move failed, 3 archiving
    // failed, 5 export folder not created.
    quint8 ExportLogs(QString const &Destination);
    // Archive name for this moment; "(n)" before ".zip" when Destination
    // already holds that name.
    static QString ArchiveName(QString const &Destination, QString const &CardId, QDateTime const &When);
    QString const &GetLastArchivePath() const { return LastArchivePath; }

public slots:
    void ExportRequest(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex, QVariant const &Value);
    void AddUserMarkingInInformationsLogFile(CLASS_VARS *Var, QStringList const &Sources, int LinearIndex,
                                             QVariant const &Value);

private:
    void WritePackage(QString const &Path) const;
    // One zip run moving Members (paths in the export folder) into Archive.
    bool Zip(QString const &Archive, QStringList const &Members, QString *Error) const;

    QDir TraceFolder;
    QString LastArchivePath;
};

#endif
