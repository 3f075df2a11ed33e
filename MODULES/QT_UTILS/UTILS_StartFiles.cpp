/*
 * Runs groups of work on helper threads and hands each group's results to the first caller that
 * asks for them by name. All state lies in one shared instance whose lock guards the tables, while
 * the work itself runs unlocked.
 */
#include "UTILS_StartFiles.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
size_t const HELPERS = 3;

struct T_AHEAD
{
    std::mutex Lock;
    std::condition_variable Done;
    std::vector<T_START_FILES_GROUP> Groups;
    std::vector<std::vector<bool>> Results;
    std::vector<bool> Ran;
    std::vector<bool> Taken;
    std::vector<std::thread> Helpers;

    ~T_AHEAD() { Join(); }
    void Join()
    {
        for (std::thread &Helper : Helpers)
            Helper.join();
        Helpers.clear();
    }
};

T_AHEAD &Ahead()
{
    static T_AHEAD Instance;
    return Instance;
}
}

void UTILS_StartFilesAhead(std::vector<T_START_FILES_GROUP> Groups)
{
    T_AHEAD &A = Ahead();
    // Helpers of an earlier call index into the tables, so they must end before the tables are
    // replaced.
    A.Join();
    size_t const Count = Groups.size();
    {
        std::lock_guard<std::mutex> Locker(A.Lock);
        A.Groups = std::move(Groups);
        A.Results.assign(Count, {});
        A.Ran.assign(Count, false);
        A.Taken.assign(Count, false);
    }
    // A few threads take the groups in order: their files lie apart, and most
    // of the time goes in waiting for the file system.
    auto Next = std::make_shared<std::atomic<size_t>>(0);
    size_t const Threads = Count < HELPERS ? Count : HELPERS;
    for (size_t T = 0; T < Threads; ++T)
        A.Helpers.emplace_back([&A, Next, Count] {
            for (size_t I = (*Next)++; I < Count; I = (*Next)++)
            {
                T_START_FILES_WORK Work;
                {
                    std::lock_guard<std::mutex> Locker(A.Lock);
                    Work = A.Groups[I].Work;
                }
                std::vector<bool> Results = Work ? Work() : std::vector<bool>();
                {
                    std::lock_guard<std::mutex> Locker(A.Lock);
                    A.Results[I] = std::move(Results);
                    A.Ran[I] = true;
                }
                A.Done.notify_all();
            }
        });
}

std::vector<bool> UTILS_TakeStartFiles(QString const &Name, T_START_FILES_WORK const &Work)
{
    T_AHEAD &A = Ahead();
    {
        std::unique_lock<std::mutex> Locker(A.Lock);
        for (size_t I = 0; I < A.Groups.size(); ++I)
        {
            if (A.Taken[I] || A.Groups[I].Name != Name)
                continue;
            // Marked before the wait, which releases the lock: a second caller with the same name
            // passes over this group and runs its own work instead of waiting for results that are
            // moved out.
            A.Taken[I] = true;
            A.Done.wait(Locker, [&A, I] { return bool(A.Ran[I]); });
            return std::move(A.Results[I]);
        }
    }
    return Work ? Work() : std::vector<bool>();
}

bool UTILS_StartFilesRan(QString const &Name)
{
    T_AHEAD &A = Ahead();
    std::lock_guard<std::mutex> Locker(A.Lock);
    // A group already taken is passed over, as taking it again would run the caller's work without
    // waiting.
    for (size_t I = 0; I < A.Groups.size(); ++I)
        if (!A.Taken[I] && A.Groups[I].Name == Name)
            return A.Ran[I];
    return true;
}

void UTILS_FinishStartFiles()
{
    Ahead().Join();
}
