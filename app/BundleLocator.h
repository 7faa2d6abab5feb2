#pragma once
// Where the application's bundle is: the executable runs as
// <bundle>.app/Contents/MacOS/<name>, and the resources lie beside it in
// <bundle>.app/Contents/Resources. Tests, which do not run inside a bundle,
// give the application a locator with an executable path of their own.

#include "platform/core/String.h"

class BundleLocator {
 public:
  BundleLocator() = default;
  BundleLocator(const BundleLocator&) = delete;
  BundleLocator& operator=(const BundleLocator&) = delete;
  virtual ~BundleLocator() = default;

  // The running executable (/proc/self/exe resolved); empty when unreadable.
  virtual Ryx::String GetExecutablePath() const;

  // Up from the executable through MacOS to Contents, then Resources.
  Ryx::String GetResourcesFolder() const;
  // The ".app" folder: the parent of Contents.
  Ryx::String GetBundleFolder() const;
  // The folder that holds the bundle.
  Ryx::String GetBundleParentFolder() const;

 private:
  Ryx::String GetContentsFolder() const;
};

// A locator for an executable path given in advance.
class FixedBundleLocator : public BundleLocator {
 public:
  explicit FixedBundleLocator(const Ryx::String& executablePath) : m_executablePath(executablePath) {}
  Ryx::String GetExecutablePath() const override { return m_executablePath; }

 private:
  Ryx::String m_executablePath;
};
