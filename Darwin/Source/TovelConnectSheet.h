#pragma once
// A sheet: its own element tree (a root, an optional nine-grid background and
// a content panel styled from the wizard's frame, holding the sheet file's
// body and, for a dialog, a right-aligned row of its buttons) shown in a
// borderless panel over the wizard's window, top-centred, while a nested
// modal run waits for a control to end it. The wizard (the element to
// disable) is disabled and its popup layer shown meanwhile. The sheet is the host of its tree and hands
// most questions to the wizard's host; kinds of sheet decide which controls
// end them and what the answer is.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "lib/public/WEXHost.h"
#include "lib/public/WEXParser.h"
#include "platform/core/String.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Window.h"

class TovelConnectSheet;

// The borderless panel a sheet shows in: it takes the keyboard, and Escape
// hits the sheet's Escape control.
class TovelConnectSheetPanel : public ns::Panel {
 public:
  TovelConnectSheetPanel(const ns::Rect& contentRect, TovelConnectSheet* sheet);
  bool canBecomeKeyWindow() const override { return true; }
  void keyDown(const ns::Event& event) override;
  // The sheet is going: no key reaches it any more.
  void detach() { m_sheet = nullptr; }

 private:
  TovelConnectSheet* m_sheet;  // not owned: the sheet owns this panel
};

class TovelConnectSheet : public wex::WEXHost {
 public:
  // The shell's handling of a button or link (the wizard's Next, Back and
  // Cancel, the setup's other buttons); true when it took the hit.
  using ButtonHandler = std::function<bool(wex::WEXElement* element)>;
  // A log line at a level of Ryx::LogLevel.
  using Log = std::function<void(int level, const Ryx::String& line)>;

  // `templatePath` and `backgroundPath` may be empty; `disableElement` (the
  // wizard's root, not owned) sizes the sheet to its window. The content's
  // texts go through `localizer` (not owned) when one is given.
  TovelConnectSheet(const Ryx::String& contentPath, const Ryx::String& templatePath,
                    const Ryx::String& backgroundPath, wex::WEXHost* host, wex::WEXElement* disableElement,
                    wex::Localizer* localizer = nullptr);
  ~TovelConnectSheet() override;
  TovelConnectSheet(const TovelConnectSheet&) = delete;
  TovelConnectSheet& operator=(const TovelConnectSheet&) = delete;

  void setButtonHandler(ButtonHandler handler) { m_buttonHandler = std::move(handler); }
  void setLog(Log log) { m_log = std::move(log); }

  wex::WEXElement* rootElement() const { return m_sheetElement.get(); }
  // False when the sheet's file could not be read: such a sheet is answered
  // as cancelled, never shown.
  bool hasContent() const { return m_hasContent; }
  // The panel the sheet shows in; null until it is first shown.
  ns::Window* window() const { return m_panel.get(); }

  // ---- The modal run
  // Shows the sheet and returns when it has ended: the answer of the control
  // that ended it, nil when none did (aborted, refused or without content).
  // One sheet at a time: a second one is refused.
  wex::Value runSheet();
  wex::Value returnValue() const { return m_returnValue; }
  bool isRunning() const { return m_loaded; }
  // The sheet whose run is in progress; null when none is.
  static TovelConnectSheet* runningSheet() { return s_runningSheet; }
  // Ends the running sheet as its "Cancel" control would; without one, with
  // no answer. Nothing when no sheet runs.
  static void abortRunningSheet();
  // Ends the run without an answer, with the same clean-up as a control.
  void abortSheet();
  // Out of sight and the wizard enabled; the run (if any) is not ended.
  void hide();
  // The control Escape hits (the content's EscapeKeyAction, else "Cancel"),
  // when there is one and it is enabled.
  void escapeKeyHit();

  // The details grid as text: one "label value" line per row of exactly two
  // children; empty when there is no grid or no such row.
  static Ryx::String detailsText(wex::WEXElement* grid);
  // The Text of the element's first visible child, else its own.
  static Ryx::String visibleText(wex::WEXElement* element);

  // WEXHost: forwarded to the wizard's host, but for the sheet's own window,
  // updates and hits.
  void scheduleUpdate() override;
  bool windowElementShouldClose(wex::WEXElement*) override { return true; }
  bool handleFocusChangedWithFocus(wex::WEXElement* element, bool focus) override;
  bool canElementChangeTextTo(wex::WEXElement* element, const Ryx::String& text) override;
  bool handleKeystrokeInElement(const Ryx::String& keystroke, wex::WEXElement* element) override;
  void controlDoubleClicked(wex::WEXElement* element) override;
  // The shell's button handling first (the sheet stays open when it took
  // the hit), then the sheet's own closing controls, then the wizard.
  void controlHit(wex::WEXElement* element) override;
  wex::Value resolveBinding(const Ryx::String& identifier) override;
  Ryx::String resourceFileWithName(const Ryx::String& name) override;
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override;
  std::vector<Ryx::String> resourcesURLs() override;

 protected:
  // What kinds of sheet decide: whether the control ends the sheet, and the
  // answer it ends it with. The base ends on none, answering null.
  virtual bool shouldControlHitCloseSheet(wex::WEXElement*) { return false; }
  virtual wex::Value sheetFinishedByControlHit(wex::WEXElement*) { return wex::Value::null(); }
  void log(int level, const Ryx::String& line) const;

 private:
  // The loaded file's root: a dialog's buttons to the row, the rest of a
  // dialog or window to the body; any other root is the content itself.
  void distribute(wex::WEXElement* loaded, wex::WEXElement* content, wex::WEXElement* body,
                  wex::WEXElement* buttons);
  void makePanel();
  void show();
  void start();
  void end();
  void finishWithElementHit(wex::WEXElement* element);
  // The wizard as it was before the sheet: popup layer collapsed, enabled.
  void restoreDisabledTree();
  void updateWEXNow();
  void cancelPendingUpdates();
  wex::WEXElement* popupLayer() const;

  wex::WEXHost* m_host;              // the wizard; not owned
  wex::WEXElement* m_disableElement;  // not owned
  Ryx::String m_contentPath;
  ns::Ref<wex::WEXParser> m_parser;
  ns::Ref<wex::WEXElement> m_sheetElement;
  ns::Ref<TovelConnectSheetPanel> m_panel;
  wex::Value m_returnValue;
  Ryx::String m_escapeKeyAction = "Cancel";
  ButtonHandler m_buttonHandler;
  Log m_log;
  // The run loops on which an update is pending, with the number that cancels it.
  std::vector<std::pair<ns::RunLoop, uint64_t>> m_updateRunLoops;
  bool m_building = true;  // no update is asked for while the tree is made
  bool m_loaded = false;
  bool m_hasContent = false;

  static TovelConnectSheet* s_runningSheet;  // not owned
};
