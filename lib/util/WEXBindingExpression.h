#pragma once
// The tree of a binding expression. Every node evaluates to a literal: a
// 32-bit number, a boolean, a text or undefined. Identifiers are resolved
// through the binding the node was parsed for.

#include <vector>

#include "lib/public/WEXObject.h"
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

class WEXBindingExpression : public Object {
 public:
  // Null only for a node of unknown kind (a reported fault).
  virtual Ref<WEXBindingLiteral> evaluate() const;
  Ryx::String description() const override;

  // The node makers of the parser; `binding` is not kept (it owns the tree).
  static Ref<WEXBindingLiteral> boolExpressionWithValue(bool value);
  static Ref<WEXBindingLiteral> integerExpressionWithValue(int value);
  static Ref<WEXBindingLiteral> stringExpressionWithValue(const char* utf8, size_t length);
  static Ref<WEXBindingExpression> identifierExpressionWithIdentifer(const Ryx::String& name,
                                                                     WEXBinding* binding);
  static Ref<WEXBindingExpression> compoundExpressionWithOperationLeftRight(
      int op, const Ref<WEXBindingExpression>& left, const Ref<WEXBindingExpression>& right,
      WEXBinding* binding);
  // Takes the identifier node's name.
  static Ref<WEXBindingExpression> functionExpressionWithIdentifierArguments(
      const Ref<WEXBindingExpression>& identifier, std::vector<Ref<WEXBindingExpression>> arguments,
      WEXBinding* binding);
  static Ref<WEXBindingExpression> ternaryConditionalExpressionWithConditionTrueResultFalseResult(
      const Ref<WEXBindingExpression>& condition, const Ref<WEXBindingExpression>& trueResult,
      const Ref<WEXBindingExpression>& falseResult, WEXBinding* binding);
  static Ref<WEXBindingLiteral> nanExpression();
  static Ref<WEXBindingLiteral> undefinedExpression();

 protected:
  explicit WEXBindingExpression(WEXBinding* binding = nullptr) : m_binding(binding) {}

  WEXBinding* m_binding;  // not owned
};

class WEXBindingLiteral final : public WEXBindingExpression {
 public:
  // A text literal: U+202C and U+202D are taken out of the text.
  static Ref<WEXBindingLiteral> stringLiteral(const Ryx::String& text);
  static Ref<WEXBindingLiteral> numberLiteral(int value);
  // The shared true or false.
  static Ref<WEXBindingLiteral> booleanLiteral(bool value);

  Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override { return stringValue(); }

  int type() const { return m_type; }
  const Value& value() const { return m_value; }
  int intValue() const;
  bool boolValue() const;
  Ryx::String stringValue() const;

  Ref<WEXBindingLiteral> coerceToInteger() const;
  Ref<WEXBindingLiteral> coerceToBoolean() const;
  Ref<WEXBindingLiteral> coerceToString() const;
  // Brings both sides of a comparison to one type; answers this side's form.
  Ref<WEXBindingLiteral> coerceToMatchValue(const WEXBindingLiteral& other) const;
  // -1, 0 or 1 after both sides were brought to one type; an undefined left side
  // is equal to a text or undefined right side.
  int compare(const WEXBindingLiteral& other) const;

  Ref<WEXBindingLiteral> logicalNegative() const;
  Ref<WEXBindingLiteral> arithmaticNegative() const;
  Ref<WEXBindingLiteral> modBy(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> divideBy(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> multiplyBy(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> subtract(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> addTo(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isNotEqual(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isEqual(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isGreaterThan(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isGreaterOrEqual(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isLessThan(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> isLessOrEqual(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> thisAnd(const WEXBindingLiteral& other) const;
  Ref<WEXBindingLiteral> thisOr(const WEXBindingLiteral& other) const;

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
  Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;
  const Ryx::String& identifier() const { return m_identifier; }
  // The identifier's value; nil when nothing defines it.
  Value resolve() const;

 private:
  Ryx::String m_identifier;
};

class WEXBindingOperation final : public WEXBindingExpression {
 public:
  WEXBindingOperation(int op, Ref<WEXBindingExpression> left, Ref<WEXBindingExpression> right,
                      WEXBinding* binding)
      : WEXBindingExpression(binding), m_operator(op), m_left(std::move(left)), m_right(std::move(right)) {}
  Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  int m_operator;
  Ref<WEXBindingExpression> m_left;
  Ref<WEXBindingExpression> m_right;  // null for the unary operators
};

class WEXBindingFunction final : public WEXBindingExpression {
 public:
  WEXBindingFunction(const Ryx::String& function, std::vector<Ref<WEXBindingExpression>> arguments,
                     WEXBinding* binding)
      : WEXBindingExpression(binding), m_function(function), m_arguments(std::move(arguments)) {}
  Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  Ryx::String m_function;
  std::vector<Ref<WEXBindingExpression>> m_arguments;
};

class WEXBindingConditional final : public WEXBindingExpression {
 public:
  WEXBindingConditional(Ref<WEXBindingExpression> condition, Ref<WEXBindingExpression> trueResult,
                        Ref<WEXBindingExpression> falseResult, WEXBinding* binding)
      : WEXBindingExpression(binding),
        m_condition(std::move(condition)),
        m_trueResult(std::move(trueResult)),
        m_falseResult(std::move(falseResult)) {}
  Ref<WEXBindingLiteral> evaluate() const override;
  Ryx::String description() const override;

 private:
  Ref<WEXBindingExpression> m_condition;
  Ref<WEXBindingExpression> m_trueResult;
  Ref<WEXBindingExpression> m_falseResult;
};

}  // namespace wex
