// Times the kit's JSON path against yajl on one synthetic GetDevices answer,
// in one process: yajl and the kit's parser with no-op handlers, the kit's
// whole response path (parse context, tree, validation, free) and yajl
// building its tree. The paths take turns within each repetition, so a busy
// machine slows them alike. Also reports the whole path's peak heap use.
//
//   tcs_json_bench [--devices N] [--repetitions R] [--passes P] [--chunk BYTES] [--only PATH]
//
// --only 1 to 4 times that one path alone (for a profiler).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <yajl_parse.h>
#include <yajl_tree.h>

#include "bench/DeviceListAnswer.h"
#include "kit/core/JsonParser.h"
#include "kit/core/ParseContext.h"

namespace {

struct Options {
  int devices = 2500;
  int repetitions = 7;
  int passes = 0;  // per repetition; 0: enough for about 10 MB
  size_t chunk = 4096;
  int only = 0;  // 1 to 4: time only that path
};

// ---- the four paths; each returns false when the input was refused ----

// Counts events, for the cross-check before timing; the timed runs count too
// (one add is all a handler costs there).
struct Events {
  long count = 0;
};

int yajlNull(void* u) { return ++static_cast<Events*>(u)->count, 1; }
int yajlBoolean(void* u, int) { return ++static_cast<Events*>(u)->count, 1; }
int yajlInteger(void* u, long long) { return ++static_cast<Events*>(u)->count, 1; }
int yajlDouble(void* u, double) { return ++static_cast<Events*>(u)->count, 1; }
int yajlString(void* u, const unsigned char*, size_t) { return ++static_cast<Events*>(u)->count, 1; }
int yajlEvent(void* u) { return ++static_cast<Events*>(u)->count, 1; }
// Numbers as integers and doubles (as the kit delivers them), not as raw text.
const yajl_callbacks kYajlCallbacks = {yajlNull,  yajlBoolean, yajlInteger, yajlDouble, nullptr, yajlString,
                                       yajlEvent, yajlString,  yajlEvent,   yajlEvent,  yajlEvent};

bool yajlEvents(const std::string& input, size_t chunk, Events* events) {
  yajl_handle h = yajl_alloc(&kYajlCallbacks, nullptr, events);
  if (!h) return false;
  bool ok = true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
  for (size_t at = 0; ok && at < input.size(); at += chunk)
    ok = yajl_parse(h, bytes + at, std::min(chunk, input.size() - at)) == yajl_status_ok;
  ok = ok && yajl_complete_parse(h) == yajl_status_ok;
  yajl_free(h);
  return ok;
}

int kitNull(void* u) { return ++static_cast<Events*>(u)->count, 1; }
int kitBoolean(void* u, int) { return ++static_cast<Events*>(u)->count, 1; }
int kitString(void* u, const char*, size_t, uint32_t) { return ++static_cast<Events*>(u)->count, 1; }
int kitNumber(void* u, double, int64_t, uint32_t) { return ++static_cast<Events*>(u)->count, 1; }
int kitEvent(void* u) { return ++static_cast<Events*>(u)->count, 1; }
int kitItem(void*) { return 1; }  // yajl has no such event
const VASK_JSON_Handlers kKitHandlers = {kitNull,  kitBoolean, kitString, kitNumber, kitEvent,
                                         kitEvent, kitString,  kitEvent,  kitEvent,  kitItem};

bool kitEvents(const std::string& input, size_t chunk, Events* events) {
  VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&kKitHandlers, nullptr);
  if (!p) return false;
  VASK_JSON_Parser_SetUserData(p, events);
  bool ok = true;
  for (size_t at = 0; ok && at < input.size(); at += chunk)
    ok = VASK_JSON_Parser_Parse(p, input.data() + at, std::min(chunk, input.size() - at), false);
  ok = ok && VASK_JSON_Parser_Parse(p, nullptr, 0, true);
  VASK_JSON_Parser_Free(p);
  return ok;
}

double seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Where the whole path's time went in its last run: parse into the tree, validation, free.
double g_phases[3];

// What the client does with a response: parse it into a tree while it
// arrives, validate the tree, and free it. `sample`, when given, is called
// after every chunk and before the free (to watch the heap).
bool kitWholePath(const std::string& input, size_t chunk, void (*sample)() = nullptr) {
  const VASK_XML_Schema* schema = &bench::GetDevicesOutputSchema();
  const double start = seconds();
  VASK_XML_Struct response;
  VASK_XML_Struct_Init(&response);
  VASK_XML_ParseContext* c = VASK_XML_ParseContext_Create(schema, &response, VASK_XML_PARSE_FLAG_JSON, 0, 0);
  if (!c) return false;
  VASK_XML_ParseResult result = VASK_XML_PARSE_OK;
  for (size_t at = 0; !result && at < input.size(); at += chunk) {
    result = VASK_XML_ParseContext_Feed(c, input.data() + at, std::min(chunk, input.size() - at));
    if (sample) sample();
  }
  VASK_XML_ParseResult final = VASK_XML_ParseContext_Destroy(c);
  const double parsed = seconds();
  bool ok = !result && !final && VASK_XML_Validate(schema, &response, false);
  const double validated = seconds();
  if (sample) sample();
  VASK_XML_Struct_Clear(&response);
  const double freed = seconds();
  g_phases[0] = parsed - start;
  g_phases[1] = validated - parsed;
  g_phases[2] = freed - validated;
  return ok;
}

bool yajlTree(const std::string& input) {
  char error[128];
  yajl_val tree = yajl_tree_parse(input.c_str(), error, sizeof error);  // the whole text at once
  if (!tree) return false;
  yajl_tree_free(tree);
  return true;
}

// ---- timing ----

struct Path {
  const char* name;
  bool (*run)(const std::string& input, size_t chunk);
  std::vector<double> times;  // seconds per pass, one per repetition
  std::vector<double> phases[3];  // the whole path's: of its last pass in each repetition
  double min() const { return *std::min_element(times.begin(), times.end()); }
  double median() const {
    std::vector<double> t = times;
    std::sort(t.begin(), t.end());
    return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
  }
};

bool runYajlEvents(const std::string& input, size_t chunk) {
  Events e;
  return yajlEvents(input, chunk, &e);
}
bool runKitEvents(const std::string& input, size_t chunk) {
  Events e;
  return kitEvents(input, chunk, &e);
}
bool runKitWhole(const std::string& input, size_t chunk) { return kitWholePath(input, chunk); }
bool runYajlTree(const std::string& input, size_t) { return yajlTree(input); }

// ---- heap ----

size_t g_heapPeak = 0;
size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
void sampleHeap() { g_heapPeak = std::max(g_heapPeak, heapInUse()); }

// The most heap the whole path holds above what was in use before it.
bool wholePathPeak(const std::string& input, size_t chunk, size_t* peak) {
  malloc_trim(0);
  const size_t before = heapInUse();
  g_heapPeak = before;
  bool ok = kitWholePath(input, chunk, sampleHeap);
  *peak = g_heapPeak - before;
  return ok;
}

bool parseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = v ? std::strtol(v, nullptr, 10) : 0;
    if (!v || n <= 0) return false;
    if (!std::strcmp(a, "--devices")) o->devices = int(n);
    else if (!std::strcmp(a, "--repetitions")) o->repetitions = int(n);
    else if (!std::strcmp(a, "--passes")) o->passes = int(n);
    else if (!std::strcmp(a, "--chunk")) o->chunk = size_t(n);
    else if (!std::strcmp(a, "--only") && n <= 4) o->only = int(n);
    else return false;
    ++i;
  }
  return true;
}

double mbps(size_t bytes, double secondsPerPass) { return double(bytes) / secondsPerPass / 1e6; }

// The one-minute load average, to tell a busy machine from a quiet one ("?" where there is none).
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  return in >> first ? first : "?";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: %s [--devices N] [--repetitions R] [--passes P] [--chunk BYTES] [--only 1-4]\n",
                 argv[0]);
    return 2;
  }
  const std::string input = bench::MakeGetDevicesAnswer(o.devices);
  if (input.empty()) {
    std::fprintf(stderr, "the synthetic answer did not validate against the GetDevices output schema\n");
    return 1;
  }
  // Every path must take the input, and both parsers must see the same events.
  Events yajlCount, kitCount;
  if (!yajlEvents(input, o.chunk, &yajlCount) || !kitEvents(input, o.chunk, &kitCount) ||
      !kitWholePath(input, o.chunk) || !yajlTree(input)) {
    std::fprintf(stderr, "a path refused the synthetic answer\n");
    return 1;
  }
  if (yajlCount.count != kitCount.count) {
    std::fprintf(stderr, "event counts differ: yajl %ld, kit %ld\n", yajlCount.count, kitCount.count);
    return 1;
  }
  const int passes = o.passes ? o.passes : std::max(1, int(10e6 / double(input.size())));

  Path paths[] = {
      {"yajl, events only (no-op callbacks)", runYajlEvents, {}, {}},
      {"kit parser, events only (no-op handlers)", runKitEvents, {}, {}},
      {"kit whole path (parse context, tree, validation, free)", runKitWhole, {}, {}},
      {"yajl tree (yajl_tree_parse and yajl_tree_free)", runYajlTree, {}, {}},
  };
  if (o.only) {
    Path& path = paths[o.only - 1];
    for (int i = 0; i < passes * o.repetitions; ++i) {
      if (!path.run(input, o.chunk)) return 1;
    }
    return 0;
  }
  for (int r = 0; r < o.repetitions; ++r) {
    for (Path& path : paths) {
      const double start = seconds();
      for (int i = 0; i < passes; ++i) {
        if (!path.run(input, o.chunk)) return 1;
      }
      path.times.push_back((seconds() - start) / passes);
      if (path.run == runKitWhole) {
        for (int k = 0; k < 3; ++k) path.phases[k].push_back(g_phases[k]);
      }
    }
  }

  std::printf("GetDevices answer: %d devices, %zu bytes (%.2f MB), %ld events; fed in %zu-byte chunks\n", o.devices,
              input.size(), double(input.size()) / 1e6, yajlCount.count, o.chunk);
  std::printf("%d repetitions of %d passes each, the paths interleaved; MB = 10^6 bytes; load average %s\n\n",
              o.repetitions, passes, loadAverage().c_str());
  std::printf("| path | median ms | min ms | MB/s (median) | MB/s (best) | ratio to yajl events (median) |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const double base = paths[0].median();
  for (const Path& path : paths) {
    std::printf("| %s | %.2f | %.2f | %.0f | %.0f | %.2f |\n", path.name, path.median() * 1e3, path.min() * 1e3,
                mbps(input.size(), path.median()), mbps(input.size(), path.min()), base / path.median());
  }
  {
    const Path& whole = paths[2];
    double m[3];
    for (int k = 0; k < 3; ++k) {
      std::vector<double> t = whole.phases[k];
      std::sort(t.begin(), t.end());
      m[k] = t[t.size() / 2];
    }
    std::printf("\nkit whole path by phase (medians): parse into the tree %.2f ms, validation %.2f ms, free %.2f ms\n",
                m[0] * 1e3, m[1] * 1e3, m[2] * 1e3);
  }
  std::printf("\nkit parser events / yajl events: %.2f median, %.2f best (goal: at least 1.0)\n",
              paths[0].median() / paths[1].median(), paths[0].min() / paths[1].min());
  std::printf("kit whole path / yajl events:    %.2f median, %.2f best (goal: at least 0.5)\n",
              paths[0].median() / paths[2].median(), paths[0].min() / paths[2].min());
  std::printf("kit whole path / yajl tree:      %.2f median, %.2f best (goal: above 1.0)\n",
              paths[3].median() / paths[2].median(), paths[3].min() / paths[2].min());

  std::printf("\nThe kit's whole path at two sizes: peak heap above what was in use before it, best of 3 times:\n");
  for (int devices : {o.devices, o.devices * 10}) {
    const std::string text = devices == o.devices ? input : bench::MakeGetDevicesAnswer(devices);
    size_t peak = 0;
    if (text.empty() || !wholePathPeak(text, o.chunk, &peak)) return 1;
    if (peak == 0) std::printf("  (this allocator does not report its use: no peak)\n");
    double best = 0;
    for (int i = 0; i < 3; ++i) {
      const double start = seconds();
      if (!kitWholePath(text, o.chunk)) return 1;
      const double took = seconds() - start;
      best = i == 0 ? took : std::min(best, took);
    }
    std::printf("  %6d devices: input %9zu bytes, peak %10zu bytes = %.2f x the input; %.1f ms, %.0f MB/s\n", devices,
                text.size(), peak, double(peak) / double(text.size()), best * 1e3, mbps(text.size(), best));
  }
  return 0;
}
