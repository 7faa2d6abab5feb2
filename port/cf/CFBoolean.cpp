#include "port/cf/CFBoolean.h"

namespace cf {
namespace {
// Constant-initialised, so they exist before any other static code runs.
constinit BooleanObject g_true(true);
constinit BooleanObject g_false(false);
}  // namespace

const CFBooleanRef kCFBooleanTrue = &g_true;
const CFBooleanRef kCFBooleanFalse = &g_false;

bool CFBooleanGetValue(CFBooleanRef boolean) { return boolean && boolean->Value(); }

}  // namespace cf
