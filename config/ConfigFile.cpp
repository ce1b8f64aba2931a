// KConfigTree's locations: a registry location goes to the registry trees, a file is loaded as
// a whole text (noting whether it was wholly the store's own) and written whole through
// WriteSettingsText.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "config/ConfigText.h"
#include "config/KConfigTree.h"
#include "config/SettingsWrite.h"
#include "config/registry/RegistryTree.h"
#include "support/KFile.h"
#include "support/ReplaceFile.h"

namespace {

// Opening a FIFO or a device for reading could block or never end; such a location is
// treated as a file that cannot be opened.
bool IsOtherThanRegularFile(const char* location) {
    struct stat st;
    return location && *location && stat(location, &st) == 0 && !S_ISREG(st.st_mode);
}

// The size of an open file, or -1 when it cannot be learnt or held in one string.
long LoadableSize(FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    if (std::fseek(f, here, SEEK_SET) != 0) return -1;
    return size >= 0 && size <= KString::kMaxLength ? size : -1;
}

// The file's bytes, ending at the bytes actually read.
std::string ReadAll(FILE* f, long size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    return bytes;
}

KStatus CantWrite(const char* location) {
    return KStatus::Failure(KString::Concat(KString("can't write to file "), location));
}

// Whether text holds nothing but white space.
bool IsBlank(const std::string& text) {
    for (char c : text)
        if (!configtext::IsSpace(c)) return false;
    return true;
}

}  // namespace

KStatus KConfigTree::Load(const char* location) {
    if (IsRegistryLocation(location)) return LoadRegistryTree(*this, location);
    return LoadFile(location);
}

KStatus KConfigTree::Save(const char* location, bool xml) {
    if (IsRegistryLocation(location)) return SaveRegistryTree(*this, location);
    if (xml) return KStatus::Failure("XML support is deprecated");
    return SaveFile(location ? location : fileName.CStr());
}

KStatus KConfigTree::LoadFile(const char* location) {
    damagedFile = KString();
    RemoveStaleReplacements(location);
    bool own = true;
    const KStatus status = LoadFileText(location, own);
    if (!own) damagedFile = location;
    return status;
}

KStatus KConfigTree::LoadFileText(const char* location, bool& own) {
    modified = false;
    if (IsOtherThanRegularFile(location)) return KStatus::Failure();
    FILE* f = kfopen(location, "r");
    if (!f) return KStatus::Failure();
    long size = LoadableSize(f);
    if (size < 0) {
        kfclose(f);
        own = false;
        return KStatus::Failure("can't load from file");
    }
    fileName = location;
    NewRoot("");
    std::string text = ReadAll(f, size);
    kfclose(f);
    int pos = 0;
    bool whole = false;
    // Read in place: a settings file is not copied a second time into a KString.
    KStatus status = ReadEntryText(*root, text.data(), static_cast<int>(text.size()), pos, &whole);
    // A file of the store's own is one entry, the root "Root", and nothing else. Anything else
    // (a damaged file, another program's file at this path) holds something that a save would
    // not write back; a blank file holds nothing.
    own = (whole && root->name.Compare("Root") == 0) || IsBlank(text);
    // A text that ends before the root's name would leave a root that cannot be written
    // back in a readable form.
    if (root->name.IsEmpty()) root->name = "Root";
    return status;
}

KStatus KConfigTree::SaveFile(const char* location) {
    if (!location || !*location) {
        kfopen(location, "wb");  // refuses the empty name and reports it
        return CantWrite(location);
    }
    std::string text;
    AppendEntryText(*root, 0, text);
    // Making the folders on the way is the store's policy (KConfig), not a tree's.
    if (!WriteSettingsText(location, text, false).Ok()) return CantWrite(location);
    return KStatus();
}
