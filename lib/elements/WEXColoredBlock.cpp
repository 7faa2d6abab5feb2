#include "lib/elements/WEXColoredBlock.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXColoredBlock::create() { return ns::make<WEXColoredBlock>(); }

}  // namespace wex
