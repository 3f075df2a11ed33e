#include "APP_ClassMyCoreApp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QThread>
#include <exception>

const char APP_CRASH_FILE_PATH[] = "mnt/QV_TRACES/TRV_QT/ErrorCrash.log";

namespace
{
void AppendCrashRecord(QString const &Record)
{
    QString const Path = QString::fromLatin1(APP_CRASH_FILE_PATH);
    QDir().mkpath(QFileInfo(Path).path());
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    File.write(Record.toUtf8());
    File.waitForBytesWritten(30);
    File.close();
}

QString ReceiverThreadName(QObject *Receiver)
{
    return Receiver && Receiver->thread() ? Receiver->thread()->objectName() : QString();
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}
}

CLASS_MYCOREAPP::CLASS_MYCOREAPP(int &Argc, char **Argv) : QCoreApplication(Argc, Argv) {}

bool CLASS_MYCOREAPP::notify(QObject *Receiver, QEvent *Event)
{
    try
    {
        return QCoreApplication::notify(Receiver, Event);
    }
    catch (std::exception const &Exception)
    {
        AppendCrashRecord(Now() + " Exception: " + QString::fromUtf8(Exception.what()) +
                          " ,Thread: " + ReceiverThreadName(Receiver));
    }
    catch (...)
    {
        AppendCrashRecord(Now() + " Crash " + " ,Thread: " + ReceiverThreadName(Receiver));
    }
    return true;
}

void APP_RegisterValueTypes()
{
    qRegisterMetaType<bool>("Bool");
    qRegisterMetaType<quint8>("Byte");
    qRegisterMetaType<quint16>("Word");
    qRegisterMetaType<quint32>("DWord");
    qRegisterMetaType<quint64>("QWord");
    qRegisterMetaType<qint8>("SByte");
    qRegisterMetaType<qint16>("SWord");
    qRegisterMetaType<qint32>("SDWord");
}

#include "moc_APP_ClassMyCoreApp.cpp"
