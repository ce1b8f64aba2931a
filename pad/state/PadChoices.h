// The user's choices the pad keeps in its settings: how its language groups operators, which
// numbers it computes with, the zoomed size of its text, and whether it previews results. Read
// through every layer, written
// to and removed from the user's.
//
// Key "Language/UsualPrecedence": 1 when the pad groups operators as C does (usual
// precedence), 0 for the language's own levels. Without the key, or with any other value, the
// pad uses the language's own levels.
//
// Key "Language/PreciseNumbers": 1 when the pad computes with precise decimal numbers, 0 for
// the language's single-precision numbers. Without the key, or with any other value, the pad
// uses single precision.
//
// Key "View/FontSize": the zoomed text size in points; none at the desktop's size.
//
// Key "View/ResultPreview": 0 when the result preview is turned off, 1 when on; without the key,
// or with any other value, it is on.
#pragma once

class KConfig;
class KInterpreter;

// Sets interpreter's precedence from config; gives the choice.
bool RestoreLanguageChoice(KInterpreter& interpreter, KConfig& config);
// Sets interpreter's precedence and stores the choice in config.
void ChooseUsualPrecedence(KInterpreter& interpreter, KConfig& config, bool usual);
// Sets interpreter's numbers from config; gives the choice.
bool RestoreNumbersChoice(KInterpreter& interpreter, KConfig& config);
// Sets interpreter's numbers and stores the choice in config.
void ChoosePreciseNumbers(KInterpreter& interpreter, KConfig& config, bool precise);

// The zoomed size kept, 0 when none is.
int StoredFontSize(KConfig& config);
// Keeps points as the zoomed size: at desktopSize the user's key goes, unless a machine-wide
// layer would then speak for the user, and it holds the desktop's size instead.
void StoreFontSize(KConfig& config, int points, int desktopSize);

// Whether the result preview is on.
bool StoredResultPreview(KConfig& config);
void StoreResultPreview(KConfig& config, bool on);
