// KConfigTree: construction, path walk, and dispatch of Load and Save.
#include "config/KConfigTree.h"

#include "config/registry/RegistryTree.h"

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

KStatus KConfigTree::Load(const char* location) {
    if (IsRegistryLocation(location)) return LoadRegistryTree(*this, location);
    return LoadFile(location);
}

KStatus KConfigTree::Save(const char* location, bool xml) {
    if (IsRegistryLocation(location)) return SaveRegistryTree(*this, location);
    if (xml) return KStatus::Failure("XML support is deprecated");
    return SaveFile(location ? location : fileName.CStr());
}
