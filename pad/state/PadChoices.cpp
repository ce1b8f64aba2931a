// The pad's choices between the interpreter, the editor and the settings store.
#include "pad/state/PadChoices.h"

#include <iterator>

#include "config/KConfig.h"
#include "vm/KInterpreter.h"

namespace {

// Rows stand in the order of KChoice, because RowOf uses the enum's value as the index; a new
// choice needs its row at the matching place.
constexpr KChoiceRow kChoices[] = {
    {KChoice::UsualPrecedence, "Language/UsualPrecedence", false, "U&sual Precedence (as in C)",
     "Group operators as C does: 8/2*2 is 8, 1e-3 is 0.001", "usualPrecedenceAction"},
    {KChoice::PreciseNumbers, "Language/PreciseNumbers", false, "Precise Nu&mbers",
     "Compute with decimals of 34 digits: 0.1 is one tenth, 2^64 is exact", "preciseNumbersAction"},
    {KChoice::ResultPreview, "View/ResultPreview", true, "Result Previe&w",
     "Show faintly what the caret's line would give", "resultPreviewAction"},
    {KChoice::Hints, "View/Hints", true, "&Hints",
     "Mark results that are not what their line looks like, and say why on hover", "hintsAction"},
};
// Checks the number of rows only; their order has to be kept by hand.
static_assert(std::size(kChoices) == 4, "a row for each KChoice, in its order");

const char kFontSizeKey[] = "View/FontSize";

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const KChoiceRow> ChoiceRows() {
    return kChoices;
}

const KChoiceRow& RowOf(KChoice choice) {
    return kChoices[static_cast<int>(choice)];
}

bool StoredChoice(KConfig& config, KChoice choice) {
    const KChoiceRow& row = RowOf(choice);
    // Compared as text, so a damaged value keeps the default: "2" leaves Hints on, while below it
    // leaves UsualPrecedence off.
    if (row.byDefault) return config.GetString(row.key, "1", KConfig::kAnyLayer).Compare("0") != 0;
    return config.GetInt(row.key, 0, KConfig::kAnyLayer) == 1;
}

void StoreChoice(KConfig& config, KChoice choice, bool on) {
    // Written even when it equals the default, so it also overrides a machine-wide value.
    config.SetInt(RowOf(choice).key, on ? 1 : 0, KConfig::kUserLayer);
}

void ApplyChoice(KInterpreter& interpreter, KChoice choice, bool on) {
    if (choice == KChoice::UsualPrecedence) interpreter.usualPrecedence = on;
    if (choice == KChoice::PreciseNumbers) interpreter.preciseNumbers = on;
}

int StoredFontSize(KConfig& config) {
    return config.GetInt(kFontSizeKey, 0, KConfig::kAnyLayer);
}

void StoreFontSize(KConfig& config, int points, int desktopSize) {
    // Removal comes first, so that the lookup below can find only another layer's key. With a
    // desktop size of 10 and a machine-wide 14, choosing 10 removes the user's key, finds the 14
    // and stores 10 over it.
    if (points == desktopSize) config.Remove(kFontSizeKey, KConfig::kUserLayer);
    if (points != desktopSize || config.Lookup(kFontSizeKey, KConfig::kAnyLayer, false))
        config.SetInt(kFontSizeKey, points, KConfig::kUserLayer);
}
