// draxim: the simulated device.
#include "app/APP_ClassMyCoreApp.h"

#include "QT_TRACES/TRACES_Interface.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QThread>
#include <cstdio>

#define MAIN_LOCATION (QStringLiteral("main main() Line ") + QString::number(__LINE__) + " ")

int main(int argc, char *argv[])
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    CLASS_MYCOREAPP Application(argc, argv);

    // Command-line errors end with -1: exit code 1 would be read as a reboot
    // request by the launcher. The trace module is not running yet, so the
    // error texts are not written anywhere.
    QCommandLineParser Parser;
    Parser.setApplicationDescription("INI file path");
    Parser.addPositionalArgument("Settings File", "path to the settings file", "");
    if (!Parser.parse(Application.arguments()))
    {
        fprintf(stderr, "%s\n", qPrintable(QCoreApplication::applicationName() + ": " + Parser.errorText()));
        fflush(stderr);
        QvTracesLevelError(MAIN_LOCATION + "Error: " + Parser.errorText(), 0);
        return -1;
    }
    QStringList const Positional = Parser.positionalArguments();
    if (Positional.size() != 1)
    {
        QvTracesLevelError(MAIN_LOCATION + "Error: Must specify one path to settings file argument.", 0);
        return -1;
    }
    QString const SessionPath = Positional.first();
    if (!QFile::exists(SessionPath))
    {
        QvTracesLevelError(MAIN_LOCATION + "Error: Settings file doesn't exist", 0);
        return -1;
    }
    if (!QFileInfo(SessionPath).isDir())
    {
        QvTracesLevelError(MAIN_LOCATION + "Error: Settings path is not a folder", 0);
        return -1;
    }
    // Every relative path of the program is relative to the session folder.
    if (!QDir::setCurrent(SessionPath))
    {
        QvTracesLevelError(MAIN_LOCATION + "Error: Cannot make the settings folder the current directory", 0);
        return -1;
    }

    APP_RegisterValueTypes();
    QThread::currentThread()->setObjectName("THREAD_MAIN");

    return 0;
}
