// KChildIndex: finds a settings node's child by name in constant time when the node has
// many children. An open-addressing table maps each distinct name to the index of its
// first child in child order; it stores only indexes, up to three quarters full, and compares
// against the children's own names, so a child's name must not change while it is in the
// list. A node with 100,000 children (a long pad's lines) takes half a megabyte of table.
#pragma once

#include <cstdint>
#include <vector>

#include "config/KNodeList.h"

class KConfigNode;

class KChildIndex {
public:
    // Indexes all of children (the first of equal names wins).
    void Build(const KNodeList& children);
    // Takes note of the child just appended at children.count - 1.
    void Append(const KNodeList& children);
    // Index of the first child named by the length bytes at name, or -1.
    int Find(const KNodeList& children, const char* name, int length) const;
    // How many children the table covers; a list of another length needs a Build.
    int Covered() const { return covered; }

private:
    void Insert(const KNodeList& children, int index);
    bool Roomy(int count) const { return static_cast<size_t>(count) * 4 <= slots.size() * 3; }
    std::vector<int32_t> slots;  // child index + 1; 0 is an empty slot
    int covered = 0;
};
