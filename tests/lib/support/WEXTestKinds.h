#pragma once
// The framework initialised (its element kinds registered) for one test's
// lifetime; the registry is emptied again afterwards.

namespace wex_test {

class RegisteredKinds {
 public:
  RegisteredKinds();
  ~RegisteredKinds();
  RegisteredKinds(const RegisteredKinds&) = delete;
  RegisteredKinds& operator=(const RegisteredKinds&) = delete;
};

}  // namespace wex_test
