// KConfigTree: one settings tree. It owns its root (never null), records in `modified`
// that its shape changed, and moves to and from its location: a settings text file, or a
// registry key for locations beginning exactly "HKCU:" or "HKLM:" (registry/RegistryTree.h).
// Files are written by replacing them whole, so a failed save leaves the old file; a file
// that was there but could not be read is never written over (see Load and Save).
#pragma once

#include <memory>

#include "config/KConfigNode.h"
#include "config/KStatus.h"
#include "core/KString.h"

class KConfigTree {
public:
    std::unique_ptr<KConfigNode> root;
    bool modified = false;  // a node was added or removed: the tree must be written back
    KString fileName;       // the file last loaded from; empty until then
    // The file last loaded when it was not wholly the store's own: damaged (cut short, a NUL
    // byte), too large, or another program's (its root is not "Root", or text follows the
    // root's entry). Empty when none. Nothing may write over it before it is moved aside
    // (SetDamagedFileAside): a save would not write back all it holds.
    KString damagedFile;

    // A lone root named "Root" with an empty value, owned by this tree.
    KConfigTree();
    KConfigTree(const KConfigTree&) = delete;
    KConfigTree& operator=(const KConfigTree&) = delete;
    ~KConfigTree();

    // Replaces all nodes by a new lone root as at construction; clears `modified`, keeps
    // `fileName`.
    void Reset();

    // Walks path from the root, one component per run between "/" or "\" separators (an
    // empty path, a separator at either end or two in a row give empty components). A
    // missing component gives null, or with create a new node (which sets `modified` and
    // *created). Paths of any length and depth are walked in full. Never returns the root.
    KConfigNode* FindPath(const KString& path, bool create, bool* created = nullptr);

    // Replaces the tree by what the location holds. A file that cannot be opened (missing,
    // unreadable, not a regular file) fails without a message and leaves the tree as it
    // was. A file too large to hold fails with "can't load from file" and changes nothing.
    // A damaged file fails with "unexpected end of file" and leaves what could be read.
    // The root ends up named: a root without a name is named "Root". A file that is not
    // wholly the store's own records the location in `damagedFile`; stale temporary files of
    // earlier saves to it (RemoveStaleReplacements) are removed first.
    KStatus Load(const char* location);

    // Writes the whole tree to location (null: `fileName`). The xml flag fails with "XML
    // support is deprecated"; a file that cannot be written fails with "can't write to
    // file " and its name, and the file on disk keeps its old content.
    KStatus Save(const char* location, bool xml = false);

private:
    void NewRoot(const char* name);
    KStatus LoadFile(const char* location);
    KStatus LoadFileText(const char* location, bool& own);
    KStatus SaveFile(const char* location);
};

// True for locations that name a registry key: beginning exactly "HKCU:" or "HKLM:".
bool IsRegistryLocation(const char* location);
