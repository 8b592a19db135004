#pragma once

#include <cstddef>
#include <functional>

// Runs tasks 0 .. count-1 on worker threads while the calling thread reports progress (the share of
// tasks done, from 0 to 1) every few tens of milliseconds; progress returning false cancels the tasks
// not yet started. Returns false when cancelled. An exception from a task is rethrown here.
bool RunParallel(size_t count, const std::function<void(size_t)>& task,
                 const std::function<bool(double)>& progress);

// Tasks 0 .. count-1 on worker threads and on the calling thread itself, which starts on them at once:
// for short work that the caller waits for anyway (a picture's missing pieces). An exception from a
// task is rethrown here, after the other threads have stopped taking tasks.
void RunParallelHere(size_t count, const std::function<void(size_t)>& task);
