// Finding an operator by the function it calls.
#include "lang/Operators.h"

#include <cstring>

const KBinaryOperator* BinaryOperatorOf(const char* function) {
    if (!function) return nullptr;
    for (const KBinaryOperator& row : kBinaryOperators)
        if (row.function[0] == function[0] && std::strcmp(row.function, function) == 0) return &row;
    return nullptr;
}
