#ifndef UTILS_CHILDPROCESS_H
#define UTILS_CHILDPROCESS_H

#include <QProcess>

// A QProcess whose child goes with this process while it starts. Qt forks
// the child of a subclass (a plain QProcess is vforked), and the child waits,
// between its fork and its exec, for a go-ahead from the parent: a parent
// killed before giving it left the child blocked for good, holding copies of
// every descriptor (listening sockets, the session's lock). Until the exec
// the child is killed with the thread that started it; the program it runs
// is not.
class CLASS_UTILS_CHILDPROCESS : public QProcess
{
    Q_OBJECT
public:
    explicit CLASS_UTILS_CHILDPROCESS(QObject *Parent = nullptr);

protected:
    // In the child, before its exec: async-signal-safe calls only.
    void setupChildProcess() override;
};

#endif
