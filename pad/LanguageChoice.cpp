// The pad's precedence choice between the interpreter and the settings store.
#include "pad/LanguageChoice.h"

#include "config/KConfig.h"
#include "vm/KInterpreter.h"

namespace {
const char kUsualPrecedenceKey[] = "Language/UsualPrecedence";
}

bool RestoreLanguageChoice(KInterpreter& interpreter, KConfig& config) {
    // The comparison with 1 makes the default 0 for an absent key, and a stored 2 alike, come out
    // false.
    interpreter.usualPrecedence = config.GetInt(kUsualPrecedenceKey, 0, KConfig::kAnyLayer) == 1;
    return interpreter.usualPrecedence;
}

void ChooseUsualPrecedence(KInterpreter& interpreter, KConfig& config, bool usual) {
    interpreter.usualPrecedence = usual;
    // This sets the value in the store; KPadSaver's next Autosave or SaveNow writes it out with
    // the rest of the user's layer.
    config.SetInt(kUsualPrecedenceKey, usual ? 1 : 0, KConfig::kUserLayer);
}
