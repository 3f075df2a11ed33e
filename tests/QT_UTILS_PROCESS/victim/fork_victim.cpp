// Starts "sleep" as a child, guarded or not, and stops
// itself between the fork and Qt's go-ahead to the child: the window in
// which a parent that is killed leaves its child waiting.
#include "QT_UTILS/UTILS_ChildProcess.h"

#include <QCoreApplication>

#include <csignal>
#include <memory>

#include <pthread.h>

namespace
{
// Qt forks, rather than vforks, for a subclass (it may set the child up).
class UNGUARDED : public QProcess
{
protected:
    void setupChildProcess() override {}
};
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    bool const Guarded = App.arguments().value(1) == QLatin1String("guarded");
    std::unique_ptr<QProcess> Child(Guarded ? static_cast<QProcess *>(new CLASS_UTILS_CHILDPROCESS) : new UNGUARDED);
    ::pthread_atfork(
        nullptr, [] { ::raise(SIGSTOP); }, nullptr);
    Child->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    Child->waitForFinished(-1);
    return 0;
}
