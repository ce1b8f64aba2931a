// The block of result lines above the line being evaluated, and the sum of its numbers.
#include "pad/ResultBlock.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/CLocale.h"
#include "core/KString.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether body (without its sign) is a number as Enter writes one: digits with an optional
// point and an exponent of e or E, or inf, or nan.
bool IsWrittenNumber(std::string_view body) {
    if (body == "inf" || body == "nan") return true;
    size_t at = 0, digits = 0;
    for (; at < body.size() && IsDigit(body[at]); ++at)
        ++digits;
    if (at < body.size() && body[at] == '.')
        for (++at; at < body.size() && IsDigit(body[at]); ++at)
            ++digits;
    if (digits == 0) return false;
    if (at < body.size() && (body[at] == 'e' || body[at] == 'E')) {
        ++at;
        if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
        const size_t exponentAt = at;
        while (at < body.size() && IsDigit(body[at]))
            ++at;
        if (at == exponentAt) return false;
    }
    return at == body.size();
}

// The double nearest to a finite number as IsWrittenNumber accepts it; beyond the range of
// doubles, an infinity or 0 as strtod gives.
double DoubleOf(std::string_view body) {
    double d = 0;
    const std::from_chars_result r = std::from_chars(body.data(), body.data() + body.size(), d);
    if (r.ec == std::errc()) return d;
    const std::string text(body);
    return strtod_l(text.c_str(), nullptr, CLocale());
}

}  // namespace

bool IsBlankLine(std::string_view text) {
    return KString::Trimmed(text).empty();
}

// ---- the sum

KResultTotal::KResultTotal(bool precise) : precise(precise), decimal(PreciseOfInteger(0)) {}

bool KResultTotal::Add(std::string_view text) {
    text = KString::Trimmed(text);
    std::string_view body = text;
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
    if (!IsWrittenNumber(body)) return false;
    ++count;
    const bool special = body == "inf" || body == "nan";
    double value = 0;
    if (special)
        value = body == "inf" ? HUGE_VAL : std::nan("");
    else if (!precise)
        value = DoubleOf(body);
    if (negative) value = -value;
    if (!precise) {
        sum += value;
        return true;
    }
    // An infinity or NaN is read as the single-precision number it names; a NaN of the sum is
    // signed as single precision signs it, as + does.
    const KDecimal x = special ? PreciseOfSingle(static_cast<float>(value))
                               : PreciseOfText(std::string(text).c_str());
    const KDecimal before = decimal;
    decimal = PreciseArithmetic(KPreciseOp::Add, before, x);
    if (PreciseIsNaN(decimal))
        decimal = PreciseNaNAfter(static_cast<double>(SingleOfPrecise(before)) +
                                  static_cast<double>(SingleOfPrecise(x)));
    return true;
}

// ---- the block above a line of a box

void KBoxBlock::Above(int above) {
    line = above;
    read = false;
}

const KResultTotal& KBoxBlock::Total(bool precise) {
    if (read && total.precise == precise) return total;
    total = KResultTotal(precise);
    read = true;
    if (line <= 0) return total;
    // Walked upwards, added downwards: the order decides the last bits of a sum.
    std::vector<std::string> results;
    box.WalkUp(line - 1, [&results](std::string_view text, KLineKind kind) {
        if (IsBlankLine(text)) return false;
        if (kind == KLineKind::Result) results.emplace_back(text);
        return true;
    });
    for (auto r = results.rbegin(); r != results.rend(); ++r)
        total.Add(*r);
    return total;
}

// ---- the block as it goes by

const KResultTotal& KBlockTracker::Total(bool precise) {
    if (total.precise != precise) {
        total = KResultTotal(precise);
        added = 0;
    }
    size_t start = added == 0 ? 0 : ends[added - 1];
    for (; added < ends.size(); ++added) {
        total.Add(std::string_view(texts).substr(start, ends[added] - start));
        start = ends[added];
    }
    return total;
}

void KBlockTracker::Line(std::string_view text, KLineKind kind) {
    if (IsBlankLine(text)) {
        texts.clear();
        ends.clear();
        added = 0;
        total = KResultTotal(total.precise);
    } else if (kind == KLineKind::Result) {
        texts.append(text);
        ends.push_back(texts.size());
    }
}
