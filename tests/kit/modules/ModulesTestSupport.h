// Helpers of the protocol-module tests: request bodies as text, response
// bodies read into a response object, member counts.
#pragma once

#include <string>

#include "kit/core/Http.h"
#include "kit/core/ObjectLayer.h"

namespace modules_test {

inline bool AppendToString(size_t* count, void* context, const void* bytes, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), length);
  if (count) *count = length;
  return true;
}

// The body a call of the method would send, written with the given flags.
inline std::string RequestBody(const VASK_CLIENT_Module* module, int method, const Vask::Struct& request,
                               uint32_t flags, VASK_CLIENT_Result* result = nullptr) {
  std::string body;
  size_t count = 0;
  VASK_CLIENT_Result r = VASK_CLIENT_SerializeRequest(&count, &AppendToString, &body, module, method,
                                                      request.GetNode(), flags);
  if (result) *result = r;
  return body;
}

// Reads a whole response body into the response object, as a call would.
inline VASK_CLIENT_Result ReadResponse(const VASK_CLIENT_Module* module, int method, const std::string& body,
                                       Vask::Struct& response) {
  VASK_MemoryReader reader = {body.data(), body.size(), 0};
  return VASK_CLIENT_ParseResponse(&VASK_Memory_Read, &reader, module, method, response.GetNode(), 0);
}

inline int CountMembers(const VASK_XML_Struct* node, int32_t element) {
  int n = 0;
  for (const VASK_XML_Member* m = node ? node->value.list.head : nullptr; m; m = m->next) n += m->element == element;
  return n;
}

}  // namespace modules_test
