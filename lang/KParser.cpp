// The parser's passes. Each pass rewrites one member list at a time into a fresh list in
// a single walk, and a work list (not recursion) carries it to every list of the tree.
#include "lang/KParser.h"

#include <new>
#include <utility>
#include <vector>

const KBinaryOperator kBinaryOperators[23] = {
    {"^", "pow"},        {"*", "mul"},        {"/", "div"},        {"%", "mod"},
    {"+", "add"},        {"-", "sub"},        {"&", "binand"},     {"|", "binor"},
    {"&&", "logand"},    {"||", "logor"},     {"==", "equal"},     {"!=", "notequal"},
    {"<", "less"},       {">", "greater"},    {"<=", "lessequal"}, {">=", "greaterequal"},
    {"=", "assign"},     {"+=", "assignadd"}, {"-=", "assignsub"}, {"*=", "assignmul"},
    {"/=", "assigndiv"}, {"^=", "assignpow"}, {"%=", "assignmod"},
};

namespace {

using NodeList = KArray<ParseNode*>;

// Applies rewrite to the member list of node and then to every list below it.
template <typename Rewrite>
void ForEachList(ParseNode* node, Rewrite rewrite) {
    std::vector<ParseNode*> work{node};
    while (!work.empty()) {
        ParseNode* n = work.back();
        work.pop_back();
        rewrite(n->members);
        for (ParseNode* m : n->members)
            if (m) work.push_back(m);
    }
}

void Push(NodeList& list, ParseNode* node) {
    list[list.Add()] = node;
}

// Replaces list by out, which holds the same nodes rewritten (a pointer array's Clear
// frees the storage, not the nodes).
void Replace(NodeList& list, NodeList& out) {
    list.Clear();
    std::swap(list.items, out.items);
    std::swap(list.count, out.count);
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
    const int cut = depth >= 1 ? lastTopOpen : list.count;

    NodeList out;
    std::vector<int> opens;  // positions in out of the pending opening parentheses
    depth = 0;
    for (int i = 0; i < list.count; ++i) {
        ParseNode* n = list[i];
        if (i >= cut) {
            Push(out, n);
        } else if (n->kind == NK_Open) {
            if (++depth >= 1) opens.push_back(out.count);
            Push(out, n);
        } else if (n->kind == NK_Close && depth >= 1) {
            --depth;
            int at = opens.back();
            opens.pop_back();
            ParseNode* group = NewNode(NK_Group, "()");
            for (int k = at + 1; k < out.count; ++k)
                Push(group->members, out[k]);
            delete out[at];
            delete n;
            out.Shrink(out.count - at);
            Push(out, group);
        } else {
            if (n->kind == NK_Close) --depth;
            Push(out, n);
        }
    }
    Replace(list, out);
}

// An identifier directly followed by a group becomes a call with the group's members.
void JoinCallsList(NodeList& list) {
    NodeList out;
    for (ParseNode* n : list) {
        ParseNode* last = out.count ? out.Last() : nullptr;
        if (n->kind == NK_Group && last && last->kind == NK_Ident) {
            last->kind = NK_Call;
            for (ParseNode* m : n->members)
                Push(last->members, m);
            n->members.Clear();  // the nodes now belong to the call
            delete n;
        } else {
            Push(out, n);
        }
    }
    Replace(list, out);
}

// A prefix "-", "!" or "~" (first in its list, or right after another operator) takes
// the single node after it as its operand.
void ApplyUnaryList(NodeList& list) {
    static const struct {
        const char* op;
        const char* function;
    } kPrefix[] = {{"-", "neg"}, {"!", "not"}, {"~", "inv"}};

    NodeList out;
    for (int i = 0; i < list.count; ++i) {
        ParseNode* n = list[i];
        ParseNode* prev = out.count ? out.Last() : nullptr;
        bool prefixPlace = !prev || prev->kind == NK_Op;
        const char* function = nullptr;
        if (i + 1 < list.count && prefixPlace && n->kind == NK_Op)
            for (const auto& p : kPrefix)
                if (n->text.Compare(p.op) == 0) function = p.function;
        if (function) {
            n->kind = NK_Call;
            n->text = function;
            Push(n->members, list[++i]);
        }
        Push(out, n);
    }
    Replace(list, out);
}

// Two adjacent operator characters that form one operator merge into the first.
void JoinOperatorsList(NodeList& list) {
    static const char* const kPairs[] = {
        "==", "<=", ">=", "!=", "+=", "-=", "*=", "/=", "%=", "^=", "&&", "||"};
    NodeList out;
    for (ParseNode* n : list) {
        ParseNode* last = out.count ? out.Last() : nullptr;
        bool merged = false;
        if (last && last->kind == NK_Op && n->kind == NK_Op && last->text.Length() == 1 &&
            n->text.Length() == 1) {
            KString pair = KString::Concat(last->text, n->text);
            for (const char* p : kPairs)
                if (pair.Compare(p) == 0) merged = true;
            if (merged) {
                last->text = pair;
                delete n;
            }
        }
        if (!merged) Push(out, n);
    }
    Replace(list, out);
}

// Every triple (left, op, right) becomes a call of function with left and right; the new
// call is the left of the next triple, so the operator associates to the left.
void ApplyBinaryList(NodeList& list, const char* op, const char* function) {
    NodeList out;
    for (int i = 0; i < list.count; ++i) {
        ParseNode* n = list[i];
        if (out.count && i + 1 < list.count && IsOp(n, op)) {
            ParseNode* left = out.Last();
            n->kind = NK_Call;
            n->text = function;
            Push(n->members, left);
            Push(n->members, list[++i]);
            out.Last() = n;
        } else {
            Push(out, n);
        }
    }
    Replace(list, out);
}

}  // namespace

ParseNode::~ParseNode() {
    // Children are deleted through a work list, so a deep tree needs no deep stack.
    std::vector<ParseNode*> doomed(members.begin(), members.end());
    members.Clear();
    while (!doomed.empty()) {
        ParseNode* n = doomed.back();
        doomed.pop_back();
        if (!n) continue;
        doomed.insert(doomed.end(), n->members.begin(), n->members.end());
        n->members.Clear();
        delete n;
    }
}

KParser::~KParser() {
    tokens.Clear();
}

int KParser::OnToken(int32_t kind, const char* text, int, int) {
    if (kind == TK_EOF) return 0;
    if (kind == TK_Whitespace && tokens.count == 0) return 0;
    KToken& t = tokens[tokens.Add()];
    t.kind = kind;
    t.text = text;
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
        if (ParseNode* n = MakeNode(t.kind, t.text)) Push(root->members, n);

    GroupParens(root);
    JoinCalls(root);
    ApplyUnary(root);
    JoinOperators(root);
    for (const KBinaryOperator& b : kBinaryOperators)
        ApplyBinary(root, b.op, b.function);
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
