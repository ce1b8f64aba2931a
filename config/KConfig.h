// KConfig: the layered settings store. Four layers, each a tree with its location; reads
// look through layers 3, 2, 1, 0 (most specific first) and take the first hit, writes go
// to layer 3. Values are addressed by slash paths and read or written as integers
// (decimal text) or text; typed reads never fail, a missing key gives the caller's
// default. A layer is written back on destruction when a value of it was created or
// changed (`changed`) or its tree's shape changed (`modified`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/KConfigTree.h"
#include "config/SettingsWrite.h"
#include "core/KString.h"

class KSettingsWriter;

struct KConfigLayer {
    bool changed = false;     // a value was created or changed through KConfig
    bool changeOpen = false;  // a change in steps is under way: the tree holds part of it
    std::unique_ptr<KConfigTree> tree;
    KString location;  // file path, or registry path; empty: the layer lives in memory only
};

class KConfig {
public:
    static constexpr int kLayerCount = 4;
    static constexpr int kAnyLayer = -1;  // reads: first of 3, 2, 1, 0; writes: layer 3
    static constexpr int kUserLayer = 3;

    KConfigLayer layers[kLayerCount];
    int layerCount = kLayerCount;

    // Four empty layers without locations, held in memory only.
    KConfig();
    // Layers at the given locations (0 to 3), each loaded; load failures leave what could
    // be read (or a lone root), as a missing or damaged file should.
    explicit KConfig(const KString (&locations)[kLayerCount]);
    // The layers of vendor and program below the platform's settings folders
    // (ConfigLocations.h), loaded.
    KConfig(const KString& vendor, const KString& program);
    KConfig(const KConfig&) = delete;
    KConfig& operator=(const KConfig&) = delete;
    // Finishes the background writes, then writes back every changed layer (SaveLayer 0 to
    // 3) but one with a change in steps under way (BeginChange), and frees everything.
    ~KConfig();

    // The node at path: layer -1 searches layers 3, 2, 1, 0 and creates in layer 3, layer
    // 0 to 3 searches and creates in that layer alone. *found tells whether it existed.
    // Creating sets the layer's `changed`. Another layer number finds nothing.
    KConfigNode* Lookup(const KString& path, int layer, bool create, bool* found = nullptr);

    // The integer at path (as atoi reads it, saturating outside 32 bits; an empty value
    // reads 0), or def when there is no such key.
    int32_t GetInt(const KString& path, int32_t def, int layer);
    // As GetInt, but a missing key is created holding def (and its layer is changed).
    int32_t GetIntOrCreate(const KString& path, int32_t def, int layer);
    // The text at path, or def (null: empty) when there is no such key.
    KString GetString(const KString& path, const char* def, int layer);
    // Stores value at path in the layer (-1: layer 3, even when a lower layer has the
    // key); sets `changed` only when the text differs.
    void SetString(const KString& path, const KString& value, int layer);
    void SetInt(const KString& path, int32_t value, int layer);
    // Removes the first node found at path (layer -1: in the first of 3, 2, 1, 0 that has
    // it) with its subtree; the tree's `modified` records it. A missing key: nothing.
    void Remove(const KString& path, int layer);

    // Writes the layer back to its location when it or its tree changed (SaveLayerNow), and
    // clears both flags, also when the save failed or was refused: the file keeps its old
    // content, and LogMessage tells why.
    void SaveLayer(int layer);
    // Writes the layer to its file now, on this thread, once every background write has
    // finished; a layer that has not changed is not written, and one with a change in steps
    // under way is refused (EBUSY). A damaged file at the location
    // (KConfigTree::damagedFile) is first moved aside (SetDamagedFileAside). The flags are
    // cleared when the file holds the layer; on failure they stay set, so a later save
    // tries again, and the outcome tells what failed and the errno.
    KSaveOutcome SaveLayerNow(int layer);
    // The same, but only the text is made here: the file is written on a thread of its own
    // (KSettingsWriter). A failure of it is found by a later save or WaitForBackgroundSaves,
    // which mark the layer changed again and log the failure.
    void SaveLayerInBackground(int layer);
    // Blocks until the background writes have finished; returns the last failure among them
    // (Ok when none failed).
    KSaveOutcome WaitForBackgroundSaves();
    // Without waiting: the outcome of the latest background save that ended (written, or
    // refused before it began) since the last call; none when none ended.
    std::optional<KSaveOutcome> TakeBackgroundSaves();
    // Called each time a background save ends, on the writer's own thread (or on this one for a
    // save refused at once): it may only pass the news on, to have TakeBackgroundSaves called
    // on the store's thread. An empty function stops the calls; once it returns, none is
    // under way.
    void SetBackgroundSaveWatcher(std::function<void()> watcher);
    // Clears every changed and modified flag, so that destruction writes nothing.
    void DiscardChanges();

    // A change made in steps, with other work between them (the pad storing a long text part
    // by part): from BeginChange to EndChange the layer's tree holds only part of it, and no
    // save writes the layer, not even the one on destruction, which may come at any moment
    // (exit() called by a library). The file keeps its last whole state.
    void BeginChange(int layer);
    void EndChange(int layer);

    // Moves the layer's file aside when it was not wholly the store's own
    // (KConfigTree::damagedFile), so that it is kept as it is before anything is written at
    // its location. Returns 0 when nothing needed keeping or it was kept (*keptAs, when given,
    // then tells where, or is empty), else the errno of the move; later saves of the layer
    // then go on failing rather than write over the file.
    int KeepDamagedFile(int layer, std::string* keptAs = nullptr);

private:
    void LoadLayers();
    // Takes the finished background writes' outcomes; a failed layer is marked changed.
    KSaveOutcome CollectBackgroundSaves();
    // The layer's settings text, made with room for the size it had last time: a text of
    // megabytes grown step by step is copied over and over.
    std::string LayerText(int layer);
    std::unique_ptr<KSettingsWriter> writer;  // made on the first background save
    std::function<void()> backgroundWatcher;
    std::optional<KSaveOutcome> latestBackground;  // not yet taken by TakeBackgroundSaves
    size_t lastTextSize[kLayerCount] = {};
    int lastLoggedError = 0;
    bool ValidLayer(int layer) const { return layer >= 0 && layer < layerCount; }
};

// An integer read from text as the C library's atoi reads it (leading white space, an
// optional sign, the digits up to the first other byte; none gives 0), saturating at the
// ends of the 32-bit range instead of overflowing.
int32_t ParseInt(const KString& text);
