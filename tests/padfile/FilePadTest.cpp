// A pad file with its box: marks worked out or kept, saves that never write over another
// program's text, and what a failed save leaves.
#include "pad/file/KFilePad.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "config/KConfig.h"
#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "pad/file/FileMarks.h"
#include "support/Paths.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"
#include "vm/KInterpreter.h"

namespace {

using Lines = std::vector<std::string>;

// Opens, edits and saves pad files in a temporary folder, then compares the bytes on disk, the
// box's text and the marks of its lines. A typical test writes a file, lets KFilePad::Open fill
// the box and mark its lines, types through the pad, saves, and opens the file again. Marks can
// come back by two ways, from the settings passed to Open and Save or from evaluating the text,
// and passing nullptr or an empty KConfig leaves the second way alone. Box, interpreter, pad and
// settings last for one test, so rows within a test share them. The MatchLines test needs none of
// this and checks the line matching by itself.
class FilePad : public ::testing::Test {
protected:
    FilePad() : pad(box, interpreter) {
        interpreter.RegisterBuiltins();
        RegisterPadFunctions(interpreter);
    }

    // The box's lines, each marked "R:" for a result, "E:" an error, "N:" a note.
    Lines Marked() {
        // Indexed by the value of KLineKind, with no prefix for input, so a typed 4 reads "4" and
        // a result "R:4". The assertion below pins both ends of the enum: a kind put in between
        // would move Note away from 3 and stop the build.
        static const char* const kPrefix[] = {"", "R:", "E:", "N:"};
        static_assert(static_cast<int>(KLineKind::Input) == 0 &&
                      static_cast<int>(KLineKind::Note) == 3);
        Lines lines;
        for (int i = 0; i < box.LineCount(); ++i)
            lines.push_back(kPrefix[static_cast<int>(box.GetLineKind(i))] + ReadWholeLine(box, i));
        return lines;
    }

    // Types line at the end of the text and presses Enter (or Ctrl+Enter for a note).
    void Type(const std::string& line, bool note = false) {
        // The text goes after whatever the last line holds, so callers that want a line of its own
        // need the text to be empty or to end in a line break. Enter leaves such a break behind
        // its result.
        int end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        box.ReplaceSelection(line.c_str());
        // Read again, since the inserted text moved the end; the caret must stand on the new line
        // when the key is pressed.
        end = static_cast<int>(box.text.size());
        box.SetSelection(end, end);
        if (note) {
            pad.OnLineBreak();
        } else {
            pad.OnEnter();
        }
    }

    TempFolder folder;
    KMemoryTextBox box;
    KInterpreter interpreter;
    KPad pad;
    KConfig config;  // in memory
};

TEST_F(FilePad, MarksOfATextWrittenElsewhereAreWorkedOut) {
    // A line counts as a result when it equals what the line above it gives now: 6 under 2*3 does,
    // 7 does not. Text that ends in a line break has an empty last line in the box, hence the
    // final "" in these rows; the one without a break ends at its 8.
    struct Row {
        const char* what;
        std::string bytes;
        Lines marked;
    } rows[] = {
        {"results under their lines", "2*3\n6\n7+1\n8\n", {"2*3", "R:6", "7+1", "R:8", ""}},
        {"a result that is out of date is input", "2*3\n7\n", {"2*3", "7", ""}},
        {"a message that is not the line's is input",
         "y\nUnknown variable\n",
         {"y", "Unknown variable", ""}},
        {"sums over the block above",
         "1\n1\n2\n2\nsum()\n3\n",
         {"1", "R:1", "2", "R:2", "sum()", "R:3", ""}},
        {"variables carry down", "x = 4\nx*2\n8", {"x = 4", "x*2", "R:8"}},
        {"CR LF", "2+2\r\n4\r\n", {"2+2", "R:4", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = folder / "pad.lintrel";
        WriteFile(path, row.bytes);
        KFilePad file(path);
        ASSERT_EQ(file.Open(box, pad, &config).status, KPadFileStatus::Read);
        EXPECT_EQ(Marked(), row.marked);
        // Working out marks changes no text, so a file just opened has nothing to save.
        EXPECT_FALSE(file.Unsaved(box));
    }
    // An error line as Enter writes it is marked too.
    WriteFile(folder / "e.lintrel", "");
    // Opening the empty file also clears the last row's text from the shared box before the typing
    // starts.
    KFilePad made(folder / "e.lintrel");
    made.Open(box, pad, nullptr);
    Type("nothing");
    const Lines typed = Marked();
    // The typed line, its message and the empty line after it; the check also guards the index
    // below.
    ASSERT_EQ(typed.size(), 3u);
    ASSERT_EQ(typed[1].substr(0, 2), "E:");
    ASSERT_TRUE(made.Save(box, nullptr).Ok());
    // No settings were given to the save or to this open, so the error mark can come from the text
    // alone.
    KFilePad again(folder / "e.lintrel");
    again.Open(box, pad, nullptr);
    EXPECT_EQ(Marked(), typed);
}

TEST_F(FilePad, MarksThePadSavedComeBackWithItsText) {
    const std::string path = folder / "budget.lintrel";
    KFilePad file(path);
    // A path with no file yet is no failure: the box can be used and the first save creates the
    // file.
    EXPECT_EQ(file.Open(box, pad, &config).status, KPadFileStatus::Missing);
    Type("Rent and power", true);  // a note
    Type("2+2");
    Type("4");  // typed, though it reads as the result above it
    Type("2024", true);
    const Lines marked = Marked();
    // The second "4" is what the text cannot tell: it was typed, yet it follows a result of the
    // same value. The stored marks have to keep it as input, with its own result below.
    ASSERT_EQ(marked, (Lines{"N:Rent and power", "2+2", "R:4", "4", "R:4", "N:2024", ""}));
    ASSERT_TRUE(file.Save(box, &config).Ok());
    EXPECT_EQ(ReadFile(path), "Rent and power\n2+2\n4\n4\n4\n2024\n");
    // The file was both opened and saved with these settings, yet it is listed once, under its
    // real path.
    EXPECT_EQ(RecentPadFiles(config), Lines{file.RealPath()});

    // A second box starts without marks, so whatever it shows came from the file and the settings,
    // not from the first box.
    KMemoryTextBox other;
    KPad otherPad(other, interpreter);
    KFilePad reopened(path);
    reopened.Open(other, otherPad, &config);
    for (int i = 0; i < box.LineCount(); ++i)
        EXPECT_EQ(other.GetLineKind(i), box.GetLineKind(i)) << i;

    // Edited elsewhere: the lines it still has keep their marks, a new one is worked out.
    WriteFile(path, "Rent and power\n2+2\n4\n4\n4\n2024\n3*3\n9\n");
    KFilePad edited(path);
    edited.Open(other, otherPad, &config);
    EXPECT_EQ(other.GetLineKind(0), KLineKind::Note);
    EXPECT_EQ(other.GetLineKind(2), KLineKind::Result);
    EXPECT_EQ(other.GetLineKind(3), KLineKind::Input);
    EXPECT_EQ(other.GetLineKind(4), KLineKind::Result);
    EXPECT_EQ(other.GetLineKind(5), KLineKind::Note);
    EXPECT_EQ(other.GetLineKind(7), KLineKind::Result);
}

// Absurd or damaged keys in the settings never touch the text: what cannot be read is skipped,
// and the marks are worked out from the text instead.
TEST_F(FilePad, DamagedStoredMarksAreSkipped) {
    const std::string path = folder / "damaged.lintrel";
    WriteFile(path, "2*3\n6\n");
    KFilePad file(path);
    file.Open(box, pad, &config);
    ASSERT_TRUE(file.Save(box, &config).Ok());
    // The settings node of this file: the hash of its real path as 16 hex digits with leading
    // zeros, plus one char for the closing NUL. It must be the node that StoreFileMarks uses, or
    // the damage below would land in a key that is not read and the rows would prove nothing.
    const std::string node = "Pads/P" + [&] {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(PadTextHash(file.RealPath())));
        return std::string(hex);
    }();
    struct Row {
        const char* what;
        const char* key;
        const char* value;
    } rows[] = {
        {"caret past the end", "Caret", "999999999"},
        {"caret below 0", "Caret", "-7"},
        {"lines that are no numbers or name no line", "ResultLines", "x 99999 -1 1"},
        {"fingerprints that are no hex", "Lines", "zzzzzzzz"},
        {"a hash that is not this text's", "Text", "not a hash"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from new settings with good marks and then overwrites one key, so the
        // damage of one row cannot hide that of another.
        KConfig damaged;
        StoreFileMarks(damaged, file.RealPath(), PadTextHash(ReadFile(path)), box,
                       {"2*3", "6", ""});
        damaged.SetString(KString((node + "/" + row.key).c_str()), KString(row.value),
                          KConfig::kUserLayer);
        KMemoryTextBox other;
        KPad otherPad(other, interpreter);
        KFilePad reopened(path);
        ASSERT_EQ(reopened.Open(other, otherPad, &damaged).status, KPadFileStatus::Read);
        EXPECT_EQ(other.text, "2*3\r\n6\r\n");
        EXPECT_EQ(other.GetLineKind(1), KLineKind::Result);
        EXPECT_EQ(other.GetLineKind(0), KLineKind::Input);
        int start = 0, end = 0;
        other.GetSelection(start, end);
        // The caret has to land inside the text, which is 8 characters long here with its two CR
        // LF pairs, even when the stored value is 999999999 or -7.
        EXPECT_GE(end, 0);
        EXPECT_LE(end, static_cast<int>(other.text.size()));
    }
}

// Marks left for later are worked out before a save stores them as the text's marks.
TEST_F(FilePad, MarksLeftForLaterAreNeverStoredUnknown) {
    const std::string path = folder / "later.lintrel";
    WriteFile(path, "2*3\n6\n");
    KFilePad file(path);
    // The last argument puts off working out the marks, so the 6 still shows as input until the
    // save.
    file.Open(box, pad, &config, true);
    EXPECT_EQ(Marked(), (Lines{"2*3", "6", ""}));  // not yet
    Type("1+1");
    ASSERT_TRUE(file.Save(box, &config).Ok());
    KMemoryTextBox other;
    KPad otherPad(other, interpreter);
    KFilePad reopened(path);
    // Opened with the marks put off once more: a Result seen before WorkOutMarks runs must have
    // been read from the settings.
    reopened.Open(other, otherPad, &config, true);  // the settings have them all
    EXPECT_EQ(other.GetLineKind(1), KLineKind::Result);
    EXPECT_EQ(other.GetLineKind(3), KLineKind::Result);
    reopened.WorkOutMarks();  // nothing left to do
    EXPECT_EQ(other.GetLineKind(1), KLineKind::Result);
}

// A number changed in another editor: the results under the lines it changed are out of date,
// yet still results, and Recalculate brings them and the total up to date.
TEST_F(FilePad, ANumberEditedElsewhereIsRecalculated) {
    const std::string path = folder / "budget.lintrel";
    KFilePad file(path);
    file.Open(box, pad, &config);
    // The assignments write no result, so they have no line below them; sum() adds the results 950
    // and 61.5 to 1011.5.
    for (const char* line : {"rent = 950", "power = 61.5", "rent", "power", "sum()"})
        Type(line);
    ASSERT_TRUE(file.Save(box, &config).Ok());
    const std::string saved = ReadFile(path);
    ASSERT_EQ(saved, "rent = 950\npower = 61.5\nrent\n950\npower\n61.5\nsum()\n1011.5\n");
    std::string edited = saved;
    // find gives the first 61.5, the one in the assignment. The results 61.5 and 1011.5 stay in
    // the file and are now out of date.
    edited.replace(edited.find("61.5"), 4, "70");  // as sed -i 's/61.5/70/' does
    WriteFile(path, edited);

    KFilePad reopened(path);
    reopened.Open(box, pad, &config);
    pad.Recalculate();
    // Compared through BytesOf because Recalculate changes the box and nothing has been saved yet.
    // The total is now 950 + 70.
    EXPECT_EQ(reopened.BytesOf(box), "rent = 950\npower = 70\nrent\n950\npower\n70\nsum()\n1020\n");

    // Without the marks the pad saved, an out-of-date result is typed text, which is kept.
    KConfig none;
    WriteFile(path, edited);
    KFilePad stranger(path);
    stranger.Open(box, pad, &none);
    pad.Recalculate();
    // The old 61.5 counts as a typed line here: power gets a new result 70 above it, and 61.5 gets
    // its own result below.
    EXPECT_NE(stranger.BytesOf(box).find("power\n70\n61.5\n61.5\n"), std::string::npos);
}

// A save reads again only the lines edited since the last one: after every kind of edit the
// file holds the box's whole text.
TEST_F(FilePad, EverySaveHoldsTheWholeText) {
    const std::string path = folder / "edits.lintrel";
    std::string start;
    for (int i = 0; i < 50; ++i)
        start += std::to_string(i) + "+1\n";
    WriteFile(path, start);
    KFilePad file(path);
    file.Open(box, pad, nullptr);
    auto lineStart = [this](int line) {
        int at = 0;
        for (int i = 0; i < line; ++i)
            at += static_cast<int>(ReadWholeLine(box, i).size()) + 2;
        return at;
    };
    // The edits build on each other in one box, with a save after each, so an error in what one
    // save remembers can show in a later one. They cover a changed length, fewer lines, more
    // lines, a last line without a break, a result put in by Enter, and a whole new text.
    struct Row {
        const char* what;
        std::function<void()> edit;
    } rows[] = {
        {"a line changed in the middle",
         [&] {
             box.SetSelection(lineStart(20), lineStart(20) + 2);
             box.ReplaceSelection("x");
         }},
        {"lines removed near the top",
         [&] {
             box.SetSelection(lineStart(1), lineStart(4));
             box.ReplaceSelection("");
         }},
        {"lines put in at the top",
         [&] {
             box.SetSelection(0, 0);
             box.ReplaceSelection("a\r\nb\r\n");
         }},
        {"the last line changed",
         [&] {
             const int end = static_cast<int>(box.text.size());
             box.SetSelection(end, end);
             box.ReplaceSelection("tail");
         }},
        {"Enter in the middle",
         [&] {
             box.SetSelection(lineStart(30) - 2, lineStart(30) - 2);
             pad.OnEnter();
         }},
        {"everything replaced", [&] { box.SetText("1\r\n2"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.edit();
        ASSERT_TRUE(file.Save(box, nullptr).Ok());
        std::string whole = box.text;
        // The box holds CR LF while this file was read with plain LF, so the expected bytes are
        // the box's text with the breaks shortened.
        for (size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at))
            whole.replace(at, 2, "\n");
        EXPECT_EQ(ReadFile(path), whole);
        EXPECT_FALSE(file.Unsaved(box));
    }
}

TEST(MatchLines, TheLinesBothHaveAreMatched) {
    using Prints = std::vector<uint32_t>;
    struct Row {
        const char* what;
        Prints before, now;
        std::vector<int> match;
    } rows[] = {
        {"the same", {1, 2, 3}, {1, 2, 3}, {0, 1, 2}},
        {"a line changed", {1, 2, 3}, {1, 9, 3}, {0, -1, 2}},
        {"a line added", {1, 2, 3}, {1, 2, 9, 3}, {0, 1, -1, 2}},
        {"a line removed", {1, 2, 3}, {1, 3}, {0, 2}},
        {"lines taken from the middle", {1, 2, 3, 4, 5}, {1, 4, 5}, {0, 3, 4}},
        {"lines put in the middle", {1, 5}, {1, 2, 3, 5}, {0, -1, -1, 1}},
        {"all new", {1, 2}, {7, 8, 9}, {-1, -1, -1}},
        {"none before", {}, {1}, {-1}},
        {"repeated lines", {4, 4, 4}, {4, 5, 4}, {0, -1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(MatchLines(row.before, row.now), row.match);
    }
}

TEST_F(FilePad, AFileChangedOnDiskIsNeverWrittenOverSilently) {
    const std::string path = folder / "pad.lintrel";
    WriteFile(path, "1+1\n2\n");
    KFilePad file(path);
    file.Open(box, pad, &config);
    Type("3*3");
    EXPECT_TRUE(file.Unsaved(box));

    // Touched, or written with the same bytes: the same text, saved over as usual.
    WriteFile(path, "1+1\n2\n");
    EXPECT_FALSE(file.ChangedOnDisk());

    WriteFile(path, "1+1\n2\nfrom the editor\n");
    EXPECT_TRUE(file.ChangedOnDisk());
    // Without the third argument a save stops at a file that has changed, leaves its bytes alone
    // and reports kChangedOnDisk instead of an errno value.
    const KSaveOutcome refused = file.Save(box, &config);
    EXPECT_EQ(refused.error, kChangedOnDisk);
    EXPECT_EQ(ReadFile(path), "1+1\n2\nfrom the editor\n");
    EXPECT_NE(PadSaveErrorText(refused.error).find("another program"), std::string::npos);

    // The third argument says to write over the other text. After that the file on disk is the new
    // base for ChangedOnDisk and Unsaved.
    ASSERT_TRUE(file.Save(box, &config, true).Ok());
    EXPECT_EQ(ReadFile(path), "1+1\n2\n3*3\n9\n");
    EXPECT_FALSE(file.ChangedOnDisk());
    EXPECT_FALSE(file.Unsaved(box));

    // Removed under the pad: its next save makes it again.
    ASSERT_EQ(unlink(path.c_str()), 0);
    // A missing file counts as changed too, so this save also passes true.
    EXPECT_TRUE(file.ChangedOnDisk());
    EXPECT_TRUE(file.Save(box, &config, true).Ok());
    EXPECT_EQ(ReadFile(path), "1+1\n2\n3*3\n9\n");
}

TEST_F(FilePad, SavesKeepTheFileAndItsForm) {
    // The NUL row gives its length, as a plain literal would end at the NUL. The byte order mark
    // is a literal apart from the 5, since a hex escape would take that digit as its own.
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"CR LF", "1+2\r\n3\r\n"},
        {"a NUL byte", std::string("a\0b\n", 4)},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "5\n"},
        {"a long line", std::string(100000, '1') + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = folder / "form.lintrel";
        WriteFile(path, row.bytes);
        // A mode set on purpose, so that a save which made the file anew with default rights would
        // show below.
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        KFilePad file(path);
        file.Open(box, pad, &config);
        Type("7");
        ASSERT_TRUE(file.Save(box, &config).Ok());
        // Typed lines take the line break the file already uses; the 7 appears twice, as the line
        // and as its result.
        const char* const lineBreak = row.bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        EXPECT_EQ(ReadFile(path), row.bytes + "7" + lineBreak + "7" + lineBreak);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permissions.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    // A new file is made as the user's umask says.
    KFilePad made(folder / "new.lintrel");
    made.Open(box, pad, nullptr);
    Type("1");
    ASSERT_TRUE(made.Save(box, nullptr).Ok());
    struct stat st;
    ASSERT_EQ(stat((folder / "new.lintrel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, NewPadFileMode());
}

TEST_F(FilePad, AFailedSaveLeavesTheOldText) {
    const std::string path = folder / "pad.lintrel";
    WriteFile(path, "old\n");
    KFilePad file(path);
    file.Open(box, pad, &config);
    Type("1+1");
    // The real operations with rename alone replaced, so the save fails at that step and the other
    // steps run as usual.
    KFileWriteOps ops = SystemFileWriteOps();
    ops.rename = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    {
        // In force until the closing brace; the save further down needs the real rename back.
        ScopedWriteOps failing(ops);
        const KSaveOutcome outcome = file.Save(box, &config);
        EXPECT_EQ(outcome.error, EROFS);
        EXPECT_EQ(outcome.location, file.RealPath());
    }
    EXPECT_EQ(ReadFile(path), "old\n");
    // No other file may remain in the folder after the failure, and the edit must still count as
    // unsaved so that it can be tried again.
    EXPECT_EQ(folder.Listing(), "pad.lintrel");
    EXPECT_TRUE(file.Unsaved(box));
    EXPECT_TRUE(file.Save(box, &config).Ok());  // once the disk takes it
    EXPECT_EQ(ReadFile(path), "old\n1+1\n2\n");
}

TEST_F(FilePad, WhatIsNoPadLeavesTheBoxAlone) {
    const std::string path = folder / "picture.png";
    WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8));
    // Set before opening, so that a box cleared or filled by the refused file would show.
    box.SetText("kept");
    KFilePad file(path);
    EXPECT_EQ(file.Open(box, pad, &config).status, KPadFileStatus::NotText);
    EXPECT_EQ(box.text, "kept");
}

TEST_F(FilePad, ALinkLeadsToTheFileItNames) {
    const std::string path = folder / "real.lintrel";
    WriteFile(path, "1\n");
    ASSERT_EQ(symlink(path.c_str(), (folder / "link.lintrel").c_str()), 0);
    KFilePad file(folder / "link.lintrel");
    // The link is resolved when the pad is made, so saves go to the file behind it. A rename onto
    // the link's own path would replace the link with a plain file and leave the old text in
    // real.lintrel.
    EXPECT_EQ(file.RealPath(), RealFilePath(path.c_str()));
    file.Open(box, pad, nullptr);
    Type("2");
    ASSERT_TRUE(file.Save(box, nullptr).Ok());
    EXPECT_EQ(ReadFile(path), "1\n2\n2\n");
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(lstat((folder / "link.lintrel").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
