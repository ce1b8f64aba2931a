// The table of built-ins, registered in this order.
#include <iterator>

#include "vm/Builtins.h"
#include "vm/KInterpreter.h"

namespace {

constexpr KFunctionCallback B = BinaryBuiltins;
constexpr KFunctionCallback U = UnaryBuiltins;

struct KBuiltin {
    const char* name;
    int argumentCount;
    KFunctionCallback callback;
};

constexpr KBuiltin kBuiltins[] = {
    {"add", 2, B},       {"sub", 2, B},       {"mul", 2, B},        {"div", 2, B},
    {"mod", 2, B},       {"pow", 2, B},       {"min", 2, B},        {"max", 2, B},
    {"logand", 2, B},    {"logor", 2, B},     {"equal", 2, B},      {"notequal", 2, B},
    {"less", 2, B},      {"greater", 2, B},   {"lessequal", 2, B},  {"greaterequal", 2, B},
    {"not", 1, U},       {"sin", 1, U},       {"cos", 1, U},        {"tan", 1, U},
    {"sinh", 1, U},      {"cosh", 1, U},      {"tanh", 1, U},       {"asin", 1, U},
    {"acos", 1, U},      {"atan", 1, U},      {"sqrt", 1, U},       {"abs", 1, U},
    {"fabs", 1, U},      {"exp", 1, U},       {"neg", 1, U},        {"log", 1, U},
    {"log10", 1, U},     {"floor", 1, U},     {"ceil", 1, U},       {"tolower", 1, U},
    {"toupper", 1, U},   {"contains", 2, B},  {"startswith", 2, B}, {"find", 2, B},
    {"assign", 2, B},    {"assignadd", 2, B}, {"assignsub", 2, B},  {"assignmul", 2, B},
    {"assigndiv", 2, B},
};
static_assert(std::size(kBuiltins) == 45, "the built-ins, in their registration order");

}  // namespace

void KInterpreter::RegisterBuiltins() {
    for (const KBuiltin& b : kBuiltins)
        RegisterFunction(b.name, b.argumentCount, b.callback);
}
