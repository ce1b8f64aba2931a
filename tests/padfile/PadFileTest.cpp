// Pad files as text: the split into lines and back, what is no pad file, and reading one.
#include "pad/file/PadFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace {

using Lines = std::vector<std::string>;

// Each row is split by ParsePadFile and joined again by PadFileBytes, which must give the very
// bytes that went in. The lines number one more than the line breaks: "1+2\n3\n" gives "1+2", "3"
// and an empty last line, and that empty line alone tells it from a file with no final break.
TEST(PadFile, TextComesBackByteForByte) {
    const std::string longLine(200000, '7');
    struct Row {
        const char* what;
        std::string bytes;
        Lines lines;
        // crlf holds for the whole file, so it is set only where every line feed follows a CR. In
        // "a\r\nb\nc" one does not, so the CR stays as text in "a\r" and joining with plain LF
        // still restores the file.
        bool crlf, bom;
    } rows[] = {
        {"empty file", "", {""}, false, false},
        {"no final line break", "1+2\n3", {"1+2", "3"}, false, false},
        {"final line break", "1+2\n3\n", {"1+2", "3", ""}, false, false},
        {"CR LF", "1+2\r\n3\r\n", {"1+2", "3", ""}, true, false},
        {"CR LF, no final break", "a\r\nb", {"a", "b"}, true, false},
        {"mixed: CR stays in its line", "a\r\nb\nc", {"a\r", "b", "c"}, false, false},
        {"byte order mark", "\xEF\xBB\xBFx = 1\n", {"x = 1", ""}, false, true},
        {"NUL byte", std::string("1 +\0 2\n3", 8), {std::string("1 +\0 2", 6), "3"}, false, false},
        {"long line", longLine + "\n", {longLine, ""}, false, false},
        {"UTF-8",
         "\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n",
         {"\xE2\x82\xAC 5 \xF0\x9F\x98\x80", ""},
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const KPadFileText text = ParsePadFile(row.bytes);
        ASSERT_EQ(text.status, KPadFileStatus::Read);
        EXPECT_EQ(text.lines, row.lines);
        EXPECT_EQ(text.format.crlf, row.crlf);
        EXPECT_EQ(text.format.bom, row.bom);
        EXPECT_EQ(PadFileBytes(text.lines, text.format), row.bytes);
        // The hash is that of the raw bytes, byte order mark and line breaks included, not of the
        // split lines.
        EXPECT_EQ(text.hash, PadTextHash(row.bytes));
    }
}

TEST(PadFile, WhatIsNotTextIsNoPad) {
    struct Row {
        const char* what;
        // The bad sequences sit at the start, after a good line and at the very end, where
        // "\xE2\x82" is two bytes of a three-byte character. The PNG row gives its length, as a
        // plain literal would end at the first NUL.
        std::string bytes;
    } rows[] = {
        {"a byte no UTF-8 has", "1+2\n\xFF\n"},
        {"a stray continuation byte", "\x80"},
        {"an overlong form", "\xC0\x80"},
        {"a surrogate", "\xED\xA0\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"cut short at the end", "x = \xE2\x82"},
        {"a PNG's start", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const KPadFileText text = ParsePadFile(row.bytes);
        EXPECT_EQ(text.status, KPadFileStatus::NotText);
        EXPECT_FALSE(text.Usable());
        EXPECT_NE(PadFileProblem(text, "f.lintrel").find("not UTF-8 text"), std::string::npos);
    }
}

TEST(PadFile, ReadingTellsWhatIsThere) {
    TempFolder folder;
    WriteFile(folder / "pad.lintrel", "2*3\n6\n");
    const KPadFileText read = ReadPadFile(folder / "pad.lintrel");
    EXPECT_EQ(read.status, KPadFileStatus::Read);
    EXPECT_EQ(read.lines, (Lines{"2*3", "6", ""}));
    EXPECT_TRUE(read.stamp.exists);
    EXPECT_EQ(read.stamp, FileStampOf(folder / "pad.lintrel"));

    // A path with no file is usable and reads like an empty file, as one empty line; only the
    // status and the stamp tell the two apart.
    const KPadFileText missing = ReadPadFile(folder / "new.lintrel");
    EXPECT_EQ(missing.status, KPadFileStatus::Missing);
    EXPECT_TRUE(missing.Usable());
    EXPECT_EQ(missing.lines, Lines{""});
    EXPECT_FALSE(missing.stamp.exists);

    EXPECT_EQ(ReadPadFile(folder.path).status, KPadFileStatus::NotAFile);

    // Past the bound, told without reading it (the file is sparse).
    const std::string big = folder / "big.lintrel";
    const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Growing the file by ftruncate writes no data, so a file one byte past the bound costs next
    // to no disk space.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxPadFileBytes) + 1), 0);
    close(fd);
    const KPadFileText large = ReadPadFile(big);
    EXPECT_EQ(large.status, KPadFileStatus::TooLarge);
    EXPECT_NE(PadFileProblem(large, big).find("larger than 64 MiB"), std::string::npos);
}

TEST(PadFile, StampsTellAnotherWrite) {
    TempFolder folder;
    const std::string path = folder / "pad.lintrel";
    WriteFile(path, "1\n");
    const KFileStamp first = FileStampOf(path);
    EXPECT_EQ(first, FileStampOf(path));
    WriteFile(path, "12\n");  // another size
    EXPECT_FALSE(first == FileStampOf(path));
    EXPECT_FALSE(FileStampOf(folder / "none").exists);
    // A missing file's stamp equals a default one, so two looks at a path that stays absent show
    // no change.
    EXPECT_EQ(FileStampOf(folder / "none"), KFileStamp{});
}

}  // namespace
