/*
 * Holds one value as a type tag beside a variant. The constructors set the two together and they
 * must agree: the conversions switch on the tag and then call std::get, which throws if the
 * variant holds something else. Nil and null both carry an empty payload, and animation scripts
 * and bindings share one object alternative, so in these cases the tag alone tells them apart.
 * Conversions from text are left to the leading... functions, and nothing here reports a failed
 * conversion.
 */
#include "lib/util/WEXValue.h"

#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXBinding.h"
#include "lib/util/WEXTextNumbers.h"

namespace wex {

Value::Value(const Ryx::String& text) : m_type(Type::String), m_payload(text) {}
Value::Value(const char* text) : Value(Ryx::String(text)) {}
Value::Value(const cg::Color& color) : m_type(Type::Color), m_payload(color) {}
Value::Value(const ns::Cursor& cursor) : m_type(Type::Cursor), m_payload(cursor) {}
Value::Value(const CharacterSet& set) : m_type(Type::CharacterSet), m_payload(set) {}

// A null reference leaves the member defaults, hence nil. A script or binding value is therefore
// built only around a real object, which lets stringValue call description() without a check.
Value::Value(const ns::Ref<WEXAnimationScript>& script) {
  if (script) {
    m_type = Type::AnimationScript;
    m_payload = ns::Ref<ns::Object>(script);
  }
}

Value::Value(const ns::Ref<WEXBinding>& binding) {
  if (binding) {
    m_type = Type::Binding;
    m_payload = ns::Ref<ns::Object>(binding);
  }
}

// The braces give the empty payload. Null and nil differ in tag, so they don't compare equal,
// though isNothing() holds for both.
Value Value::null() { return Value(Type::Null, {}); }
Value Value::integer(int value) { return Value(Type::Integer, value); }
Value Value::boolean(bool value) { return Value(Type::Boolean, value); }
Value Value::real(double value) { return Value(Type::Float, value); }

bool Value::isNumber() const {
  return m_type == Type::Integer || m_type == Type::Boolean || m_type == Type::Float;
}

int Value::intValue() const {
  switch (m_type) {
    case Type::Integer: return std::get<int>(m_payload);
    case Type::Boolean: return std::get<bool>(m_payload) ? 1 : 0;
    // Cut toward zero and clamped: 2.9 gives 2 and 1e10 gives INT_MAX.
    case Type::Float: return truncatedInteger(std::get<double>(m_payload));
    case Type::String: return leadingInteger(std::get<Ryx::String>(m_payload));
    default: return 0;
  }
}

double Value::doubleValue() const {
  switch (m_type) {
    case Type::Integer: return std::get<int>(m_payload);
    case Type::Boolean: return std::get<bool>(m_payload) ? 1.0 : 0.0;
    case Type::Float: return std::get<double>(m_payload);
    case Type::String: return leadingDouble(std::get<Ryx::String>(m_payload));
    default: return 0.0;
  }
}

bool Value::boolValue() const {
  switch (m_type) {
    case Type::Integer: return std::get<int>(m_payload) != 0;
    case Type::Boolean: return std::get<bool>(m_payload);
    case Type::Float: return std::get<double>(m_payload) != 0.0;
    // Texts follow their own rule, not the numeric one: the float 0.5 is true, but the text "0.5"
    // is false because reading stops at the point.
    case Type::String: return leadingBoolean(std::get<Ryx::String>(m_payload));
    default: return false;
  }
}

Ryx::String Value::stringValue() const {
  switch (m_type) {
    case Type::Nil:
    case Type::Null: return {};
    case Type::Integer: return Ryx::String::FromInt(std::get<int>(m_payload));
    case Type::Boolean: return std::get<bool>(m_payload) ? "1" : "0";
    case Type::Float: return doubleText(std::get<double>(m_payload));
    case Type::String: return std::get<Ryx::String>(m_payload);
    case Type::Color: return hexText(std::get<cg::Color>(m_payload));
    case Type::Cursor: return cursorName(std::get<ns::Cursor>(m_payload));
    case Type::AnimationScript:
    case Type::Binding: return std::get<ns::Ref<ns::Object>>(m_payload)->description();
    case Type::CharacterSet: {
      Ryx::String text;
      for (const char32_t c : std::get<CharacterSet>(m_payload).characters()) text = text + c;
      return text;
    }
  }
  return {};
}

// Doesn't convert: the integer 5 gives the empty text here and "5" from stringValue(). The
// fallback is static because a reference to it is returned; otherwise the reference points into
// this value and lasts no longer than its payload.
const Ryx::String& Value::string() const {
  static const Ryx::String empty;
  const auto* text = std::get_if<Ryx::String>(&m_payload);
  return text ? *text : empty;
}

cg::Color Value::color() const {
  const auto* color = std::get_if<cg::Color>(&m_payload);
  return color ? *color : cg::Color::RGBA(0, 0, 0);
}

ns::Cursor Value::cursor() const {
  const auto* cursor = std::get_if<ns::Cursor>(&m_payload);
  return cursor ? *cursor : ns::Cursor::arrowCursor();
}

CharacterSet Value::characterSet() const {
  const auto* set = std::get_if<CharacterSet>(&m_payload);
  return set ? *set : CharacterSet::all();
}

WEXAnimationScript* Value::animationScript() const {
  // The tag has to be tested first. A binding sits in the same variant alternative, and
  // static_cast wouldn't notice the difference. The pointer returned is borrowed from the payload.
  if (m_type != Type::AnimationScript) return nullptr;
  return static_cast<WEXAnimationScript*>(std::get<ns::Ref<ns::Object>>(m_payload).get());
}

WEXBinding* Value::binding() const {
  if (m_type != Type::Binding) return nullptr;
  return static_cast<WEXBinding*>(std::get<ns::Ref<ns::Object>>(m_payload).get());
}

bool Value::operator==(const Value& other) const {
  if (isNumber() && other.isNumber()) {
    // One float is enough to compare both as doubles, which hold every 32-bit integer exactly: 1,
    // true and 1.0 are all equal. NaN equals nothing, itself included.
    if (m_type == Type::Float || other.m_type == Type::Float) return doubleValue() == other.doubleValue();
    return intValue() == other.intValue();
  }
  // Outside the numbers no types mix: the text "1" differs from the integer 1.
  if (m_type != other.m_type) return false;
  return m_payload == other.m_payload;
}

}  // namespace wex
