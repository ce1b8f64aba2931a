// Pad files: a pad kept as a file of its own, plain UTF-8 text with one pad line per line, the
// results and messages on their own lines as Enter wrote them, so any editor, cat, grep and
// git diff show it as the pad does.
//
// The pad's text is the file's text with its line breaks read as the pad's: a file of lines
// ended by CR LF is written back with CR LF, any other with LF; a file that ends without a line
// break ends so again, and a UTF-8 byte order mark at its start is kept. A file that is not
// valid UTF-8, or larger than kMaxPadFileBytes, is no pad file: it is never taken as one and
// never written over. A NUL byte is valid text and stays in its line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The largest file taken as a pad: a million lines of sixty characters, and then some.
inline constexpr size_t kMaxPadFileBytes = size_t{64} << 20;

// The file name extension of pad files, with its dot.
inline constexpr char kPadFileExtension[] = ".lintrel";

// How a pad file writes what is not the pad's text.
struct KPadFileFormat {
    bool crlf = false;  // lines end with CR LF
    bool bom = false;   // the text starts with a UTF-8 byte order mark
};

// Which file was read or written, to tell when another program changed it: its device, inode,
// size and time of last change. A missing file has exists false.
struct KFileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const KFileStamp& o) const;
};
// The stamp of the file at path, links followed.
KFileStamp FileStampOf(const std::string& path);

enum class KPadFileStatus {
    Read,        // the lines hold the file's text
    Missing,     // no file there yet: an empty pad, which its first save makes
    NotText,     // not valid UTF-8 text
    TooLarge,    // larger than kMaxPadFileBytes
    NotAFile,    // a folder, device or other thing that is not a regular file
    Unreadable,  // the system refused: error holds the errno
};

struct KPadFileText {
    KPadFileStatus status = KPadFileStatus::Read;
    int error = 0;
    std::vector<std::string> lines{std::string()};  // at least one
    KPadFileFormat format;
    uint64_t hash = 0;  // PadTextHash of the bytes read (of nothing for a missing file)
    KFileStamp stamp;   // of the file read

    bool Usable() const {
        return status == KPadFileStatus::Read || status == KPadFileStatus::Missing;
    }
};

// Splits a file's bytes into the pad's lines and the file's format; status Read, NotText or
// TooLarge.
KPadFileText ParsePadFile(std::string_view bytes);
// Reads the file at path (links followed).
KPadFileText ReadPadFile(const std::string& path);
// The file's bytes for lines written in format: ParsePadFile's inverse.
std::string PadFileBytes(const std::vector<std::string>& lines, KPadFileFormat format);
// A hash of a pad file's bytes that stays the same from run to run (64-bit FNV-1a).
uint64_t PadTextHash(std::string_view bytes);
// What a user reads when the file at path could not be taken as a pad; empty for Read and
// Missing.
std::string PadFileProblem(const KPadFileText& text, const std::string& path);
