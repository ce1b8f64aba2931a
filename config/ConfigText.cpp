// Writing and reading settings entries in the text format (see ConfigText.h).
#include <cstring>
#include <string>
#include <vector>

#include "config/ConfigText.h"
#include "config/KConfigNode.h"

using namespace configtext;

namespace {

// ---- writing ----

bool NameNeedsQuotes(const KString& name) {
    int n = name.Length();
    const char* s = name.CStr();
    // After a complete entry the reader takes a "{" as that entry's block, so a name may
    // not begin with either brace.
    if (n == 0 || s[0] == kBlockClose || s[0] == kBlockOpen) return true;
    for (int i = 0; i < n; ++i)
        if (IsSpace(s[i])) return true;
    return false;
}

// Appends s with every apostrophe doubled.
void AppendQuotedBody(const KString& s, std::string& out) {
    const char* p = s.CStr();
    const char* end = p + s.Length();
    while (const char* q = static_cast<const char*>(std::memchr(p, kQuote, end - p))) {
        out.append(p, q + 1);
        out += kQuote;
        p = q + 1;
    }
    out.append(p, end);
}

void AppendIndent(int level, std::string& out) {
    out.append(static_cast<size_t>(level < kMaxIndent ? level : kMaxIndent), '\t');
}

// Writes the line that opens node's entry; returns whether a block of children follows.
bool AppendEntryHead(const KConfigNode& node, int level, std::string& out) {
    AppendIndent(level, out);
    if (NameNeedsQuotes(node.name)) {
        out += kBlockClose;
        out += kQuote;
        AppendQuotedBody(node.name, out);
        out += kQuote;
    } else {
        out.append(node.name.CStr(), static_cast<size_t>(node.name.Length()));
    }
    bool block = node.children.count > 0;
    if (!block || !node.value.IsEmpty()) {
        out += " = '";
        AppendQuotedBody(node.value, out);
        out += kQuote;
    }
    out += block ? " {\r\n" : "\r\n";
    return block;
}

void AppendBlockClose(int level, std::string& out) {
    AppendIndent(level, out);
    out += "}\r\n";
}

// ---- reading ----

const KString kUnexpectedEnd("unexpected end of file");

struct Reader {
    const char* s;
    int n;
    int p;
    bool cut = false;  // the last value read ran to the end of the text

    bool AtEnd() const { return p >= n; }
    void Skip() {
        while (p < n && IsSpace(s[p]))
            ++p;
    }
    bool EncodedNameHere() const { return p + 1 < n && s[p] == kBlockClose && s[p + 1] == kQuote; }
    bool BlockEndsHere() const { return s[p] == kBlockClose && !EncodedNameHere(); }

    // From just after an opening apostrophe to the closing one (consumed); a doubled
    // apostrophe stands for one. Without a closing apostrophe the text runs to the end, and
    // the value counts as cut; so does one whose closing apostrophe is the text's last byte,
    // which may be the first half of a doubled one (the writer ends every value's line).
    KString Quoted() {
        int start = p;
        const char* q = Next(kQuote);
        if (!q || !Doubled(q)) {  // the common case: no apostrophe inside
            p = q ? static_cast<int>(q - s) + 1 : n;
            cut = cut || !q || p == n;
            return KString(s + start, (q ? static_cast<int>(q - s) : n) - start);
        }
        std::string body;
        for (;;) {
            if (!q) {
                body.append(s + p, s + n);
                p = n;
                cut = true;
                break;
            }
            if (!Doubled(q)) {
                body.append(s + p, q);
                p = static_cast<int>(q - s) + 1;
                cut = cut || p == n;
                break;
            }
            body.append(s + p, q + 1);
            p = static_cast<int>(q - s) + 2;
            q = Next(kQuote);
        }
        return KString(body.data(), static_cast<int>(body.size()));
    }

    // A run of bytes up to the next white space or the end of the text; a value that runs
    // to the end counts as cut.
    KString Word(bool value = false) {
        int start = p;
        while (p < n && !IsSpace(s[p]))
            ++p;
        cut = cut || (value && p == n);
        return KString(s + start, p - start);
    }

    const char* Next(char c) const {
        return static_cast<const char*>(std::memchr(s + p, c, static_cast<size_t>(n - p)));
    }
    bool Doubled(const char* q) const { return q + 1 < s + n && q[1] == kQuote; }

    enum Head { Failed, Leaf, Block };

    // Reads the name, the value and the opening brace of one entry into node.
    Head ReadHead(KConfigNode& node) {
        cut = false;
        if (AtEnd()) return Failed;
        node.name = KString();
        node.value = KString();
        Skip();
        if (AtEnd()) return Failed;
        if (EncodedNameHere()) {
            p += 2;
            node.name = Quoted();
        } else {
            node.name = Word();
        }
        Skip();
        if (AtEnd()) return Failed;
        if (s[p] == kAssign) {
            ++p;
            Skip();
            if (AtEnd()) return Failed;
            if (s[p] == kQuote) {
                ++p;
                node.value = Quoted();
            } else {
                node.value = Word(true);
            }
        }
        Skip();
        if (AtEnd() || s[p] != kBlockOpen) return Leaf;
        ++p;
        Skip();
        return AtEnd() ? Failed : Block;
    }
};

}  // namespace

// The entries of node's subtree in order, walked with a list of the open blocks (no recursion).
void AppendEntryText(const KConfigNode& node, int level, std::string& out) {
    struct Frame {
        const KConfigNode* node;
        int next;
    };
    std::vector<Frame> open;
    if (AppendEntryHead(node, level, out)) open.push_back({&node, 0});
    while (!open.empty()) {
        Frame& f = open.back();
        int depth = level + static_cast<int>(open.size());
        if (f.next == f.node->children.count) {
            AppendBlockClose(depth - 1, out);
            open.pop_back();
            continue;
        }
        const KConfigNode* child = f.node->children[f.next++];
        if (AppendEntryHead(*child, depth, out)) open.push_back({child, 0});
    }
}

void KConfigNode::WriteText(KString& out, int level) const {
    std::string text;
    AppendEntryText(*this, level, text);
    if (text.size() > static_cast<size_t>(KString::kMaxLength)) return;  // cannot be held
    out.Append(KString(text.data(), static_cast<int>(text.size())));
}

KStatus KConfigNode::ReadText(const KString& text, int& pos) {
    return ReadEntryText(*this, text.CStr(), text.Length(), pos);
}

// The recursive reading of entries, unrolled onto a list of the open blocks so that
// nesting depth cannot exhaust the stack. When the text ends early, every entry read whole so
// far stays, at any depth, with the blocks around it; only the entry in which the text ended
// is left out (a value cut off is not a value that was stored).
KStatus ReadEntryText(KConfigNode& node, const char* text, int n, int& pos, bool* whole) {
    const void* nul = std::memchr(text, 0, static_cast<size_t>(n));
    const bool hasNul = nul != nullptr;
    if (nul) n = static_cast<int>(static_cast<const char*>(nul) - text);
    Reader r{text, n, pos < 0 ? 0 : pos};
    Reader::Head head = r.ReadHead(node);
    bool cut = r.cut;
    std::vector<KConfigNode*> open;
    if (head == Reader::Block) open.push_back(&node);
    bool failed = head == Reader::Failed;
    while (!failed && !open.empty()) {
        KConfigNode* current = open.back();
        if (r.BlockEndsHere()) {
            ++r.p;
            r.Skip();
            open.pop_back();
            failed = !open.empty() && r.AtEnd();  // the parent's block cannot go on
            continue;
        }
        auto child = std::make_unique<KConfigNode>();
        child->parent = current;
        head = r.ReadHead(*child);
        if (head == Reader::Failed || r.cut) {
            failed = true;
            break;
        }
        KConfigNode* raw = child.get();
        current->AddChild(std::move(child));
        if (head == Reader::Block) {
            open.push_back(raw);
        } else {
            r.Skip();
            failed = r.AtEnd();
        }
    }
    pos = r.p;
    if (whole) *whole = !failed && !cut && !hasNul && r.p == n;
    // Blocks the early end left open that hold no whole entry carry nothing: they go, from the
    // innermost out (each is its parent's last child).
    for (size_t i = failed ? open.size() : 0; i-- > 1 && open[i]->children.count == 0;)
        open[i - 1]->DropLastChild();
    if (!failed) return KStatus();
    return KStatus::Failure(kUnexpectedEnd);
}
