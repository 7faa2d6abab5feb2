#pragma once
// Runs one decoded command (DaemonMessage.h) through the library's adapters
// and answers its result code. Command 11 (uninstall) is the server's: it
// is answered 0 here only in the sense that nothing is run.

#include "daemon/DaemonMessage.h"

namespace PrivilegedDaemon {

int RunCommand(const Command& command);

}  // namespace PrivilegedDaemon
