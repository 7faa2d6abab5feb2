/*
 * Holds one use of the framework for as long as the object lives.
 */
#include "tests/lib/support/WEXTestKinds.h"

#include "lib/public/WEXInitialize.h"

namespace wex_test {

RegisteredKinds::RegisteredKinds() { wex::WEXInitialize(); }

RegisteredKinds::~RegisteredKinds() { wex::WEXUninitialize(); }

}  // namespace wex_test
