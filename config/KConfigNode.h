// KConfigNode: one node of a settings tree: a name (one path component), a text value and
// an ordered list of owned children; names compare byte for byte and the first of equal
// names is the one found. Nodes with many children find a child by name in constant time
// through a KNameIndex, so a child's name must be set before it is added and not changed
// while it is a child. Deep trees are walked without recursion.
#pragma once

#include <functional>
#include <memory>

#include "config/KNodeList.h"
#include "config/KNodeText.h"
#include "config/KStatus.h"
#include "core/KNameIndex.h"
#include "core/KString.h"

class KConfigTree;

class KConfigNode {
public:
    KNodeList children;  // owned, in the order they were added
    KNodeText name;
    KNodeText value;
    KConfigNode* parent = nullptr;  // null for a root and for a detached node
    KConfigTree* tree = nullptr;    // only on a root: the tree that owns it

    KConfigNode();
    explicit KConfigNode(const KString& name, const KString& value = KString());
    KConfigNode(const KConfigNode&) = delete;
    KConfigNode& operator=(const KConfigNode&) = delete;
    // Destroys the whole subtree.
    ~KConfigNode();

    // Index of the first child with exactly this name (an empty name matches an empty
    // name), or -1.
    int FindChild(const KString& name) const;
    int FindChild(const char* name, int length) const;

    // Appends the node and takes ownership; returns its index. Sets nothing else (not
    // even the child's parent).
    int AddChild(std::unique_ptr<KConfigNode> node);

    // Detaches child `index`, destroys it with its subtree (later children move down and
    // keep their order), then MarkModified on this node.
    void RemoveChild(int index);

    // Removes and destroys the last child without marking anything modified (a block that
    // a read broken off left empty).
    void DropLastChild();

    // Detaches and destroys, with their subtrees, the children for which doomed is true, in
    // one pass over the list (the others keep their order), then MarkModified when any went.
    // Returns how many went.
    int RemoveChildren(const std::function<bool(const KConfigNode&)>& doomed);

    // Follows the parent links to the top node; when that is named "Root", has an empty
    // value and is owned by a tree, sets the tree's `modified`. (Defined with the tree, whose
    // flag it sets.)
    void MarkModified();

    // Appends this node's entry with its whole subtree in the text format at `level`
    // (tabs of indentation) to out; a text longer than a KString can hold is not appended.
    void WriteText(KString& out, int level) const;

    // Reads one entry with its block from text at pos into this node (pos is advanced).
    // Fails with "unexpected end of file" when the text ends inside the entry; every entry
    // below this node that was read whole stays, with the blocks that hold it, and only the
    // entry in which the text ended (a value cut off, a name without its value) is left out.
    KStatus ReadText(const KString& text, int& pos);

private:
    void IndexAppended() const;
    mutable std::unique_ptr<KNameIndex> index;  // built once a node has many children
};
