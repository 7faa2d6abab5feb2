#pragma once
// Between the generated expression parser and scanner and the node classes.
// Every semantic value on the parser's stack is a raw node pointer that holds
// one reference; the makers below take over the references of their operands
// and answer a new one.

#include <cstddef>

#include "lib/public/WEXObject.h"
#include "platform/core/String.h"

namespace wex {
class WEXBinding;
class WEXBindingExpression;
}

namespace wex::binding_parse {

struct Parse {
  WEXBinding* binding = nullptr;
  const char* text = "";    // the expression, for the error message
  Object* result = nullptr;  // the root node, one reference
};

// The tree of `text`, or null after a syntax error (printed to standard error).
Ref<WEXBindingExpression> parseExpression(const Ryx::String& text, WEXBinding* binding);

// Scanner side.
Object* makeBoolean(bool value);
Object* makeInteger(int value);
Object* makeDigits(const char* digits, size_t length);   // saturates at 2147483647
Object* makeQuoted(const char* quoted, size_t length);   // with both quotes
Object* makeIdentifier(const char* name, size_t length, Parse* parse);

// Parser side.
Object* makeOperation(int op, Object* left, Object* right, Parse* parse);
Object* makeConditional(Object* condition, Object* trueResult, Object* falseResult, Parse* parse);
Object* makeFunction(Object* identifier, Object* arguments, Parse* parse);
Object* makeArguments();
Object* prependArgument(Object* argument, Object* arguments);
void setResult(Parse* parse, Object* root);
void reportError(Parse* parse, const char* message);

}  // namespace wex::binding_parse
