#pragma once
// The files of a folder, for the zip layer and the application shell (which
// forwards its own ListFilesInFolder here).

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace Ryx {

// Full paths of the files (symlinks included, folders not) in the folder, and
// with recursive in all its subfolders, in Folder::List's order. A missing
// folder gives an empty array.
Array<String> ListFilesInFolder(const String& folder, bool recursive);

}  // namespace Ryx
