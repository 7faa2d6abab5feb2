#pragma once
// The picture an image Id names through the element's host: "file:" and a
// path, or a resource name. Null when the Id is empty, the host has no such
// picture or it is no PNG.

#include "port/graphics/Image.h"
#include "platform/core/String.h"

namespace wex {

class WEXBaseElement;

cg::Image WEXImageFromHost(WEXBaseElement& element, Ryx::String imageId);

}  // namespace wex
