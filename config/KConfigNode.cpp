// KConfigNode: ownership of children, lookup by name and the modified mark.
#include "config/KConfigNode.h"

#include <cstring>

namespace {

// Below this many children a scan is as fast as the table.
constexpr int kIndexFrom = 16;

// The names of a node's children, by index, for its name index.
struct KChildNames {
    const KNodeList& children;
    std::string_view operator()(int i) const {
        const KNodeText& n = children[i]->name;
        return std::string_view(n.CStr(), static_cast<size_t>(n.Length()));
    }
};

}  // namespace

KConfigNode::KConfigNode() = default;

KConfigNode::KConfigNode(const KString& name, const KString& value) : name(name), value(value) {}

KConfigNode::~KConfigNode() {
    // Deep chains (long paths, deeply nested files) must not exhaust the stack.
    DeleteTrees(children, &KConfigNode::children);
}

int KConfigNode::FindChild(const KString& name) const {
    return FindChild(name.CStr(), name.Length());
}

int KConfigNode::FindChild(const char* name, int length) const {
    if (children.count < kIndexFrom) {
        for (int i = 0; i < children.count; ++i) {
            const KNodeText& n = children[i]->name;
            if (n.Length() == length && std::memcmp(n.CStr(), name, length) == 0) return i;
        }
        return -1;
    }
    if (!index) index = std::make_unique<KNameIndex>();
    if (index->Covered() != children.count) index->Build(children.count, KChildNames{children});
    return index->Find(std::string_view(name, static_cast<size_t>(length)), KChildNames{children});
}

int KConfigNode::AddChild(std::unique_ptr<KConfigNode> node) {
    int at = children.Add();
    children[at] = node.release();
    IndexAppended();
    return at;
}

void KConfigNode::IndexAppended() const {
    // Keep a table that covered every earlier child up to date; any other is rebuilt
    // when next needed.
    if (index && index->Covered() == children.count - 1)
        index->Append(children.count, KChildNames{children});
}

void KConfigNode::RemoveChild(int at) {
    KConfigNode* child = children[at];
    child->parent = nullptr;
    delete child;
    children.RemoveAt(at);
    index.reset();
    MarkModified();
}

void KConfigNode::DropLastChild() {
    delete children.Last();
    children.RemoveAt(children.count - 1);
    index.reset();
}

int KConfigNode::RemoveChildren(const std::function<bool(const KConfigNode&)>& doomed) {
    // One pass that keeps the survivors in order: removing them one by one would move the
    // later children and rebuild the name index once per removal.
    int kept = 0;
    for (int i = 0; i < children.count; ++i) {
        KConfigNode* child = children[i];
        if (doomed(*child)) {
            child->parent = nullptr;
            delete child;
        } else {
            children[kept++] = child;
        }
    }
    const int removed = children.count - kept;
    if (removed == 0) return 0;
    children.Shrink(removed);  // the slots past the survivors hold pointers already moved
    index.reset();
    MarkModified();
    return removed;
}
