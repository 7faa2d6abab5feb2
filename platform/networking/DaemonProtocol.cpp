/*
 * Answers every code with one name, returns an empty path and key, and stores nothing.
 */
#include "platform/networking/DaemonProtocol.h"

namespace Ryx::Networking {

const char* DaemonResultName(int) { return "Generic system error"; }

std::string DaemonSocketPath() { return {}; }

void SetDaemonClientKey(const ByteArray&) {}

ByteArray GetDaemonClientKey() { return {}; }

}  // namespace Ryx::Networking
