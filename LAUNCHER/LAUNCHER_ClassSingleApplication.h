#ifndef LAUNCHER_CLASSSINGLEAPPLICATION_H
#define LAUNCHER_CLASSSINGLEAPPLICATION_H

// lanvik's application object: a widgets application holding a one-byte
// shared-memory segment on a fixed key, so that one launcher runs at a time.

#include <QApplication>

class QSharedMemory;

class CLASS_SINGLE_APPLICATION : public QApplication
{
    Q_OBJECT
public:
    CLASS_SINGLE_APPLICATION(int &Argc, char **Argv);
    ~CLASS_SINGLE_APPLICATION() override;

    // True when this process now holds the lock.
    bool LockAppli();

private:
    QSharedMemory *Lock;
};

#endif
