// KFilePad: one pad file and the text box that shows it, for the pad's window and for
// lintrel-eval alike.
//
// Open reads the file into the box (PadFile.h) and marks its lines: as the pad last saved them
// when the settings hold marks for this very text (FileMarks.h), else worked out from the text
// (KPad::MarkOutcomes). Save writes the box's whole text as the file's new content in one
// replacement (ReplaceFile.h: the old text or the new, whole; mode and owner kept). A file that
// another program changed since it was read or saved is never written over silently: Save
// refuses with kChangedOnDisk unless told to overwrite.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/SettingsWrite.h"
#include "pad/KPad.h"
#include "pad/KTextBox.h"
#include "pad/file/PadFile.h"

class KConfig;

// Save's error when the file changed on disk since the pad read or saved it. Not an errno.
constexpr int kChangedOnDisk = -2;

// The reason for a failed save as a user reads it (SaveErrorText, and kChangedOnDisk's).
std::string PadSaveErrorText(int error);

class KFilePad {
public:
    // For the file at path, relative to the working directory unless absolute; links are
    // followed to the file they lead to, which is the one read and written.
    explicit KFilePad(const std::string& path);

    // The file's real path (links resolved), the one read and written.
    const std::string& RealPath() const { return realPath; }

    // Reads the file into box and marks its lines (with the marks config holds for it, when
    // config is given and holds them for this text; else with pad.MarkOutcomes, which pad
    // does on box). The caret stands where it stood when the pad saved this text, else at the
    // end, where the next line is typed. A file that cannot be taken as a pad leaves the box
    // alone. The lines of the text returned are the pad's now: it holds none.
    // With laterMarks, the marks the settings do not give are left for WorkOutMarks (pad must
    // then outlive the file pad; a save works them out first), so that a window can show a long
    // text before its lines are evaluated.
    KPadFileText Open(KTextBox& box, KPad& pad, KConfig* config, bool laterMarks = false);
    // The marks Open left to work out (KPad::MarkOutcomes), if any; once.
    void WorkOutMarks();
    // Writes box's text as the file's whole content, and its marks into config (when given).
    // A box whose text is the file's already is not written again, unless the file is gone.
    KSaveOutcome Save(KTextBox& box, KConfig* config, bool overwriteChanged = false);
    // The pad's file becomes the one at path (Save As): its next Save writes it whatever it
    // holds.
    void MoveTo(const std::string& path);
    // Whether the file now is another than the one read or saved last, and holds another text
    // (a file touched, or written with the very same bytes, counts as the same).
    bool ChangedOnDisk();
    // Whether box's text is not what the file held when it was read or saved last.
    bool Unsaved(KTextBox& box);
    // The bytes of the box's text as the file writes them.
    std::string BytesOf(KTextBox& box);

private:
    // Brings lines, bytes and hash up to date with box. A pad that opened the box reads only
    // the lines edited since (KTextBox::TakeEditedLines, which it then owns); another (a copy
    // saved from a box it did not open) reads every line.
    void Refresh(KTextBox& box);

    std::string realPath;
    KPadFileFormat format;
    KFileStamp stamp;                // of the file as read or saved last
    uint64_t savedHash = 0;          // of its bytes then
    bool known = false;              // stamp and savedHash describe the file at realPath
    bool swept = false;              // the stale temporaries beside the file were looked for
    bool tracking = false;           // Open filled the box: its edits since tell what to read again
    KPad* marksPending = nullptr;    // the pad whose marks Open left for WorkOutMarks
    std::vector<std::string> lines;  // the box's lines, as last read
    std::string bytes;               // the file's bytes of those lines
    uint64_t hash = 0;               // and their hash
};

// The permission bits for a new pad file: 0666 as the user's umask leaves them.
mode_t NewPadFileMode();
