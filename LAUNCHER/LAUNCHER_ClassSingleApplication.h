#ifndef LAUNCHER_CLASSSINGLEAPPLICATION_H
#define LAUNCHER_CLASSSINGLEAPPLICATION_H

// lanvik's application object: a widgets application holding a lock file in
// the user's runtime folder, so that one launcher per user runs at a time. A
// lock left by a launcher that died is taken over; other users never meet it.

#include <QApplication>
#include <QString>

class QLockFile;

class CLASS_SINGLE_APPLICATION : public QApplication
{
    Q_OBJECT
public:
    CLASS_SINGLE_APPLICATION(int &Argc, char **Argv);
    ~CLASS_SINGLE_APPLICATION() override;

    // True when this process now holds the lock.
    bool LockAppli();
    // The lock file of the current user.
    static QString LockPath();

private:
    QLockFile *Lock = nullptr;
};

#endif
