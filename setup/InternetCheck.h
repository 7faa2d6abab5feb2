#pragma once
// Whether the computer reaches the Internet through the router: a page of the
// maker's site (GetInternetCheckUrl) that holds a known marker text. Setup
// thread.

#include <cstdint>

class RouterOperations;

// 0 when the Internet was reached, 1 when not, after two attempts with the
// computer's DNS cache flushed after each failed one (through the router
// operations' adapter; the process-wide object when none is given). Every
// failure is logged and answers 1.
int32_t HasInternetConnection(RouterOperations* router = nullptr);
