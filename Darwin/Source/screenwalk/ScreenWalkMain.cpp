// The screen walk as a developer program beside the bundle: every state of
// the description file, in each language and pseudo-localization mode asked
// for, drawn offscreen to OUT/<lcid>/<mode>/<item>/<state>.png, with a JSON
// manifest of what each state got wrong. The answer is 1 when any state has
// a fault, 2 for a bad command line or a missing language or file.
//
//   screenwalk --render-all OUT [--lcid N]... [--pseudo M]... [--item I --state S]
//              [--theme-controls] [--bundle Setup.app] [--fonts fonts.conf]
//
//   screenwalk --interactive [--lcid N] [--pseudo M] [--item I]
//
// --interactive shows the states in a window instead (Left and Right
// step, or Ctrl+Left and Ctrl+Right while a text field has the keyboard;
// Ctrl+Q ends). --theme-controls also draws the controls page (ThemeControls.wex) to
// OUT/<lcid>/ThemeControls.png.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Darwin/Source/screenwalk/ScreenWalkInteractive.h"
#include "Darwin/Source/screenwalk/ScreenWalkMacSetup.h"
#include "Darwin/Source/screenwalk/ScreenWalkRenderer.h"
#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"
#include "lib/public/WEXInitialize.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/AssertionHandler.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/Window.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/graphics/Font.h"

// Fontconfig keeps what it matched for pango for the life of the process;
// a sanitizer build of the tool is told so in code.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The parsed command line. Before any walk main fills an empty lcids, modes or bundle with
// defaults, so walkLanguage may take modes.front() without a test.
struct Options {
  std::string out;
  std::vector<int> lcids;
  std::vector<int> modes;
  std::string item, state;
  std::string bundle;
  std::string fonts = SCREENWALK_FONTS_CONF;
  bool themeControls = false;
  bool interactive = false;
};

// Gives back 2, the exit code for a bad command line, so that main can return the call itself.
int usage(const char* message) {
  std::fprintf(stderr, "screenwalk: %s\n", message);
  std::fprintf(stderr,
               "usage: screenwalk --render-all OUT [--lcid N]... [--pseudo 0|1|3|4|5]... "
               "[--item I --state S] [--theme-controls] [--bundle PATH.app] [--fonts FILE]\n"
               "       screenwalk --interactive [--lcid N] [--pseudo M] [--item I] [--bundle PATH.app]\n");
  return 2;
}

bool number(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // No digits at all leave end at text, and trailing characters leave *end non-zero, so "" and
  // "12x" both fail. A number too long for strtol comes back as the largest long and fails the
  // range test; value is written only on success.
  if (!end || *end || end == text || parsed < 0 || parsed > 0xFFFF) return false;
  value = static_cast<int>(parsed);
  return true;
}

// The folder of the running program.
std::string programFolder() {
  char path[4096];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string text(path, static_cast<size_t>(length));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool makeFolders(const std::string& path) {
  // Makes one folder for each prefix that ends at a slash or at the end: "out/1033" makes "out",
  // then "out/1033". Starting at 1 keeps the leading slash of an absolute path from giving an
  // empty prefix, and a folder already there counts as made.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string json(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned, so that the bytes of a UTF-8 sequence, 0x80 and up, are not taken for
  // control characters and go through unchanged.
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonList(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + json(lines[i]);
  return out + "]";
}

// Running totals over all languages. An opening with assertion failures adds to faulty but not to
// states, so faulty can be the larger of the two.
struct Walk {
  int states = 0;
  int faulty = 0;
};

// One language: every state (or the one asked for) in every mode, with its
// manifest in OUT/<lcid>/manifest.json.
bool walkLanguage(const Options& options, int lcid, Walk& walk) {
  const auto start = std::chrono::steady_clock::now();
  std::string manifest;
  // Noted at the start so that the manifest can give this language's own share of the totals.
  const int faultyBefore = walk.faulty, statesBefore = walk.states;
  ScreenWalkMacSetup application(Ryx::String::FromUtf8((options.bundle + "/Contents/MacOS/Setup").c_str()));
  if (!application.UseLcid(lcid)) {
    std::fprintf(stderr, "screenwalk: the bundle has no language %d\n", lcid);
    return false;
  }
  std::vector<std::string> log;
  // Attached after UseLcid, so the log begins with what the resource lookups and the controller's
  // set-up write.
  application.SetLogSink([&log](const Ryx::String& line) { log.push_back(line.ToUtf8String()); });
  const Ryx::String showAll = application.FindLocalizedResource("ShowAll", "xml");
  std::vector<Ryx::String> styles;
  for (const char* name : {"Setup", "QuenBase"})
    if (const Ryx::String path = application.FindLocalizedResource(name, "prc"); !path.IsEmpty()) styles.push_back(path);
  ns::RecordingAssertionHandler assertions;
  // In force before the controller is built, so that assertions raised while it reads the index
  // are recorded too.
  ns::ScopedAssertionHandler scoped(assertions);
  TovelConnectShowAllScreensController controller(application, showAll, styles);
  if (!controller.hasDocument()) {
    std::fprintf(stderr, "screenwalk: no readable ShowAll.xml in the bundle\n");
    return false;
  }
  if (options.interactive) {
    // The window shows one mode, so further --pseudo values have no effect here.
    controller.setPseudoLocalized(options.modes.front());
    // Only --item narrows this list; --state is not consulted. An item that matches nothing leaves
    // it empty, and runInteractive then returns at once.
    screenwalk::StateList states;
    for (const auto& [item, names] : controller.pagesDictionary())
      if (options.item.empty() || item.ToUtf8String() == options.item)
        for (const Ryx::String& state : names) states.emplace_back(item, state);
    screenwalk::runInteractive(controller, states);
    return true;
  }
  // What the index and the string table said belongs to no one state.
  const std::vector<std::string> opening = log;
  for (const auto& failure : assertions.failures)
    std::fprintf(stderr, "screenwalk: %d: %s\n", lcid, failure.message.ToUtf8String().c_str());
  // Counted once however many assertions failed, and enough to make the exit code 1 even when
  // every state passes.
  const bool badStart = !assertions.failures.empty();
  if (badStart) ++walk.faulty;
  for (const int mode : options.modes) {
    controller.setPseudoLocalized(mode);
    for (const auto& [item, states] : controller.pagesDictionary()) {
      if (!options.item.empty() && item.ToUtf8String() != options.item) continue;
      for (const Ryx::String& state : states) {
        if (!options.state.empty() && state.ToUtf8String() != options.state) continue;
        // Log and assertions are emptied before the load, so that what is found afterwards belongs
        // to this state alone.
        log.clear();
        assertions.failures.clear();
        controller.loadItemState(item, state);
        const std::string folder = options.out + "/" + std::to_string(lcid) + "/" + std::to_string(mode) + "/" +
                                   screenwalk::fileComponent(item.ToUtf8String());
        const std::string png = folder + "/" + screenwalk::fileComponent(state.ToUtf8String()) + ".png";
        // Checked before drawing, so the faults rest on the log as the load left it. The manifest
        // reads the log later and so also holds lines written during drawing.
        std::vector<std::string> faults = screenwalk::checkState(controller, log, assertions.failures);
        const cg::Image picture = screenwalk::renderState(controller);
        // The tests run in order and stop at the first that fails: folder, picture, file.
        // Whichever it is, the state gets one fault and the walk goes on.
        if (!makeFolders(folder) || !picture || !picture.writePNG(png)) faults.push_back("picture: not written");
        ++walk.states;
        if (!faults.empty()) {
          ++walk.faulty;
          for (const std::string& fault : faults)
            std::fprintf(stderr, "screenwalk: %d/%d/%s/%s: %s\n", lcid, mode, item.ToUtf8String().c_str(),
                         state.ToUtf8String().c_str(), fault.c_str());
        }
        // The comma goes in front of a further entry rather than after one, so skipped items and
        // states leave no stray comma in the JSON.
        if (!manifest.empty()) manifest += ",\n";
        // The picture's path is stored relative to OUT: with OUT "walks", substr(6) turns
        // "walks/1033/4/Page/Start.png" into "1033/4/Page/Start.png", so the output folder can be
        // moved as a whole.
        manifest += "  {\"lcid\": " + std::to_string(lcid) + ", \"pseudo\": " + std::to_string(mode) +
                    ", \"item\": " + json(item.ToUtf8String()) + ", \"state\": " + json(state.ToUtf8String()) +
                    ", \"page\": " + json(controller.currentPage().ToUtf8String()) +
                    ", \"shownPane\": " + json(controller.wizard().currentPaneId().ToUtf8String()) +
                    ", \"png\": " + json(png.substr(options.out.size() + 1)) + ", \"failures\": " + jsonList(faults) +
                    ", \"log\": " + jsonList(log) + "}";
      }
    }
  }
  const std::string folder = options.out + "/" + std::to_string(lcid);
  // Needed even after the loops, since filters that match nothing have made no folder for the
  // manifest.
  if (!makeFolders(folder)) return false;
  if (options.themeControls) {
    log.clear();
    assertions.failures.clear();
    // Drawn once per language after the modes are done; the controller was last set to the final
    // mode of the list and is not set back.
    controller.loadWEX("ThemeControls");
    std::vector<std::string> faults;
    for (const auto& failure : assertions.failures) faults.push_back("assertion: " + failure.message.ToUtf8String());
    for (const Ryx::String& name : controller.missingResources())
      faults.push_back("resource not found: '" + name.ToUtf8String() + "'");
    // A missing wizard, root element or window ends in an empty image, which is reported below as
    // a picture not written.
    wex::WEXElement* root = controller.wexWizard() ? controller.wexWizard()->rootElement() : nullptr;
    ns::Window* window = root ? root->window() : nullptr;
    const cg::Image picture = window ? ns::OffscreenBackend::current()->snapshot(window) : cg::Image();
    if (!picture || !picture.writePNG(folder + "/ThemeControls.png")) faults.push_back("picture: not written");
    // The controls page counts as one more state in the totals and in the manifest.
    ++walk.states;
    if (!faults.empty()) ++walk.faulty;
    for (const std::string& fault : faults) std::fprintf(stderr, "screenwalk: %d/ThemeControls: %s\n", lcid, fault.c_str());
    if (!manifest.empty()) manifest += ",\n";
    manifest += "  {\"lcid\": " + std::to_string(lcid) + ", \"item\": \"ThemeControls\", \"png\": " +
                json(std::to_string(lcid) + "/ThemeControls.png") + ", \"failures\": " + jsonList(faults) +
                ", \"log\": " + jsonList(log) + "}";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The stream is a temporary, so the file is closed at the end of this statement. Subtracting the
  // starting counts keeps earlier languages out: with 40 states before and 65 now, it writes 25.
  std::ofstream(folder + "/manifest.json") << "{\"lcid\": " << lcid << ", \"states\": " << walk.states - statesBefore
                                           << ", \"faulty\": " << walk.faulty - faultyBefore << ", \"seconds\": "
                                           << seconds << ", \"opening\": " << jsonList(opening)
                                           << ", \"results\": [\n" << manifest << "\n]}\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    int value = 0;
    // An option without its value, or with a number that does not parse, fails its own branch and
    // drops to the final else, which reports it. In the numeric branches the comma keeps push_back
    // and ++i in one statement, so the value is skipped only when it was accepted.
    if (option == "--render-all" && hasValue) options.out = argv[++i];
    else if (option == "--lcid" && hasValue && number(argv[i + 1], value)) options.lcids.push_back(value), ++i;
    else if (option == "--pseudo" && hasValue && number(argv[i + 1], value)) options.modes.push_back(value), ++i;
    else if (option == "--item" && hasValue) options.item = argv[++i];
    else if (option == "--state" && hasValue) options.state = argv[++i];
    else if (option == "--bundle" && hasValue) options.bundle = argv[++i];
    else if (option == "--fonts" && hasValue) options.fonts = argv[++i];
    else if (option == "--theme-controls") options.themeControls = true;
    else if (option == "--interactive") options.interactive = true;
    else return usage(("unknown or incomplete option " + option).c_str());
  }
  if (options.out.empty() && !options.interactive) return usage("--render-all OUT or --interactive is needed");
  std::unique_ptr<ns::GtkBackend> display;
  if (options.interactive) {
    display = ns::GtkBackend::Create();
    if (!display) {
      std::fprintf(stderr, "screenwalk: --interactive needs a display\n");
      return 2;
    }
    // One window shows one language, so only the first --lcid is kept; an empty list stays empty
    // and gets the default below.
    options.lcids.resize(std::min<size_t>(options.lcids.size(), 1));
  }
  if (options.lcids.empty()) options.lcids.push_back(1033);
  // The numbers are PseudoLocalizer's modes: 0 leaves the text alone and 4 doubles its runs.
  if (options.modes.empty()) options.modes = {0, 4};
  // Checked here because the mode travels as a plain int, and localizeString raises an assertion
  // for a number it does not know.
  for (const int mode : options.modes)
    if (mode != 0 && mode != 1 && mode != 3 && mode != 4 && mode != 5) return usage("the modes are 0, 1, 3, 4 and 5");
  if (options.bundle.empty()) options.bundle = programFolder() + "/" + SCREENWALK_APP_NAME;
  // An empty --fonts value skips this step and leaves the font configuration as it is.
  if (!options.fonts.empty() && !cg::FontSetup::UseConfigurationFile(options.fonts)) {
    std::fprintf(stderr, "screenwalk: the fonts of %s did not load\n", options.fonts.c_str());
    return 2;
  }
  if (!options.interactive && !makeFolders(options.out)) return usage("OUT cannot be made");

  const auto start = std::chrono::steady_clock::now();
  // Brackets the whole walk: the controllers and applications are local to walkLanguage, so they
  // are gone before WEXUninitialize runs.
  wex::WEXInitialize();
  Walk walk;
  bool complete = true;
  // The call stands left of &&, so a language that fails does not keep the later ones from being
  // walked.
  for (const int lcid : options.lcids) complete = walkLanguage(options, lcid, walk) && complete;
  wex::WEXUninitialize();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("screenwalk: %d states drawn in %.1f s, %d with faults; manifests in %s/<lcid>/manifest.json\n",
              walk.states, seconds, walk.faulty, options.out.c_str());
  // An incomplete walk outranks faults: 2 is returned even when some states were also faulty.
  if (!complete) return 2;
  return walk.faulty == 0 ? 0 : 1;
}
