// A tiny library for the dynamic-library tests to load.
extern "C" int tcs_sample_answer() { return 42; }

// Reaches back into the loading process through the framework map's lookup.
namespace {
using Lookup = void* (*)(const char* name);
Lookup g_lookup = nullptr;
}  // namespace

extern "C" void tcs_framework_attach(Lookup lookup) { g_lookup = lookup; }

extern "C" int tcs_sample_service_answer() {
  auto service = reinterpret_cast<int (*)()>(g_lookup ? g_lookup("sample.answer") : nullptr);
  return service ? service() : -1;
}
