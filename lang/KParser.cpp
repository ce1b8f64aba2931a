// The parser's passes. Each pass rewrites one member list at a time into a fresh list in
// a single walk, and a work list (not recursion) carries it to every list of the tree.
#include "lang/KParser.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>

#include "lang/Operators.h"

namespace {

using NodeList = KParseList;

// The passes take either kind of list: a node's own (NodeList) or the parser's list of a
// line's top level (KParser::topList).

// Every rewrite compacts its list in place: it reads at r and writes at w <= r, then
// drops the slots past w. No list is copied.
template <typename List>
void Truncate(List& list, int w) {
    if (w < list.count) list.Shrink(list.count - w);
}

bool IsOp(const ParseNode* n, const char* text) {
    return n && n->kind == NK_Op && n->text.Compare(text) == 0;
}

ParseNode* NewNode(int32_t kind, const KString& text) {
    return new ParseNode(kind, text);  // owned by the list it is put in
}

// Matched parentheses become groups. A pair forms when an opening parenthesis that
// raised the depth from 0 to 1 meets the closing one that brings it back to 0; inside
// such a pair everything is balanced and pairs nest. Closing parentheses that drive
// the depth below 0 stay, and from the last top-level opening parenthesis that never
// closes onwards nothing is grouped at all.
template <typename List>
void GroupList(List& list) {
    int depth = 0, lastTopOpen = -1;
    for (int i = 0; i < list.count; ++i) {
        if (list[i]->kind == NK_Open) {
            if (depth == 0) lastTopOpen = i;
            ++depth;
        } else if (list[i]->kind == NK_Close) {
            --depth;
        }
    }
    if (lastTopOpen < 0) return;  // no parenthesis opens here
    const int cut = depth >= 1 ? lastTopOpen : list.count;

    std::vector<int> opens;  // where the pending opening parentheses were written
    depth = 0;
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        if (r < cut && n->kind == NK_Open) {
            if (++depth >= 1) opens.push_back(w);
        } else if (r < cut && n->kind == NK_Close && depth >= 1) {
            --depth;
            const int at = opens.back();
            opens.pop_back();
            ParseNode* group = NewNode(NK_Group, "()");
            group->at = list[at]->at;
            const int inner = w - at - 1;
            if (inner > 0) {
                group->members.Grow(inner);
                for (int k = 0; k < inner; ++k)
                    group->members[k] = list[at + 1 + k];
            }
            delete list[at];
            delete n;
            w = at;
            n = group;
        } else if (r < cut && n->kind == NK_Close) {
            --depth;
        }
        list[w++] = n;
    }
    Truncate(list, w);
}

// An identifier directly followed by a group becomes a call with the group's members.
template <typename List>
void JoinCallsList(List& list) {
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        ParseNode* last = w > 0 ? list[w - 1] : nullptr;
        if (n->kind == NK_Group && last && last->kind == NK_Ident) {
            last->kind = NK_Call;
            last->members.Swap(n->members);
            delete n;
        } else {
            list[w++] = n;
        }
    }
    Truncate(list, w);
}

// A prefix "-", "!" or "~" (first in its list, or right after another operator; under usual
// precedence also right after a comma) takes the single node after it as its operand.
// functions: the names of kPrefixOperators, row by row.
template <typename List>
void ApplyUnaryList(List& list, const KString* functions, bool afterCommas) {
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        const bool prefixPlace =
            w == 0 || list[w - 1]->kind == NK_Op || (afterCommas && n->afterComma);
        const KString* function = nullptr;
        if (r + 1 < list.count && prefixPlace && n->kind == NK_Op)
            for (int p = 0; p < static_cast<int>(std::size(kPrefixOperators)); ++p)
                if (n->text.Compare(kPrefixOperators[p].op) == 0) function = &functions[p];
        if (function) {
            n->kind = NK_Call;
            n->fromOperator = true;
            n->text = *function;
            n->members[n->members.Add()] = list[++r];
        }
        list[w++] = n;
    }
    Truncate(list, w);
}

// Two adjacent operator characters that form one operator merge into the first.
template <typename List>
void JoinOperatorsList(List& list) {
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        ParseNode* last = w > 0 ? list[w - 1] : nullptr;
        if (last && last->kind == NK_Op && n->kind == NK_Op && last->text.Length() == 1 &&
            n->text.Length() == 1) {
            const char pair[3] = {last->text.CharAt(0), n->text.CharAt(0), 0};
            bool known = false;
            for (const char* p : kOperatorPairs)
                known = known || (p[0] == pair[0] && p[1] == pair[1]);
            if (known) {
                last->text = pair;
                delete n;
                continue;
            }
        }
        list[w++] = n;
    }
    Truncate(list, w);
}

// Turns the operator node op into a call of function with left and right.
void BindBinary(ParseNode* op, const KString& function, ParseNode* left, ParseNode* right) {
    op->kind = NK_Call;
    op->fromOperator = true;
    op->text = function;
    op->members.Grow(2);
    op->members[0] = left;
    op->members[1] = right;
}

// The row of kBinaryOperators that the node is an operator of, or -1.
int RowOf(const ParseNode* n) {
    return n->kind == NK_Op ? BinaryRowOf(n->text.CStr()) : -1;
}

// Every triple (left, op, right) whose op is one of the level's operators becomes a call of
// the operator's function (functions: the names of kBinaryOperators, row by row) with left
// and right. Left to right, the new call is the left of the next triple; right to left, the
// walk runs from the end and the new call is the right of the triple before it.
template <typename List>
void ApplyLevelList(List& list, const KOperatorLevel& level, const KString* functions) {
    auto binds = [&level](const ParseNode* n) {
        const int row = RowOf(n);
        return row >= 0 && (level.operators & (1u << row)) != 0;
    };
    if (!level.rightToLeft) {
        int w = 0;
        for (int r = 0; r < list.count; ++r) {
            ParseNode* n = list[r];
            if (w > 0 && r + 1 < list.count && binds(n)) {
                BindBinary(n, functions[RowOf(n)], list[w - 1], list[r + 1]);
                ++r;
                list[w - 1] = n;
            } else {
                list[w++] = n;
            }
        }
        Truncate(list, w);
        return;
    }
    // The mirror image: written from the top down, w is the lowest slot written so far.
    const int count = list.count;
    int w = count;
    for (int r = count - 1; r >= 0; --r) {
        ParseNode* n = list[r];
        if (w < count && r > 0 && binds(n)) {
            BindBinary(n, functions[RowOf(n)], list[r - 1], list[w]);
            --r;
            list[w] = n;
        } else {
            list[--w] = n;
        }
    }
    for (int k = w; k < count; ++k)
        list[k - w] = list[k];
    Truncate(list, count - w);
}

// The set of rows of kBinaryOperators whose operator stands in the list.
template <typename List>
uint32_t OperatorsIn(const List& list) {
    uint32_t present = 0;
    for (const ParseNode* n : list)
        if (const int row = RowOf(n); row >= 0) present |= 1u << row;
    return present;
}

// What the passes look for in a list, found in one walk.
struct KListShape {
    bool parentheses = false, groups = false, operators = false;
    // An operator stands where a prefix operator binds (first, after another operator, or
    // under usual precedence after a comma) or two operators stand side by side: only then
    // can ApplyUnary or JoinOperators change the list.
    bool prefixPlaces = false;
    uint32_t rows = 0;  // OperatorsIn
};

template <typename List>
KListShape ShapeOf(const List& list, bool afterCommas) {
    KListShape shape;
    bool afterOperator = true;  // the first node stands in prefix place
    for (const ParseNode* n : list) {
        const bool op = n->kind == NK_Op;
        shape.parentheses = shape.parentheses || n->kind == NK_Open || n->kind == NK_Close;
        shape.groups = shape.groups || n->kind == NK_Group;
        if (op) {
            shape.operators = true;
            shape.prefixPlaces =
                shape.prefixPlaces || afterOperator || (afterCommas && n->afterComma);
            if (const int row = BinaryRowOf(n->text.CStr()); row >= 0) shape.rows |= 1u << row;
        }
        afterOperator = op;
    }
    return shape;
}

}  // namespace

// The work list is a member so that its storage is reused from pass to pass; passes do not
// nest.
template <typename Rewrite>
void KParser::ForEachList(ParseNode* node, Rewrite rewrite) {
    passWork.clear();
    passWork.push_back(node);
    while (!passWork.empty()) {
        ParseNode* n = passWork.back();
        passWork.pop_back();
        rewrite(n->members);
        for (ParseNode* m : n->members)
            if (m && m->members.count > 0) passWork.push_back(m);
    }
}

// Most tokens are one character (blanks, operators, parentheses); those share one block per
// character instead of each taking a new one.
inline void KParser::SetTokenText(KString& to, const char* text) {
    if (text[0] == 0 || text[1] != 0) {
        to = KString(text);
        return;
    }
    KString& s = singleCharTexts[static_cast<unsigned char>(text[0])];
    if (!s.Block()) s = KString(text);
    to = s;
}

ParseNode::~ParseNode() {
    DeleteTrees(members, &ParseNode::members);
}

KParser::KParser() {
    for (int i = 0; i < kBinaryLevels; ++i)
        binaryFunctions[i] = kBinaryOperators[i].function;
    for (size_t i = 0; i < std::size(kPrefixOperators); ++i)
        prefixFunctions[i] = kPrefixOperators[i].function;
}

KParser::~KParser() {
    tokens.Clear();
    for (ParseNode* n : spareNodes)
        delete n;
}

int KParser::OnToken(int32_t kind, const char* text, int line, int column) {
    if (kind == TK_EOF) return 0;
    if (kind == TK_Whitespace && tokens.count == 0) return 0;
    KToken& t = tokens[tokens.Add()];
    t.kind = kind;
    t.at = line == 0 ? column : -1;
    SetTokenText(t.text, text);
    return 0;
}

bool KParser::OnBegin() {
    tokens.Clear();
    return true;
}

namespace {

// The node kind that a token of each kind becomes, 0 for none: identifiers, numbers,
// operators and parentheses keep their text, strings lose their quotes.
constexpr int32_t NodeKindOf(int32_t tokenKind) {
    switch (tokenKind) {
        case TK_Ident:
            return NK_Ident;
        case TK_Number:
            return NK_Number;
        case TK_Op:
            return NK_Op;
        case TK_OpenParen:
            return NK_Open;
        case TK_CloseParen:
            return NK_Close;
        case TK_QString:
        case TK_TString:
            return NK_String;
        default:
            return 0;
    }
}

// NodeKindOf by the bit number of the token kind (each kind is one bit), so that the parser
// finds it in one step for every token.
constexpr std::array<int8_t, 32> MakeNodeKinds() {
    std::array<int8_t, 32> kinds{};
    for (int bit = 0; bit < 32; ++bit)
        kinds[bit] = static_cast<int8_t>(NodeKindOf(static_cast<int32_t>(1u << bit)));
    return kinds;
}
constexpr std::array<int8_t, 32> kNodeKinds = MakeNodeKinds();

int32_t NodeKindOfBit(int32_t tokenKind) {
    const auto bits = static_cast<uint32_t>(tokenKind);
    const bool oneBit = bits != 0 && (bits & (bits - 1)) == 0;
    return oneBit ? kNodeKinds[std::countr_zero(bits)] : 0;
}

}  // namespace

ParseNode* KParser::MakeNode(int32_t kind, const KString& text) {
    const int32_t nodeKind = NodeKindOf(kind);
    if (nodeKind == 0) return nullptr;
    return NewNode(nodeKind, nodeKind == NK_String ? text.Mid(1, text.Length() - 2) : text);
}

ParseNode* KParser::Parse(const char* text) {
    ParseNode* root = TopNodes(text);
    if (!root) return nullptr;
    RewriteList(topList);
    TakeTopList(root);
    passWork.clear();
    PushLists(root->members);
    while (!passWork.empty()) {
        NodeList& list = passWork.back()->members;
        passWork.pop_back();
        RewriteList(list);
        PushLists(list);
    }
    return root;
}

ParseNode* KParser::Flatten(const char* text) {
    ParseNode* root = TopNodes(text);
    if (root) TakeTopList(root);
    return root;
}

ParseNode* KParser::TopNodes(const char* text) {
    Tokenize(text);
    ParseNode* root = nullptr;
    if (!spareNodes.empty()) {
        root = spareNodes.back();
        spareNodes.pop_back();
        root->kind = NK_Group;
    } else {
        root = new (std::nothrow) ParseNode(NK_Group, KString());
        if (!root) return nullptr;
    }
    topList.Clear();
    bool afterComma = false;
    for (const KToken& t : tokens) {
        if (t.kind == TK_Comma) afterComma = true;
        if (ParseNode* n = TakeNode(t.kind, t.text)) {
            n->at = t.at;
            n->afterComma = afterComma;
            afterComma = false;
            topList[topList.Add()] = n;
        }
    }
    return root;
}

void KParser::TakeTopList(ParseNode* root) {
    if (topList.count == 0) return;
    root->members.Grow(topList.count);
    std::memcpy(static_cast<void*>(root->members.items), static_cast<void*>(topList.items),
                sizeof(ParseNode*) * static_cast<size_t>(topList.count));
    topList.Clear();
}

// Every pass runs on one list before the lists below it, rather than each pass over the
// whole tree in turn: one walk instead of one per pass is what keeps a short line cheap, and
// the result is the same. A pass rewrites one list at a time and reads nothing of the lists
// below it; a list handed to a new node (the group a call takes over, the operand of a prefix
// operator) gets every pass afterwards all the same. The operand list of a call that an
// operator became is not rewritten: there the later passes of the old order found nothing to
// do (one operand, or two with no operator between them), while the earlier ones would now
// see it for the first time (y + (1) must not become a call of y). Binary levels whose
// operators do not stand in the list would change nothing and are skipped.
template <typename List>
void KParser::RewriteList(List& list) {
    const KOperatorLevel* levels = kOwnLevels.data();
    int levelCount = kBinaryLevels;
    if (usualPrecedence) {
        levels = kUsualLevels;
        levelCount = static_cast<int>(std::size(kUsualLevels));
    }
    // Parentheses, groups and operators are what the passes work on: a list without one kind
    // is left as it is by the passes for it. (Groups may come from the list above: its pass
    // groups nested parentheses all at once.)
    KListShape shape = ShapeOf(list, usualPrecedence);
    if (shape.parentheses) GroupList(list);
    if (shape.parentheses || shape.groups) {
        JoinCallsList(list);
        shape = ShapeOf(list, usualPrecedence);
    }
    if (!shape.operators) return;
    uint32_t present = shape.rows;
    if (shape.prefixPlaces) {
        ApplyUnaryList(list, prefixFunctions, usualPrecedence);
        JoinOperatorsList(list);
        present = OperatorsIn(list);
    }
    for (int i = 0; i < levelCount && present != 0; ++i) {
        if ((present & levels[i].operators) == 0) continue;
        ApplyLevelList(list, levels[i], binaryFunctions);
        present &= ~levels[i].operators;
    }
}

// Adds the lists to rewrite after list: those of its members, and those of the operands of
// the operator calls among them.
void KParser::PushLists(const NodeList& list) {
    // Only nodes with members of their own matter; leaves are passed over at once.
    auto pushNodesWithMembers = [this](const NodeList& nodes) {
        for (ParseNode* n : nodes)
            if (n && n->members.count > 0) operandWork.push_back(n);
    };
    operandWork.clear();
    pushNodesWithMembers(list);
    while (!operandWork.empty()) {
        ParseNode* m = operandWork.back();
        operandWork.pop_back();
        if (m->fromOperator)
            pushNodesWithMembers(m->members);
        else
            passWork.push_back(m);
    }
}

ParseNode* KParser::TakeNode(int32_t kind, const KString& text) {
    const int32_t nodeKind = NodeKindOfBit(kind);
    if (nodeKind == 0) return nullptr;
    if (spareNodes.empty()) return MakeNode(kind, text);
    ParseNode* n = spareNodes.back();
    spareNodes.pop_back();
    n->kind = nodeKind;  // the kinds and texts of MakeNode
    if (nodeKind == NK_String)
        n->text = text.Mid(1, text.Length() - 2);
    else
        n->text = text;
    return n;
}

void KParser::DeleteTree(ParseNode* root) {
    // Enough for the trees of long lines; more would only hold memory.
    constexpr size_t kSpareMax = 1024;
    if (!root) return;
    passWork.clear();
    passWork.push_back(root);
    while (!passWork.empty()) {
        ParseNode* n = passWork.back();
        passWork.pop_back();
        for (ParseNode* m : n->members)
            if (m) passWork.push_back(m);
        // So that deleting it deletes nothing more; a kept node keeps the list's storage for
        // the members it may take next time.
        n->members.Clear();
        if (spareNodes.size() >= kSpareMax) {
            delete n;
            continue;
        }
        n->text = KString();
        n->at = -1;
        n->afterComma = n->fromOperator = false;
        spareNodes.push_back(n);
    }
}

void KParser::GroupParens(ParseNode* node) {
    ForEachList(node, GroupList<NodeList>);
}
void KParser::JoinCalls(ParseNode* node) {
    ForEachList(node, JoinCallsList<NodeList>);
}
void KParser::ApplyUnary(ParseNode* node) {
    ForEachList(node,
                [this](NodeList& list) { ApplyUnaryList(list, prefixFunctions, usualPrecedence); });
}
void KParser::JoinOperators(ParseNode* node) {
    ForEachList(node, JoinOperatorsList<NodeList>);
}

void KParser::ApplyBinary(ParseNode* node, const char* op, const char* function) {
    const KString name(function);
    ForEachList(node, [&](NodeList& list) {
        int w = 0;
        for (int r = 0; r < list.count; ++r) {
            ParseNode* n = list[r];
            if (w > 0 && r + 1 < list.count && IsOp(n, op)) {
                BindBinary(n, name, list[w - 1], list[r + 1]);
                ++r;
                list[w - 1] = n;
            } else {
                list[w++] = n;
            }
        }
        Truncate(list, w);
    });
}
