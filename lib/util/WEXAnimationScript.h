#pragma once
// Which frame of a picture strip each animation step shows, and for how long
// (0: the picture's default). Text form: frame ranges separated by ",", each a
// first frame, optionally "-" and a last frame, optionally ":" and milliseconds;
// "0-3:100,3:500" gives the frames 0, 1, 2, 3, 3 with 100, 100, 100, 100, 500.

#include <vector>

#include "port/appkit/Object.h"
#include "platform/core/String.h"

namespace wex {

class WEXAnimationScript : public ns::Object {
 public:
  // Scripts longer than this end there: a range such as 0-2147483647 must not
  // take the memory of the process.
  static constexpr int MaxSteps = 10000;

  static ns::Ref<WEXAnimationScript> animationScriptWithScript(const Ryx::String& text);
  explicit WEXAnimationScript(const Ryx::String& text = {});

  // Parses the text again and replaces both lists.
  void setScript(const Ryx::String& text);

  int numberOfSteps() const;
  // -1 for a step below 0 or at or past the end.
  int frameAtStep(int step) const;
  int msAtStep(int step) const;

  const std::vector<int>& frames() const { return m_frames; }
  const std::vector<int>& msForFrames() const { return m_msForFrames; }

  // "frame:ms" for every step, joined by ",".
  Ryx::String description() const override;

 private:
  std::vector<int> m_frames;
  std::vector<int> m_msForFrames;
};

}  // namespace wex
