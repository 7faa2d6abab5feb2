/*
 * Gives the resource set's operations base bodies that report an assertion and then return an
 * empty answer.
 */
#include "lib/public/WEXResources.h"

#include "lib/public/WEXAssertion.h"

namespace wex {
namespace {
constexpr const char* kSource = "lib/public/WEXResources";
}

void WEXResources::addResourcesFromURL(const Ryx::String&) {
  WEX_REPORT(kSource, "This is an abstract base class");
}

Value WEXResources::valueForPropertyInResource(const Ryx::String&, const Ryx::String&) {
  WEX_REPORT(kSource, "This is an abstract base class");
  // The same nil that a missing entry gives, so callers need no extra case for it.
  return {};
}

std::optional<cg::Color> WEXResources::colorForId(const Ryx::String&) {
  WEX_REPORT(kSource, "This is an abstract base class");
  return std::nullopt;
}

ns::Ref<ns::Object> WEXResources::imageForId(const Ryx::String&) {
  WEX_REPORT(kSource, "This is an abstract base class");
  return nullptr;
}

}  // namespace wex
