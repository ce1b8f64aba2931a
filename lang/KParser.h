// KParser: turns one line into an expression tree by a fixed series of rewriting passes.
//
// Tokens become a flat list of nodes under a root group; then GroupParens, JoinCalls,
// ApplyUnary, JoinOperators and one binary pass per operator level (lang/Operators.h) rewrite
// every list of the tree. Precedence is the order of the passes; with usualPrecedence set
// (KTokenizer) the binary passes follow the usual levels instead. The parser never rejects
// input: what cannot be bound stays in the tree as it is. Passes and node deletion are
// iterative, so any depth of nesting is handled without deep recursion.
#pragma once

#include <cstdint>
#include <vector>

#include "core/KArray.h"
#include "core/KString.h"
#include "lang/KTokenizer.h"
#include "lang/Operators.h"

// Kinds of parse nodes.
enum KNodeKind : int32_t {
    NK_Ident = 1,
    NK_Call = 2,
    NK_Op = 3,
    NK_Number = 4,
    NK_String = 5,
    NK_Open = 7,
    NK_Close = 8,
    NK_Group = 9,
};

struct ParseNode;
// A node's members: snug, since a line has a list for every operator it holds.
using KParseList = KArray<ParseNode*, KEmptyStorage::Kept, KGrowth::Snug>;

// One node of the expression tree; owns its members.
struct ParseNode {
    int32_t kind = 0;
    int32_t at = -1;            // where its token began in the line (a group: its "("), or -1
    KString text;               // identifier, number, string, operator, call name, "()"
    KParseList members;         // arguments of a call, contents of a group
    bool afterComma = false;    // a comma stood right before it (read under usual precedence)
    bool fromOperator = false;  // a call that a prefix or binary operator became

    ParseNode(int32_t kind, const KString& text) : kind(kind), text(text) {}
    ParseNode(const ParseNode&) = delete;
    ParseNode& operator=(const ParseNode&) = delete;
    ~ParseNode();
};

// One token as the parser keeps it.
struct KToken {
    int32_t kind;
    int32_t at;  // the byte where it began, in the text's first line; -1 on a later line
    KString text;
};

class KParser : public KTokenizer {
public:
    KKeptArray<KToken> tokens;  // the tokens of the last scan

    KParser();
    ~KParser() override;
    int OnToken(int32_t kind, const char* text, int line, int column) override;
    bool OnBegin() override;

    // A new tree the caller owns; null only when the root cannot be allocated. Every pass runs
    // on one list before the lists below it (one walk of the tree, not one per pass): the
    // same tree as Flatten followed by the passes over the whole tree in their order.
    ParseNode* Parse(const char* text);
    // The tokens of text as a flat list of nodes under a new root group, before any pass.
    ParseNode* Flatten(const char* text);
    // Deletes a tree made by Parse, as delete does; the parser keeps the nodes for its next
    // trees, since a node taken from those costs less than a new one.
    void DeleteTree(ParseNode* root);
    // The node for a token, or null for kinds that take no part in the language.
    static ParseNode* MakeNode(int32_t kind, const KString& text);

    // The passes; each rewrites the member lists of node and of everything below it.
    void GroupParens(ParseNode* node);
    void JoinCalls(ParseNode* node);
    void ApplyUnary(ParseNode* node);
    void JoinOperators(ParseNode* node);
    void ApplyBinary(ParseNode* node, const char* op, const char* function);

private:
    // Applies rewrite to the member list of node and then to every list below it.
    template <typename Rewrite>
    void ForEachList(ParseNode* node, Rewrite rewrite);
    // A root taken for a new tree, with the nodes of text's tokens in topList; null only when
    // the root cannot be allocated.
    ParseNode* TopNodes(const char* text);
    // Moves the nodes of topList into root's list, which is sized once for them.
    void TakeTopList(ParseNode* root);
    // All passes, in their order, on one list (a node's own, or topList).
    template <typename List>
    void RewriteList(List& list);
    void PushLists(const KParseList& list);
    // Sets to the text of a token; one-character texts share one string per character.
    void SetTokenText(KString& to, const char* text);
    // MakeNode's node, taken from the nodes kept by DeleteTree when there are any.
    ParseNode* TakeNode(int32_t kind, const KString& text);

    // A line's top level while the passes rewrite it: a plain kept list, which a line fills
    // and the passes shrink without moving it, where a node's own snug list would be moved at
    // every power of two on the way.
    KKeptArray<ParseNode*> topList;
    std::vector<ParseNode*> passWork;        // the lists a pass has still to rewrite
    std::vector<ParseNode*> operandWork;     // operator calls whose operands are to be seen
    std::vector<ParseNode*> spareNodes;      // emptied nodes of deleted trees, for reuse
    KString singleCharTexts[256];            // the shared one-character token texts
    KString binaryFunctions[kBinaryLevels];  // the function names of kBinaryOperators
    KString prefixFunctions[std::size(kPrefixOperators)];  // ... and of kPrefixOperators
};
