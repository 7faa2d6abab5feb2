/*
 * Announces the focus only after the base field has accepted it, so a refusal posts nothing.
 */
#include "lib/views/QVTextField.h"

#include "port/appkit/NotificationCenter.h"

namespace wex {

template <class Field>
bool QVTextFieldOf<Field>::becomeFirstResponder() {
  if (!Field::becomeFirstResponder()) return false;
  ns::NotificationCenter::defaultCenter().postNotificationName(WexFocusChangedNotification,
                                                               static_cast<ns::View*>(this));
  return true;
}

// The body above is visible only here, so another field class needs its own line.
template class QVTextFieldOf<ns::TextField>;
template class QVTextFieldOf<ns::SecureTextField>;

}  // namespace wex
