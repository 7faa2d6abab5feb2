#pragma once
// Answers each page of a running wizard with its default choice, through the
// window's own controls (clicks of the event injector), as a user who agrees
// to everything would: the licence box and Next, Next wherever it is enabled,
// no account. It draws each page it answers to <folder>/<NN>-<page>.png and
// reports the pages, the progress titles and the success page's summary.
// Main thread, between the run loop's turns.

#include <cstdint>
#include <functional>
#include <string>

class MacSetup;

class WizardAutopilot {
 public:
  using Print = std::function<void(const std::string& line)>;
  WizardAutopilot(MacSetup& setup, std::string pngFolder, Print print);

  // Looks at the window once; acts when a page has stood still long enough.
  void Step();
  // Whether the run reached the error page.
  bool Failed() const { return m_failed; }
  bool Succeeded() const { return m_succeeded; }

 private:
  void Answer(const std::string& page);
  void Click(const char* id);
  void Check(const char* id);
  bool Enabled(const char* id);
  void Draw(const std::string& page);
  void PrintSummary();

  MacSetup& m_setup;
  std::string m_folder;
  Print m_print;
  std::string m_page;
  std::string m_progressTitle;
  int64_t m_since = 0;
  int64_t m_actedAt = -1;
  int m_pages = 0;
  bool m_failed = false;
  bool m_succeeded = false;
};
