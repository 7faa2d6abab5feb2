#pragma once
// Riding through the router's own configuration once its WAN comes up: the
// router may move its LAN to another subnet and restart that side. Setup
// thread; the waits follow the given thread's cancel and Back requests.

#include <cstdint>

class RouterOperations;
class ThreadInterface;

// Watches the router for up to ten seconds until its WAN is connected (or a
// PPPoE one is connecting), rediscovering it every pass and checking that the
// same router answers (S_E_WRONG_SERIAL_NUMBER otherwise); then records the
// router's serial number and firmware for the usage metrics.
int32_t EnsureHotspotFinishedConfiguringWAN(ThreadInterface* thread, RouterOperations* router = nullptr);

// Nothing (0) without valid device information or a working password; else
// the wait, and when it lost the router (other than by a refused password)
// ten seconds, then the computer back on the router's network.
int32_t WaitUntilCorvanFinishedConfiguringWAN(ThreadInterface* thread, RouterOperations* router = nullptr);
