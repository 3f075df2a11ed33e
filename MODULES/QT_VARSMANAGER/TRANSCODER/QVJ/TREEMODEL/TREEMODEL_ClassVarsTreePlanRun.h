#ifndef TREEMODEL_CLASSVARSTREEPLANRUN_H
#define TREEMODEL_CLASSVARSTREEPLANRUN_H

// A run of a plan cut into segments: helper threads write the segments a
// few ahead of the one being sent, the answer's thread writes them out in
// order (a segment not yet taken by a helper it writes itself) and fills in
// the values left to it. The helpers are a few, shared by every run; a run
// ended early leaves the segments being written to end on their own. Kept
// for speed: the whole tree's get from draxim to its last byte takes about
// half the time of one thread's (bench_qvj_tree, bench_speed ... qvj; see
// bench/qvj_tree/results/).

#include "TREEMODEL_ClassVarsTreePlan.h"

#include <QByteArray>

#include <condition_variable>
#include <memory>
#include <mutex>

class CLASS_VARS_TREE_PLAN_RUN
{
public:
    explicit CLASS_VARS_TREE_PLAN_RUN(std::shared_ptr<CLASS_VARS_TREE_PLAN const> Plan);
    ~CLASS_VARS_TREE_PLAN_RUN();
    CLASS_VARS_TREE_PLAN_RUN(CLASS_VARS_TREE_PLAN_RUN const &) = delete;
    CLASS_VARS_TREE_PLAN_RUN &operator=(CLASS_VARS_TREE_PLAN_RUN const &) = delete;

    // Appends the segments done, in order, about MaxBytes at most; waits up
    // to Nanoseconds for the next one when none is done. A segment that fits
    // into an empty Out is given as it is (shared, not copied), alone. True
    // once the whole form is written.
    bool Write(QByteArray &Out, int MaxBytes, qint64 Nanoseconds);

    // Helper threads of every run.
    static int Helpers();
    // Waits until no helper runs (of a run dropped early): before the
    // variables a run reads are destroyed, with none of their locks held.
    // The pool keeps its threads for the next run.
    static void WaitIdle();

private:
    struct T_SHARED;
    // Starts helpers while segments are left to take within the window.
    void StartHelpers();
    // Copies the segment on from Offset, filling its holes, until Out holds
    // Limit bytes; true once it is all written.
    bool WriteOut(CLASS_VARS_TREE_PLAN::T_SEGMENT const &Segment, QByteArray &Out, int Limit);

    std::shared_ptr<T_SHARED> Shared;
    // The segment being written out and how far.
    int Current = 0;
    size_t Hole = 0;
    int Offset = 0;
};

#endif
