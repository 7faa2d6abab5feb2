#pragma once
// Error reports: when a run fails and the user agreed, the application's
// logs go into a zip archive named after the error in the error-reports
// folder. The archives wait there until a later successful run uploads them
// (ErrorReportUpload.h).

#include <cstdint>

#include "platform/core/String.h"

class SetupThread;

// The first free archive path for the code: "<name>.zip", then
// "<name> (1).zip", "<name> (2).zip" and so on.
Ryx::String MakeErrorReportPath(int32_t code);

// One archive of every file of the log's folder, the current log as a copy
// named "<log>-current.<extension>". False (logged) when the archive cannot
// be made or a file cannot be added; the run's result stays as it was.
bool ZipErrorLogs(SetupThread* thread, int32_t code);
