#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace DrxTest
{
// Checks a condition over and over on a thread of its own, as an outside
// reader would, and counts the moments it did not hold until Stop().
class Watch
{
public:
    explicit Watch(std::function<bool()> Holds)
        : Thread([this, Holds = std::move(Holds)] {
              while (Watching)
                  if (!Holds())
                      ++Misses;
          })
    {
    }
    ~Watch() { Stop(); }
    Watch(Watch const &) = delete;
    Watch &operator=(Watch const &) = delete;

    // Ends the watch; the number of misses seen.
    int Stop()
    {
        Watching = false;
        if (Thread.joinable())
            Thread.join();
        return Misses;
    }

private:
    std::atomic<bool> Watching{true};
    std::atomic<int> Misses{0};
    std::thread Thread;
};
} // namespace DrxTest
