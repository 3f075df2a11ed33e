#include "TREEMODEL_ClassVarsTreePlanRun.h"

#include "QT_UTILS/UTILS_JsonText.h"
#include "TREEMODEL_ClassVarsTreeItemLeaf.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <limits>
#include <malloc.h>
#include <vector>

namespace
{
// Segments written ahead of the one being sent, per helper.
int const AheadPerHelper = 2;

QThreadPool &Pool()
{
    struct T_POOL
    {
        QThreadPool Threads;
        T_POOL() { Threads.setMaxThreadCount(CLASS_VARS_TREE_PLAN_RUN::Helpers()); }
    };
    static T_POOL Made;
    return Made.Threads;
}

// Helpers started and not yet ended, of every run: WaitIdle waits on this,
// not on the pool (whose waitForDone ends its threads, started again by the
// next run).
struct T_IDLE
{
    std::mutex Lock;
    std::condition_variable Changed;
    int Running = 0;
};

T_IDLE &Idle()
{
    static T_IDLE Made;
    return Made;
}
} // namespace

struct CLASS_VARS_TREE_PLAN_RUN::T_SHARED
{
    std::shared_ptr<CLASS_VARS_TREE_PLAN const> Plan;
    int Count = 0;
    int Window = 0;
    std::mutex Lock;
    std::condition_variable Changed;
    // By slot (a segment's index modulo the window: only the window's
    // segments are ever taken and not yet sent): written by the thread that
    // took the segment, read once it is done, emptied once it is sent.
    std::vector<CLASS_VARS_TREE_PLAN::T_SEGMENT> Segments;
    std::vector<char> Done;
    // The first segment no thread has taken, the first not yet written out.
    int Next = 0;
    int Sent = 0;
    // Helpers started and not yet ended.
    int Running = 0;
    bool Ended = false;

    size_t Slot(int Index) const { return size_t(Index % Window); }

    static void Help(std::shared_ptr<T_SHARED> const &Shared)
    {
        T_SHARED &S = *Shared;
        std::unique_lock<std::mutex> Locked(S.Lock);
        while (!S.Ended && S.Next < S.Count && S.Next < S.Sent + S.Window)
        {
            int const Index = S.Next++;
            Locked.unlock();
            S.Plan->RunSegment(Index, S.Segments[S.Slot(Index)]);
            Locked.lock();
            S.Done[S.Slot(Index)] = 1;
            S.Changed.notify_all();
        }
        --S.Running;
        S.Changed.notify_all();
    }
};

int CLASS_VARS_TREE_PLAN_RUN::Helpers()
{
    // A few: the machine is shared, and the socket drains slower than more would write.
    static int const Count = qBound(1, QThread::idealThreadCount() - 1, 4);
    return Count;
}

void CLASS_VARS_TREE_PLAN_RUN::WaitIdle()
{
    T_IDLE &State = Idle();
    std::unique_lock<std::mutex> Locked(State.Lock);
    State.Changed.wait(Locked, [&State] { return State.Running == 0; });
}

CLASS_VARS_TREE_PLAN_RUN::CLASS_VARS_TREE_PLAN_RUN(std::shared_ptr<CLASS_VARS_TREE_PLAN const> Plan)
    : Shared(std::make_shared<T_SHARED>())
{
    Shared->Count = Plan->SegmentCount();
    Shared->Window = Helpers() * AheadPerHelper + 1;
    size_t const Slots = size_t(std::min(Shared->Count, Shared->Window));
    Shared->Segments.resize(Slots);
    Shared->Done.resize(Slots, 0);
    Shared->Plan = std::move(Plan);
    StartHelpers();
}

// Not waited for: a helper may be trying a lock this thread holds. The
// segments being written end on their own, into the shared state.
CLASS_VARS_TREE_PLAN_RUN::~CLASS_VARS_TREE_PLAN_RUN()
{
    {
        std::lock_guard<std::mutex> Locked(Shared->Lock);
        Shared->Ended = true;
    }
    // The segments' texts were made on several threads, each in its own
    // arena of the heap: what they leave free goes back to the system.
    ::malloc_trim(0);
}

void CLASS_VARS_TREE_PLAN_RUN::StartHelpers()
{
    int Wanted = 0;
    {
        std::lock_guard<std::mutex> Locked(Shared->Lock);
        int const Left = std::min(Shared->Count, Shared->Sent + Shared->Window) - Shared->Next;
        Wanted = std::max(0, std::min(Helpers() - Shared->Running, Left));
        Shared->Running += Wanted;
    }
    for (int Started = 0; Started < Wanted; ++Started)
    {
        {
            std::lock_guard<std::mutex> Locked(Idle().Lock);
            ++Idle().Running;
        }
        std::shared_ptr<T_SHARED> Held = Shared;
        Pool().start(QRunnable::create([Held]() mutable {
            T_SHARED::Help(Held);
            // The run's state (and its plan) goes before the helper counts as ended.
            Held.reset();
            T_IDLE &State = Idle();
            std::lock_guard<std::mutex> Locked(State.Lock);
            --State.Running;
            State.Changed.notify_all();
        }));
    }
}

bool CLASS_VARS_TREE_PLAN_RUN::Write(QByteArray &Out, int MaxBytes, qint64 Nanoseconds)
{
    T_SHARED &S = *Shared;
    int const Limit = int(qMin<qint64>(qint64(Out.size()) + MaxBytes, std::numeric_limits<int>::max()));
    auto const Until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(Nanoseconds);
    // One segment written here a call at most, so that a call stays short.
    bool Wrote = false;
    while (Current < S.Count && Out.size() < Limit)
    {
        bool Mine = false;
        bool Ready = false;
        {
            std::unique_lock<std::mutex> Locked(S.Lock);
            S.Sent = Current;
            Ready = S.Done[S.Slot(Current)] != 0;
            if (!Ready && S.Next == Current && Wrote)
                break;
            if (!Ready && S.Next == Current)
            {
                // Not taken: written here rather than waited for.
                S.Next++;
                Mine = true;
                Wrote = true;
            }
        }
        StartHelpers();
        if (Mine)
        {
            S.Plan->RunSegment(Current, S.Segments[S.Slot(Current)]);
            std::lock_guard<std::mutex> Locked(S.Lock);
            S.Done[S.Slot(Current)] = 1;
        }
        else if (!Ready)
        {
            std::unique_lock<std::mutex> Locked(S.Lock);
            if (!S.Changed.wait_until(Locked, Until, [&S, this] { return S.Done[S.Slot(Current)] != 0; }))
                break;
        }
        CLASS_VARS_TREE_PLAN::T_SEGMENT &Segment = S.Segments[S.Slot(Current)];
        bool const Given =
            Out.isEmpty() && Hole == 0 && Offset == 0 && Segment.Holes.empty() && Segment.Text.size() <= MaxBytes;
        if (Given)
            // Not copied: the slice is the segment.
            Out = std::move(Segment.Text);
        else if (!WriteOut(Segment, Out, Limit))
            break;
        for (auto const &Left : Segment.LeftOut)
            Left.first->TraceLeftOut(Left.second);
        Segment = CLASS_VARS_TREE_PLAN::T_SEGMENT();
        {
            // The slot is free for the segment a window later.
            std::lock_guard<std::mutex> Locked(S.Lock);
            S.Done[S.Slot(Current)] = 0;
        }
        ++Current;
        Hole = 0;
        Offset = 0;
        if (Given)
            break;
    }
    {
        std::lock_guard<std::mutex> Locked(S.Lock);
        S.Sent = Current;
    }
    StartHelpers();
    return Current >= S.Count;
}

bool CLASS_VARS_TREE_PLAN_RUN::WriteOut(CLASS_VARS_TREE_PLAN::T_SEGMENT const &Segment, QByteArray &Out, int Limit)
{
    CLASS_UTILS_JSON_BLOCK Block(Out, qMin(Limit - Out.size(), Segment.Text.size() - Offset) + 64);
    for (;;)
    {
        int const Stop = Hole < Segment.Holes.size() ? Segment.Holes[Hole].At : Segment.Text.size();
        int const Take = std::min(Stop - Offset, std::max(0, Limit - Block.Size()));
        Block.Append(Segment.Text.constData() + Offset, Take);
        Offset += Take;
        if (Offset < Stop)
            return false;
        if (Hole == Segment.Holes.size())
            return true;
        Shared->Plan->FillHole(Segment.Holes[Hole], Block);
        ++Hole;
    }
}
