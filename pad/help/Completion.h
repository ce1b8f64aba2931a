// Completion of names in the pad: which word the caret ends and what is offered for it.
//
// The word is the identifier the language's tokenizer reads around the caret, so nothing is
// offered inside a string, a comment or a number. What is offered are the functions a user
// calls by name (the built-ins that are not operators, and the pad's own), with the call as the
// reference writes it, and the pad's variables with their values. Matching ignores the case
// of ASCII letters; accepting a name replaces the whole word by it.
#pragma once

#include <string>
#include <vector>

class KInterpreter;

struct KCompletionWord {
    int start = -1;  // byte offset of the word in the line; -1: the caret is not in a word
    int end = -1;    // byte offset just past its last character
    bool Found() const { return start >= 0; }
};

struct KCompletion {
    enum Kind { Builtin, HostFunction, Variable };
    Kind kind = Builtin;
    std::string name;         // what replaces the word
    std::string label;        // what the list shows: "find(text, part)", "x = 5"
    std::string description;  // one sentence about it
    bool isFunction = false;
    bool takesArguments = false;  // a function with at least one argument
};

// The identifier of line (UTF-8, one line) that holds byte offset caret or ends at it. When
// inComment, the line starts inside a block comment left open above it. With
// usualPrecedence, numbers are read as usual precedence reads them (1e-3 is one number).
KCompletionWord CompletionWordAt(const std::string& line, int caret, bool inComment,
                                 bool usualPrecedence);

// What pad offers for a word that starts with prefix, sorted by name without regard to case
// (a function before a variable of the same name). An empty prefix offers everything,
// "#" included.
std::vector<KCompletion> CompletionsFor(const KInterpreter& pad, const std::string& prefix);

// Whether the list opens by itself once a character is typed: the caret ends a word of at least
// two characters, and something other than the word itself is offered for it.
bool CompletesByItself(const KCompletionWord& word, int caret, const std::string& line,
                       const std::vector<KCompletion>& offered);

// The text that replaces the word when completion is accepted, the caret to stand after it:
// the name, and for a function "(" (or "()" when it takes no arguments) unless next, the byte
// after the word, is already "(".
std::string CompletionInsert(const KCompletion& completion, char next);
