/*
 * Finds the value type of a property by its name and converts text according to that type. Static
 * tables, built on first use and never changed afterwards, hold the property names, enumerations,
 * cursors and colours; a hash map made from the type table answers the type lookup. Enumerated,
 * colour and cursor text that matches nothing is reported and replaced by a fixed fallback, so a
 * caller still gets a usable value. Only colour parsing depends on the parser object, through a
 * resource set that it may or may not own.
 */
#include "lib/util/WEXPropertyParser.h"

#include <unordered_map>
#include <unordered_set>

#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXCharacterSet.h"
#include "lib/util/WEXStringHash.h"
#include "lib/util/WEXTextNumbers.h"

namespace wex {
namespace {

constexpr const char* kSource = "lib/util/WEXPropertyParser";

// One value type with the property names that take it; propertyTypeTable spreads each group into
// pairs of name and type.
struct TypeGroup {
  int type;
  std::vector<const char*> names;
};

// A name belongs in one group only: typeMap keeps the first entry it meets, so a repeat in a later
// group has no effect there. A name left out is handled as a string, so a new integer or colour
// property has to be listed here before its text is converted.
const std::vector<TypeGroup>& typeGroups() {
  static const std::vector<TypeGroup> groups = {
      {WEXPropertyTypeString,
       {"AcceleratorTableId", "AltTabIconId", "AnimationMode", "BackgroundGradient",
        "BackgroundImageId", "Base", "Base64Data", "BaseText", "BaseTextHash", "BulletFontName",
        "BulletFontWeight", "BulletFormat", "BulletHorizontalAlignment", "BulletImageId",
        "CheckMarkImageId", "Comment", "Context", "EscapeKeyAction", "FadeMode", "FontName",
        "FontWeight", "IconImageId", "Id", "ImageId", "InitialPositionRegKey", "KnownButton",
        "LastModifiedUtc", "MenuId", "Name", "PositionInContext", "ProgressImageId",
        "QuenDialogCobrandIconId", "QuenDialogCobrandLinkId", "QuenDialogCobrandTarget",
        "QuenDialogIconId", "QuenDialogTitle", "RadioGroupId", "RadioMarkImageId", "RcFileId",
        "ResizeGripperImageId", "ResourceId", "RtfFile", "ScrollBars", "StringValue",
        "Substitutions", "TabButtonImageId", "Target", "Template", "Text", "TextClipping", "Title",
        "TitleBarIconId", "TitleBarStyle", "ToolTipText", "Url", "UserAgent"}},
      {WEXPropertyTypeEnumeration,
       {"DefaultColumnHorizontalAlignment", "DefaultRowVerticalAlignment", "HorizontalAlignment",
        "HorizontalStretchMode", "LayoutDirection", "VerticalAlignment", "VerticalStretchMode"}},
      {WEXPropertyTypeInteger,
       {"AnimationFrames", "BulletTextPadding", "CaretPosition", "CheckMarkTextPadding", "Columns",
        "DefaultColumnMaxWidth", "DefaultColumnMinWidth", "DefaultColumnPaddingLeft",
        "DefaultColumnPaddingRight", "DefaultRowMaxHeight", "DefaultRowMinHeight",
        "DefaultRowPaddingBottom", "DefaultRowPaddingTop", "DisabledOpacity", "FocusRectInset",
        "IconTextPadding", "InnerPaddingBottom", "InnerPaddingLeft", "InnerPaddingRight",
        "InnerPaddingTop", "Lcid", "Lines", "MaxCharacters", "MaxHeight", "MaxItemsVisible",
        "MaxLines", "MaxScrollPosition", "MaxWidth", "MillisecondsBeforeFade",
        "MillisecondsBeforeHide", "MillisecondsBeforeRepeat", "MillisecondsBeforeShow",
        "MillisecondsPerFrame", "MinHeight", "MinItemsVisible", "MinLines", "MinWidth",
        "NumberValue", "Opacity", "PaddingBetweenChildren", "PaddingBottom", "PaddingLeft",
        "PaddingRight", "PaddingTop", "PreferredHeight", "PreferredWidth", "Progress",
        "ProgressRange", "PushedTextOffset", "QuenDialogContentMaxWidth",
        "QuenDialogContentMinWidth", "RadioMarkTextPadding", "Rows", "ScrollLineSize",
        "ScrollPageSize", "ScrollPosition", "SelectedIndex"}},
      {WEXPropertyTypeBoolean,
       {"AllowLineBreaks", "AllowTabs", "AllowUnicodeCharacters", "AlwaysOnTop", "AnimationPaused",
        "BulletItalic", "BulletUnderline", "CanClose", "CanMaximize", "CanMinimize", "CanResize",
        "CanSelectContent", "Checked", "Collapsed", "DefaultColumnFillHorizontal",
        "DefaultRowFillVertical", "Disabled", "FillHorizontal", "FillVertical", "FlipHorizontal",
        "FlipVertical", "HasIconStates", "HasInitialFocus", "HasResizeGripper", "HasScrollBars",
        "HasShield", "HasSystemMenu", "HideBackground", "HideContentsFromOutsideSearchers",
        "HideFocusRect", "IsDefaultButton", "IsTabStop", "Italic", "LooksLikeButton",
        "MaskCharacters", "ReadOnly", "RoundedCorners", "Selected", "ShowAccelerator",
        "ShowBulletForSingleChild", "Underline", "Visible", "WordWrap"}},
      {WEXPropertyTypeSize, {"BulletFontSize", "FontSize"}},
      {WEXPropertyTypeColor,
       {"BackgroundColor", "BackgroundGradientColor", "BorderColor", "BottomBorderColor",
        "BulletColor", "Color", "DefaultColumnLeftBorderColor", "DefaultColumnRightBorderColor",
        "DefaultRowBottomBorderColor", "DefaultRowTopBorderColor", "DisabledBorderColor",
        "DisabledBulletColor", "DisabledTextColor", "HighlightedBackgroundColor",
        "HighlightedBulletColor", "HighlightedTextColor", "HoverTextColor", "ItemSeparatorColor",
        "LeftBorderColor", "RightBorderColor", "TextColor", "TintColor", "TopBorderColor"}},
      {WEXPropertyTypeCursor, {"Cursor", "OverrideCursor"}},
      {WEXPropertyTypeAnimationScript, {"AnimationScript"}},
      {WEXPropertyTypeCharacterSet, {"AllowedCharacters"}},
  };
  return groups;
}

// Hash index over propertyTypeTable, built once. typeOfProperty runs for each value parsed, and
// would otherwise scan the whole list every time.
const std::unordered_map<Ryx::String, int, StringHash>& typeMap() {
  static const auto map = [] {
    std::unordered_map<Ryx::String, int, StringHash> types;
    for (const auto& [name, type] : WEXPropertyParser::propertyTypeTable()) types.emplace(name, type);
    return types;
  }();
  return map;
}

// The enumeration's value names for an enumerated property, or null.
const std::vector<Ryx::String>* enumerationOf(const Ryx::String& property) {
  // Two lookups in a row: "DefaultRowVerticalAlignment" leads to the enumeration
  // "VerticalAlignment", and that to "Top", "Center", "Bottom". The returned pointer stays valid
  // because it points into a static table that does not change.
  for (const auto& [name, enumeration] : WEXPropertyParser::enumeratedPropertyTable()) {
    if (name != property) continue;
    for (const auto& [enumName, values] : WEXPropertyParser::enumerationTable())
      if (enumName == enumeration) return &values;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::pair<Ryx::String, int>>& WEXPropertyParser::propertyTypeTable() {
  static const auto table = [] {
    std::vector<std::pair<Ryx::String, int>> entries;
    for (const auto& group : typeGroups())
      for (const char* name : group.names) entries.emplace_back(name, group.type);
    return entries;
  }();
  return table;
}

// The position of a name in its list is the integer stored for the property, so "NineGrid" is 3 as
// a stretch mode. Reordering a list or inserting into it changes the meaning of stored integers;
// new names go at the end.
const std::vector<std::pair<Ryx::String, std::vector<Ryx::String>>>& WEXPropertyParser::enumerationTable() {
  static const std::vector<std::pair<Ryx::String, std::vector<Ryx::String>>> table = {
      {"HorizontalAlignment", {"Left", "Center", "Right"}},
      {"VerticalAlignment", {"Top", "Center", "Bottom"}},
      {"StretchMode", {"Center", "Stretch", "Tile", "NineGrid"}},
      {"LayoutDirection", {"LeftToRight", "RightToLeft"}},
  };
  return table;
}

// Each property of the enumeration type needs a row here. Without one,
// parseValueForEnumeratedProperty reports the property as not enumerated and parseValueForProperty
// falls back to 0 for any text. Several properties may share one enumeration, as both stretch
// modes do.
const std::vector<std::pair<Ryx::String, Ryx::String>>& WEXPropertyParser::enumeratedPropertyTable() {
  static const std::vector<std::pair<Ryx::String, Ryx::String>> table = {
      {"HorizontalAlignment", "HorizontalAlignment"},
      {"DefaultColumnHorizontalAlignment", "HorizontalAlignment"},
      {"VerticalAlignment", "VerticalAlignment"},
      {"DefaultRowVerticalAlignment", "VerticalAlignment"},
      {"HorizontalStretchMode", "StretchMode"},
      {"VerticalStretchMode", "StretchMode"},
      {"LayoutDirection", "LayoutDirection"},
  };
  return table;
}

const std::vector<Ryx::String>& WEXPropertyParser::inheritedPropertyTable() {
  static const std::vector<Ryx::String> table = {"DisabledTextColor", "FontName", "FontSize",
                                                 "FontWeight",        "Italic",   "TextColor",
                                                 "Underline",         "LayoutDirection"};
  return table;
}

// Names are matched with their exact case. Several of them, such as "Wait" and "Help", share the
// arrow; being listed, they give it without the report that an unlisted name causes.
const std::vector<std::pair<Ryx::String, ns::Cursor>>& WEXPropertyParser::cursorTable() {
  static const std::vector<std::pair<Ryx::String, ns::Cursor>> table = {
      {"Arrow", ns::Cursor::arrowCursor()},           {"Default", ns::Cursor::arrowCursor()},
      {"SizeAll", ns::Cursor::arrowCursor()},         {"Wait", ns::Cursor::arrowCursor()},
      {"SizeNESW", ns::Cursor::arrowCursor()},        {"No", ns::Cursor::arrowCursor()},
      {"AppStarting", ns::Cursor::arrowCursor()},     {"Help", ns::Cursor::arrowCursor()},
      {"Hand", ns::Cursor::pointingHandCursor()},     {"SizeWE", ns::Cursor::resizeLeftRightCursor()},
      {"SizeNS", ns::Cursor::resizeUpDownCursor()},   {"UpArrow", ns::Cursor::resizeUpCursor()},
      {"IBeam", ns::Cursor::IBeamCursor()},           {"Cross", ns::Cursor::crosshairCursor()},
  };
  return table;
}

// Keys have to be in lower case, because parseColor lowers the text before it compares; a key with
// a capital would never match. The colours taken from ns::Color are read once, when the table is
// first used, and keep that value for the life of the process.
const std::vector<std::pair<Ryx::String, cg::Color>>& WEXPropertyParser::colorTable() {
  static const std::vector<std::pair<Ryx::String, cg::Color>> table = {
      {"black", ns::Color::blackColor()},
      {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},
      {"clear", ns::Color::clearColor()},
      {"transparent", ns::Color::clearColor()},
      {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
      {"darkgray", {1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f}},
      {"darkgrey", {1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
      {"lightgray", {2.0f / 3, 2.0f / 3, 2.0f / 3, 1.0f}},
      {"lightgrey", {2.0f / 3, 2.0f / 3, 2.0f / 3, 1.0f}},
      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
      {"orange", {1.0f, 0.5f, 0.0f, 1.0f}},
      {"purple", {0.5f, 0.0f, 0.5f, 1.0f}},
      {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
      {"white", ns::Color::whiteColor()},
      {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
      {"disabledcontroltextcolor", ns::Color::disabledControlTextColor()},
      {"knob", ns::Color::knobColor()},
      {"selectedcontrolcolor", ns::Color::selectedControlColor()},
      {"shadow", ns::Color::shadowColor()},
      {"textcolor", ns::Color::textColor()},
      {"sysactivecaption", ns::Color::textColor()},
      {"syswindow", ns::Color::windowBackgroundColor()},
  };
  return table;
}

// With no resource set, this parser knows only "#rrggbb" text and the names in colorTable; a
// resource Id does not resolve to a colour here.
WEXPropertyParser& WEXPropertyParser::globalParser() {
  static const ns::Ref<WEXPropertyParser> parser = propertyParserWithResources(nullptr);
  return *parser;
}

ns::Ref<WEXPropertyParser> WEXPropertyParser::propertyParserWithResources(const ns::Ref<WEXResources>& resources) {
  return ns::make<WEXPropertyParser>(resources);
}

// The owning reference only keeps the set alive. Lookups go through the raw pointer, which both
// constructors set, so parseColor need not know whether the set is owned.
WEXPropertyParser::WEXPropertyParser(const ns::Ref<WEXResources>& resources)
    : m_keptResources(resources), m_resources(resources.get()) {}

// The bool is not read; it sets this overload apart from the one that takes an owning reference.
// m_keptResources stays null, so the resource set has to outlive any use of this parser.
WEXPropertyParser::WEXPropertyParser(WEXResources* resources, bool) : m_resources(resources) {}

ns::Ref<WEXPropertyParser> WEXPropertyParser::propertyParserNotKeeping(WEXResources* resources) {
  return ns::Ref<WEXPropertyParser>(new WEXPropertyParser(resources, false));
}

int WEXPropertyParser::typeOfProperty(const Ryx::String& name) {
  const auto& map = typeMap();
  const auto found = map.find(name);
  return found == map.end() ? WEXPropertyTypeString : found->second;
}

// Compares exact names one after another; the list has eight entries.
bool WEXPropertyParser::propertyInherits(const Ryx::String& name) {
  for (const auto& inherited : inheritedPropertyTable())
    if (inherited == name) return true;
  return false;
}

// Matching is exact: for VerticalAlignment "Center" gives 1, while "center" gives nil. Nil has to
// stay distinct from 0, which is the valid index of the first name.
Value WEXPropertyParser::parseValueForEnumeratedProperty(const Ryx::String& text, const Ryx::String& name) {
  const auto* values = enumerationOf(name);
  if (!values) {
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not an enum property.", name));
    return {};
  }
  for (size_t i = 0; i < values->size(); ++i)
    if ((*values)[i] == text) return Value::integer(static_cast<int>(i));
  return {};
}

Ryx::String WEXPropertyParser::stringValueForEnumeratedProperty(int index, const Ryx::String& name) {
  const auto* values = enumerationOf(name);
  if (!values) {
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not an enum property.", name));
    return {};
  }
  // The negative test comes before the cast to size_t, which would turn -1 into a huge index. For
  // LayoutDirection, 0 and 1 have names and 2 gives the empty string.
  if (index < 0 || index >= static_cast<int>(values->size())) return {};
  return (*values)[static_cast<size_t>(index)];
}

std::optional<cg::Color> WEXPropertyParser::parseRGB(const Ryx::String& text) {
  // The exact length keeps the reads below, up to index 6, inside the text; a short form such as
  // "#fff" is refused.
  if (text.Length() != 7 || text.At(0) != '#') return std::nullopt;
  float parts[3];
  for (int i = 0; i < 3; ++i) {
    // Pairs start at 1, 3 and 5. "#ff8000" gives 255, 128 and 0, stored as 1.0, about 0.502 and
    // 0.0; alpha is always 1.
    const int value = Ryx::String::HexPairValue(static_cast<char32_t>(text.At(1 + 2 * i)),
                                                static_cast<char32_t>(text.At(2 + 2 * i)));
    if (value < 0) return std::nullopt;  // not hexadecimal: no RGB text
    parts[i] = static_cast<float>(value) / 255.0f;
  }
  return cg::Color{parts[0], parts[1], parts[2], 1.0f};
}

std::optional<cg::Color> WEXPropertyParser::parseColor(const Ryx::String& text) const {
  // Text that starts with '#' but is no valid RGB is not rejected yet: it goes on to the names and
  // then to the resource Ids.
  if (text.StartsWith(U'#')) {
    if (auto color = parseRGB(text)) return color;
  }
  // Built-in names come before resource Ids, so a resource colour with the Id "Red" is hidden by
  // "red". The resource lookup further down gets the text as written, not the lowered copy.
  const Ryx::String lower = text.ToLowerAscii();
  for (const auto& [name, color] : colorTable())
    if (name == lower) return color;
  if (!m_resources) return std::nullopt;
  return m_resources->colorForId(text);
}

Value WEXPropertyParser::parseValueForProperty(const Ryx::String& text, const Ryx::String& name) const {
  switch (typeOfProperty(name)) {
    case WEXPropertyTypeEnumeration: {
      // Text without a match becomes index 0, the first name of the enumeration: "Middle" for
      // VerticalAlignment is reported and then stored as "Top".
      Value index = parseValueForEnumeratedProperty(text, name);
      if (index.isNil()) {
        WEX_REPORT(kSource, Ryx::String::Format("Failed to parse %1 for enumerated property %2", text, name));
        return Value::integer(0);
      }
      return index;
    }
    // This method makes no report for integer, boolean or size text, unlike the enumeration,
    // colour and cursor cases.
    case WEXPropertyTypeInteger: return Value::integer(leadingInteger(text));
    // Only the exact text "true" counts; "True", "1" and "yes" all give false.
    case WEXPropertyTypeBoolean: return Value::boolean(text == Ryx::String("true"));
    // Read as a double and then stored as an integer, so a size has the same kind of value as the
    // integer type.
    case WEXPropertyTypeSize: return Value::integer(truncatedInteger(leadingDouble(text)));
    case WEXPropertyTypeColor: {
      // Failure falls back to black rather than nil, so the property still holds a colour.
      if (auto color = parseColor(text)) return *color;
      WEX_REPORT(kSource, Ryx::String::Format("Failed to parse %1 for property %2", text, name));
      return ns::Color::blackColor();
    }
    case WEXPropertyTypeCursor: {
      // No change of case here, unlike colour names: "hand" does not match "Hand", is reported and
      // gives the arrow.
      for (const auto& [cursorName, cursor] : cursorTable())
        if (cursorName == text) return cursor;
      WEX_REPORT(kSource, Ryx::String::Format("Failed to parse %1 for property %2", text, name));
      return ns::Cursor::arrowCursor();
    }
    case WEXPropertyTypeAnimationScript: return WEXAnimationScript::animationScriptWithScript(text);
    case WEXPropertyTypeCharacterSet: return CharacterSet::withCharactersInString(text);
    // Strings arrive here, and so do names absent from the type table; both keep their text
    // unchanged.
    default: return text;
  }
}

}  // namespace wex
