/*
 * Derives the bundle's folders from the path of the running executable by walking up its parents.
 * The other getters build on GetExecutablePath, which is virtual, so a locator that replaces it
 * moves them all; an empty path is passed through as empty at each step.
 */
#include "app/BundleLocator.h"

#include <unistd.h>

#include <vector>

#include "platform/system/Path.h"

Ryx::String BundleLocator::GetExecutablePath() const {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path silently, so a completely filled buffer counts as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return Ryx::String();
  return Ryx::String::FromUtf8(buffer.data(), static_cast<int>(length));
}

Ryx::String BundleLocator::GetContentsFolder() const {
  const Ryx::String executable = GetExecutablePath();
  if (executable.IsEmpty()) return executable;
  // From X.app/Contents/MacOS/x the first step gives MacOS, the second Contents.
  return Ryx::Path::GetParent(Ryx::Path::GetParent(executable));
}

Ryx::String BundleLocator::GetResourcesFolder() const {
  const Ryx::String contents = GetContentsFolder();
  return contents.IsEmpty() ? contents : Ryx::Path::Combine(contents, "Resources");
}

Ryx::String BundleLocator::GetBundleFolder() const {
  const Ryx::String contents = GetContentsFolder();
  return contents.IsEmpty() ? contents : Ryx::Path::GetParent(contents);
}

Ryx::String BundleLocator::GetBundleParentFolder() const {
  const Ryx::String bundle = GetBundleFolder();
  return bundle.IsEmpty() ? bundle : Ryx::Path::GetParent(bundle);
}
