/*
 * Evaluates the tree of a binding expression and prints it back as text. Inner nodes evaluate
 * their children and hand the resulting literals to the literal class, which holds the rules for
 * conversion, arithmetic, comparison and logic. Arithmetic works on 32-bit integers, and what
 * can't be computed becomes the undefined literal. A null result is different: it means that a
 * node could not be evaluated, and operations pass it upwards. Literals are not changed after they
 * are made, so true, false, undefined and NaN are single shared objects.
 */
#include "lib/util/WEXBindingExpression.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXBinding.h"
#include "lib/util/WEXBindingFunctions.h"
#include "lib/util/WEXTextNumbers.h"
#include "platform/core/StringBuilder.h"

namespace wex {
namespace {

constexpr const char* kSource = "lib/util/WEXBindingExpression";

// Made at the first call and then shared, so evaluating conditions doesn't allocate a new literal
// each time.
const ns::Ref<WEXBindingLiteral>& sharedTrue() {
  static const ns::Ref<WEXBindingLiteral> literal =
      ns::make<WEXBindingLiteral>(WEXBindingLiteralTypeBoolean, Value::boolean(true));
  return literal;
}

const ns::Ref<WEXBindingLiteral>& sharedFalse() {
  static const ns::Ref<WEXBindingLiteral> literal =
      ns::make<WEXBindingLiteral>(WEXBindingLiteralTypeBoolean, Value::boolean(false));
  return literal;
}

Ryx::String withoutDirectionMarks(const Ryx::String& text) {
  // Most texts hold neither mark and are returned without the two replacements.
  if (text.IndexOf(U'\u202C') < 0 && text.IndexOf(U'\u202D') < 0) return text;
  return text.Replace(Ryx::String::FromChar(U'\u202C'), Ryx::String())
      .Replace(Ryx::String::FromChar(U'\u202D'), Ryx::String());
}

// 32-bit arithmetic that wraps, without signed overflow.
int wrap(uint32_t value) { return static_cast<int>(value); }

const char* operatorText(int op) {
  // Indexed by the WEXBindingOperator value, so the order must follow that enum: 1 is the unary
  // "-" and 5 the binary one.
  static const char* const texts[] = {"!", "-", "%", "/", "*", "-", "+", "!=",
                                      "==", ">", ">=", "<", "<=", "and", "or"};
  return op >= 0 && op <= WEXBindingOperatorOr ? texts[op] : "<-?->";
}

}  // namespace

// ---- Base node and makers

ns::Ref<WEXBindingLiteral> WEXBindingExpression::evaluate() const {
  WEX_REPORT(kSource, "WEXBindingExpression is an abstract base class");
  return nullptr;
}

Ryx::String WEXBindingExpression::description() const { return "<expression>"; }

ns::Ref<WEXBindingLiteral> WEXBindingExpression::boolExpressionWithValue(bool value) {
  return WEXBindingLiteral::booleanLiteral(value);
}

ns::Ref<WEXBindingLiteral> WEXBindingExpression::integerExpressionWithValue(int value) {
  return WEXBindingLiteral::numberLiteral(value);
}

// Goes through stringLiteral, so a text written in the expression loses its direction marks just
// as a resolved value does.
ns::Ref<WEXBindingLiteral> WEXBindingExpression::stringExpressionWithValue(const char* utf8, size_t length) {
  return WEXBindingLiteral::stringLiteral(Ryx::String::FromUtf8(utf8, static_cast<int>(length)));
}

ns::Ref<WEXBindingExpression> WEXBindingExpression::identifierExpressionWithIdentifer(const Ryx::String& name,
                                                                                  WEXBinding* binding) {
  return ns::make<WEXBindingIdentifier>(name, binding);
}

// The operator number is not checked here; an unknown one is reported when the node is evaluated.
ns::Ref<WEXBindingExpression> WEXBindingExpression::compoundExpressionWithOperationLeftRight(
    int op, const ns::Ref<WEXBindingExpression>& left, const ns::Ref<WEXBindingExpression>& right, WEXBinding* binding) {
  return ns::make<WEXBindingOperation>(op, left, right, binding);
}

ns::Ref<WEXBindingExpression> WEXBindingExpression::functionExpressionWithIdentifierArguments(
    const ns::Ref<WEXBindingExpression>& identifier, std::vector<ns::Ref<WEXBindingExpression>> arguments,
    WEXBinding* binding) {
  // A node that is not an identifier gives a function with an empty name instead of failing here.
  const auto* name = dynamic_cast<const WEXBindingIdentifier*>(identifier.get());
  return ns::make<WEXBindingFunction>(name ? name->identifier() : Ryx::String(), std::move(arguments), binding);
}

ns::Ref<WEXBindingExpression> WEXBindingExpression::ternaryConditionalExpressionWithConditionTrueResultFalseResult(
    const ns::Ref<WEXBindingExpression>& condition, const ns::Ref<WEXBindingExpression>& trueResult,
    const ns::Ref<WEXBindingExpression>& falseResult, WEXBinding* binding) {
  return ns::make<WEXBindingConditional>(condition, trueResult, falseResult, binding);
}

// Has the number type but holds a real value, unlike numberLiteral, which holds an integer.
// coerceToInteger returns it unchanged because its type already is number.
ns::Ref<WEXBindingLiteral> WEXBindingExpression::nanExpression() {
  static const ns::Ref<WEXBindingLiteral> literal = ns::make<WEXBindingLiteral>(
      WEXBindingLiteralTypeNumber, Value::real(std::numeric_limits<double>::quiet_NaN()));
  return literal;
}

ns::Ref<WEXBindingLiteral> WEXBindingExpression::undefinedExpression() {
  static const ns::Ref<WEXBindingLiteral> literal = ns::make<WEXBindingLiteral>(WEXBindingLiteralTypeUndefined, Value());
  return literal;
}

// ---- Literals

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::stringLiteral(const Ryx::String& text) {
  return ns::make<WEXBindingLiteral>(WEXBindingLiteralTypeString, withoutDirectionMarks(text));
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::numberLiteral(int value) {
  return ns::make<WEXBindingLiteral>(WEXBindingLiteralTypeNumber, Value::integer(value));
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::booleanLiteral(bool value) { return value ? sharedTrue() : sharedFalse(); }

// A literal is its own value, so it answers itself and not a copy. The const_cast is needed only
// because the reference type is not const.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::evaluate() const { return ns::Ref<WEXBindingLiteral>(const_cast<WEXBindingLiteral*>(this)); }

// Arithmetic and number comparisons read their operands through this, so an undefined operand
// counts as 0.
int WEXBindingLiteral::intValue() const {
  switch (m_type) {
    case WEXBindingLiteralTypeNumber:
    case WEXBindingLiteralTypeBoolean: return m_value.intValue();
    case WEXBindingLiteralTypeString: return leadingInteger(m_value.string());
    default: return 0;
  }
}

bool WEXBindingLiteral::boolValue() const {
  switch (m_type) {
    case WEXBindingLiteralTypeNumber: return intValue() != 0;
    case WEXBindingLiteralTypeBoolean: return m_value.boolValue();
    // Only the text "true" is true; "1" or "yes" is false, although the number 1 is true.
    case WEXBindingLiteralTypeString: return m_value.string() == Ryx::String("true");
    default: return false;
  }
}

Ryx::String WEXBindingLiteral::stringValue() const {
  switch (m_type) {
    // A number literal can also be built around a string value, whose text is then used as it
    // stands.
    case WEXBindingLiteralTypeNumber: return m_value.isString() ? m_value.string() : m_value.stringValue();
    case WEXBindingLiteralTypeBoolean: return m_value.boolValue() ? "true" : "false";
    case WEXBindingLiteralTypeString: return m_value.string();
    default: return "undefined";
  }
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::coerceToInteger() const {
  if (m_type == WEXBindingLiteralTypeNumber) return evaluate();
  return numberLiteral(intValue());
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::coerceToBoolean() const { return booleanLiteral(boolValue()); }

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::coerceToString() const {
  if (m_type == WEXBindingLiteralTypeString) return evaluate();
  return stringLiteral(stringValue());
}

// An undefined other side has no type to convert to, so this literal is returned as it is.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::coerceToMatchValue(const WEXBindingLiteral& other) const {
  switch (other.m_type) {
    case WEXBindingLiteralTypeNumber: return coerceToInteger();
    case WEXBindingLiteralTypeBoolean: return coerceToBoolean();
    case WEXBindingLiteralTypeString: return coerceToString();
    default: return evaluate();
  }
}

// Both sides must have been brought to one type before. Booleans are compared as integers.
int WEXBindingLiteral::compareMatched(const WEXBindingLiteral& other) const {
  if (m_type == WEXBindingLiteralTypeString) {
    const int order = m_value.string().Compare(other.stringValue());
    // Reduced to the sign, since callers are promised -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
  }
  const int left = intValue();
  const int right = other.intValue();
  // Compared, not subtracted, because a difference such as 2147483647 - (-1) would overflow.
  return left < right ? -1 : (left > right ? 1 : 0);
}

// The right side decides the type if it is a number or boolean; otherwise the left side does. The
// text "10" against the number 9 is compared as 10 and 9 and gives 1, but against the text "9" it
// is compared as text and sorts before it.
int WEXBindingLiteral::compare(const WEXBindingLiteral& other) const {
  if (other.m_type == WEXBindingLiteralTypeNumber || other.m_type == WEXBindingLiteralTypeBoolean)
    return coerceToMatchValue(other)->compareMatched(other);
  // Must come before the conversion below, which would have no type to aim at. An undefined left
  // side against a number doesn't get here: it was converted to 0 above.
  if (m_type == WEXBindingLiteralTypeUndefined) return 0;
  // Here the right side is converted, so the number 5 against undefined compares 5 with 0 and
  // gives 1.
  return compareMatched(*other.coerceToMatchValue(*this));
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::logicalNegative() const { return booleanLiteral(!boolValue()); }

// Negated as unsigned, so the lowest int wraps to itself instead of overflowing.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::arithmaticNegative() const {
  return numberLiteral(wrap(0u - static_cast<uint32_t>(intValue())));
}

// The result takes the sign of the left side: -7 and 3 give -1. A zero divisor gives undefined.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::modBy(const WEXBindingLiteral& other) const {
  const int left = intValue();
  const int right = other.intValue();
  if (right == 0) return undefinedExpression();
  if (right == -1) return numberLiteral(0);  // also for MinInt, whose quotient does not fit
  return numberLiteral(left % right);
}

// The quotient is cut towards zero, so -7 / 2 is -3. Both refused cases would be undefined
// behaviour in C++, and integer division traps on common processors.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::divideBy(const WEXBindingLiteral& other) const {
  const int left = intValue();
  const int right = other.intValue();
  if (right == 0 || (left == std::numeric_limits<int>::min() && right == -1)) return undefinedExpression();
  return numberLiteral(left / right);
}

// Unsigned operands keep the low 32 bits: 65536 * 65536 gives 0.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::multiplyBy(const WEXBindingLiteral& other) const {
  return numberLiteral(wrap(static_cast<uint32_t>(intValue()) * static_cast<uint32_t>(other.intValue())));
}

ns::Ref<WEXBindingLiteral> WEXBindingLiteral::subtract(const WEXBindingLiteral& other) const {
  return numberLiteral(wrap(static_cast<uint32_t>(intValue()) - static_cast<uint32_t>(other.intValue())));
}

// Texts are added as numbers and not joined. 2147483647 + 1 wraps to -2147483648.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::addTo(const WEXBindingLiteral& other) const {
  return numberLiteral(wrap(static_cast<uint32_t>(intValue()) + static_cast<uint32_t>(other.intValue())));
}

// This and the five comparisons below read the sign from compare, so they share its conversions.
// Two undefined sides compare as 0, which makes "==", ">=" and "<=" true and the others false.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isNotEqual(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) != 0);
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isEqual(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) == 0);
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isGreaterThan(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) > 0);
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isGreaterOrEqual(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) >= 0);
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isLessThan(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) < 0);
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::isLessOrEqual(const WEXBindingLiteral& other) const {
  return booleanLiteral(compare(other) <= 0);
}
// The result is a boolean literal, not one of the operands as in some script languages.
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::thisAnd(const WEXBindingLiteral& other) const {
  return booleanLiteral(boolValue() && other.boolValue());
}
ns::Ref<WEXBindingLiteral> WEXBindingLiteral::thisOr(const WEXBindingLiteral& other) const {
  return booleanLiteral(boolValue() || other.boolValue());
}

// ---- Identifiers, operations, conditionals

Value WEXBindingIdentifier::resolve() const {
  if (!m_binding) return {};
  Value value = m_binding->resolveIdentifier(m_identifier);
  return value.isNull() ? Value() : value;
}

ns::Ref<WEXBindingLiteral> WEXBindingIdentifier::evaluate() const {
  const Value value = resolve();
  if (value.isNil()) return undefinedExpression();
  // Whatever the type of the resolved value, it becomes a text. So two identifiers are compared as
  // text, an identifier against a number literal as integers, and an identifier used as a
  // condition is true only if its text is "true".
  return WEXBindingLiteral::stringLiteral(value.stringValue());
}

Ryx::String WEXBindingIdentifier::description() const { return Ryx::String::Format("~%1", m_identifier); }

ns::Ref<WEXBindingLiteral> WEXBindingOperation::evaluate() const {
  // Both sides are evaluated before the operator is looked at, so "and" and "or" don't skip their
  // right side.
  const ns::Ref<WEXBindingLiteral> left = m_left ? m_left->evaluate() : nullptr;
  const ns::Ref<WEXBindingLiteral> right = m_right ? m_right->evaluate() : nullptr;
  if (!left) return nullptr;
  const bool unary = m_operator == WEXBindingOperatorNot || m_operator == WEXBindingOperatorNegate;
  // The unary operators have no right side; for the others this check guards the dereferences in
  // the switch.
  if (!unary && !right) return nullptr;
  switch (m_operator) {
    case WEXBindingOperatorNot: return left->logicalNegative();
    case WEXBindingOperatorNegate: return left->arithmaticNegative();
    case WEXBindingOperatorModulo: return left->modBy(*right);
    case WEXBindingOperatorDivide: return left->divideBy(*right);
    case WEXBindingOperatorMultiply: return left->multiplyBy(*right);
    case WEXBindingOperatorSubtract: return left->subtract(*right);
    case WEXBindingOperatorAdd: return left->addTo(*right);
    case WEXBindingOperatorNotEqual: return left->isNotEqual(*right);
    case WEXBindingOperatorEqual: return left->isEqual(*right);
    case WEXBindingOperatorGreater: return left->isGreaterThan(*right);
    case WEXBindingOperatorGreaterOrEqual: return left->isGreaterOrEqual(*right);
    case WEXBindingOperatorLess: return left->isLessThan(*right);
    case WEXBindingOperatorLessOrEqual: return left->isLessOrEqual(*right);
    case WEXBindingOperatorAnd: return left->thisAnd(*right);
    case WEXBindingOperatorOr: return left->thisOr(*right);
    default:
      WEX_REPORT(kSource, Ryx::String::Format("Unknown operator: %1", Ryx::String::FromInt(m_operator)));
      return nullptr;
  }
}

Ryx::String WEXBindingOperation::description() const {
  const Ryx::String op(operatorText(m_operator));
  const Ryx::String left = m_left ? m_left->description() : Ryx::String("(null)");
  // Without a right side the operator is printed first, as in "(! ~a)"; otherwise it stands
  // between the operands.
  if (!m_right) return Ryx::String::Format("(%1 %2)", op, left);
  return Ryx::String::Format("(%1 %2 %3)", left, op, m_right->description());
}

// The arguments are passed as nodes, not as values; this method doesn't evaluate them.
ns::Ref<WEXBindingLiteral> WEXBindingFunction::evaluate() const {
  return evaluateBindingFunction(m_function, m_arguments);
}

Ryx::String WEXBindingFunction::description() const {
  Ryx::StringBuilder arguments;
  for (size_t i = 0; i < m_arguments.size(); ++i) {
    if (i) arguments.Append(Ryx::String(", "));
    // Arguments are dereferenced unchecked, so the list must not hold null nodes.
    arguments.Append(m_arguments[i]->description());
  }
  return Ryx::String::Format("%1(%2)", m_function, arguments.ToString());
}

// Only the chosen branch is evaluated. A null or undefined condition counts as false and selects
// the false result. All three children must be non-null, since none is checked.
ns::Ref<WEXBindingLiteral> WEXBindingConditional::evaluate() const {
  const ns::Ref<WEXBindingLiteral> condition = m_condition->evaluate();
  const bool chosen = condition && condition->boolValue();
  return chosen ? m_trueResult->evaluate() : m_falseResult->evaluate();
}

Ryx::String WEXBindingConditional::description() const {
  return Ryx::String::Format("%1 ? %2 : %3", m_condition->description(), m_trueResult->description(),
                             m_falseResult->description());
}

}  // namespace wex
