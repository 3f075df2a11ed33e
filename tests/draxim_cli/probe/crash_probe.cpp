// Throws from event handlers in the main thread and in a worker thread, then
// reports that it is still running. Argument: the folder to run in.
#include "app/APP_ClassMyCoreApp.h"

#include <QDir>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

namespace
{
// Turns two event types into exceptions: QEvent::User throws a std::exception carrying the
// object's name as its text, and the next type throws an int, which has no text to report.
class Thrower : public QObject
{
public:
    bool event(QEvent *Event) override
    {
        if (Event->type() == QEvent::User)
            throw std::runtime_error(objectName().toStdString());
        if (Event->type() == QEvent::Type(QEvent::User + 1))
            throw 42;
        return QObject::event(Event);
    }
};
}

int main(int argc, char *argv[])
{
    CLASS_MYCOREAPP App(argc, argv);
    if (argc != 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1])))
        return 2;
    QThread::currentThread()->setObjectName("THREAD_MAIN");

    QThread Worker;
    Worker.setObjectName("THREAD_BLOCKING");
    Thrower InWorker;
    InWorker.setObjectName("worker failure");
    InWorker.moveToThread(&Worker);
    Worker.start();
    // The blocking call queues behind this event for the same receiver, so it returns only once
    // the worker has dealt with the throw; quit() alone could end the loop with the event still
    // pending.
    QCoreApplication::postEvent(&InWorker, new QEvent(QEvent::User));
    QMetaObject::invokeMethod(
        &InWorker, [] {}, Qt::BlockingQueuedConnection);
    Worker.quit();
    Worker.wait();

    Thrower InMain;
    InMain.setObjectName(QString::fromUtf8("bad th\u00efng"));
    QCoreApplication::postEvent(&InMain, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&InMain, new QEvent(QEvent::Type(QEvent::User + 1)));
    // Without this exec() would not return, and "alive" is printed only after it does.
    QTimer::singleShot(0, &App, &QCoreApplication::quit);
    int const Code = App.exec();
    printf("alive\n");
    return Code;
}
