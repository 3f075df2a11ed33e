#ifndef APP_CLASSMYCOREAPP_H
#define APP_CLASSMYCOREAPP_H

// Application object of draxim: an exception thrown while an event is
// delivered is recorded in the crash file and the event counts as handled.

#include <QCoreApplication>

class CLASS_MYCOREAPP : public QCoreApplication
{
    Q_OBJECT
public:
    CLASS_MYCOREAPP(int &Argc, char **Argv);
    bool notify(QObject *Receiver, QEvent *Event) override;
};

// Crash record file, relative to the session folder.
extern const char APP_CRASH_FILE_PATH[];

// Registers the value type names "Bool" to "SDWord" as aliases of the
// built-in types.
void APP_RegisterValueTypes();

#endif
