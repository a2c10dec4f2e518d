// Runs a body in a forked child and kills it outright (SIGKILL: no handler
// runs) the given time after it has begun: a crash at an arbitrary point.
#pragma once

#include <chrono>
#include <functional>

// The body should not return (it runs until killed). False, with a test
// failure added, when the child could not be run or ended before the kill.
bool KillChildMidway(const std::function<void()>& body, std::chrono::microseconds after);
