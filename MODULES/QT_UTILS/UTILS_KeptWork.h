#ifndef UTILS_KEPTWORK_H
#define UTILS_KEPTWORK_H

// Work kept while a phase lasts and handed back in the order it came; at any
// other time it runs at once. Any thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CLASS_UTILS_KEPT_WORK
{
public:
    void Begin();
    bool IsOn() const;
    // Keeps Work while the phase lasts, else runs it now.
    void KeepOrRun(std::function<void()> Work);
    // Work given from now on runs at once; what was kept stays kept.
    void End();
    // Takes what was kept.
    std::vector<std::function<void()>> Take();

private:
    std::mutex Lock;
    // Changed under Lock; read without it (asked on every reading).
    std::atomic<bool> On{false};
    std::vector<std::function<void()>> Work;
};

// Runs each item in order.
void UTILS_RunKept(std::vector<std::function<void()>> const &Work);

#endif
