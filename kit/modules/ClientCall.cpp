/*
 * Interprets a method's result index through the module's tables. Both functions find the method's
 * row with a bounds-checked lookup; one compares the index with the row's two OK values, the other
 * finds its text in the output schema.
 */
#include "kit/modules/ClientCall.h"

namespace {

const VASK_CLIENT_Method* methodRow(const VASK_CLIENT_Module* module, int method) {
  if (!module || method < 0 || size_t(method) >= module->methodCount) return nullptr;
  return &module->methods[method];
}

}  // namespace

int VASK_CLIENT_Method_CheckResult(const VASK_CLIENT_Module* module, int method, int resultIndex) {
  const VASK_CLIENT_Method* row = methodRow(module, method);
  if (!row) return VASK_CLIENT_RESULT_NOT_OK;
  if (row->resultElement < 0) return VASK_CLIENT_OK;
  return resultIndex == row->okValue || resultIndex == row->okValue2 ? VASK_CLIENT_OK : VASK_CLIENT_RESULT_NOT_OK;
}

const char* VASK_CLIENT_Method_GetResultText(const VASK_CLIENT_Module* module, int method, int resultIndex) {
  const VASK_CLIENT_Method* row = methodRow(module, method);
  if (!row || row->resultElement < 0 || row->resultType >= 0 || resultIndex < 0 || !row->outputSchema) return nullptr;
  // Negative type codes select enum tables: -1 is table 0, -3 is table 2.
  VASK_XML_EnumValues values = row->outputSchema->enums[-row->resultType - 1];
  // The table ends with a null entry, so walking it keeps an index that is too large from reading
  // past the end.
  for (int i = 0; values[i]; ++i)
    if (i == resultIndex) return values[i];
  return nullptr;
}
