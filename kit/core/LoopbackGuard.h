#pragma once
// The HTTP layer's loopback guard, apart from the layer itself so that a
// program that only turns it on (a simulated host) needs neither libcurl nor
// the rest of the kit. What the guard does is said in kit/core/Http.h.

void VASK_CLIENT_SetLoopbackOnly(bool on);
bool VASK_CLIENT_GetLoopbackOnly();
// Each hold keeps the guard on, whatever the switch says, until its own
// release; releases beyond the holds are ignored.
void VASK_CLIENT_HoldLoopbackOnly();
void VASK_CLIENT_ReleaseLoopbackOnly();
