// The streaming JSON parser.
#include "kit/core/JsonParser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/core/Messages.h"

namespace {

constexpr uint32_t kEndOfInput = 0xFFFFFFFFu;  // the end of input is a code point of its own

// Token numbers.
enum Token : uint8_t { T_LITERAL = 0, T_STRING, T_NUMBER, T_LBRACE, T_RBRACE, T_LBRACKET, T_RBRACKET, T_COLON, T_COMMA };

// Stack symbols: non-terminals 0xFF down to 0xF9; terminals are the token numbers of "}", "]" and ":".
enum Symbol : uint8_t {
  VALUE = 0xFF, MEMBER = 0xFE, MEMBERS = 0xFD, MORE_MEMBERS = 0xFC, ITEM = 0xFB, ITEMS = 0xFA, MORE_ITEMS = 0xF9,
};

// Grammar actions ("again": the same token is looked at once more with the new top).
enum Action : uint8_t {
  __,          // empty cell: error 6 at the token start
  LIT,         // null or boolean handler; pop
  STR,         // string handler; pop
  NUM,         // number handler; pop
  OBJ,         // object-start handler; replace by "}", push MEMBERS
  ARR,         // array-start handler; replace by "]", push ITEMS
  NAME,        // member-name handler; replace by VALUE, push ":"
  MEM_AGAIN,   // replace by MORE_MEMBERS, push MEMBER; again
  POP_AGAIN,   // pop; again
  MORE_MEM,    // replace by MORE_MEMBERS, push MEMBER
  ITEM_AGAIN,  // array-item handler; replace by VALUE; again
  ITM_AGAIN,   // replace by MORE_ITEMS, push ITEM; again
  MORE_ITM,    // replace by MORE_ITEMS, push ITEM
};

// The action table, row by row (top symbol) and column by column (token).
constexpr Action kActions[7][9] = {
    //                literal     string      number      {           }          [           ]          :   ,
    /* VALUE       */ {LIT,        STR,        NUM,        OBJ,        __,        ARR,        __,        __, __},
    /* MEMBER      */ {__,         NAME,       __,         __,         __,        __,         __,        __, __},
    /* MEMBERS     */ {__,         MEM_AGAIN,  __,         __,         POP_AGAIN, __,         __,        __, __},
    /* MORE_MEMBERS*/ {__,         __,         __,         __,         POP_AGAIN, __,         __,        __, MORE_MEM},
    /* ITEM        */ {ITEM_AGAIN, ITEM_AGAIN, ITEM_AGAIN, ITEM_AGAIN, __,        ITEM_AGAIN, __,        __, __},
    /* ITEMS       */ {ITM_AGAIN,  ITM_AGAIN,  ITM_AGAIN,  ITM_AGAIN,  __,        ITM_AGAIN,  POP_AGAIN, __, __},
    /* MORE_ITEMS  */ {__,         __,         __,         __,         __,        __,         POP_AGAIN, __, MORE_ITM},
};

enum LexState : uint8_t {
  LEX_BETWEEN, LEX_STRING, LEX_ESCAPE, LEX_UNICODE, LEX_LOW_BACKSLASH, LEX_LOW_U, LEX_KEYWORD,
  NUM_MINUS, NUM_ZERO, NUM_INT, NUM_DOT, NUM_FRACTION, NUM_E, NUM_EXPONENT_SIGN, NUM_EXPONENT,
};

const char* const kKeywords[3] = {"null", "false", "true"};
const char* const kErrorTexts[] = {VASK_JSON_ERROR_TEXTS};
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == 19, "19 error texts, codes 0 to 18");

constexpr size_t kInsideString = 64;
constexpr size_t kInsideStack = 32;

void* defaultAllocate(VASK_JSON_Parser*, size_t size) { return std::malloc(size); }
void* defaultReallocate(VASK_JSON_Parser*, void* block, size_t size) { return std::realloc(block, size); }
void defaultFree(VASK_JSON_Parser*, void* block) { std::free(block); }
constexpr VASK_JSON_MemorySuite kDefaultSuite = {defaultAllocate, defaultReallocate, defaultFree};

bool isDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool isLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int hexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

}  // namespace

struct VASK_JSON_Parser {
  VASK_JSON_Handlers handlers;
  VASK_JSON_MemorySuite suite;
  void* userData;
  size_t position;  // bytes consumed so far
  size_t errorPosition;
  VASK_JSON_Error error;
  VASK_JSON_Encoding encoding;
  // state flags
  bool started, finished, negative, exponentNegative, inSuite, inHandler;
  // detection and decoder
  uint8_t detected[3];
  uint8_t detectedCount;
  uint32_t unit;         // the code unit or UTF-8 code point being assembled
  uint8_t unitBytes;     // bytes of it seen
  uint8_t unitLength;    // bytes it needs (UTF-8: the sequence length, 0 when none is open)
  size_t unitStart;
  uint32_t highSurrogate;  // UTF-16: a high surrogate waiting for its low one, or 0
  size_t highStart;
  // lexer
  size_t tokenStart;
  uint8_t lexState;
  uint8_t keyword;
  uint8_t keywordPosition;  // also the count of hexadecimal digits of a \u escape
  uint32_t escape;          // the \u accumulator
  uint32_t escapeHigh;      // a \u high surrogate waiting for its low one, or 0
  size_t escapeStart;       // position of the current backslash
  size_t escapeHighStart;   // position of the backslash of the high surrogate
  // number
  uint64_t mantissa;
  int significantDigits;
  int trailingZeros;
  int64_t exponentAdjust;
  int32_t explicitExponent;
  bool droppedNonZero;
  // string buffer
  char* string;
  size_t stringLength, stringCapacity;
  uint32_t stringFlags;
  // symbol stack
  uint8_t* stack;
  size_t depth, stackCapacity;
  char insideString[kInsideString];
  uint8_t insideStack[kInsideStack];
};

namespace {

using Parser = VASK_JSON_Parser;

bool fail(Parser* p, VASK_JSON_Error code, size_t position) {
  p->error = code;
  p->errorPosition = position;
  return false;
}

void* suiteCall(Parser* p, void* block, size_t size) {
  p->inSuite = true;
  void* result = block ? p->suite.reallocate(p, block, size) : p->suite.allocate(p, size);
  p->inSuite = false;
  return result;
}

void suiteFree(Parser* p, void* block) {
  p->inSuite = true;
  p->suite.free(p, block);
  p->inSuite = false;
}

// Strings may be passwords: their buffer is wiped before its memory goes back
// (and the inside area with it, which goes back with the parser).
void wipe(char* area, size_t size) {
  volatile char* bytes = area;
  while (size--) *bytes++ = 0;
}

void wipeString(Parser* p) {
  wipe(p->string, p->stringCapacity);
  if (p->string != p->insideString) wipe(p->insideString, kInsideString);
}

void freeGrown(Parser* p) {
  wipeString(p);
  if (p->string != p->insideString) suiteFree(p, p->string);
  if (p->stack != p->insideStack) suiteFree(p, p->stack);
  p->string = p->insideString;
  p->stringCapacity = kInsideString;
  p->stack = p->insideStack;
  p->stackCapacity = kInsideStack;
}

// The lexer, grammar and decoder state after creation (the stack holds VALUE).
void resetState(Parser* p) {
  freeGrown(p);
  p->detectedCount = 0;
  p->unit = 0;
  p->unitBytes = p->unitLength = 0;
  p->highSurrogate = 0;
  p->lexState = LEX_BETWEEN;
  p->escapeHigh = 0;
  p->stringLength = 0;
  p->stringFlags = 0;
  p->string[0] = '\0';
  p->stack[0] = VALUE;
  p->depth = 1;
}

void finish(Parser* p) {
  p->finished = true;
  resetState(p);
}

// ---- grammar ----

// Moves a buffer from its area inside the parser to the heap, or grows it there.
template <typename T>
bool grow(Parser* p, T*& area, T* inside, size_t used, size_t& capacity, size_t wanted) {
  T* grown = static_cast<T*>(suiteCall(p, area == inside ? nullptr : area, wanted));
  if (!grown) return fail(p, VASK_JSON_ERROR_OUT_OF_MEMORY, p->position);
  if (area == inside) std::memcpy(grown, inside, used);
  area = grown;
  capacity = wanted;
  return true;
}

// Out of line, so that push stays small enough to inline into the grammar.
__attribute__((noinline)) bool growStack(Parser* p) {
  if (p->stackCapacity > SIZE_MAX / 2) return fail(p, VASK_JSON_ERROR_OUT_OF_MEMORY, p->position);
  return grow(p, p->stack, p->insideStack, p->depth, p->stackCapacity, p->stackCapacity * 2);
}

inline bool push(Parser* p, uint8_t symbol) {
  if (p->depth == p->stackCapacity && !growStack(p)) return false;
  p->stack[p->depth++] = symbol;
  return true;
}

template <typename Call>
bool callHandler(Parser* p, Call call) {
  p->inHandler = true;
  int go = call(p->handlers, p->userData);
  p->inHandler = false;
  return go ? true : fail(p, VASK_JSON_ERROR_ABORTED, p->tokenStart);
}

bool deliverNumber(Parser* p) {
  double value;
  int64_t integer;
  uint32_t flags = 0;
  if (p->significantDigits == 0) {
    value = p->negative ? -0.0 : 0.0;
    integer = 0;
  } else {
    int64_t e = int64_t(p->exponentNegative ? -int64_t(p->explicitExponent) : int64_t(p->explicitExponent)) +
                p->exponentAdjust;
    // The integer.
    uint64_t v = p->mantissa;
    int digits = p->significantDigits;
    bool inexact = p->droppedNonZero;
    int64_t k = e;
    while (k > 0 && digits < 19) {
      v *= 10;
      ++digits;
      --k;
    }
    bool overflow = k > 0;
    while (!overflow && k < 0 && v != 0) {
      if (v % 10) inexact = true;
      v /= 10;
      ++k;
    }
    const uint64_t limit = uint64_t(INT64_MAX);
    if (overflow || v > limit + (p->negative ? 1 : 0)) {
      integer = p->negative ? INT64_MIN : INT64_MAX;
      flags = VASK_JSON_NUMBER_INEXACT | VASK_JSON_NUMBER_OVERFLOW;
    } else {
      integer = p->negative ? int64_t(0 - v) : int64_t(v);
      flags = inexact ? uint32_t(VASK_JSON_NUMBER_INEXACT) : 0u;
    }
    // The double: trailing zeros removed, then scaled by binary powering of ten.
    uint64_t m = p->mantissa;
    for (int i = 0; i < p->trailingZeros; ++i) m /= 10;
    int64_t power = e + p->trailingZeros;
    static constexpr double kPowers[9] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
    uint64_t magnitude = power < 0 ? uint64_t(-power) : uint64_t(power);
    value = double(m);
    if (magnitude > 511) {
      value = power > 0 ? HUGE_VAL : 0.0;
    } else {
      double scale = 1.0;
      for (int bit = 0; bit < 9; ++bit)
        if (magnitude & (uint64_t(1) << bit)) scale *= kPowers[bit];
      value = power < 0 ? value / scale : value * scale;
    }
    if (p->negative) value = -value;
  }
  return callHandler(p, [&](const VASK_JSON_Handlers& h, void* u) { return h.number(u, value, integer, flags); });
}

bool grammar(Parser* p, Token token) {
  while (true) {
    if (p->depth == 0) return fail(p, VASK_JSON_ERROR_TRAILING_GARBAGE, p->tokenStart);
    uint8_t& top = p->stack[p->depth - 1];
    if (top < MORE_ITEMS) {  // a terminal
      if (top != token) return fail(p, VASK_JSON_ERROR_SYNTAX, p->tokenStart);
      --p->depth;
      if (token == T_RBRACE) return callHandler(p, [](const VASK_JSON_Handlers& h, void* u) { return h.objectEnd(u); });
      if (token == T_RBRACKET) return callHandler(p, [](const VASK_JSON_Handlers& h, void* u) { return h.arrayEnd(u); });
      return true;
    }
    switch (kActions[VALUE - top][token]) {
      case __:
        return fail(p, VASK_JSON_ERROR_SYNTAX, p->tokenStart);
      case LIT: {
        --p->depth;
        uint8_t keyword = p->keyword;
        return callHandler(p, [keyword](const VASK_JSON_Handlers& h, void* u) {
          return keyword == 0 ? h.null(u) : h.boolean(u, keyword == 2);
        });
      }
      case STR:
        --p->depth;
        p->string[p->stringLength] = '\0';  // the text is terminated once, for its handler
        return callHandler(p, [p](const VASK_JSON_Handlers& h, void* u) {
          return h.string(u, p->string, p->stringLength, p->stringFlags);
        });
      case NUM:
        --p->depth;
        return deliverNumber(p);
      case OBJ:
        if (!callHandler(p, [](const VASK_JSON_Handlers& h, void* u) { return h.objectStart(u); })) return false;
        p->stack[p->depth - 1] = T_RBRACE;
        return push(p, MEMBERS);
      case ARR:
        if (!callHandler(p, [](const VASK_JSON_Handlers& h, void* u) { return h.arrayStart(u); })) return false;
        p->stack[p->depth - 1] = T_RBRACKET;
        return push(p, ITEMS);
      case NAME:
        p->string[p->stringLength] = '\0';
        if (!callHandler(p, [p](const VASK_JSON_Handlers& h, void* u) {
              return h.memberName(u, p->string, p->stringLength, p->stringFlags);
            }))
          return false;
        p->stack[p->depth - 1] = VALUE;
        return push(p, T_COLON);
      case MEM_AGAIN:
        top = MORE_MEMBERS;
        if (!push(p, MEMBER)) return false;
        continue;
      case POP_AGAIN:
        --p->depth;
        continue;
      case MORE_MEM:
        top = MORE_MEMBERS;
        return push(p, MEMBER);
      case ITEM_AGAIN:
        if (!callHandler(p, [](const VASK_JSON_Handlers& h, void* u) { return h.arrayItem(u); })) return false;
        p->stack[p->depth - 1] = VALUE;
        continue;
      case ITM_AGAIN:
        top = MORE_ITEMS;
        if (!push(p, ITEM)) return false;
        continue;
      case MORE_ITM:
        top = MORE_ITEMS;
        return push(p, ITEM);
    }
    return fail(p, VASK_JSON_ERROR_SYNTAX, p->tokenStart);
  }
}

// ---- lexer ----

// The string buffer moves to a fresh block and the old one is wiped before it
// goes back; a reallocation could leave the old bytes behind.
bool growString(Parser* p) {
  size_t wanted = p->stringLength * 2 + 2;
  char* grown = static_cast<char*>(suiteCall(p, nullptr, wanted));
  if (!grown) return fail(p, VASK_JSON_ERROR_OUT_OF_MEMORY, p->position);
  std::memcpy(grown, p->string, p->stringLength);
  if (p->string != p->insideString) {
    wipe(p->string, p->stringCapacity);
    suiteFree(p, p->string);
  }
  p->string = grown;
  p->stringCapacity = wanted;
  return true;
}

// The buffer always keeps one byte free for the terminating NUL, which is
// written only when the string is handed out.
bool appendByte(Parser* p, char byte) {
  if (p->stringCapacity - p->stringLength <= 1) {
    if (p->stringLength > (SIZE_MAX - 2) / 2) return fail(p, VASK_JSON_ERROR_OUT_OF_MEMORY, p->position);
    if (!growString(p)) return false;
  }
  p->string[p->stringLength++] = byte;
  return true;
}

// Appends a run of bytes, growing the buffer at the very bytes (and so to the
// same sizes, and failing at the same positions) as appending them one by one
// would; `at` is the input position of the first of them.
bool appendRun(Parser* p, const uint8_t* bytes, size_t count, size_t at) {
  while (p->stringCapacity - p->stringLength <= count) {
    const size_t before = p->stringCapacity - 1 - p->stringLength;  // bytes that fit before the growth
    std::memcpy(p->string + p->stringLength, bytes, before);
    p->stringLength += before;
    bytes += before;
    count -= before;
    at += before;
    p->position = at + 1;
    if (!appendByte(p, char(*bytes))) return false;
    ++bytes;
    --count;
    ++at;
  }
  std::memcpy(p->string + p->stringLength, bytes, count);
  p->stringLength += count;
  return true;
}

bool appendCodePoint(Parser* p, uint32_t c) {
  if (c == 0) p->stringFlags |= VASK_JSON_STRING_HAS_NUL;
  if (c < 0x20) p->stringFlags |= VASK_JSON_STRING_HAS_CONTROL;
  if (c > 0x7F) p->stringFlags |= VASK_JSON_STRING_HAS_NON_ASCII;
  if (c > 0xFFFF) p->stringFlags |= VASK_JSON_STRING_HAS_NON_BMP;
  if (c < 0x80) return appendByte(p, char(c));
  if (c < 0x800) return appendByte(p, char(0xC0 | (c >> 6))) && appendByte(p, char(0x80 | (c & 0x3F)));
  if (c < 0x10000)
    return appendByte(p, char(0xE0 | (c >> 12))) && appendByte(p, char(0x80 | ((c >> 6) & 0x3F))) &&
           appendByte(p, char(0x80 | (c & 0x3F)));
  return appendByte(p, char(0xF0 | (c >> 18))) && appendByte(p, char(0x80 | ((c >> 12) & 0x3F))) &&
         appendByte(p, char(0x80 | ((c >> 6) & 0x3F))) && appendByte(p, char(0x80 | (c & 0x3F)));
}

void addDigit(Parser* p, uint32_t c, bool fraction) {
  int d = int(c - '0');
  if (p->significantDigits == 0 && d == 0) {
    if (fraction) --p->exponentAdjust;  // zeros before the first significant digit
    return;
  }
  if (p->significantDigits < 19) {
    p->mantissa = p->mantissa * 10 + uint64_t(d);
    ++p->significantDigits;
    p->trailingZeros = d == 0 ? p->trailingZeros + 1 : 0;
    if (fraction) --p->exponentAdjust;
    return;
  }
  if (d) p->droppedNonZero = true;
  if (!fraction) ++p->exponentAdjust;
}

void addExponentDigit(Parser* p, uint32_t c) {
  int32_t d = int32_t(c - '0');
  p->explicitExponent = p->explicitExponent > (INT32_MAX - d) / 10 ? INT32_MAX : p->explicitExponent * 10 + d;
}

void startNumber(Parser* p) {
  p->negative = p->exponentNegative = p->droppedNonZero = false;
  p->mantissa = 0;
  p->significantDigits = p->trailingZeros = 0;
  p->exponentAdjust = 0;
  p->explicitExponent = 0;
}

bool lex(Parser* p, uint32_t c, size_t at);

// The number ended at c, which is lexed again.
bool endNumber(Parser* p, uint32_t c, size_t at) {
  p->lexState = LEX_BETWEEN;
  return grammar(p, T_NUMBER) && lex(p, c, at);
}

// A required digit is missing: error 4 at the end of input, else 9 at the token start.
bool missingDigit(Parser* p, uint32_t c) {
  return c == kEndOfInput ? fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position)
                          : fail(p, VASK_JSON_ERROR_INVALID_NUMBER, p->tokenStart);
}

bool unicodeEscapeDone(Parser* p) {
  uint32_t v = p->escape;
  bool low = v >= 0xDC00 && v <= 0xDFFF;
  if (p->escapeHigh) {
    if (!low) return fail(p, VASK_JSON_ERROR_LONE_HIGH_SURROGATE, p->escapeStart);
    uint32_t combined = 0x10000 + ((p->escapeHigh - 0xD800) << 10) + (v - 0xDC00);
    p->escapeHigh = 0;
    p->lexState = LEX_STRING;
    return appendCodePoint(p, combined);
  }
  if (low) return fail(p, VASK_JSON_ERROR_LONE_LOW_SURROGATE, p->escapeStart);
  if (v >= 0xD800 && v <= 0xDBFF) {
    p->escapeHigh = v;
    p->escapeHighStart = p->escapeStart;
    p->lexState = LEX_LOW_BACKSLASH;
    return true;
  }
  p->lexState = LEX_STRING;
  return appendCodePoint(p, v);
}

bool lexBetween(Parser* p, uint32_t c, size_t at) {
  if (c == kEndOfInput || c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
  if (p->depth == 0) return fail(p, VASK_JSON_ERROR_TRAILING_GARBAGE, at);
  p->tokenStart = at;
  switch (c) {
    case '{': return grammar(p, T_LBRACE);
    case '}': return grammar(p, T_RBRACE);
    case '[': return grammar(p, T_LBRACKET);
    case ']': return grammar(p, T_RBRACKET);
    case ':': return grammar(p, T_COLON);
    case ',': return grammar(p, T_COMMA);
    case '"':
      p->lexState = LEX_STRING;
      p->stringLength = 0;
      p->stringFlags = 0;
      p->string[0] = '\0';
      return true;
    case '-':
      startNumber(p);
      p->negative = true;
      p->lexState = NUM_MINUS;
      return true;
    case 'n': case 'f': case 't':
      p->keyword = c == 'n' ? 0 : c == 'f' ? 1 : 2;
      p->keywordPosition = 1;
      p->lexState = LEX_KEYWORD;
      return true;
    default:
      break;
  }
  if (isDigit(c)) {
    startNumber(p);
    p->lexState = c == '0' ? NUM_ZERO : NUM_INT;
    addDigit(p, c, false);
    return true;
  }
  return fail(p, isLetter(c) || c == '_' ? VASK_JSON_ERROR_UNKNOWN_KEYWORD : VASK_JSON_ERROR_UNKNOWN_SYMBOL, at);
}

bool lex(Parser* p, uint32_t c, size_t at) {
  const bool end = c == kEndOfInput;
  switch (p->lexState) {
    case LEX_BETWEEN:
      return lexBetween(p, c, at);
    case LEX_STRING:
      if (end) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
      if (c == '"') {
        p->lexState = LEX_BETWEEN;
        return grammar(p, T_STRING);
      }
      if (c == '\\') {
        p->escapeStart = at;
        p->lexState = LEX_ESCAPE;
        return true;
      }
      if (c < 0x20) return fail(p, VASK_JSON_ERROR_CONTROL_CHARACTER, at);
      return appendCodePoint(p, c);
    case LEX_ESCAPE: {
      if (end) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
      static constexpr char kFrom[] = "\"/\\bfnrt";
      static constexpr char kTo[] = "\"/\\\b\f\n\r\t";
      if (c == 'u') {
        p->lexState = LEX_UNICODE;
        p->escape = 0;
        p->keywordPosition = 0;
        return true;
      }
      const char* hit = c < 0x80 && c ? std::strchr(kFrom, int(c)) : nullptr;
      if (!hit) return fail(p, VASK_JSON_ERROR_INVALID_ESCAPE, p->escapeStart);
      p->lexState = LEX_STRING;
      return appendCodePoint(p, uint32_t(uint8_t(kTo[hit - kFrom])));
    }
    case LEX_UNICODE: {
      if (end) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
      int v = hexValue(c);
      if (v < 0) return fail(p, VASK_JSON_ERROR_INVALID_ESCAPE, p->escapeStart);
      p->escape = p->escape << 4 | uint32_t(v);
      return ++p->keywordPosition < 4 || unicodeEscapeDone(p);
    }
    case LEX_LOW_BACKSLASH:
      if (end) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
      if (c != '\\') return fail(p, VASK_JSON_ERROR_LONE_HIGH_SURROGATE, p->escapeHighStart);
      p->escapeStart = at;
      p->lexState = LEX_LOW_U;
      return true;
    case LEX_LOW_U:
      if (end) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
      if (c != 'u') return fail(p, VASK_JSON_ERROR_LONE_HIGH_SURROGATE, p->escapeHighStart);
      p->lexState = LEX_UNICODE;
      p->escape = 0;
      p->keywordPosition = 0;
      return true;
    case LEX_KEYWORD: {
      const char* word = kKeywords[p->keyword];
      if (word[p->keywordPosition]) {
        if (c != uint8_t(word[p->keywordPosition])) return fail(p, VASK_JSON_ERROR_UNKNOWN_KEYWORD, p->tokenStart);
        ++p->keywordPosition;
        return true;
      }
      if (isLetter(c) || isDigit(c) || c == '_') return fail(p, VASK_JSON_ERROR_UNKNOWN_KEYWORD, p->tokenStart);
      p->lexState = LEX_BETWEEN;
      return grammar(p, T_LITERAL) && lex(p, c, at);
    }
    case NUM_MINUS:
      if (!isDigit(c)) return missingDigit(p, c);
      p->lexState = c == '0' ? NUM_ZERO : NUM_INT;
      addDigit(p, c, false);
      return true;
    case NUM_ZERO:
    case NUM_INT:
      if (isDigit(c)) {
        if (p->lexState == NUM_ZERO) return fail(p, VASK_JSON_ERROR_INVALID_NUMBER, p->tokenStart);
        addDigit(p, c, false);
        return true;
      }
      if (c == '.') {
        p->lexState = NUM_DOT;
        return true;
      }
      if (c == 'e' || c == 'E') {
        p->lexState = NUM_E;
        return true;
      }
      return endNumber(p, c, at);
    case NUM_DOT:
    case NUM_FRACTION:
      if (isDigit(c)) {
        p->lexState = NUM_FRACTION;
        addDigit(p, c, true);
        return true;
      }
      if (p->lexState == NUM_DOT) return missingDigit(p, c);
      if (c == 'e' || c == 'E') {
        p->lexState = NUM_E;
        return true;
      }
      return endNumber(p, c, at);
    case NUM_E:
      if (c == '+' || c == '-') {
        p->exponentNegative = c == '-';
        p->lexState = NUM_EXPONENT_SIGN;
        return true;
      }
      [[fallthrough]];
    case NUM_EXPONENT_SIGN:
      if (!isDigit(c)) return missingDigit(p, c);
      p->lexState = NUM_EXPONENT;
      addExponentDigit(p, c);
      return true;
    case NUM_EXPONENT:
      if (isDigit(c)) {
        addExponentDigit(p, c);
        return true;
      }
      return endNumber(p, c, at);
  }
  return fail(p, VASK_JSON_ERROR_SYNTAX, at);
}

// ---- decoders ----

bool decodeUtf8(Parser* p, uint8_t b, size_t at) {
  if (p->unitLength == 0) {
    if (b < 0x80) return lex(p, b, at);
    if (b < 0xC0 || b > 0xF7) return fail(p, VASK_JSON_ERROR_INVALID_UTF8, at);
    p->unitLength = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    p->unit = b & (0x7F >> p->unitLength);
    p->unitBytes = 1;
    p->unitStart = at;
    return true;
  }
  if ((b & 0xC0) != 0x80) return fail(p, VASK_JSON_ERROR_INCOMPLETE_UTF8, p->unitStart);
  p->unit = p->unit << 6 | (b & 0x3F);
  if (++p->unitBytes < p->unitLength) return true;
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t c = p->unit;
  uint8_t length = p->unitLength;
  p->unitLength = 0;
  p->unitBytes = 0;
  if (c < kMinimum[length]) return fail(p, VASK_JSON_ERROR_OVERLONG_UTF8, p->unitStart);
  if (c >= 0xD800 && c <= 0xDFFF) return fail(p, VASK_JSON_ERROR_ENCODED_SURROGATE, p->unitStart);
  if (c > 0x10FFFF) return fail(p, VASK_JSON_ERROR_OUT_OF_RANGE, p->unitStart);
  return lex(p, c, p->unitStart);
}

bool decodeWide(Parser* p, uint8_t b, size_t at) {
  const bool utf16 = p->encoding <= VASK_JSON_ENCODING_UTF16BE;
  const bool bigEndian = p->encoding == VASK_JSON_ENCODING_UTF16BE || p->encoding == VASK_JSON_ENCODING_UTF32BE;
  const uint8_t width = utf16 ? 2 : 4;
  if (p->unitBytes == 0) {
    p->unit = 0;
    p->unitStart = at;
  }
  p->unit = bigEndian ? (p->unit << 8 | b) : (p->unit | uint32_t(b) << (8 * p->unitBytes));
  if (++p->unitBytes < width) return true;
  p->unitBytes = 0;
  uint32_t u = p->unit;
  if (!utf16) {
    if (u >= 0xD800 && u <= 0xDFFF) return fail(p, VASK_JSON_ERROR_ENCODED_SURROGATE, p->unitStart);
    if (u > 0x10FFFF) return fail(p, VASK_JSON_ERROR_OUT_OF_RANGE, p->unitStart);
    return lex(p, u, p->unitStart);
  }
  const bool low = u >= 0xDC00 && u <= 0xDFFF;
  if (p->highSurrogate) {
    if (!low) return fail(p, VASK_JSON_ERROR_LONE_HIGH_SURROGATE, p->highStart);
    uint32_t c = 0x10000 + ((p->highSurrogate - 0xD800) << 10) + (u - 0xDC00);
    p->highSurrogate = 0;
    return lex(p, c, p->highStart);
  }
  if (low) return fail(p, VASK_JSON_ERROR_LONE_LOW_SURROGATE, p->unitStart);
  if (u >= 0xD800 && u <= 0xDBFF) {
    p->highSurrogate = u;
    p->highStart = p->unitStart;
    return true;
  }
  return lex(p, u, p->unitStart);
}

bool decodeByte(Parser* p, uint8_t b) {
  size_t at = p->position++;
  return p->encoding == VASK_JSON_ENCODING_UTF8 ? decodeUtf8(p, b, at) : decodeWide(p, b, at);
}

// Detection from up to three bytes; returns 0 while undecided.
VASK_JSON_Encoding detect(const uint8_t* b, uint8_t count, bool end) {
  if (count >= 2) {
    if (b[0] == 0) return b[1] == 0 ? VASK_JSON_ENCODING_UTF32BE : VASK_JSON_ENCODING_UTF16BE;
    if (b[1] != 0) return VASK_JSON_ENCODING_UTF8;
    if (count == 3) return b[2] == 0 ? VASK_JSON_ENCODING_UTF32LE : VASK_JSON_ENCODING_UTF16LE;
    return end ? VASK_JSON_ENCODING_UTF16LE : VASK_JSON_ENCODING_DETECT;
  }
  return end ? VASK_JSON_ENCODING_UTF8 : VASK_JSON_ENCODING_DETECT;
}

// Decides the encoding when the bytes seen allow it, then decodes them again.
bool replayDetected(Parser* p, bool end) {
  VASK_JSON_Encoding chosen = detect(p->detected, p->detectedCount, end);
  if (chosen == VASK_JSON_ENCODING_DETECT) return true;
  p->encoding = chosen;
  for (uint8_t i = 0; i < p->detectedCount; ++i)
    if (!decodeByte(p, p->detected[i])) return false;
  p->detectedCount = 0;
  return true;
}

bool feed(Parser* p, uint8_t b) {
  if (p->encoding != VASK_JSON_ENCODING_DETECT) return decodeByte(p, b);
  p->detected[p->detectedCount++] = b;
  return replayDetected(p, false);
}

// ---- the UTF-8 fast path ----
//
// UTF-8 input with no sequence open is lexed here straight from the bytes: a
// byte below 0x80 is its own code point, so it goes to the lexer without the
// decoder, and the hot cases are taken a token or a run at a time (blanks,
// structural characters, plain string bytes, digits). Every step does what
// lex() would do with those code points, positions and buffer growth
// included. At a byte it does not take (a lead byte outside a string, a
// sequence that is ill-formed or not complete in this chunk) it stops, and
// the decoder takes that byte as it always did.

enum ByteClass : uint8_t { C_OTHER, C_BLANK, C_QUOTE, C_STRUCTURAL };
struct ByteTables {
  uint8_t kind[256];
  uint8_t token[256];  // of a structural character
  bool plain[256];     // taken into a string as it is: not a control character, quote, backslash or above 0x7F
  constexpr ByteTables() : kind(), token(), plain() {
    for (int b = 0; b < 256; ++b) plain[b] = b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
    kind[int(' ')] = kind[int('\t')] = kind[int('\n')] = kind[int('\r')] = C_BLANK;
    kind[int('"')] = C_QUOTE;
    const char structural[] = "{}[]:,";
    const Token tokens[] = {T_LBRACE, T_RBRACE, T_LBRACKET, T_RBRACKET, T_COLON, T_COMMA};
    for (int k = 0; k < 6; ++k) {
      kind[int(structural[k])] = C_STRUCTURAL;
      token[int(structural[k])] = tokens[k];
    }
  }
};
constexpr ByteTables kBytes;

// The length of the well-formed UTF-8 sequence at bytes (lead byte 0x80 or
// above), or 0 when it is ill-formed or does not end before `end`.
size_t wellFormedSequence(const uint8_t* bytes, const uint8_t* end) {
  const uint8_t b = bytes[0];
  size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (length == 0 || size_t(end - bytes) < length) return 0;
  uint32_t c = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    c = c << 6 | (bytes[k] & 0x3F);
  }
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

// Inside a string: takes plain bytes, whole well-formed sequences and the
// closing quote. Stops at the end of the chunk, after the closing quote, or
// at a byte it leaves to lex() or the decoder (a backslash, a control
// character, a sequence it does not take).
bool scanString(Parser* p, const uint8_t* in, size_t& i, size_t length, size_t origin) {
  while (i < length) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they are in the chunk and fit the buffer
    // without a growth: copied first, counted up to the first byte that is not plain.
    while (length - i >= 16 && p->stringCapacity - p->stringLength > 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p->string + p->stringLength), v);
      const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));  // also every byte above 0x7F
      const unsigned mask = unsigned(_mm_movemask_epi8(stop));
      const size_t run = mask ? size_t(__builtin_ctz(mask)) : 16;
      p->stringLength += run;
      i += run;
      if (mask) break;
    }
    if (i == length) return true;
#endif
    const size_t start = i;
    while (i < length && kBytes.plain[in[i]]) ++i;
    if (i > start && !appendRun(p, in + start, i - start, origin + start)) return false;
    if (i == length) return true;
    const uint8_t stop = in[i];
    if (stop == '"') {
      p->lexState = LEX_BETWEEN;
      p->position = origin + ++i;
      return grammar(p, T_STRING);
    }
    if (stop < 0x80) return true;  // a backslash or a control character
    const size_t n = wellFormedSequence(in + i, in + length);
    if (n == 0) return true;  // the decoder reports it, or waits for the rest
    p->stringFlags |= n == 4 ? VASK_JSON_STRING_HAS_NON_ASCII | VASK_JSON_STRING_HAS_NON_BMP
                             : VASK_JSON_STRING_HAS_NON_ASCII;
    p->position = origin + i + n;  // as when the decoder hands the code point over
    for (size_t k = 0; k < n; ++k)
      if (!appendByte(p, char(in[i + k]))) return false;
    i += n;
  }
  return true;
}

// Takes bytes from in[i] on; leaves i at the first byte it did not take.
bool fastUtf8(Parser* p, const uint8_t* in, size_t& i, size_t length) {
  const size_t origin = p->position - i;  // input position of in[0]
  while (i < length) {
    const uint8_t state = p->lexState;
    if (state == LEX_BETWEEN) {
      const uint8_t b = in[i];
      const uint8_t kind = kBytes.kind[b];
      if (kind == C_BLANK) {
        ++i;
        continue;
      }
      if (kind == C_STRUCTURAL && p->depth) {
        p->tokenStart = origin + i;
        p->position = origin + ++i;
        if (!grammar(p, Token(kBytes.token[b]))) return false;
        continue;
      }
      if (kind == C_QUOTE && p->depth) {
        p->tokenStart = origin + i;
        p->lexState = LEX_STRING;
        p->stringLength = 0;
        p->stringFlags = 0;
        ++i;
        if (!scanString(p, in, i, length, origin)) return false;
        continue;
      }
    } else if (state == LEX_STRING) {
      const size_t before = i;
      if (!scanString(p, in, i, length, origin)) return false;
      if (i != before) continue;
    } else if (state == NUM_INT || state == NUM_FRACTION) {
      const bool fraction = state == NUM_FRACTION;
      while (i < length && isDigit(in[i])) addDigit(p, in[i++], fraction);
      if (i == length) break;
    } else if (state == NUM_EXPONENT) {
      while (i < length && isDigit(in[i])) addExponentDigit(p, in[i++]);
      if (i == length) break;
    }
    // Any other code point below 0x80 goes to the lexer as the decoder would hand it over.
    const uint8_t c = in[i];
    if (c >= 0x80) break;
    const size_t at = origin + i++;
    p->position = at + 1;
    if (!lex(p, c, at)) return false;
  }
  p->position = origin + i;
  return true;
}

bool endOfInput(Parser* p) {
  if (p->encoding == VASK_JSON_ENCODING_DETECT && p->detectedCount && !replayDetected(p, true)) return false;
  if (p->unitLength || p->unitBytes || p->highSurrogate) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
  if (!lex(p, kEndOfInput, p->position)) return false;
  if (p->depth) return fail(p, VASK_JSON_ERROR_INCOMPLETE, p->position);
  return true;
}

bool busy(const Parser* p) { return p->inHandler || p->inSuite; }

void initialise(Parser* p, const VASK_JSON_Handlers& handlers, const VASK_JSON_MemorySuite& suite) {
  std::memset(p, 0, sizeof *p);
  p->handlers = handlers;
  p->suite = suite;
  p->string = p->insideString;
  p->stringCapacity = kInsideString;
  p->stack = p->insideStack;
  p->stackCapacity = kInsideStack;
  resetState(p);
}

}  // namespace

const char* VASK_JSON_ErrorString(VASK_JSON_Error code) {
  return code >= 0 && code <= 18 ? kErrorTexts[code] : "";
}

VASK_JSON_Parser* VASK_JSON_Parser_Create(const VASK_JSON_Handlers* handlers, const VASK_JSON_MemorySuite* suite) {
  if (!handlers || !handlers->null || !handlers->boolean || !handlers->string || !handlers->number ||
      !handlers->objectStart || !handlers->objectEnd || !handlers->memberName || !handlers->arrayStart ||
      !handlers->arrayEnd || !handlers->arrayItem)
    return nullptr;
  if (suite && (!suite->allocate || !suite->reallocate || !suite->free)) return nullptr;
  const VASK_JSON_MemorySuite& chosen = suite ? *suite : kDefaultSuite;
  auto* p = static_cast<Parser*>(chosen.allocate(nullptr, sizeof(Parser)));
  if (!p) return nullptr;
  initialise(p, *handlers, chosen);
  return p;
}

void VASK_JSON_Parser_Free(VASK_JSON_Parser* p) {
  if (!p || busy(p)) return;
  freeGrown(p);
  VASK_JSON_MemorySuite suite = p->suite;
  suite.free(nullptr, p);
}

void VASK_JSON_Parser_Reset(VASK_JSON_Parser* p) {
  if (!p || busy(p)) return;
  freeGrown(p);
  VASK_JSON_Handlers handlers = p->handlers;
  VASK_JSON_MemorySuite suite = p->suite;
  initialise(p, handlers, suite);
}

void VASK_JSON_Parser_SetUserData(VASK_JSON_Parser* p, void* userData) {
  if (p) p->userData = userData;
}
void* VASK_JSON_Parser_GetUserData(const VASK_JSON_Parser* p) { return p ? p->userData : nullptr; }

bool VASK_JSON_Parser_SetEncoding(VASK_JSON_Parser* p, VASK_JSON_Encoding encoding) {
  if (!p || p->started || encoding < 0 || encoding > 5) return false;
  p->encoding = encoding;
  return true;
}
VASK_JSON_Encoding VASK_JSON_Parser_GetEncoding(const VASK_JSON_Parser* p) { return p ? p->encoding : 0; }
bool VASK_JSON_Parser_Started(const VASK_JSON_Parser* p) { return p && p->started; }
bool VASK_JSON_Parser_Finished(const VASK_JSON_Parser* p) { return p && p->finished; }
VASK_JSON_Error VASK_JSON_Parser_GetError(const VASK_JSON_Parser* p) {
  return p ? p->error : VASK_JSON_ERROR_OUT_OF_MEMORY;
}
size_t VASK_JSON_Parser_GetErrorPosition(const VASK_JSON_Parser* p) { return p ? p->errorPosition : 0; }
size_t VASK_JSON_Parser_GetTokenPosition(const VASK_JSON_Parser* p) {
  return p && p->inHandler ? p->tokenStart : 0;
}

bool VASK_JSON_Parser_Parse(VASK_JSON_Parser* p, const void* bytes, size_t length, bool final) {
  if (!p || busy(p)) return false;
  if (p->finished) return fail(p, VASK_JSON_ERROR_FINISHED, 0);
  p->started = true;
  const auto* in = static_cast<const uint8_t*>(bytes);
  bool ok = true;
  size_t i = 0;
  while (ok && i < length) {
    if (p->encoding == VASK_JSON_ENCODING_UTF8 && p->unitLength == 0) {
      ok = fastUtf8(p, in, i, length);
      if (!ok || i == length) break;
    }
    ok = feed(p, in[i++]);
  }
  if (ok && final) ok = endOfInput(p);
  if (!ok || final) finish(p);
  return ok;
}
