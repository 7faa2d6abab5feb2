// Per-method client calls: send one method to a request target and reduce the
// outcome to one code (the target's result, or 0x8000 when the router answered
// with a result that is no success).
#pragma once

#include "kit/core/ObjectLayer.h"

// 0 when the method has no result element or the result index is one of its
// OK values, else 0x8000 (also for a method the module does not have).
int VASK_CLIENT_Method_CheckResult(const VASK_CLIENT_Module* module, int method, int resultIndex);

// The text of a method's result value (method row, output schema, enum table),
// or null for an unknown method, a method without result element, or an index
// outside the result enum (-1 included). The engine maps results by name.
const char* VASK_CLIENT_Method_GetResultText(const VASK_CLIENT_Module* module, int method, int resultIndex);

namespace Vask {

// The body of every generated client call. The response object is emptied
// first, so nothing of an earlier call survives into this one's result; the
// result value (-1 when absent) is stored after every call that reached the
// target; a null target returns 9 and leaves both alone.
template <class Request, class Response>
int CallMethod(ITarget* target, const VASK_CLIENT_Module* module, int method, const Request& request,
               Response& response, int* result, int timeout) {
  if (!target) return VASK_CLIENT_BAD_ARGUMENT;
  response.Clear();
  int code = target->Request(timeout, module, method, request.GetNode(), response.GetNode());
  int value = response.GetResult();
  if (result) *result = value;
  if (code != VASK_CLIENT_OK) return code;
  return VASK_CLIENT_Method_CheckResult(module, method, value);
}

}  // namespace Vask
