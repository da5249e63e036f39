#pragma once

#include <functional>

namespace Zadizo::MainQueue {

// Runs work on a later turn of the main thread's event loop, in the order it was posted. Main thread only
// (asserted in debug builds): other threads reach the main thread through a queued invocation.
void post(std::function<void()> work);

// Runs what is queued now (and what that work queues in turn) until the queue is empty or the bound is hit.
// Returns whether anything ran. Tests use it to settle the main thread without real waits.
bool drain(int bound = 100000);

bool isEmpty();

} // namespace Zadizo::MainQueue
