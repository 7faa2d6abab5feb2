/*
 * Packs the files of the log's folder into a zip under a free name in the error-reports folder.
 * The running log is copied beside the original before the folder is listed, so the listing picks
 * up the copy, which is removed once the files are in.
 */
#include "setup/ErrorReports.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/Zip.h"
#include "setup/SetupLog.h"

using Ryx::Path;
using Ryx::String;

String MakeErrorReportPath(int32_t code) {
  const String base = Path::Combine(ApplicationBase::GetErrorReportsFolder(), GetSetupErrorName(code));
  String path = base + ".zip";
  // With "X.zip" and "X (1).zip" present the loop stops at "X (2).zip", so an earlier report is
  // not overwritten.
  for (int n = 1; Ryx::File::Exists(path); ++n) path = base + String::Format(" (%1).zip", String::FromInt(n));
  return path;
}

bool ZipErrorLogs(SetupThread* /*thread*/, int32_t code) {
  const String path = MakeErrorReportPath(code);
  Ryx::ZipArchive archive = Ryx::ZipArchive::Create(path);
  if (archive.IsNull()) {
    SetupLog().Write(Ryx::LogLevel::Error, "ZipErrorLogs() - could not create a zip file at \"%1\"", path);
    return false;
  }
  const String log = SetupLog().GetPath();
  const String copy = String::Format("%1-current.%2", Path::RemoveExtension(log), Path::GetExtension(log));
  // A copy left by a run that ended before removing it would block this one
  // (copies never replace) and leave the archive empty.
  Ryx::File::Delete(copy);
  bool ok = !log.IsEmpty() && Ryx::File::Copy(log, copy);
  if (ok) {
    for (const String& file : Ryx::Folder::ListFiles(Path::GetParent(log))) {
      // The live log is skipped because its copy, taken above, stands in for it.
      if (file == log) continue;
      if (!(ok = archive.AddFile(file, Path::GetFileName(file)))) break;
    }
  }
  Ryx::File::Delete(copy);
  // Finish runs after a failed add too; only ok tells the caller about the failure.
  archive.Finish();
  return ok;
}
