#include "lib/util/WEXTreeDump.h"

#include "platform/core/StringBuilder.h"

namespace wex {
namespace {

void dump(WEXBaseElement& element, int depth, const std::vector<Ryx::String>& properties, Ryx::StringBuilder& out) {
  for (int i = 0; i < depth; ++i) out.Append(Ryx::String("  "));
  out.Append(element.elementName());
  const Ryx::String id = element.valueForPropertyUseGlobalDefault("Id", false).stringValue();
  if (!id.IsEmpty()) out.Append(Ryx::String(" #") + id);
  const Ryx::String text = element.text();
  if (!text.IsEmpty()) out.Append(Ryx::String(" \"") + text + Ryx::String("\""));
  for (const Ryx::String& property : properties) {
    const Value value = element.valueForPropertyUseGlobalDefault(property, false);
    if (value.isNothing()) continue;
    out.Append(Ryx::String(" ") + property + Ryx::String("=") + value.stringValue());
  }
  out.Append(U'\n');
  for (const ns::Ref<WEXElement>& child : element.children())
    if (auto* base = dynamic_cast<WEXBaseElement*>(child.get())) dump(*base, depth + 1, properties, out);
}

}  // namespace

Ryx::String dumpElementTree(WEXBaseElement& root, const std::vector<Ryx::String>& properties) {
  Ryx::StringBuilder out;
  dump(root, 0, properties, out);
  return out.ToString();
}

}  // namespace wex
