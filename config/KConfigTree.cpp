// KConfigTree: construction, the path walk, and the modified mark its nodes set.
#include "config/KConfigTree.h"

KConfigTree::KConfigTree() {
    NewRoot("Root");
}

KConfigTree::~KConfigTree() = default;

void KConfigTree::NewRoot(const char* name) {
    root = std::make_unique<KConfigNode>(KString(name));
    root->tree = this;
}

void KConfigTree::Reset() {
    NewRoot("Root");
    modified = false;
}

KConfigNode* KConfigTree::FindPath(const KString& path, bool create, bool* created) {
    if (created) *created = false;
    const char* s = path.CStr();
    const int n = path.Length();
    KConfigNode* current = root.get();
    bool marked = false;
    for (int start = 0;;) {
        int end = start;
        while (end < n && s[end] != '/' && s[end] != '\\')
            ++end;
        int at = current->FindChild(s + start, end - start);
        if (at >= 0) {
            current = current->children[at];
        } else if (!create) {
            return nullptr;
        } else {
            auto node = std::make_unique<KConfigNode>(KString(s + start, end - start));
            node->parent = current;
            KConfigNode* added = node.get();
            current->AddChild(std::move(node));
            // Every node of one walk has the same top node, so marking once is enough
            // (and keeps a walk that creates a long chain linear).
            if (!marked) current->MarkModified();
            marked = true;
            if (created) *created = true;
            modified = true;
            current = added;
        }
        if (end >= n) return current;
        start = end + 1;
    }
}

void KConfigNode::MarkModified() {
    KConfigNode* top = this;
    while (top->parent)
        top = top->parent;
    if (top->tree && top->value.IsEmpty() && top->name.Compare("Root") == 0)
        top->tree->modified = true;
}
