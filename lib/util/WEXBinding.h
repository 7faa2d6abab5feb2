#pragma once
// A property value that begins with "~": an expression (the text after the
// "~") evaluated whenever the property is read. Its identifiers are resolved by
// the delegate (an element, or a resource set's host), which it does not own.

#include <optional>

#include "lib/public/WEXHost.h"
#include "port/appkit/Object.h"
#include "lib/util/WEXBindingExpression.h"
#include "platform/core/String.h"

namespace wex {

class WEXBinding : public ns::Object {
 public:
  // One leading "~" is cut from the attribute text.
  static ns::Ref<WEXBinding> bindingWithAttributeDelegate(const Ryx::String& attribute, WEXBindingResolver* delegate);
  WEXBinding(const Ryx::String& attribute, WEXBindingResolver* delegate);

  // Parses the text once; a text that does not parse is tried again (and its
  // error printed again) at every use. True when there is a tree.
  bool ensureExpressionParsed();
  // The text of the value; nil without a tree.
  std::optional<Ryx::String> evaluate();
  // True without a tree or a last evaluation; else whether a new evaluation
  // differs from the last one (which stays as it was).
  bool evaluationHasChanged();
  Value resolveIdentifier(const Ryx::String& identifier) const;

  const Ryx::String& expression() const { return m_expression; }
  WEXBindingExpression* parsedExpression() const { return m_parsedExpression.get(); }
  const std::optional<Ryx::String>& lastEvaluation() const { return m_lastEvaluation; }
  WEXBindingResolver* delegate() const { return m_delegate; }
  void setDelegate(WEXBindingResolver* delegate) { m_delegate = delegate; }

  // "~expression (last value)".
  Ryx::String description() const override;

 private:
  Ryx::String m_expression;
  WEXBindingResolver* m_delegate;
  ns::Ref<WEXBindingExpression> m_parsedExpression;
  std::optional<Ryx::String> m_lastEvaluation;
};

}  // namespace wex
