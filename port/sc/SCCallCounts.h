#pragma once
// How often each function of the stand-in was called in this process (every
// thread), for tests that must see that code made no call, or one.

#include <string>

namespace sc {

int CallCount(const std::string& function);
int TotalCallCount();
void ResetCallCounts();

}  // namespace sc
