/*
 * Rewrites a byte stream on its way to another write callback: escaping for XML or JSON with
 * invalid UTF-8 replaced, and base64 in both directions. Input may arrive in pieces of any size,
 * because the caller's state struct carries an open UTF-8 sequence or leftover bits from one call
 * to the next. The two escapers share one loop and differ only in their table of check functions.
 * After the last piece the escapers and the encoder need their finish call, which emits what is
 * pending, while the decoder is asked whether its input ended at a valid point.
 */
#include "kit/core/TextFilters.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A check function decides per code point: null keeps it, else the text to write.
typedef const char* (*CheckFunction)(uint32_t codePoint, char* scratch);

// XML 1.0 allows no control character below 0x20 except tab, line feed and carriage return, not
// even as a reference, so the others become U+FFFD.
const char* xmlCheck1(uint32_t c, char*) {
  switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\t': case '\n': case '\r': return nullptr;
    default: return c < 0x20 ? kReplacement : nullptr;
  }
}
// Two bytes can also spell values below 0x80. Such overlong forms are replaced: C0 BC would decode
// to "<" and otherwise pass unescaped.
const char* check2(uint32_t c, char*) { return c >= 0x80 ? nullptr : kReplacement; }
const char* xmlCheck3(uint32_t c, char*) {
  return (c >= 0x800 && c <= 0xFFFD && !(c >= 0xD800 && c <= 0xDFFF)) ? nullptr : kReplacement;
}
// A four-byte lead can encode up to 0x1FFFFF, so the upper bound matters as much as the overlong
// check.
const char* check4(uint32_t c, char*) { return (c >= 0x10000 && c <= 0x10FFFF) ? nullptr : kReplacement; }

const char* jsonCheck1(uint32_t c, char* scratch) {
  if (c == '"') return "\\\"";
  if (c == '\\') return "\\\\";
  if (c < 0x20) {
    std::snprintf(scratch, 8, "\\u%04X", static_cast<unsigned>(c));
    return scratch;
  }
  return nullptr;
}
// JSON replaces overlong forms and encoded surrogates as XML does; the
// noncharacters U+FFFE and U+FFFF are valid JSON text and stay.
const char* jsonCheck3(uint32_t c, char*) {
  return (c >= 0x800 && !(c >= 0xD800 && c <= 0xDFFF)) ? nullptr : kReplacement;
}

// The four check functions of a sink, for sequences of one to four bytes.
struct SinkKind {
  CheckFunction check[4];
};
//                                one byte    two bytes  three bytes  four bytes
constexpr SinkKind kXmlSink  = {{xmlCheck1,  check2,    xmlCheck3,   check4}};
constexpr SinkKind kJsonSink = {{jsonCheck1, check2,    jsonCheck3,  check4}};

// Empty runs are dropped here, so callers can flush without testing and the downstream callback
// sees no zero-length write.
bool down(VASK_EscapeSink* sink, size_t* total, const void* bytes, size_t length) {
  if (length == 0) return true;
  size_t taken = 0;
  if (!sink->write(&taken, sink->context, bytes, length)) return false;
  *total += taken;
  return true;
}

size_t encodeUtf8(uint32_t c, char* out) {
  if (c < 0x80) { out[0] = static_cast<char>(c); return 1; }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Bytes that need no change are gathered into a run and written in one call; a replacement first
// flushes the run before it. A sequence still open when the input ends stays in the sink and is
// decided by a later call or by the finish function.
bool escapeWrite(const SinkKind& kind, size_t* count, VASK_EscapeSink* sink, const uint8_t* in, size_t length) {
  size_t total = 0;
  size_t runStart = 0;                 // start of the pending run of kept bytes
  size_t seqStart = sink->length ? SIZE_MAX : 0;  // SIZE_MAX: the open sequence began earlier
  char scratch[8];
  bool ok = true;
  size_t i = 0;
  while (ok && i < length) {
    uint8_t b = in[i];
    if (sink->length == 0) {
      if (b < 0x80) {
        const char* text = kind.check[0](b, scratch);
        if (text) {
          ok = down(sink, &total, in + runStart, i - runStart) && down(sink, &total, text, std::strlen(text));
          runStart = i + 1;
        }
      } else if (b >= 0xC0 && b <= 0xF7) {
        // The shift leaves just the payload bits of the lead byte: E2 gives length 3 and mask
        // 0x0F, so codePoint starts at 2.
        sink->length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        sink->seen = 1;
        sink->codePoint = b & (0x7F >> sink->length);
        seqStart = i;
      } else {
        // A continuation byte without a lead, or F8 to FF, can't start a sequence; each such byte
        // gets its own U+FFFD.
        ok = down(sink, &total, in + runStart, i - runStart) && down(sink, &total, kReplacement, 3);
        runStart = i + 1;
      }
      ++i;
      continue;
    }
    if ((b & 0xC0) != 0x80) {
      // The open sequence is interrupted: one U+FFFD, then this byte afresh.
      size_t end = seqStart == SIZE_MAX ? runStart : seqStart;
      ok = down(sink, &total, in + runStart, end - runStart) && down(sink, &total, kReplacement, 3);
      runStart = i;
      sink->length = 0;
      // The index is not advanced, so the interrupting byte is looked at again as the start of
      // something new.
      continue;
    }
    sink->codePoint = (sink->codePoint << 6) | (b & 0x3F);
    if (++sink->seen < sink->length) { ++i; continue; }
    // The sequence is complete, and its length selects the check, which is how overlong forms
    // show. E2 82 AC arrives here as 0x20AC with length 3 and is kept.
    const char* text = kind.check[sink->length - 1](sink->codePoint, scratch);
    if (text) {
      size_t end = seqStart == SIZE_MAX ? runStart : seqStart;
      ok = down(sink, &total, in + runStart, end - runStart) && down(sink, &total, text, std::strlen(text));
      runStart = i + 1;
    } else if (seqStart == SIZE_MAX) {
      // The first bytes came in an earlier call and were held back, so the whole character is
      // encoded again from codePoint. A sequence that lies entirely in this input just stays in
      // the run.
      char bytes[4];
      ok = down(sink, &total, bytes, encodeUtf8(sink->codePoint, bytes));
      runStart = i + 1;
    }
    sink->length = 0;
    seqStart = 0;
    ++i;
  }
  if (ok) {
    // Bytes of an unfinished sequence are left out of the last flush, since they may yet turn out
    // invalid.
    size_t end = !sink->length ? length : seqStart == SIZE_MAX ? runStart : seqStart;
    if (end > runStart) ok = down(sink, &total, in + runStart, end - runStart);
  }
  if (!ok) sink->length = 0;
  if (count) *count = total;
  return ok;
}

// Input that ended inside a sequence yields one U+FFFD. The state is cleared even when that write
// fails, so the sink can be used again.
bool escapeFinish(size_t* count, VASK_EscapeSink* sink) {
  size_t total = 0;
  bool ok = true;
  if (sink->length) ok = down(sink, &total, kReplacement, 3);
  sink->length = 0;
  sink->seen = 0;
  sink->codePoint = 0;
  if (count) *count = total;
  return ok;
}

}  // namespace

bool VASK_XML_EscapeWrite(size_t* count, void* sink, const void* bytes, size_t length) {
  return escapeWrite(kXmlSink, count, static_cast<VASK_EscapeSink*>(sink), static_cast<const uint8_t*>(bytes), length);
}
bool VASK_JSON_EscapeWrite(size_t* count, void* sink, const void* bytes, size_t length) {
  return escapeWrite(kJsonSink, count, static_cast<VASK_EscapeSink*>(sink), static_cast<const uint8_t*>(bytes),
                     length);
}
bool VASK_XML_EscapeFinish(size_t* count, VASK_EscapeSink* sink) { return escapeFinish(count, sink); }
bool VASK_JSON_EscapeFinish(size_t* count, VASK_EscapeSink* sink) { return escapeFinish(count, sink); }

// ---- base64 ----

namespace {
bool emit(VASK_WriteCallback write, void* context, size_t* total, const char* text, size_t length) {
  size_t taken = 0;
  if (!write(&taken, context, text, length)) return false;
  *total += taken;
  return true;
}
}  // namespace

// Each byte completes one character and leaves bits in carry; the third byte completes two. "Man"
// gives T (19) with carry 16, then W (16|6 = 22) with carry 4, then F (4|1 = 5) and u (46).
bool VASK_Base64_Encode(size_t* count, void* state, const void* bytes, size_t length) {
  auto* e = static_cast<VASK_Base64Encoder*>(state);
  const auto* in = static_cast<const uint8_t*>(bytes);
  size_t total = 0;
  bool ok = true;
  for (size_t i = 0; ok && i < length; ++i) {
    uint8_t b = in[i];
    if (e->position == 0) {
      ok = emit(e->write, e->context, &total, &kAlphabet[b >> 2], 1);
      e->carry = static_cast<uint8_t>((b & 0x03) << 4);
      e->position = 1;
    } else if (e->position == 1) {
      ok = emit(e->write, e->context, &total, &kAlphabet[e->carry | (b >> 4)], 1);
      e->carry = static_cast<uint8_t>((b & 0x0F) << 2);
      e->position = 2;
    } else {
      const char pair[2] = {kAlphabet[e->carry | (b >> 6)], kAlphabet[b & 0x3F]};
      ok = emit(e->write, e->context, &total, pair, 2);
      e->carry = 0;
      e->position = 0;
    }
  }
  if (count) *count = total;
  return ok;
}

// Writes the character still held in carry and pads the group to four. After a lone "M" the carry
// is 16, so "Q==" follows the "T" already written. At a group boundary nothing is written.
bool VASK_Base64_EncodeFinish(size_t* count, VASK_Base64Encoder* e) {
  size_t total = 0;
  bool ok = true;
  if (e->position) {
    const char tail[3] = {kAlphabet[e->carry], '=', '='};
    ok = emit(e->write, e->context, &total, tail, e->position == 1 ? 3 : 2);
  }
  e->position = 0;
  e->carry = 0;
  if (count) *count = total;
  return ok;
}

namespace {
int base64Value(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Blanks are skipped anywhere, even between padding characters. Other characters outside the
// alphabet fail, as does data after "=" or an "=" before the group has two characters. For "TQ==",
// T leaves carry 76, Q completes 76|1 = 77, which is "M", and the two "=" lead to state 5.
bool VASK_Base64_Decode(size_t* count, void* state, const void* text, size_t length) {
  auto* d = static_cast<VASK_Base64Decoder*>(state);
  const auto* in = static_cast<const uint8_t*>(text);
  size_t total = 0;
  bool ok = true;
  for (size_t i = 0; ok && i < length; ++i) {
    uint8_t c = in[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    int v = base64Value(c);
    if (c == '=') {
      if (d->state == 2) d->state = 4;
      else if (d->state == 3 || d->state == 4) d->state = 5;
      else ok = false;
      continue;
    }
    if (v < 0 || d->state >= 4) { ok = false; break; }
    uint8_t out;
    switch (d->state) {
      case 0:
        d->carry = static_cast<uint8_t>(v << 2);
        d->state = 1;
        continue;
      case 1:
        out = static_cast<uint8_t>(d->carry | (v >> 4));
        d->carry = static_cast<uint8_t>((v & 0x0F) << 4);
        d->state = 2;
        break;
      case 2:
        out = static_cast<uint8_t>(d->carry | (v >> 2));
        d->carry = static_cast<uint8_t>((v & 0x03) << 6);
        d->state = 3;
        break;
      default:
        out = static_cast<uint8_t>(d->carry | v);
        d->carry = 0;
        d->state = 0;
        break;
    }
    ok = emit(d->write, d->context, &total, reinterpret_cast<const char*>(&out), 1);
  }
  if (count) *count = total;
  return ok;
}

// Empty input counts as complete. A group cut short without its padding does not, so this must be
// asked after the last piece.
bool VASK_Base64_DecodeComplete(const VASK_Base64Decoder* d) { return d->state == 0 || d->state == 5; }
