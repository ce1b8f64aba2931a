// The pad's choices between the interpreter, the editor and the settings store.
#include "pad/state/PadChoices.h"

#include "config/KConfig.h"
#include "vm/KInterpreter.h"

namespace {
const char kUsualPrecedenceKey[] = "Language/UsualPrecedence";
const char kPreciseNumbersKey[] = "Language/PreciseNumbers";
const char kFontSizeKey[] = "View/FontSize";
const char kResultPreviewKey[] = "View/ResultPreview";
}  // namespace

bool RestoreLanguageChoice(KInterpreter& interpreter, KConfig& config) {
    // Only 1 turns it on: a missing key reads as 0, and a stored 2 also gives false.
    interpreter.usualPrecedence = config.GetInt(kUsualPrecedenceKey, 0, KConfig::kAnyLayer) == 1;
    return interpreter.usualPrecedence;
}

void ChooseUsualPrecedence(KInterpreter& interpreter, KConfig& config, bool usual) {
    interpreter.usualPrecedence = usual;
    // The 0 is written rather than the key removed, so that it stands over a machine-wide 1.
    config.SetInt(kUsualPrecedenceKey, usual ? 1 : 0, KConfig::kUserLayer);
}

bool RestoreNumbersChoice(KInterpreter& interpreter, KConfig& config) {
    interpreter.preciseNumbers = config.GetInt(kPreciseNumbersKey, 0, KConfig::kAnyLayer) == 1;
    return interpreter.preciseNumbers;
}

void ChoosePreciseNumbers(KInterpreter& interpreter, KConfig& config, bool precise) {
    // The interpreter changes at once; the stored value matters only to a later
    // RestoreNumbersChoice.
    interpreter.preciseNumbers = precise;
    config.SetInt(kPreciseNumbersKey, precise ? 1 : 0, KConfig::kUserLayer);
}

int StoredFontSize(KConfig& config) {
    return config.GetInt(kFontSizeKey, 0, KConfig::kAnyLayer);
}

void StoreFontSize(KConfig& config, int points, int desktopSize) {
    // Removal comes first so that the lookup below sees only the other layers. With points and
    // desktopSize both 10 and a machine-wide 14, the lookup still finds 14, so 10 is written;
    // without the 14, no key remains.
    if (points == desktopSize) config.Remove(kFontSizeKey, KConfig::kUserLayer);
    if (points != desktopSize || config.Lookup(kFontSizeKey, KConfig::kAnyLayer, false))
        config.SetInt(kFontSizeKey, points, KConfig::kUserLayer);
}

bool StoredResultPreview(KConfig& config) {
    // Compared as text, so only exactly "0" turns it off; "00" leaves it on.
    return config.GetString(kResultPreviewKey, "1", KConfig::kAnyLayer).Compare("0") != 0;
}

void StoreResultPreview(KConfig& config, bool on) {
    config.SetInt(kResultPreviewKey, on ? 1 : 0, KConfig::kUserLayer);
}
