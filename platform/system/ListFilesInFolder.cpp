#include "platform/system/ListFilesInFolder.h"

#include "platform/system/Folder.h"

namespace Ryx {

Array<String> ListFilesInFolder(const String& folder, bool recursive) {
  return Folder::List(folder, String(),
                      recursive ? ListFlags::Files | ListFlags::Recursive : ListFlags::Files);
}

}  // namespace Ryx
