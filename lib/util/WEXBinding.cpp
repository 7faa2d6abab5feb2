/*
 * Evaluates a "~" expression and remembers its last text so that a change can be noticed. The tree
 * is parsed at first use and kept, while identifiers go to the current delegate at each
 * evaluation, so a new delegate needs no new parse. The tree's nodes point back to this binding.
 */
#include "lib/util/WEXBinding.h"

#include "lib/util/WEXBindingParse.h"

namespace wex {

ns::Ref<WEXBinding> WEXBinding::bindingWithAttributeDelegate(const Ryx::String& attribute, WEXBindingResolver* delegate) {
  return ns::make<WEXBinding>(attribute, delegate);
}

WEXBinding::WEXBinding(const Ryx::String& attribute, WEXBindingResolver* delegate)
    : m_expression(attribute.StartsWith(U'~') ? attribute.Substring(1) : attribute), m_delegate(delegate) {}

bool WEXBinding::ensureExpressionParsed() {
  if (!m_parsedExpression) m_parsedExpression = binding_parse::parseExpression(m_expression, this);
  return static_cast<bool>(m_parsedExpression);
}

std::optional<Ryx::String> WEXBinding::evaluate() {
  std::optional<Ryx::String> result;
  if (ensureExpressionParsed()) {
    if (const ns::Ref<WEXBindingLiteral> value = m_parsedExpression->evaluate()) result = value->stringValue();
  }
  // Stored even when nil, which makes evaluationHasChanged answer true until an evaluation
  // succeeds.
  m_lastEvaluation = result;
  return result;
}

bool WEXBinding::evaluationHasChanged() {
  if (!ensureExpressionParsed() || !m_lastEvaluation) return true;
  const ns::Ref<WEXBindingLiteral> value = m_parsedExpression->evaluate();
  if (!value) return true;
  return value->stringValue() != *m_lastEvaluation;
}

// Called by the tree's identifier nodes during evaluation; without a delegate the value is nil.
Value WEXBinding::resolveIdentifier(const Ryx::String& identifier) const {
  return m_delegate ? m_delegate->resolveBinding(identifier) : Value();
}

Ryx::String WEXBinding::description() const {
  return Ryx::String::Format("~%1 (%2)", m_expression, m_lastEvaluation ? *m_lastEvaluation : Ryx::String("(null)"));
}

}  // namespace wex
