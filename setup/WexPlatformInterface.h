#pragma once
// What the engine may do to the elements of the wizard's pages, by element
// id. The platform's application object implements it over its window; an
// operation on a missing element does nothing and answers false or empty.

#include "platform/core/String.h"

class WexPlatformInterface {
 public:
  WexPlatformInterface() = default;
  WexPlatformInterface(const WexPlatformInterface&) = delete;
  WexPlatformInterface& operator=(const WexPlatformInterface&) = delete;
  virtual ~WexPlatformInterface() = default;

  virtual void SetFocus(const Ryx::String& id) = 0;
  virtual void SetDisabled(const Ryx::String& id, bool disabled) = 0;
  virtual bool IsVisible(const Ryx::String& id) = 0;
  virtual void SetVisible(const Ryx::String& id, bool visible) = 0;
  // A binding value on one element.
  virtual void SetElementBinding(const Ryx::String& id, const Ryx::String& binding, bool value) = 0;
  virtual Ryx::String GetText(const Ryx::String& id) = 0;
  virtual void SetText(const Ryx::String& id, const Ryx::String& text) = 0;
  virtual bool IsCheckBoxChecked(const Ryx::String& id) = 0;
  virtual void SetCheckBoxChecked(const Ryx::String& id, bool checked) = 0;
  virtual bool IsRadioButtonChecked(const Ryx::String& id) = 0;
  virtual void SetRadioButtonChecked(const Ryx::String& id, bool checked) = 0;
};
