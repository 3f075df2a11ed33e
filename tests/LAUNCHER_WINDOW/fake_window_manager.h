#ifndef FAKE_WINDOW_MANAGER_H
#define FAKE_WINDOW_MANAGER_H

// A reparenting window manager for the tests' X display, as small as it can
// be: each top-level window that is mapped gets a frame of its own (a title
// bar of Title pixels above it and Border pixels on its other sides), placed
// where the window asked to be, as a desktop's manager frames it. It runs on
// a thread with its own X connection, from Start until it is destroyed; the
// framed windows go back to the root then.

#include <QRect>
#include <atomic>
#include <thread>

struct xcb_connection_t;

class FakeWindowManager
{
public:
    FakeWindowManager() = default;
    ~FakeWindowManager();
    FakeWindowManager(FakeWindowManager const &) = delete;
    FakeWindowManager &operator=(FakeWindowManager const &) = delete;

    // False when the display cannot be opened or another manager runs.
    bool Start(int Border, int Title);

private:
    void Run();

    xcb_connection_t *Connection = nullptr;
    unsigned Root = 0;
    int Border = 0;
    int Title = 0;
    std::atomic<bool> Stopping{false};
    std::thread Thread;
};

#endif
