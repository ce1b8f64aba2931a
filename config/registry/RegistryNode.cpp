// Settings trees on a registry key: writing and reading nodes, saving and loading trees.
#include "config/registry/RegistryNode.h"

#include <memory>

namespace {

const char* const kCantSetKey = "can't set registry key";

void AddRead(KConfigNode& node, std::unique_ptr<KConfigNode> child) {
    node.AddChild(std::move(child));
    node.MarkModified();
}

}  // namespace

void WriteRegistry(const KConfigNode& node, KRegistryStore& store, KRegHandle parentKey) {
    if (node.children.count == 0) {
        store.SetValue(parentKey, node.name.CStr(), node.value);
        return;
    }
    // An empty subkey name would open the parent key itself and pour the children into it.
    if (node.name.IsEmpty()) return;
    // Fails, as intended, when the old subkey has subkeys: it is then written over in place.
    store.DeleteKey(parentKey, node.name.CStr());
    KRegKey key;
    if (store.CreateKey(parentKey, node.name.CStr(), &key) != RR_Success) return;
    for (const KConfigNode* child : node.children)
        WriteRegistry(*child, store, key.Handle());
    store.SetValue(key.Handle(), nullptr, node.value);
}

void ReadRegistry(KConfigNode& node, KRegistryStore& store, KRegHandle key) {
    KString text;
    if (store.QueryDefaultValue(key, &text) == RR_Success) node.value = text;

    KString name;
    for (int i = 0; store.EnumKey(key, i, &name) == RR_Success; ++i) {
        auto child = std::make_unique<KConfigNode>(name);
        child->parent = &node;
        KRegKey sub;
        if (store.OpenKey(key, name.CStr(), &sub) == RR_Success)
            ReadRegistry(*child, store, sub.Handle());
        sub.Close();
        AddRead(node, std::move(child));
    }

    for (int i = 0; store.EnumValue(key, i, &name, &text) == RR_Success; ++i) {
        if (name.IsEmpty()) continue;  // the default value, read above
        auto child = std::make_unique<KConfigNode>(name, text);
        child->parent = &node;
        AddRead(node, std::move(child));
    }
}

KStatus SaveRegistryKey(const KConfigTree& tree, KRegistryStore& store, const char* keyPath) {
    KRegKey key;
    if (store.CreateKey(kRegHiveRoot, keyPath, &key) != RR_Success)
        return KStatus::Failure(kCantSetKey);
    for (const KConfigNode* child : tree.root->children)
        WriteRegistry(*child, store, key.Handle());
    store.SetValue(key.Handle(), nullptr, tree.root->value);
    // Closing the key ends the transaction: only now is it known whether anything was kept.
    if (key.Close() != RR_Success) return KStatus::Failure(kCantSetKey);
    return KStatus::Success();
}

KStatus LoadRegistryKey(KConfigTree& tree, KRegistryStore& store, const char* keyPath) {
    tree.modified = false;
    KRegKey key;
    if (store.OpenKey(kRegHiveRoot, keyPath, &key) != RR_Success) return KStatus::Failure();
    ReadRegistry(*tree.root, store, key.Handle());
    return KStatus::Success();
}
