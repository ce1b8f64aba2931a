// KNodeList: the child list of a settings node. It offers the part of KArray's interface
// that child lists use (items, count, Add, RemoveAt, Clear, indexing), but keeps a
// capacity that doubles, so that appending to a node holding a whole pad of lines costs
// amortised constant time however the heap is laid out. It does not own the nodes.
#pragma once

class KConfigNode;

class KNodeList {
public:
    KConfigNode** items = nullptr;
    int count = 0;

    KNodeList() = default;
    KNodeList(const KNodeList&) = delete;
    KNodeList& operator=(const KNodeList&) = delete;
    ~KNodeList() { Clear(); }

    // Appends a null slot; returns its index.
    int Add();
    // Removes slot i (0..count-1); later slots move down by one.
    void RemoveAt(int i);
    // Drops every slot and the storage.
    void Clear();

    KConfigNode*& operator[](int i) { return items[i]; }
    KConfigNode* operator[](int i) const { return items[i]; }
    KConfigNode*& Last() { return items[count - 1]; }
    KConfigNode** begin() { return items; }
    KConfigNode** end() { return items + count; }
    KConfigNode* const* begin() const { return items; }
    KConfigNode* const* end() const { return items + count; }

private:
    void Resize(int newCapacity);
    int capacity = 0;
};
