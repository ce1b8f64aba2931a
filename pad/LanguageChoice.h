// The pad's choice of how its language groups operators, kept in its settings.
//
// Key "Language/UsualPrecedence", read through every layer and written to the user's: 1 when
// the pad groups operators as C does (usual precedence), 0 for the language's own levels.
// Without the key, or with any other value, the pad uses the language's own levels.
#pragma once

class KConfig;
class KInterpreter;

// Sets interpreter's precedence from config; gives the choice.
bool RestoreLanguageChoice(KInterpreter& interpreter, KConfig& config);
// Sets interpreter's precedence and stores the choice in config.
void ChooseUsualPrecedence(KInterpreter& interpreter, KConfig& config, bool usual);
