// Settings trees on a registry key of any KRegistryStore. A node with children is a subkey
// whose default value holds the node's value; a node without children is a text value; the
// root's value is the key's default value and its name is not stored. Saving rebuilds the
// subkeys of nodes with children and leaves in place what the tree no longer has; loading
// adds what the key holds to the root's present children, subkeys before values.
#pragma once

#include "config/KConfigNode.h"
#include "config/KConfigTree.h"
#include "config/KStatus.h"
#include "config/registry/KRegistryStore.h"

// Writes node below the open key parentKey: a node without children as the value named by
// it, a node with children as a subkey deleted (when it has no subkeys) and made anew. A
// subkey that cannot be made (nor one named by an empty name) is skipped with all below it.
// Failures of single writes are not reported here; the store drops the whole transaction.
void WriteRegistry(const KConfigNode& node, KRegistryStore& store, KRegHandle parentKey);

// Adds to node what the open key holds: its default value as the node's value, then a child
// per subkey (read in turn) and a child per named value, each enumeration stopping at the
// first entry it cannot read. Every child added applies the MarkModified rule from node.
void ReadRegistry(KConfigNode& node, KRegistryStore& store, KRegHandle key);

// Saves tree to the key at keyPath ("\" separated) below the store's root, creating it.
// Fails with "can't set registry key" when the key cannot be made or opened, or when the
// store could not keep the work (nothing of it is kept then).
KStatus SaveRegistryKey(const KConfigTree& tree, KRegistryStore& store, const char* keyPath);

// Clears tree's modified, then loads the key at keyPath into the existing root. Fails
// without a message, leaving the tree as it was, when the key cannot be opened.
KStatus LoadRegistryKey(KConfigTree& tree, KRegistryStore& store, const char* keyPath);
