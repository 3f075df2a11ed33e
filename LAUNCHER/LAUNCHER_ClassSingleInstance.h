#ifndef LAUNCHER_CLASSSINGLEINSTANCE_H
#define LAUNCHER_CLASSSINGLEINSTANCE_H

// One launcher per user: a lock file in the user's runtime folder, taken
// before the application object exists, so that a second launcher knows it is
// one before it opens a display. A lock left by a launcher that died is taken
// over; other users never meet it.

#include <QString>

class QLockFile;

class CLASS_SINGLE_INSTANCE
{
public:
    CLASS_SINGLE_INSTANCE() = default;
    ~CLASS_SINGLE_INSTANCE();
    CLASS_SINGLE_INSTANCE(CLASS_SINGLE_INSTANCE const &) = delete;
    CLASS_SINGLE_INSTANCE &operator=(CLASS_SINGLE_INSTANCE const &) = delete;

    // True when this process now holds the lock.
    bool Lock();
    // The lock file of the current user.
    static QString LockPath();

private:
    QLockFile *File = nullptr;
};

// The second launcher of a user: says so on the standard error, then in a
// box on the display when one can be opened and a user sees it (not the
// offscreen or minimal platforms), and returns 1 once the box is closed. It
// never waits without a window.
int LAUNCHER_RefuseSecondInstance(int &Argc, char **Argv);

#endif
