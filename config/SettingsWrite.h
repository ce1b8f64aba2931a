// Writing one settings file from a snapshot of its text, as the store's saves do on the user
// interface thread and its background writer does on its own: the folders on the way are
// made, a file that already holds exactly these bytes is left alone (same inode and time
// stamp), and the file is replaced whole (ReplaceFile.h). Nothing here touches a KString or
// the store, so it may run on any thread. Failures carry the system's errno.
#pragma once

#include <string>

// Who a settings file is for: the user (layers 1 and 3), or every user of the machine (layers 0
// and 2), who must be able to read what is written there.
enum class KFileAudience { User, AllUsers };

// SetDamagedFileAside's answer for a symbolic link at the location: the file it points to is
// neither moved nor written over, wherever it is. Not an errno (those are positive).
constexpr int kLinkNotMoved = -1;

// The reason for a failed settings write as the user reads it: the system's text for an errno,
// this module's own for kLinkNotMoved.
std::string SaveErrorText(int error);

// The outcome of one write: error 0 means the file holds the text.
struct KSaveOutcome {
    int error = 0;  // errno of the step that failed, or kLinkNotMoved
    std::string location;

    bool Ok() const { return error == 0; }
    // "location: " and SaveErrorText(error) (empty when Ok).
    std::string Describe() const;
};

// Writes text as the whole content of the settings file at location: the one way a settings
// file is written. With makeFolders, the missing folders on its path are made first. The folders
// made and a new file are for the user alone (0700, 0600), or readable by all for AllUsers
// (0755, 0644), whatever the umask. Something
// at location that is not a regular file, or a link to one, is never written over: a folder
// fails with EISDIR, a link to nothing with ENOENT (a loop of links with ELOOP), a device, FIFO
// or socket with EINVAL; a file this process cannot read fails with the errno of opening it, as
// its content would be lost.
KSaveOutcome WriteSettingsText(const std::string& location, const std::string& text,
                               bool makeFolders = true,
                               KFileAudience audience = KFileAudience::User);

// Moves the regular file at location, whose content could not be read, to the first free name
// of location + ".damaged", ".damaged.1", ".damaged.2", ... (never over an existing file),
// byte for byte as it is; *keptAs (when given) gets that name. Returns 0 when it was moved or
// nothing is there any more (*keptAs then empty), else why not: kLinkNotMoved for a symbolic
// link (the file a link points to may be anywhere and anyone's: it is never moved), EEXIST for
// something else that is not a regular file (a folder), the errno of a failed move. What
// could not be moved stays where it is.
int SetDamagedFileAside(const std::string& location, std::string* keptAs = nullptr);
