#pragma once
// Status codes of the SystemConfiguration stand-in and the per-thread last
// status, shaped like SCError and SCErrorString.

namespace sc {

inline constexpr int kSCStatusOK = 0;
inline constexpr int kSCStatusFailed = 1001;
inline constexpr int kSCStatusInvalidArgument = 1002;
inline constexpr int kSCStatusAccessError = 1003;
inline constexpr int kSCStatusNoKey = 1004;
inline constexpr int kSCStatusKeyExists = 1005;
inline constexpr int kSCStatusLocked = 1006;
inline constexpr int kSCStatusNeedLock = 1007;
inline constexpr int kSCStatusNoStoreSession = 2001;
inline constexpr int kSCStatusNoStoreServer = 2002;
inline constexpr int kSCStatusNoPrefsSession = 3001;
inline constexpr int kSCStatusPrefsBusy = 3002;
inline constexpr int kSCStatusNoConfigFile = 3003;
inline constexpr int kSCStatusNoLink = 3004;
inline constexpr int kSCStatusStale = 3005;

// The status the last call of this thread left.
int SCError();
// A short text for a status; a generic one for codes we do not know.
const char* SCErrorString(int status);

}  // namespace sc
