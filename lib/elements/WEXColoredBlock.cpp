#include "lib/elements/WEXColoredBlock.h"

namespace wex {

Ref<WEXBaseElement> WEXColoredBlock::create() { return makeRef<WEXColoredBlock>(); }

}  // namespace wex
