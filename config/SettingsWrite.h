// Writing one settings file from a snapshot of its text, as the store's saves do on the user
// interface thread and its background writer does on its own: the folders on the way are
// made, a file that already holds exactly these bytes is left alone (same inode and time
// stamp), and the file is replaced whole (ReplaceFile.h). Nothing here touches a KString or
// the store, so it may run on any thread. Failures carry the system's errno.
#pragma once

#include <string>

// The outcome of one write: error 0 means the file holds the text.
struct KSaveOutcome {
    int error = 0;  // errno of the step that failed
    std::string location;

    bool Ok() const { return error == 0; }
    // "location: the system's text for error" (empty when Ok).
    std::string Describe() const;
};

// Writes text as the whole content of the settings file at location: the one way a settings
// file is written. With makeFolders, the missing folders on its path are made first. Something
// at location that is not a regular file, or a link to one, is never written over: a folder
// fails with EISDIR, a link to nothing with ENOENT, a device, FIFO or socket with EINVAL; a
// file this process cannot read fails with the errno of opening it, as its content would be
// lost.
KSaveOutcome WriteSettingsText(const std::string& location, const std::string& text,
                               bool makeFolders = true);

// Moves the regular file at location, whose content could not be read, to the first free name
// of location + ".damaged", ".damaged.1", ".damaged.2", ... (never over an existing file),
// byte for byte as it is; *keptAs (when given) gets that name. Returns 0 when it was moved or
// nothing is there any more (*keptAs then empty), else the errno: EEXIST when something other
// than a regular file (a link, a folder) is there, which stays where it is.
int SetDamagedFileAside(const std::string& location, std::string* keptAs = nullptr);
