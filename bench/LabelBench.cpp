// Times drawing a window of labels offscreen, frame after frame: labels keep
// their laid-out text between frames, so a frame costs the drawing alone.
// Also times the same frame with every label's text laid out anew (its text
// set to another and back before each frame), which is what each frame cost
// before labels kept their layouts.
//
//   tcs_label_bench [--labels N] [--frames F]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/Window.h"

namespace {

double MillisecondsPerFrame(ns::Window& window, std::vector<ns::Ref<ns::Label>>& labels, int frames, bool relayout) {
  const auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    for (size_t i = 0; i < labels.size(); ++i) {
      if (relayout) {
        const Ryx::String text = labels[i]->stringValue();
        labels[i]->setStringValue(Ryx::String());
        labels[i]->setStringValue(text);
      } else {
        labels[i]->setNeedsDisplay(true);
      }
    }
    ns::OffscreenBackend::current()->snapshot(&window);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 200, frames = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--labels") == 0) count = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
  }
  if (count < 1 || frames < 1) {
    std::fprintf(stderr, "usage: tcs_label_bench [--labels N] [--frames F]\n");
    return 2;
  }
  ns::Window window(ns::MakeRect(0, 0, 800, 20.0f * static_cast<float>((count + 3) / 4)), ns::TitledWindowMask);
  window.orderFront();
  std::vector<ns::Ref<ns::Label>> labels;
  for (int i = 0; i < count; ++i) {
    auto label = ns::make<ns::Label>(ns::MakeRect(200.0f * static_cast<float>(i % 4), 20.0f * static_cast<float>(i / 4), 190, 18),
                                     Ryx::String::FromUtf8(("Label number " + std::to_string(i)).c_str()));
    window.contentView()->addSubview(label);
    labels.push_back(label);
  }
  ns::OffscreenBackend::current()->snapshot(&window);  // fonts and caches warm
  const double kept = MillisecondsPerFrame(window, labels, frames, false);
  const double anew = MillisecondsPerFrame(window, labels, frames, true);
  std::printf("%d labels, %d frames: %.2f ms a frame with kept layouts, %.2f ms laid out anew\n", count, frames, kept,
              anew);
  return 0;
}
