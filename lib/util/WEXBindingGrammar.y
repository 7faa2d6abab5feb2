/* The binding-expression grammar, loosest level first. Conditionals are
   left-recursive with or-level branches: a ? b : c ? d : e is (a ? b : c) ? d : e. */
%code requires {
#include "lib/util/WEXBindingParse.h"
typedef void* yyscan_t;
}

%code {
#include <cstdio>

#include "lib/util/WEXBindingExpression.h"

using namespace wex::binding_parse;

int bindlex(BINDSTYPE* value, yyscan_t scanner);
static void binderror(yyscan_t, wex::binding_parse::Parse* parse, const char* message) { reportError(parse, message); }
}

%define api.pure full
%define api.prefix {bind}
%define api.token.prefix {TOK_}
%define api.value.type {ns::Object*}
%param {yyscan_t scanner}
%parse-param {wex::binding_parse::Parse* parse}

%token LE LT GE GT EQ NE AND OR LITERAL IDENTIFIER

%destructor { if ($$) $$->release(); } LITERAL IDENTIFIER input expression conditional
  or_level and_level equality_level relational_level additive_level multiplicative_level
  unary primary arguments

%%

input: expression { setResult(parse, $1); $$ = nullptr; }
  ;

expression: conditional
  ;

conditional: or_level
  | conditional '?' or_level ':' or_level { $$ = makeConditional($1, $3, $5, parse); }
  ;

or_level: and_level
  | or_level OR and_level { $$ = makeOperation(wex::WEXBindingOperatorOr, $1, $3, parse); }
  ;

and_level: equality_level
  | and_level AND equality_level { $$ = makeOperation(wex::WEXBindingOperatorAnd, $1, $3, parse); }
  ;

equality_level: relational_level
  | equality_level EQ relational_level { $$ = makeOperation(wex::WEXBindingOperatorEqual, $1, $3, parse); }
  | equality_level NE relational_level { $$ = makeOperation(wex::WEXBindingOperatorNotEqual, $1, $3, parse); }
  ;

relational_level: additive_level
  | relational_level LE additive_level { $$ = makeOperation(wex::WEXBindingOperatorLessOrEqual, $1, $3, parse); }
  | relational_level LT additive_level { $$ = makeOperation(wex::WEXBindingOperatorLess, $1, $3, parse); }
  | relational_level GE additive_level { $$ = makeOperation(wex::WEXBindingOperatorGreaterOrEqual, $1, $3, parse); }
  | relational_level GT additive_level { $$ = makeOperation(wex::WEXBindingOperatorGreater, $1, $3, parse); }
  ;

additive_level: multiplicative_level
  | additive_level '+' multiplicative_level { $$ = makeOperation(wex::WEXBindingOperatorAdd, $1, $3, parse); }
  | additive_level '-' multiplicative_level { $$ = makeOperation(wex::WEXBindingOperatorSubtract, $1, $3, parse); }
  ;

multiplicative_level: unary
  | multiplicative_level '*' unary { $$ = makeOperation(wex::WEXBindingOperatorMultiply, $1, $3, parse); }
  | multiplicative_level '/' unary { $$ = makeOperation(wex::WEXBindingOperatorDivide, $1, $3, parse); }
  | multiplicative_level '%' unary { $$ = makeOperation(wex::WEXBindingOperatorModulo, $1, $3, parse); }
  ;

unary: '!' unary { $$ = makeOperation(wex::WEXBindingOperatorNot, $2, nullptr, parse); }
  | '-' unary { $$ = makeOperation(wex::WEXBindingOperatorNegate, $2, nullptr, parse); }
  | primary
  ;

primary: '(' expression ')' { $$ = $2; }
  | IDENTIFIER '(' arguments { $$ = makeFunction($1, $3, parse); }
  | IDENTIFIER
  | LITERAL
  ;

arguments: ')' { $$ = makeArguments(); }
  | expression ')' { $$ = prependArgument($1, makeArguments()); }
  | expression ',' arguments { $$ = prependArgument($1, $3); }
  ;

%%
