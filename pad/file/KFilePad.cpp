/*
 * Keeps one file and the text box that shows it in step, by comparing text hashes and file stamps.
 * Open fills the box and records the hash and stamp of what was read; Refresh later brings the
 * lines, bytes and hash up to date with the box. Unsaved sets that hash against the saved one,
 * ChangedOnDisk sets the file against the recorded stamp, and Save uses both before it replaces
 * the file. The recorded stamp and saved hash mean something only while known is true.
 */
#include "pad/file/KFilePad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pad/file/FileMarks.h"
#include "support/Paths.h"
#include "support/ReplaceFile.h"

// kChangedOnDisk is negative and no errno, so it is answered here before SaveErrorText sees the
// number.
std::string PadSaveErrorText(int error) {
    if (error == kChangedOnDisk) return "another program changed the file since the pad read it";
    return SaveErrorText(error);
}

mode_t NewPadFileMode() {
    // Read from the process's status: umask() itself would change it for a moment, under
    // another thread's feet.
    static const mode_t mode = [] {
        // This mask stands when the status file cannot be opened or has no such line; new files
        // then get 0666 & ~022 = 0644. The result is worked out at the first call and kept, so a
        // umask changed later is not noticed.
        mode_t mask = 022;
        if (FILE* f = std::fopen("/proc/self/status", "re")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                unsigned value = 0;
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    mask = static_cast<mode_t>(value) & 0777;
                    break;
                }
            }
            std::fclose(f);
        }
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

KFilePad::KFilePad(const std::string& path) : realPath(RealFilePath(path.c_str())) {}

KPadFileText KFilePad::Open(KTextBox& box, KPad& pad, KConfig* config, bool laterMarks) {
    KPadFileText text = ReadPadFile(realPath);
    if (!text.Usable()) return text;
    format = text.format;
    stamp = text.stamp;
    savedHash = text.hash;
    known = true;
    box.SetLines(static_cast<int>(text.lines.size()),
                 [&text](int i) -> std::string_view { return text.lines[static_cast<size_t>(i)]; });
    // From now on only what is edited is read out of the box again.
    box.TakeEditedLines();
    tracking = true;
    // The bytes must be built before the lines are moved away below. The format taken from the
    // file makes them the bytes that were read, so text.hash serves for them without hashing
    // again.
    bytes = PadFileBytes(text.lines, format);
    hash = text.hash;
    lines = std::move(text.lines);
    text.lines.clear();
    // At the end unless the settings say where it stood.
    int64_t end = static_cast<int64_t>(lines.size() - 1) * 2;
    for (const std::string& line : lines)
        end += static_cast<int64_t>(line.size());
    const int caret = static_cast<int>(std::min<int64_t>(end, INT_MAX));
    box.SetSelection(caret, caret);
    box.ScrollCaret();
    marksPending = nullptr;
    // A missing file has one empty line and nothing to mark. When RestoreFileMarks returns false
    // it may still have marked the lines it matched, and MarkOutcomes takes the rest.
    if (text.status == KPadFileStatus::Read &&
        !(config && RestoreFileMarks(*config, realPath, text.hash, box, lines)))
        marksPending = &pad;
    if (!laterMarks) WorkOutMarks();
    return text;
}

void KFilePad::WorkOutMarks() {
    if (!marksPending) return;
    KPad* pad = marksPending;
    // Cleared before the call, so a second call, or one made from within MarkOutcomes, does
    // nothing.
    marksPending = nullptr;
    pad->MarkOutcomes();
}

void KFilePad::Refresh(KTextBox& box) {
    const int count = box.LineCount();
    // A pad that did not open the box leaves the box's record of edits untouched, since taking it
    // would rob the pad that did.
    if (!tracking) {
        lines.assign(static_cast<size_t>(count), std::string());
        for (int i = 0; i < count; ++i)
            lines[static_cast<size_t>(i)] = ReadWholeLine(box, i);
    } else {
        const KEditedLines edits = box.TakeEditedLines();
        if (edits.first == INT_MAX && static_cast<int>(lines.size()) == count) return;
        // The lines before the first edited and the last `tail` lines are those read before.
        const size_t old = lines.size();
        const size_t first = std::min(
            {static_cast<size_t>(std::max(edits.first, 0)), static_cast<size_t>(count), old});
        const size_t tail = std::min({static_cast<size_t>(std::max(edits.tail, 0)),
                                      static_cast<size_t>(count) - first, old - first});
        std::vector<std::string> fresh(static_cast<size_t>(count));
        for (size_t i = 0; i < first; ++i)
            fresh[i] = std::move(lines[i]);
        for (size_t i = first; i < static_cast<size_t>(count) - tail; ++i)
            fresh[i] = ReadWholeLine(box, static_cast<int>(i));
        for (size_t k = 1; k <= tail; ++k)
            fresh[static_cast<size_t>(count) - k] = std::move(lines[old - k]);
        lines = std::move(fresh);
    }
    bytes = PadFileBytes(lines, format);
    hash = PadTextHash(bytes);
}

std::string KFilePad::BytesOf(KTextBox& box) {
    Refresh(box);
    return bytes;
}

// Compares text and not edits: a change typed and then taken back leaves nothing unsaved. After
// MoveTo known is false, so even an unchanged text counts as unsaved.
bool KFilePad::Unsaved(KTextBox& box) {
    Refresh(box);
    return !known || hash != savedHash;
}

// The cheap stamp is compared first, and the file is read only when it differs. With known false
// there is nothing to compare with, which lets the first save after MoveTo write over what is
// there.
bool KFilePad::ChangedOnDisk() {
    if (!known) return false;
    const KFileStamp now = FileStampOf(realPath);
    if (now == stamp) return false;
    // Another file, or the same one written: only another text counts.
    const KPadFileText text = ReadPadFile(realPath);
    // The file may have appeared for the first check and be gone again by the read.
    if (text.status == KPadFileStatus::Missing && !stamp.exists) return false;
    // A missing file hashes like an empty one, so existence is compared too; otherwise deleting an
    // empty file would pass as no change. A file now unreadable or not text counts as changed.
    if ((text.status == KPadFileStatus::Read || text.status == KPadFileStatus::Missing) &&
        text.hash == savedHash && text.stamp.exists == stamp.exists) {
        // Takes the new stamp, so the next call ends at the stamp comparison instead of reading
        // the file again.
        stamp = text.stamp;
        return false;
    }
    return true;
}

KSaveOutcome KFilePad::Save(KTextBox& box, KConfig* config, bool overwriteChanged) {
    KSaveOutcome outcome;
    outcome.location = realPath;
    Refresh(box);
    if (!overwriteChanged && ChangedOnDisk()) {
        outcome.error = kChangedOnDisk;
        return outcome;
    }
    // The stamp is looked up anew because overwriteChanged skips the check above. Requiring
    // stamp.exists lets an empty pad of a missing file still create it, though the hashes agree.
    const bool same = known && hash == savedHash && stamp.exists && FileStampOf(realPath) == stamp;
    if (!same) {
        // What a writer killed in its work left beside the file: looked for once, not at every
        // save (a folder of documents may hold thousands of files).
        if (!swept) RemoveStaleReplacements(realPath.c_str());
        swept = true;
        int error = 0;
        if (!ReplaceFileContents(realPath.c_str(), bytes.data(), bytes.size(), &error,
                                 NewPadFileMode())) {
            // A failure that gives no reason still gets a non-zero error. Returning here leaves
            // stamp and savedHash as they were, so the text stays unsaved and no marks are stored
            // for it.
            outcome.error = error != 0 ? error : EIO;
            return outcome;
        }
        stamp = FileStampOf(realPath);
        savedHash = hash;
        known = true;
    }
    if (config) {
        WorkOutMarks();  // never stored as the marks of a text before they are known
        StoreFileMarks(*config, realPath, hash, box, lines);
        NoteRecentPadFile(*config, realPath);
    }
    return outcome;
}

// The lines, the format and the box's edit tracking carry over; only what describes the old file
// on disk is dropped, including the search for leftovers beside it.
void KFilePad::MoveTo(const std::string& path) {
    realPath = RealFilePath(path.c_str());
    known = false;
    swept = false;
    stamp = {};
}
