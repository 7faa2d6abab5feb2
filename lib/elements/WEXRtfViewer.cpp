/*
 * Shows an RTF resource in a scrolling text view and reads it only when first asked. The text
 * getters and updateView all go through ensureRtfLoaded, which reads, parses and converts the file
 * and keeps the result in m_attributedText.
 */
#include "lib/elements/WEXRtfViewer.h"

#include <fstream>
#include <vector>

#include "lib/views/WEXScrollingTextView.h"
#include "port/graphics/RtfReader.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXRtfViewer::create() { return ns::make<WEXRtfViewer>(); }

WEXViewClass WEXRtfViewer::viewClass() const { return WEXViewClass::of<WEXScrollingTextView>("WEXScrollingTextView"); }

bool WEXRtfViewer::ensureRtfLoaded() {
  if (m_attributedText) return true;
  const Ryx::String name = stringValueForProperty("RtfFile");
  if (name.IsEmpty() || !host()) return false;
  const Ryx::String path = host()->resourceFileWithName(name);
  if (path.IsEmpty()) return false;
  std::ifstream file(path.ToUtf8String(), std::ios::binary);
  if (!file) return false;
  // One byte past the reader's limit is enough to know the file is too large.
  std::vector<char> data(cg::RtfReader::kMaxBytes + 1);
  file.read(data.data(), static_cast<std::streamsize>(data.size()));
  // A file shorter than the buffer ends the read with eof and fail set, which is the normal case,
  // so only bad() counts as an error. gcount() then gives the real length.
  if (file.bad()) return false;
  cg::RtfDocument document;
  if (!cg::RtfReader::read(data.data(), static_cast<size_t>(file.gcount()), document)) return false;
  // Set only after a full parse, so a failure leaves nothing half loaded.
  m_attributedText = cg::attributedStringFromRtf(document);
  return true;
}

const cg::AttributedString* WEXRtfViewer::attributedText() {
  return ensureRtfLoaded() ? &*m_attributedText : nullptr;
}

Ryx::String WEXRtfViewer::text() {
  const cg::AttributedString* document = attributedText();
  return document ? document->string() : Ryx::String();
}

void WEXRtfViewer::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  auto* scrolling = dynamic_cast<WEXScrollingTextView*>(view);
  if (!scrolling) return;
  // Without a document the view is left as it was.
  if (const cg::AttributedString* document = attributedText()) scrolling->setAttributedString(*document);
}

ns::View* WEXRtfViewer::focusProxy() {
  // Focus goes to the text view inside the scrolling one.
  auto* scrolling = dynamic_cast<WEXScrollingTextView*>(outerContentView());
  return scrolling ? scrolling->textView() : nullptr;
}

}  // namespace wex
