/*
 * Turns the text of a binding expression into a tree of nodes. parseExpression sets up a Parse and
 * a scanner and runs the generated parser; the make functions build nodes from tokens and
 * operands, and setResult stores the root in the Parse, where parseExpression collects it. Between
 * these calls nodes travel as raw pointers that own one reference: give lets a reference out of a
 * Ref, and take brings it back under one.
 */
#include "lib/util/WEXBindingParse.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "WEXBindingGrammar.hpp"
#include "lib/util/WEXBinding.h"
#include "lib/util/WEXBindingExpression.h"
#include "lib/util/WEXUtf8.h"

// The generated scanner's entry points (reentrant, prefix "bind").
typedef struct yy_buffer_state* YY_BUFFER_STATE;
int bindlex_init_extra(wex::binding_parse::Parse* extra, yyscan_t* scanner);
YY_BUFFER_STATE bind_scan_bytes(const char* bytes, int length, yyscan_t scanner);
void bind_delete_buffer(YY_BUFFER_STATE buffer, yyscan_t scanner);
int bindlex_destroy(yyscan_t scanner);
int bindparse(yyscan_t scanner, wex::binding_parse::Parse* parse);

namespace wex::binding_parse {
namespace {

// Argument lists while they are being parsed.
class ArgumentList final : public ns::Object {
 public:
  std::vector<ns::Ref<WEXBindingExpression>> arguments;  // reversed: the parser prepends
};

// Adopting takes over the raw pointer's reference without adding one; the typed Ref adds its own
// before the adopting temporary releases. The cast is unchecked, so the caller must know the
// node's real type, and a pointer may be taken only once.
template <class T>
ns::Ref<T> take(ns::Object* raw) {
  return ns::Ref<T>(static_cast<T*>(ns::Ref<ns::Object>::adopt(raw).get()));
}

template <class T>
ns::Object* give(ns::Ref<T> node) {
  return node.leak();
}

// The parser works on shared scanner state only through its own handles, but
// the lock keeps one parse at a time, as the callers expect.
std::mutex g_parseLock;

}  // namespace

ns::Ref<WEXBindingExpression> parseExpression(const Ryx::String& text, WEXBinding* binding) {
  const std::lock_guard<std::mutex> lock(g_parseLock);
  // Has to outlive the parse, because parse.text points into it and reportError prints from there.
  const std::string bytes = toUtf8(text);
  Parse parse;
  parse.binding = binding;
  parse.text = bytes.c_str();
  yyscan_t scanner = nullptr;
  if (bindlex_init_extra(&parse, &scanner) != 0) return nullptr;
  YY_BUFFER_STATE buffer = bind_scan_bytes(bytes.data(), static_cast<int>(bytes.size()), scanner);
  const int status = bindparse(scanner, &parse);
  // The buffer goes first, since deleting it still needs the scanner.
  bind_delete_buffer(buffer, scanner);
  bindlex_destroy(scanner);
  // Taken before the status is checked, so that a root stored ahead of a failure is released
  // instead of leaking.
  ns::Ref<WEXBindingExpression> root = take<WEXBindingExpression>(parse.result);
  if (status != 0) return nullptr;
  return root;
}

ns::Object* makeBoolean(bool value) { return give(WEXBindingExpression::boolExpressionWithValue(value)); }

ns::Object* makeInteger(int value) { return give(WEXBindingExpression::integerExpressionWithValue(value)); }

ns::Object* makeDigits(const char* digits, size_t length) {
  int64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    value = value * 10 + (digits[i] - '0');
    // Checking after every digit keeps value at or below 2147483647 before the next
    // multiplication, so 64 bits cannot overflow however long the digits are. For 2147483648 the
    // last digit crosses the limit and 2147483647 is used.
    if (value > 2147483647) return makeInteger(2147483647);
  }
  return makeInteger(static_cast<int>(value));
}

// Skips the opening quote and leaves out the closing one: five bytes including quotes give three
// bytes of text. The length must be at least 2.
ns::Object* makeQuoted(const char* quoted, size_t length) {
  return give(WEXBindingExpression::stringExpressionWithValue(quoted + 1, length - 2));
}

ns::Object* makeIdentifier(const char* name, size_t length, Parse* parse) {
  return give(WEXBindingExpression::identifierExpressionWithIdentifer(
      Ryx::String::FromUtf8(name, static_cast<int>(length)), parse->binding));
}

ns::Object* makeOperation(int op, ns::Object* left, ns::Object* right, Parse* parse) {
  ns::Ref<WEXBindingExpression> l = take<WEXBindingExpression>(left);
  ns::Ref<WEXBindingExpression> r = take<WEXBindingExpression>(right);
  return give(WEXBindingExpression::compoundExpressionWithOperationLeftRight(op, l, r, parse->binding));
}

ns::Object* makeConditional(ns::Object* condition, ns::Object* trueResult, ns::Object* falseResult, Parse* parse) {
  ns::Ref<WEXBindingExpression> c = take<WEXBindingExpression>(condition);
  ns::Ref<WEXBindingExpression> t = take<WEXBindingExpression>(trueResult);
  ns::Ref<WEXBindingExpression> f = take<WEXBindingExpression>(falseResult);
  return give(WEXBindingExpression::ternaryConditionalExpressionWithConditionTrueResultFalseResult(
      c, t, f, parse->binding));
}

ns::Object* makeFunction(ns::Object* identifier, ns::Object* arguments, Parse* parse) {
  ns::Ref<WEXBindingExpression> name = take<WEXBindingExpression>(identifier);
  ns::Ref<ArgumentList> list = take<ArgumentList>(arguments);
  // For the arguments a, b, c the list holds c, b, a, so copying it backwards restores the written
  // order.
  std::vector<ns::Ref<WEXBindingExpression>> inOrder(list->arguments.rbegin(), list->arguments.rend());
  return give(WEXBindingExpression::functionExpressionWithIdentifierArguments(name, std::move(inOrder),
                                                                              parse->binding));
}

ns::Object* makeArguments() { return give(ns::make<ArgumentList>()); }

// Appending to the reversed list is what puts the argument first. The same list object goes back
// to the parser, again with one reference.
ns::Object* prependArgument(ns::Object* argument, ns::Object* arguments) {
  ns::Ref<WEXBindingExpression> first = take<WEXBindingExpression>(argument);
  ns::Ref<ArgumentList> list = take<ArgumentList>(arguments);
  list->arguments.push_back(first);
  return give(list);
}

// Takes over the reference of root and releases an earlier result, so that replacing one does not
// leak it.
void setResult(Parse* parse, ns::Object* root) {
  if (parse->result) parse->result->release();
  parse->result = root;
}

void reportError(Parse* parse, const char* message) {
  std::fprintf(stderr, "yacc error (%s) parsing: %s\n", message, parse->text);
  std::fflush(stderr);
}

}  // namespace wex::binding_parse
