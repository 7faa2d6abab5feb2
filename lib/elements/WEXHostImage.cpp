/*
 * Turns an image Id into a picture in two steps: the element's host resolves the Id to a path,
 * then the PNG at that path is decoded.
 */
#include "lib/elements/WEXHostImage.h"

#include "lib/elements/WEXBaseElement.h"

namespace wex {

cg::Image WEXImageFromHost(WEXBaseElement& element, Ryx::String imageId) {
  if (imageId.IsEmpty()) return {};
  const bool isFile = imageId.StartsWith(Ryx::String("file:"));
  if (isFile) imageId = imageId.Substring(5);
  WEXHost* host = element.host();
  const Ryx::String path = host ? host->imageByNameIsFile(imageId, isFile) : Ryx::String();
  if (path.IsEmpty()) return {};
  return cg::Image::FromPNGFile(path.ToUtf8String());
}

}  // namespace wex
