// KArray<T>: the growable array behind every list of Lintrel.
//
// Two words (items, count); the capacity is never stored: the storage always holds
// cap(count) elements, count rounded up to a multiple of 16, and none at all when the
// count is 0. Past 1024 elements the capacity doubles instead (the next power of two),
// so that very long lists grow in amortised constant time on any allocator. Elements are moved
// bitwise on resize and shift. An added element is value-initialised (empty strings, null pointers,
// zero numbers); a removed element is destroyed (its strings released; pointers are not freed:
// owners free nodes first).
//
// KKeptArray<T> is the same array for the lists that are emptied and filled again for every
// line (tokens, program, value stack, parse nodes): once it has storage, it keeps storage for
// 16 elements while its count is 0, so that refilling it takes nothing from the heap. Its
// destructor frees that storage.
//
// A snug array (KGrowth::Snug) is for lists of which there are very many, most of them short:
// the members of a parse node, two for every operator of a line. Up to two elements its storage
// holds two, so that two members take 16 bytes rather than 128 (the heap's smallest block holds
// 16 bytes as cheaply as 8); from three on it grows as a plain array, so that a list that grows
// or shrinks by one at a time between 3 and 16 (a line's list of nodes, as the passes bind its
// operators) is not moved at every step. Kept, it keeps storage for two while its count is 0.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/KMemory.h"

// What becomes of an array's storage when its count falls to 0.
enum class KEmptyStorage { Freed, Kept };
// How an array's storage follows its count below 16 elements: 16 of them, or two up to two.
enum class KGrowth { Steps16, Snug };

template <typename T, KEmptyStorage kEmpty = KEmptyStorage::Freed,
          KGrowth kGrowth = KGrowth::Steps16>
class KArray {
public:
    T* items = nullptr;
    int count = 0;

    KArray() = default;
    KArray(const KArray&) = delete;
    KArray& operator=(const KArray&) = delete;
    KArray(KArray&& o) noexcept : items(o.items), count(o.count) {
        o.items = nullptr;
        o.count = 0;
    }
    ~KArray() {
        Clear();
        std::free(static_cast<void*>(items));  // the storage a kept array holds at count 0
    }

    static constexpr int Cap(int c) {
        if (kGrowth == KGrowth::Snug && c <= 2) return c <= 0 ? 0 : 2;
        if (c <= 1024) return (c + 15) & ~15;
        int cap = 2048;
        while (cap < c && cap < (1 << 30))
            cap *= 2;
        return cap < c ? c : cap;
    }

    // Grows by one prepared element; returns its index.
    int Add() {
        Grow(1);
        return count - 1;
    }

    // Appends n (>= 1) prepared elements.
    void Grow(int n) {
        Resize(count, count + n);
        for (int i = count; i < count + n; ++i)
            new (&items[i]) T();
        count += n;
    }

    // Releases the last n (1..count) elements, the last one first, then drops them.
    void Shrink(int n) {
        for (int i = count - 1; i >= count - n; --i)
            items[i].~T();
        Resize(count, count - n);
        count -= n;
    }

    void Clear() {
        if (count > 0) Shrink(count);
    }

    // Makes room for one element at i (0..count); the slot is written by the caller.
    int InsertAt(int i) {
        static_assert(std::is_trivially_copyable_v<T>, "InsertAt is for pointer arrays");
        Resize(count, count + 1);
        std::memmove(static_cast<void*>(items + i + 1), static_cast<void*>(items + i),
                     sizeof(T) * static_cast<size_t>(count - i));
        ++count;
        return i;
    }

    // Removes the slot at i (0..count-1) without releasing what it held.
    void RemoveAt(int i) {
        static_assert(std::is_trivially_copyable_v<T>, "RemoveAt is for pointer arrays");
        std::memmove(static_cast<void*>(items + i), static_cast<void*>(items + i + 1),
                     sizeof(T) * static_cast<size_t>(count - i - 1));
        Resize(count, count - 1);
        --count;
    }

    // Exchanges the elements of the two arrays.
    void Swap(KArray& other) noexcept {
        std::swap(items, other.items);
        std::swap(count, other.count);
    }

    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T& Last() { return items[count - 1]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

private:
    // The elements the storage holds at count c: Cap(c), but at least 16 (a snug one: 2) once
    // a kept array has storage.
    int Held(int c) const {
        if (kEmpty == KEmptyStorage::Kept && items && c < 16)
            return kGrowth == KGrowth::Snug ? Cap(c > 0 ? c : 1) : 16;
        return Cap(c);
    }

    void Resize(int oldCount, int newCount) {
        int oldCap = Held(oldCount), newCap = Held(newCount);
        if (oldCap == newCap) return;
        if (newCap == 0) {
            std::free(static_cast<void*>(items));
            items = nullptr;
            return;
        }
        items = static_cast<T*>(
            CheckedRealloc(static_cast<void*>(items), sizeof(T) * static_cast<size_t>(newCap)));
    }
};

template <typename T>
using KKeptArray = KArray<T, KEmptyStorage::Kept>;

// Deletes the nodes of list and every node below them, where each node owns the nodes of its
// own list `members`. Works through a list of pending nodes, not recursion, so a deep tree needs
// no deep stack; every node's list is emptied before the node is deleted. Null entries are
// passed over; the list ends empty.
template <typename Node, typename List>
void DeleteTrees(List& list, List Node::*members) {
    std::vector<Node*> pending(list.begin(), list.end());
    list.Clear();
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        List& below = node->*members;
        pending.insert(pending.end(), below.begin(), below.end());
        below.Clear();
        delete node;
    }
}
