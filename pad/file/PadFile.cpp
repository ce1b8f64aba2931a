/*
 * Turns a pad file's bytes into lines and a format, and back into the same bytes. ReadPadFile
 * opens and checks the file, reads it whole and hands the bytes to ParsePadFile, which checks them
 * and splits them; PadFileBytes joins the lines again. Failures come back as a status in
 * KPadFileText, which PadFileProblem words for the user. The stamp and the hash let callers tell
 * whether a file or its text has changed.
 */
#include "pad/file/PadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Whether bytes are valid UTF-8: no stray continuation byte, no overlong form, no surrogate,
// nothing past U+10FFFF.
bool ValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        // The lead byte gives the count n of bytes that follow. C0 and C1 match no branch, as they
        // could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            // The narrowed ranges of the second byte do the finer checks: ED A0 80, the surrogate
            // U+D800, fails because A0 is above 9F, and F4 90 would pass U+10FFFF.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Must come before p[1] is read. A three-byte form with two bytes left has 2 <= 2 and is
        // refused as cut short.
        if (end - p <= n) return false;
        if (p[1] < low || p[1] > high) return false;
        for (int k = 2; k <= n; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += n + 1;
    }
    return true;
}

KFileStamp StampOf(const struct stat& st) {
    KFileStamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    return s;
}

}  // namespace

bool KFileStamp::operator==(const KFileStamp& o) const {
    // Two missing files are equal whatever their other fields hold.
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

KFileStamp FileStampOf(const std::string& path) {
    struct stat st;
    // Any failure of stat, not only a missing file, gives the stamp with exists false.
    if (stat(path.c_str(), &st) != 0) return {};
    return StampOf(st);
}

uint64_t PadTextHash(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // give another hash. Hashes are kept in the settings between runs, so a change here would
        // make stored marks no longer match their texts.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

KPadFileText ParsePadFile(std::string_view bytes) {
    KPadFileText text;
    // Hashed before the byte order mark is taken off, so the hash is that of the whole file, and
    // it is set for refused texts too.
    text.hash = PadTextHash(bytes);
    if (bytes.size() > kMaxPadFileBytes) {
        text.status = KPadFileStatus::TooLarge;
        return text;
    }
    if (!ValidUtf8(bytes)) {
        text.status = KPadFileStatus::NotText;
        return text;
    }
    if (bytes.substr(0, kBom.size()) == kBom) {
        text.format.bom = true;
        bytes.remove_prefix(kBom.size());
    }
    // CR LF only when every line break is one; otherwise a CR stays part of its line.
    size_t breaks = 0, crlfs = 0;
    for (size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
        ++breaks;
        // For "a\r\nb\n" there are 2 breaks but 1 CR LF, so the format is LF and the first line
        // stays "a\r"; written back with LF it gives the same bytes.
        if (at > 0 && bytes[at - 1] == '\r') ++crlfs;
    }
    text.format.crlf = breaks > 0 && crlfs == breaks;
    text.lines.clear();
    text.lines.reserve(breaks + 1);
    // What follows the last break is a line as well, even when empty: "a\n" gives "a" and "", and
    // empty input gives one empty line. That is how a final line break survives the round trip.
    for (;;) {
        const size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        // The last piece has no break after it, so a CR at its end belongs to the text and stays.
        if (text.format.crlf && lf != std::string_view::npos) line.remove_suffix(1);
        text.lines.emplace_back(line);
        if (lf == std::string_view::npos) break;
        bytes.remove_prefix(lf + 1);
    }
    return text;
}

KPadFileText ReadPadFile(const std::string& path) {
    KPadFileText text;
    auto fail = [&text](KPadFileStatus status, int error = 0) {
        text.status = status;
        text.error = error;
        return text;
    };
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; both kinds are turned away after fstat.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            // The hash of no bytes equals that of an empty pad, so an untouched pad of a missing
            // file does not count as unsaved.
            text.hash = PadTextHash({});
            return fail(KPadFileStatus::Missing);
        }
        return fail(KPadFileStatus::Unreadable, errno);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(fd);
        return fail(KPadFileStatus::Unreadable, error);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return fail(KPadFileStatus::NotAFile);
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxPadFileBytes) {
        close(fd);
        return fail(KPadFileStatus::TooLarge);
    }
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    for (;;) {
        // A full buffer must grow before the next read, since a read of zero bytes returns 0 and
        // would look like the end. A 10-byte file is read, the buffer grows to 4106, and the next
        // read returns 0. Past the limit the loop stops, and ParsePadFile reports TooLarge.
        if (have == bytes.size()) {  // the file may have grown since fstat
            if (bytes.size() > kMaxPadFileBytes) break;
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            return fail(KPadFileStatus::Unreadable, error);
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    close(fd);
    bytes.resize(have);
    text = ParsePadFile(bytes);
    // Set after parsing, which replaces the whole of text. The stamp dates from before the
    // reading, so a write made meanwhile shows as a difference at the next comparison.
    text.stamp = StampOf(st);
    return text;
}

std::string PadFileBytes(const std::vector<std::string>& lines, KPadFileFormat format) {
    size_t size = format.bom ? kBom.size() : 0;
    // Two bytes a line is the most a break can take, so the reserved size is never too small.
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    if (format.bom) bytes += kBom;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between lines and not after the last: "a" and "" with CR LF give "a\r\n",
        // while "a" alone gives "a".
        if (i > 0) bytes += format.crlf ? "\r\n" : "\n";
        bytes += lines[i];
    }
    return bytes;
}

std::string PadFileProblem(const KPadFileText& text, const std::string& path) {
    switch (text.status) {
        case KPadFileStatus::Read:
        case KPadFileStatus::Missing:
            return {};
        case KPadFileStatus::NotText:
            return path + " is not a pad: it is not UTF-8 text.";
        case KPadFileStatus::TooLarge:
            // The shift turns bytes into MiB: 64 << 20 is shown as 64.
            return path + " is not a pad: it is larger than " +
                   std::to_string(kMaxPadFileBytes >> 20) + " MiB.";
        case KPadFileStatus::NotAFile:
            return path + " is not a pad: it is not a file.";
        case KPadFileStatus::Unreadable:
            return path + " could not be read: " + std::strerror(text.error) + ".";
    }
    return {};
}
