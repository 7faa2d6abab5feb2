#pragma once
// The value of an element property, a binding value or a host answer: nothing
// (nil), the cache's "no value" marker (null), a number (integer, boolean or
// floating, converting as numbers do), a text, a colour, a cursor, an animation
// script, a character set or a binding.

#include <cstdint>
#include <unordered_map>
#include <variant>

#include "port/appkit/Object.h"
#include "lib/util/WEXCharacterSet.h"
#include "lib/util/WEXColorText.h"
#include "lib/util/WEXStringHash.h"
#include "platform/core/String.h"

namespace wex {

class WEXAnimationScript;
class WEXBinding;

class Value {
 public:
  enum class Type : uint8_t {
    Nil,
    Null,
    Integer,
    Boolean,
    Float,
    String,
    Color,
    Cursor,
    AnimationScript,
    CharacterSet,
    Binding,
  };

  Value() = default;  // nil
  Value(const Ryx::String& text);  // NOLINT: texts convert implicitly
  Value(const char* text);         // NOLINT: one unit per byte (ASCII)
  Value(const cg::Color& color);   // NOLINT
  Value(const ns::Cursor& cursor);  // NOLINT
  Value(const CharacterSet& set);  // NOLINT
  Value(const ns::Ref<WEXAnimationScript>& script);  // NOLINT: nil for null
  Value(const ns::Ref<WEXBinding>& binding);         // NOLINT: nil for null

  static Value null();
  static Value integer(int value);
  static Value boolean(bool value);
  static Value real(double value);

  Type type() const { return m_type; }
  bool isNil() const { return m_type == Type::Nil; }
  bool isNull() const { return m_type == Type::Null; }
  // Nil or null: no value.
  bool isNothing() const { return isNil() || isNull(); }
  bool isNumber() const;
  bool isString() const { return m_type == Type::String; }
  bool isColor() const { return m_type == Type::Color; }
  bool isCursor() const { return m_type == Type::Cursor; }
  bool isAnimationScript() const { return m_type == Type::AnimationScript; }
  bool isCharacterSet() const { return m_type == Type::CharacterSet; }
  bool isBinding() const { return m_type == Type::Binding; }

  // Number conversions: a number as itself; a text read from its start; nothing
  // and every other value give 0 / NO.
  int intValue() const;
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  bool boolValue() const;

  // The text: a string as itself; nothing as the empty text; every other value
  // as its text form (numbers in decimal, a boolean as "1" or "0", a colour as
  // "#rrggbb", a cursor by its name, a binding as its description).
  Ryx::String stringValue() const;

  // The payloads; default values when the value is of another type.
  const Ryx::String& string() const;
  cg::Color color() const;
  ns::Cursor cursor() const;
  CharacterSet characterSet() const;
  WEXAnimationScript* animationScript() const;
  WEXBinding* binding() const;

  // Numbers compare by numeric value (an integer 1 equals the boolean true);
  // objects by identity; every other type by content.
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  using Payload = std::variant<std::monostate, int, bool, double, Ryx::String, cg::Color, ns::Cursor,
                               CharacterSet, ns::Ref<ns::Object>>;

  Value(Type type, Payload payload) : m_type(type), m_payload(std::move(payload)) {}

  Type m_type = Type::Nil;
  Payload m_payload;
};

// Property or binding name -> value.
using ValueMap = std::unordered_map<Ryx::String, Value, StringHash>;

}  // namespace wex
