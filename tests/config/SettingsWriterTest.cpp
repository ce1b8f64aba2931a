// The settings writer's thread: jobs written in the order given, a waiting job replaced by a
// newer one for its location, every outcome reported in order, and the files whole at the end.
#include "config/KSettingsWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/ReplaceFile.h"
#include "tests/support/Scoped.h"
#include "tests/support/TempFolder.h"

namespace {

// A gate the writer's first sync waits at, so that jobs queue up behind it; and the renames it
// made, in order.
struct KGate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
    std::vector<std::string> renamedTo;
};
KGate gate;

int GatedSync(FILE* f) {
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.waiting = true;
    gate.changed.notify_all();
    gate.changed.wait(hold, [] { return gate.open; });
    return SystemFileWriteOps().sync(f);
}

int RecordedRename(const char* from, const char* to) {
    {
        const std::lock_guard<std::mutex> hold(gate.lock);
        gate.renamedTo.push_back(std::filesystem::path(to).filename().string());
    }
    return SystemFileWriteOps().rename(from, to);
}

TEST(SettingsWriter, OrderCoalescingAndOutcomes) {
    TempFolder folder;
    const std::string a = folder / "a.cfg", b = folder / "b.cfg", c = folder / "c/c.cfg";
    const KFileWriteOps& real = SystemFileWriteOps();
    const KFileWriteOps gated{real.create, real.write, real.flush, GatedSync, RecordedRename};
    ScopedWriteOps ops(gated);
    {
        KSettingsWriter writer;
        writer.Submit(a, "a1");
        {
            // The first job is in hand, held at its sync: the next ones wait.
            std::unique_lock<std::mutex> hold(gate.lock);
            gate.changed.wait(hold, [] { return gate.waiting; });
        }
        writer.Submit(b, "b1");
        writer.Submit(a, "a2");
        writer.Submit(a, "a3");  // replaces a2, which still waits
        WriteFile(folder / "c", "a file where c's folder should be");
        writer.Submit(c, "c1");
        {
            const std::lock_guard<std::mutex> hold(gate.lock);
            gate.open = true;
        }
        gate.changed.notify_all();
        writer.Wait();

        const std::vector<KSaveOutcome> outcomes = writer.TakeOutcomes();
        ASSERT_EQ(outcomes.size(), 4u);
        EXPECT_EQ(outcomes[0].location, a);
        EXPECT_EQ(outcomes[1].location, b);
        EXPECT_EQ(outcomes[2].location, a);
        EXPECT_EQ(outcomes[3].location, c);
        EXPECT_TRUE(outcomes[0].Ok() && outcomes[1].Ok() && outcomes[2].Ok());
        EXPECT_EQ(outcomes[3].error, ENOTDIR);
        EXPECT_TRUE(writer.TakeOutcomes().empty()) << "taken once";
        writer.Submit(b, "b2");  // finished by the destruction
    }
    EXPECT_EQ(gate.renamedTo, (std::vector<std::string>{"a.cfg", "b.cfg", "a.cfg", "b.cfg"}));
    EXPECT_EQ(ReadFile(a), "a3");
    EXPECT_EQ(ReadFile(b), "b2");
    EXPECT_EQ(folder.Listing(), "a.cfg b.cfg c") << "no temporary file left";
}

}  // namespace
