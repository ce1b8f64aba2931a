// Test helper: a settings tree as one line of text, names and values in brackets, children
// in braces: [Root]{[Window]{[X]=[100]}}. Recursive: for the small trees of tests.
#pragma once

#include <string>

#include "config/KConfigNode.h"

inline std::string Dump(const KConfigNode& node) {
    std::string s = "[" + std::string(node.name.CStr()) + "]";
    if (!node.value.IsEmpty()) s += "=[" + std::string(node.value.CStr()) + "]";
    if (node.children.count == 0) return s;
    s += "{";
    for (int i = 0; i < node.children.count; ++i)
        s += (i ? " " : "") + Dump(*node.children[i]);
    return s + "}";
}

// Adds a child with name and value under parent and returns it.
inline KConfigNode* AddNode(KConfigNode& parent, const char* name, const char* value = "") {
    auto node = std::make_unique<KConfigNode>(KString(name), KString(value));
    node->parent = &parent;
    KConfigNode* raw = node.get();
    parent.AddChild(std::move(node));
    return raw;
}
