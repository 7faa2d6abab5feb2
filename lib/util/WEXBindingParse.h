#pragma once
// Between the generated expression parser and scanner and the node classes.
// Every semantic value on the parser's stack is a raw node pointer that holds
// one reference; the makers below take over the references of their operands
// and answer a new one.

#include <cstddef>

#include "port/appkit/Object.h"
#include "platform/core/String.h"

namespace wex {
class WEXBinding;
class WEXBindingExpression;
}

namespace wex::binding_parse {

struct Parse {
  WEXBinding* binding = nullptr;
  const char* text = "";    // the expression, for the error message
  ns::Object* result = nullptr;  // the root node, one reference
};

// The tree of `text`, or null after a syntax error (printed to standard error).
ns::Ref<WEXBindingExpression> parseExpression(const Ryx::String& text, WEXBinding* binding);

// Scanner side.
ns::Object* makeBoolean(bool value);
ns::Object* makeInteger(int value);
ns::Object* makeDigits(const char* digits, size_t length);   // saturates at 2147483647
ns::Object* makeQuoted(const char* quoted, size_t length);   // with both quotes
ns::Object* makeIdentifier(const char* name, size_t length, Parse* parse);

// Parser side.
ns::Object* makeOperation(int op, ns::Object* left, ns::Object* right, Parse* parse);
ns::Object* makeConditional(ns::Object* condition, ns::Object* trueResult, ns::Object* falseResult, Parse* parse);
ns::Object* makeFunction(ns::Object* identifier, ns::Object* arguments, Parse* parse);
ns::Object* makeArguments();
ns::Object* prependArgument(ns::Object* argument, ns::Object* arguments);
void setResult(Parse* parse, ns::Object* root);
void reportError(Parse* parse, const char* message);

}  // namespace wex::binding_parse
