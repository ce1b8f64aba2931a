// The parser's passes. Each pass rewrites one member list at a time into a fresh list in
// a single walk, and a work list (not recursion) carries it to every list of the tree.
#include "lang/KParser.h"

#include <new>

#include "lang/Operators.h"

namespace {

using NodeList = KArray<ParseNode*>;

// Every rewrite compacts its list in place: it reads at r and writes at w <= r, then
// drops the slots past w. No list is copied.
void Truncate(NodeList& list, int w) {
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
void GroupList(NodeList& list) {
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
void JoinCallsList(NodeList& list) {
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

// A prefix "-", "!" or "~" (first in its list, or right after another operator) takes
// the single node after it as its operand.
void ApplyUnaryList(NodeList& list) {
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        const bool prefixPlace = w == 0 || list[w - 1]->kind == NK_Op;
        const char* function = nullptr;
        if (r + 1 < list.count && prefixPlace && n->kind == NK_Op)
            for (const KPrefixOperator& p : kPrefixOperators)
                if (n->text.Compare(p.op) == 0) function = p.function;
        if (function) {
            n->kind = NK_Call;
            n->text = function;
            n->members[n->members.Add()] = list[++r];
        }
        list[w++] = n;
    }
    Truncate(list, w);
}

// Two adjacent operator characters that form one operator merge into the first.
void JoinOperatorsList(NodeList& list) {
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

// Every triple (left, op, right) becomes a call of function with left and right; the new
// call is the left of the next triple, so the operator associates to the left.
void ApplyBinaryList(NodeList& list, const char* op, const char* function) {
    int w = 0;
    for (int r = 0; r < list.count; ++r) {
        ParseNode* n = list[r];
        if (w > 0 && r + 1 < list.count && IsOp(n, op)) {
            n->kind = NK_Call;
            n->text = function;
            n->members.Grow(2);
            n->members[0] = list[w - 1];
            n->members[1] = list[++r];
            list[w - 1] = n;
        } else {
            list[w++] = n;
        }
    }
    Truncate(list, w);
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
KString KParser::TokenText(const char* text) {
    if (text[0] == 0 || text[1] != 0) return KString(text);
    KString& s = singleCharTexts[static_cast<unsigned char>(text[0])];
    if (s.Length() == 0) s = KString(text);
    return s;
}

uint32_t KParser::OperatorsPresent(ParseNode* root) {
    uint32_t present = 0;
    ForEachList(root, [&present](NodeList& list) {
        for (const ParseNode* n : list) {
            if (n->kind != NK_Op) continue;
            const char* t = n->text.CStr();
            for (int i = 0; i < kBinaryLevels; ++i) {
                const char* op = kBinaryOperators[i].op;
                if (op[0] == t[0] && op[1] == t[1]) present |= 1u << i;
            }
        }
    });
    return present;
}

ParseNode::~ParseNode() {
    DeleteTrees(members, &ParseNode::members);
}

KParser::~KParser() {
    tokens.Clear();
}

int KParser::OnToken(int32_t kind, const char* text, int, int) {
    if (kind == TK_EOF) return 0;
    if (kind == TK_Whitespace && tokens.count == 0) return 0;
    KToken& t = tokens[tokens.Add()];
    t.kind = kind;
    t.text = TokenText(text);
    return 0;
}

bool KParser::OnBegin() {
    tokens.Clear();
    return true;
}

ParseNode* KParser::MakeNode(int32_t kind, const KString& text) {
    switch (kind) {
        case TK_Ident:
            return NewNode(NK_Ident, text);
        case TK_Number:
            return NewNode(NK_Number, text);
        case TK_Op:
            return NewNode(NK_Op, text);
        case TK_OpenParen:
            return NewNode(NK_Open, text);
        case TK_CloseParen:
            return NewNode(NK_Close, text);
        case TK_QString:
        case TK_TString:
            return NewNode(NK_String, text.Mid(1, text.Length() - 2));
        default:
            return nullptr;
    }
}

ParseNode* KParser::Parse(const char* text) {
    Tokenize(text);
    ParseNode* root = new (std::nothrow) ParseNode(NK_Group, KString());
    if (!root) return nullptr;
    for (const KToken& t : tokens)
        if (ParseNode* n = MakeNode(t.kind, t.text)) root->members[root->members.Add()] = n;

    GroupParens(root);
    JoinCalls(root);
    ApplyUnary(root);
    JoinOperators(root);
    // A level whose operator occurs nowhere in the tree would change nothing: skip it.
    const uint32_t present = OperatorsPresent(root);
    for (int i = 0; i < kBinaryLevels; ++i)
        if (present & (1u << i))
            ApplyBinary(root, kBinaryOperators[i].op, kBinaryOperators[i].function);
    return root;
}

void KParser::GroupParens(ParseNode* node) {
    ForEachList(node, GroupList);
}
void KParser::JoinCalls(ParseNode* node) {
    ForEachList(node, JoinCallsList);
}
void KParser::ApplyUnary(ParseNode* node) {
    ForEachList(node, ApplyUnaryList);
}
void KParser::JoinOperators(ParseNode* node) {
    ForEachList(node, JoinOperatorsList);
}

void KParser::ApplyBinary(ParseNode* node, const char* op, const char* function) {
    ForEachList(node, [=](NodeList& list) { ApplyBinaryList(list, op, function); });
}
