// sim_root: makes a fresh sim root from a world description, for a launcher.
//
//   sim_root --world <world.plist> --root <folder that does not exist yet>
#include <cstdio>
#include <string>

#include "sim/world/SimHost.h"
#include "sim/world/SimRoot.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "sim_root: %s\nusage: sim_root --world <world.plist> --root <folder>\n", problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string world, root;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    const std::string value = argv[++i];
    if (option == "--world") world = value;
    else if (option == "--root") root = value;
    else return Usage("unknown option");
  }
  if (world.empty() || root.empty()) return Usage("a world and a root are needed");
  std::string xml, error;
  if (!sim::ReadWholeFile(world, xml)) return Usage("cannot read the world");
  if (!sim::SimHost::CreateRootFromXml(root, xml, error)) {
    std::fprintf(stderr, "sim_root: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
