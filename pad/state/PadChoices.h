// The user's choices the pad keeps in its settings: its four on/off choices (how its language
// groups operators, which numbers it computes with, whether it previews results and shows hints),
// one table row each, and the zoomed size of its text. Read through every layer, written to and
// removed from the user's.
//
// An on/off choice is stored as 1 or 0 under its key. One that is off without the key is on only
// for a value read as the integer 1 ("Language/UsualPrecedence": the pad groups operators as C
// does; "Language/PreciseNumbers": it computes with precise decimal numbers); one that is on
// without the key is off only for the value 0 ("View/ResultPreview", "View/Hints").
//
// Key "View/FontSize": the zoomed text size in points; none at the desktop's size.
#pragma once

#include <span>

class KConfig;
class KInterpreter;

enum class KChoice { UsualPrecedence, PreciseNumbers, ResultPreview, Hints };

// One on/off choice: where it is kept, and how the context menu offers it.
struct KChoiceRow {
    KChoice choice;
    const char* key;
    bool byDefault;          // without the key
    const char* label;       // the menu entry, its letter after "&"
    const char* tip;         // what the entry says on hover
    const char* objectName;  // the entry's, for tests and the accessibility tree
};

// The choices, in the order of KChoice (the order of the menu).
std::span<const KChoiceRow> ChoiceRows();
const KChoiceRow& RowOf(KChoice choice);

// Whether the choice is on, as config says.
bool StoredChoice(KConfig& config, KChoice choice);
void StoreChoice(KConfig& config, KChoice choice, bool on);
// What a choice of the language switches in interpreter (its precedence, its numbers); the
// others it leaves alone.
void ApplyChoice(KInterpreter& interpreter, KChoice choice, bool on);

// The zoomed size kept, 0 when none is.
int StoredFontSize(KConfig& config);
// Keeps points as the zoomed size: at desktopSize the user's key goes, unless a machine-wide
// layer would then speak for the user, and it holds the desktop's size instead.
void StoreFontSize(KConfig& config, int points, int desktopSize);
