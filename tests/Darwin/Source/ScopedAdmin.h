#pragma once
// Makes the test's user an administrator or not (the members of the
// administrators' group as the host reports them), for the object's life.

#include <string>
#include <vector>

#include "port/host/Identity.h"

namespace test {

class ScopedAdmin {
 public:
  explicit ScopedAdmin(bool admin) {
    host::SetGroupLookup([admin](const std::string&, std::vector<std::string>& members) {
      members.clear();
      if (admin) members.push_back(host::UserName());
      return true;
    });
  }
  ~ScopedAdmin() { host::SetGroupLookup(nullptr); }
  ScopedAdmin(const ScopedAdmin&) = delete;
  ScopedAdmin& operator=(const ScopedAdmin&) = delete;
};

}  // namespace test
