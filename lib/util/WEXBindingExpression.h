#pragma once
// The tree of a binding expression. Every node evaluates to a literal: a
// 32-bit number, a boolean, a text or undefined. Identifiers are resolved
// through the binding the node was parsed for.

#include <vector>

#include "port/appkit/Object.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

class WEXBinding;
class WEXBindingLiteral;

enum WEXBindingLiteralType {
  WEXBindingLiteralTypeUndefined = 0,
  WEXBindingLiteralTypeNumber = 1,
  WEXBindingLiteralTypeBoolean = 2,
  WEXBindingLiteralTypeString = 3,
};

enum WEXBindingOperator {
  WEXBindingOperatorNot = 0,
  WEXBindingOperatorNegate = 1,
  WEXBindingOperatorModulo = 2,
  WEXBindingOperatorDivide = 3,
  WEXBindingOperatorMultiply = 4,
  WEXBindingOperatorSubtract = 5,
  WEXBindingOperatorAdd = 6,
  WEXBindingOperatorNotEqual = 7,
  WEXBindingOperatorEqual = 8,
  WEXBindingOperatorGreater = 9,
  WEXBindingOperatorGreaterOrEqual = 10,
  WEXBindingOperatorLess = 11,
  WEXBindingOperatorLessOrEqual = 12,
  WEXBindingOperatorAnd = 13,
  WEXBindingOperatorOr = 14,
};

class WEXBindingExpression : public ns::Object {
 public:
  // Null only for a node of unknown kind (a reported fault).
  virtual ns::Ref<WEXBindingLiteral> evaluate() const;
  Ryx::String description() const override;

  // The node makers of the parser; `binding` is not kept (it owns the tree).
  static ns::Ref<WEXBindingLiteral> boolExpressionWithValue(bool value);
  static ns::Ref<WEXBindingLiteral> integerExpressionWithValue(int value);
  static ns::Ref<WEXBindingLiteral> stringExpressionWithValue(const char* utf8, size_t length);
  static ns::Ref<WEXBindingExpression> identifierExpressionWithIdentifer(const Ryx::String& name,
                                                                     WEXBinding* binding);
  static ns::Ref<WEXBindingExpression> compoundExpressionWithOperationLeftRight(
      int op, const ns::Ref<WEXBindingExpression>& left, const ns::Ref<WEXBindingExpression>& right,
      WEXBinding* binding);
  // Takes the identifier node's name.
  static ns::Ref<WEXBindingExpression> functionExpressionWithIdentifierArguments(
      const ns::Ref<WEXBindingExpression>& identifier, std::vector<ns::Ref<WEXBindingExpression>> arguments,
      WEXBinding* binding);
  static ns::Ref<WEXBindingExpression> ternaryConditionalExpressionWithConditionTrueResultFalseResult(
      const ns::Ref<WEXBindingExpression>& condition, const ns::Ref<WEXBindingExpression>& trueResult,
      const ns::Ref<WEXBindingExpression>& falseResult, WEXBinding* binding);
  static ns::Ref<WEXBindingLiteral> nanExpression();
  static ns::Ref<WEXBindingLiteral> undefinedExpression();

 protected:
  explicit WEXBindingExpression(WEXBinding* binding = nullptr) : m_binding(binding) {}

  WEXBinding* m_binding;  // not owned
};

class WEXBindingLiteral final : public WEXBindingExpression {
 public:
  // A text literal: U+202C and U+202D are taken out of the text.
  static ns::Ref<WEXBindingLiteral> stringLiteral(const Ryx::String& text);
  static ns::Ref<WEXBindingLiteral> numberLiteral(int value);
  // The shared true or false.
  static ns::Ref<WEXBindingLiteral> booleanLiteral(bool value);

  ns::Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override { return stringValue(); }

  int type() const { return m_type; }
  const Value& value() const { return m_value; }
  int intValue() const;
  bool boolValue() const;
  Ryx::String stringValue() const;

  ns::Ref<WEXBindingLiteral> coerceToInteger() const;
  ns::Ref<WEXBindingLiteral> coerceToBoolean() const;
  ns::Ref<WEXBindingLiteral> coerceToString() const;
  // Brings both sides of a comparison to one type; answers this side's form.
  ns::Ref<WEXBindingLiteral> coerceToMatchValue(const WEXBindingLiteral& other) const;
  // -1, 0 or 1 after both sides were brought to one type; an undefined left side
  // is equal to a text or undefined right side.
  int compare(const WEXBindingLiteral& other) const;

  ns::Ref<WEXBindingLiteral> logicalNegative() const;
  ns::Ref<WEXBindingLiteral> arithmaticNegative() const;
  ns::Ref<WEXBindingLiteral> modBy(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> divideBy(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> multiplyBy(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> subtract(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> addTo(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isNotEqual(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isEqual(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isGreaterThan(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isGreaterOrEqual(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isLessThan(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> isLessOrEqual(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> thisAnd(const WEXBindingLiteral& other) const;
  ns::Ref<WEXBindingLiteral> thisOr(const WEXBindingLiteral& other) const;

  WEXBindingLiteral(int type, Value value) : m_type(type), m_value(std::move(value)) {}

 private:
  // Same type after the match coercion: the comparison of this side with the other.
  int compareMatched(const WEXBindingLiteral& other) const;

  int m_type;
  Value m_value;
};

class WEXBindingIdentifier final : public WEXBindingExpression {
 public:
  WEXBindingIdentifier(const Ryx::String& identifier, WEXBinding* binding)
      : WEXBindingExpression(binding), m_identifier(identifier) {}
  ns::Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;
  const Ryx::String& identifier() const { return m_identifier; }
  // The identifier's value; nil when nothing defines it.
  Value resolve() const;

 private:
  Ryx::String m_identifier;
};

class WEXBindingOperation final : public WEXBindingExpression {
 public:
  WEXBindingOperation(int op, ns::Ref<WEXBindingExpression> left, ns::Ref<WEXBindingExpression> right,
                      WEXBinding* binding)
      : WEXBindingExpression(binding), m_operator(op), m_left(std::move(left)), m_right(std::move(right)) {}
  ns::Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  int m_operator;
  ns::Ref<WEXBindingExpression> m_left;
  ns::Ref<WEXBindingExpression> m_right;  // null for the unary operators
};

class WEXBindingFunction final : public WEXBindingExpression {
 public:
  WEXBindingFunction(const Ryx::String& function, std::vector<ns::Ref<WEXBindingExpression>> arguments,
                     WEXBinding* binding)
      : WEXBindingExpression(binding), m_function(function), m_arguments(std::move(arguments)) {}
  ns::Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  Ryx::String m_function;
  std::vector<ns::Ref<WEXBindingExpression>> m_arguments;
};

class WEXBindingConditional final : public WEXBindingExpression {
 public:
  WEXBindingConditional(ns::Ref<WEXBindingExpression> condition, ns::Ref<WEXBindingExpression> trueResult,
                        ns::Ref<WEXBindingExpression> falseResult, WEXBinding* binding)
      : WEXBindingExpression(binding),
        m_condition(std::move(condition)),
        m_trueResult(std::move(trueResult)),
        m_falseResult(std::move(falseResult)) {}
  ns::Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  ns::Ref<WEXBindingExpression> m_condition;
  ns::Ref<WEXBindingExpression> m_trueResult;
  ns::Ref<WEXBindingExpression> m_falseResult;
};

}  // namespace wex
