// The language reference: every example gives the result shown (an error as an error), every
// registered name has an entry, and the plain text keeps the layout that the manual page is
// made from.
#include "pad/help/Reference.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "pad/KMemoryTextBox.h"
#include "pad/KPad.h"
#include "pad/PadFunctions.h"
#include "vm/KInterpreter.h"

namespace {

TEST(Reference, EveryExampleGivesTheResultShown) {
    for (bool usual : {false, true}) {
        for (const KReferenceEntry& e : ReferenceEntries(usual)) {
            if (e.example.empty()) continue;
            const KExampleOutcome run = RunExample(e.example, usual);
            EXPECT_EQ(run.written, e.result)
                << e.section << " " << e.title << (usual ? " (usual precedence)" : "");
            EXPECT_EQ(e.resultIsError, run.error) << e.title;
            // The window shows a message in the style of an error line.
            if (e.name == "&") {
                EXPECT_TRUE(e.resultIsError);
            }
            if (e.name == "+") {
                EXPECT_FALSE(e.resultIsError);
            }
        }
    }
}

// Every name the pad registers, and every operator, can be looked up.
TEST(Reference, EveryNameHasAnEntry) {
    KInterpreter in;
    in.RegisterBuiltins();
    RegisterPadFunctions(in);
    for (bool usual : {false, true}) {
        std::set<std::string> titles;
        for (const KReferenceEntry& e : ReferenceEntries(usual))
            EXPECT_TRUE(titles.insert(e.title).second) << e.title;
        std::set<std::string> plain;
        for (const KReferenceEntry& e : ReferenceEntries(usual))
            plain.insert(e.name);
        for (const KFunction& f : in.functions)
            EXPECT_TRUE(plain.count(f.name.CStr())) << f.name.CStr();
        for (const KBinaryOperator& op : kBinaryOperators)
            EXPECT_TRUE(plain.count(op.op)) << op.op;
        for (const KPrefixOperator& op : kPrefixOperators)
            EXPECT_TRUE(plain.count(op.op)) << op.op;
        for (const char* rule : {"strings", "#", "comments", "commas", "precedence", "numbers"})
            EXPECT_TRUE(plain.count(rule)) << rule;
    }
}

// Headings in capitals on lines of their own, entries as a title line and lines indented by
// four blanks, a blank line after each; no tabs, no line past column 78.
TEST(Reference, PlainTextLayout) {
    for (bool usual : {false, true}) {
        const std::string text = ReferenceText(usual);
        std::istringstream lines(text);
        std::string line, previous = "";
        int headings = 0, titles = 0;
        while (std::getline(lines, line)) {
            EXPECT_LE(line.size(), 78u) << line;
            EXPECT_EQ(line.find('\t'), std::string::npos) << line;
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
            if (line.empty() || line[0] == ' ') {
                if (!line.empty()) {
                    EXPECT_EQ(line.compare(0, 4, "    "), 0) << line;
                }
            } else if (previous.empty()) {
                bool capitals = true;
                for (char c : line)
                    capitals = capitals && !(c >= 'a' && c <= 'z');
                if (capitals)
                    ++headings;
                else
                    ++titles;
            }
            previous = line;
        }
        EXPECT_EQ(titles, static_cast<int>(ReferenceEntries(usual).size()));
        EXPECT_GE(headings, 8);
        EXPECT_EQ(text.find("(USUAL PRECEDENCE)") != std::string::npos, usual);
        EXPECT_EQ(text.find("Usual precedence is on: operators group as in C") != std::string::npos,
                  usual);
    }
    EXPECT_NE(ReferenceText(false).find("find(text, part)\n    Where part first occurs"),
              std::string::npos);
    EXPECT_NE(ReferenceText(false).find("    8/2*2  =>  2\n"), std::string::npos);
    EXPECT_NE(ReferenceText(true).find("    8/2*2  =>  8\n"), std::string::npos);
}

// The window's filter: every word must occur somewhere in the entry.
TEST(Reference, FilterFindsEntriesByAnyWord) {
    auto titles = [](const std::string& filter) {
        std::string found;
        for (const KReferenceEntry& e : ReferenceEntries(false))
            if (ReferenceMatches(e, filter)) found += (found.empty() ? "" : " | ") + e.title;
        return found;
    };
    EXPECT_EQ(titles("hex2int"), "hex2int(text)");
    EXPECT_EQ(titles("HEXADECIMAL text"), "int2hex(x) | hex2int(text)");
    EXPECT_EQ(titles("arc sine"), "asin(x) | acos(x)");  // words match inside words
    EXPECT_EQ(titles("arc tangent"), "atan(x)");
    EXPECT_EQ(titles("  logarithm   base "), "log10(x) | e");
    EXPECT_EQ(titles("no such words"), "");
    size_t all = 0;
    for (const KReferenceEntry& e : ReferenceEntries(false))
        all += ReferenceMatches(e, "") ? 1 : 0;
    EXPECT_EQ(all, ReferenceEntries(false).size());
}

}  // namespace
