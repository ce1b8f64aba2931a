// Writing a layer while the program runs: in the background with its outcome reported as soon
// as it is known, refused while a change in steps is under way, and never over a file that was
// not wholly the store's own until that file has been kept aside.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "config/KConfig.h"
#include "support/Log.h"
#include "tests/support/TempFolder.h"

namespace {

class LayerSaveTest : public testing::Test {
protected:
    void SetUp() override { debugOutput = SetDebugOutput(nullptr); }
    void TearDown() override {
        config.reset();
        SetDebugOutput(debugOutput);
    }

    // A store whose user layer lives at file.
    void Open() {
        const KString locations[KConfig::kLayerCount] = {"", "", "", KString(file.c_str())};
        config = std::make_unique<KConfig>(locations);
    }
    KConfig& Store() { return *config; }

    TempFolder folder;
    std::string file = folder / "lintrel/Settings.cfg";
    std::unique_ptr<KConfig> config;
    KDebugOutput debugOutput = nullptr;
};

constexpr int kUser = KConfig::kUserLayer;

// Each background save's outcome is there to be taken once it is written, the watcher having
// been told; a failure names the location and the reason and leaves the layer to be saved
// again, and the next success is reported as the latest outcome.
TEST_F(LayerSaveTest, BackgroundOutcomesAreReported) {
    Open();
    std::atomic<int> told = 0;
    Store().SetBackgroundSaveWatcher([&told] { ++told; });
    EXPECT_FALSE(Store().TakeBackgroundSaves()) << "nothing saved yet";

    Store().SetString("Text/Line_0", "one", -1);
    Store().SaveLayerInBackground(kUser);
    EXPECT_TRUE(Store().WaitForBackgroundSaves().Ok());
    EXPECT_EQ(told, 1);
    std::optional<KSaveOutcome> outcome = Store().TakeBackgroundSaves();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Ok());
    EXPECT_NE(ReadFile(file).find("Line_0 = 'one'"), std::string::npos);

    // The file's place taken by a folder: the save fails, with the reason.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    Store().SetString("Text/Line_0", "two", -1);
    Store().SaveLayerInBackground(kUser);
    Store().WaitForBackgroundSaves();
    outcome = Store().TakeBackgroundSaves();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->error, EISDIR);
    EXPECT_EQ(outcome->location, file);
    EXPECT_TRUE(Store().layers[kUser].changed) << "to be saved again";
    EXPECT_FALSE(Store().TakeBackgroundSaves()) << "taken once";

    std::filesystem::remove(file);
    Store().SaveLayerInBackground(kUser);
    Store().WaitForBackgroundSaves();
    outcome = Store().TakeBackgroundSaves();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->Ok());
    EXPECT_NE(ReadFile(file).find("Line_0 = 'two'"), std::string::npos);
    EXPECT_EQ(told, 3);
    Store().SetBackgroundSaveWatcher({});
}

// While a change in steps is under way, no save writes the layer, not even the store's
// destruction; once it has ended, the layer is written as usual.
TEST_F(LayerSaveTest, ChangeUnderWayIsNotWritten) {
    Open();
    Store().SetString("Text/Line_0", "whole", -1);
    ASSERT_TRUE(Store().SaveLayerNow(kUser).Ok());
    const std::string whole = ReadFile(file);

    Store().SetString("Text/Line_0", "half", -1);
    Store().BeginChange(kUser);
    EXPECT_EQ(Store().SaveLayerNow(kUser).error, EBUSY);
    Store().SaveLayerInBackground(kUser);
    Store().WaitForBackgroundSaves();
    config.reset();
    EXPECT_EQ(ReadFile(file), whole);

    Open();
    Store().SetString("Text/Line_0", "new", -1);
    Store().BeginChange(kUser);
    Store().EndChange(kUser);
    config.reset();
    EXPECT_NE(ReadFile(file).find("Line_0 = 'new'"), std::string::npos);
}

// A file that was not wholly the store's own is kept byte for byte under the first free
// ".damaged" name before anything is written at its place; what could be read is then
// written there at the next save.
TEST_F(LayerSaveTest, DamagedFileIsKeptBeforeItIsWrittenOver) {
    std::filesystem::create_directories(folder / "lintrel");
    WriteFile(file + ".damaged", "kept from before");
    const std::string foreign = "[General]\nwidth=3\n";
    WriteFile(file, foreign);
    Open();
    EXPECT_TRUE(Store().layers[kUser].tree->damagedFile.Equals(KString(file.c_str())));
    std::string keptAs;
    EXPECT_EQ(Store().KeepDamagedFile(kUser, &keptAs), 0);
    EXPECT_EQ(keptAs, file + ".damaged.1");
    EXPECT_EQ(ReadFile(keptAs), foreign);
    EXPECT_EQ(ReadFile(file + ".damaged"), "kept from before");
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(Store().KeepDamagedFile(kUser, &keptAs), 0) << "nothing more to keep";
    EXPECT_EQ(keptAs, "");
    ASSERT_TRUE(Store().SaveLayerNow(kUser).Ok()) << "the layer counts as changed";
    EXPECT_EQ(ReadFile(file), "Root = ''\r\n") << "a file of the store's own from now on";
}

// A settings file that is a link to a file not wholly the store's own: the file it points to may
// be anyone's, anywhere, so it is neither moved aside nor written over, and every save says so.
TEST_F(LayerSaveTest, LinkToAFileNotTheStoresOwnIsLeftAlone) {
    std::filesystem::create_directories(folder / "lintrel");
    const std::string foreign = folder / "notes.ini";
    WriteFile(foreign, "[General]\nwidth=3\n");
    std::filesystem::create_symlink(foreign, file);
    Open();
    std::string keptAs = "before";
    EXPECT_EQ(Store().KeepDamagedFile(kUser, &keptAs), kLinkNotMoved);
    EXPECT_EQ(keptAs, "");
    Store().SetString("Text/Line_0", "typed", -1);
    const KSaveOutcome outcome = Store().SaveLayerNow(kUser);
    EXPECT_EQ(outcome.error, kLinkNotMoved);
    EXPECT_EQ(outcome.Describe(), file +
                                      ": it is a symbolic link to a file Lintrel could not read as "
                                      "its own settings, which it neither moves aside nor writes "
                                      "over");
    EXPECT_TRUE(Store().layers[kUser].changed) << "to be saved once the way is clear";
    EXPECT_EQ(ReadFile(foreign), "[General]\nwidth=3\n");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(folder.Listing("lintrel"), "Settings.cfg");
    Store().DiscardChanges();
}

}  // namespace
