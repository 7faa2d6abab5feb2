/*
 * Walks an element tree depth first and writes one line per element into a single string builder,
 * a parent before its children. Each call of dump finishes its own line before it goes down a
 * level, and the depth passed along sets the indent.
 */
#include "lib/util/WEXTreeDump.h"

#include <cstdio>

#include "platform/core/StringBuilder.h"

namespace wex {
namespace {

constexpr char kMaskedText[] = "(masked)";

Ryx::String number(float value) {
  // "%g" keeps six significant digits and drops trailing zeros, so 120.0f prints as "120".
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return Ryx::String(text);
}

Ryx::String rectangle(const ns::Rect& r) {
  return Ryx::String::Format("[%1 %2 %3 %4]", number(r.origin.x), number(r.origin.y), number(r.size.width),
                             number(r.size.height));
}

void dump(WEXBaseElement& element, int depth, const std::vector<Ryx::String>& properties, bool rectangles,
          Ryx::StringBuilder& out) {
  for (int i = 0; i < depth; ++i) out.Append(Ryx::String("  "));
  out.Append(element.elementName());
  const Ryx::String id = element.valueForPropertyUseGlobalDefault("Id", false).stringValue();
  if (!id.IsEmpty()) out.Append(Ryx::String(" #") + id);
  // A masked edit's text is a secret: it never leaves the element.
  const bool masked = element.boolValueForProperty("MaskCharacters");
  // An empty text leaves no quotes in the line, even for a masked element.
  const Ryx::String text = element.text();
  if (!text.IsEmpty()) out.Append(Ryx::String(" \"") + (masked ? Ryx::String(kMaskedText) : text) + Ryx::String("\""));
  for (const Ryx::String& property : properties) {
    const Value value = element.valueForPropertyUseGlobalDefault(property, false);
    // A property the element doesn't set is left out, name included.
    if (value.isNothing()) continue;
    // Asking for Text by name would otherwise print what the quoted part hides.
    const bool secret = masked && property == Ryx::String("Text");
    out.Append(Ryx::String(" ") + property + Ryx::String("=") + (secret ? Ryx::String(kMaskedText) : value.stringValue()));
  }
  if (rectangles)
    out.Append(Ryx::String(" ") + rectangle(element.elementRect()) + Ryx::String(" border ") +
               rectangle(element.borderRect()));
  out.Append(U'\n');
  // A child that isn't a WEXBaseElement is passed over together with everything below it.
  for (const ns::Ref<WEXElement>& child : element.children())
    if (auto* base = dynamic_cast<WEXBaseElement*>(child.get())) dump(*base, depth + 1, properties, rectangles, out);
}

}  // namespace

Ryx::String dumpElementTree(WEXBaseElement& root, const std::vector<Ryx::String>& properties, bool rectangles) {
  Ryx::StringBuilder out;
  dump(root, 0, properties, rectangles, out);
  return out.ToString();
}

}  // namespace wex
