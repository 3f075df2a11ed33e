#ifndef SCREEN_HELPERS_H
#define SCREEN_HELPERS_H

// Helpers shared by the screen managers: the update timer of the debounced
// managers and the slice layout of an output.

class QTimer;
template <typename T> class CLASS_VARS_SIGNED;

// Single-shot, 250 ms, started: the timer as the managers construct it.
void ScreenHlp_DebounceStart(QTimer &Timer);
// A marking: starts a stopped timer with 50 ms (its interval from then on);
// a running timer goes on unchanged.
void ScreenHlp_DebounceArm(QTimer &Timer);
// Whether the start-up synchronisation has finished; while it has not, the
// timer is started again with its current interval.
bool ScreenHlp_DebounceSyncDone(QTimer &Timer);

// Count, columns and rows of an output's slices: the DP-box layout of
// DpBoxVar[Output] for plug mode "DPBOX", the group layout of GroupVar[Output]
// for "GROUP". Another plug mode gives (1, 1, 1) and false.
bool ScreenHlp_OutputLayout(int Output, CLASS_VARS_SIGNED<int> *DpBoxVar, CLASS_VARS_SIGNED<int> *GroupVar, int &Count,
                            int &Columns, int &Rows);

#endif
