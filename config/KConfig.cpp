// KConfig: layered lookup, typed access, and writing layers back.
#include "config/KConfig.h"

#include <cerrno>

#include "config/ConfigLocations.h"
#include "config/ConfigText.h"
#include "config/KSettingsWriter.h"
#include "core/CLocale.h"
#include "support/Log.h"

namespace {

// Layers 0 and 2 are the settings of every user of the machine.
KFileAudience AudienceOf(int layer) {
    return layer == 0 || layer == 2 ? KFileAudience::AllUsers : KFileAudience::User;
}

}  // namespace

// The other constructors delegate here, so each layer has a tree before anything is loaded. A
// layer whose location is empty lives in memory only: LoadLayers reads nothing for it, and
// SaveLayerNow just clears its change marks.
KConfig::KConfig() {
    for (KConfigLayer& layer : layers)
        layer.tree = std::make_unique<KConfigTree>();
}

KConfig::KConfig(const KString (&locations)[kLayerCount]) : KConfig() {
    for (int i = 0; i < kLayerCount; ++i)
        layers[i].location = locations[i];
    LoadLayers();
}

KConfig::KConfig(const KString& vendor, const KString& program) : KConfig() {
    KString locations[kLayerCount];
    LayerLocations(vendor, program, locations);
    for (int i = 0; i < kLayerCount; ++i)
        layers[i].location = locations[i];
    LoadLayers();
}

KConfig::~KConfig() {
    // Background writes are finished and collected first, because a failed one marks its layer as
    // changed again and the loop below then tries it once more.
    if (writer) {
        writer->Wait();
        CollectBackgroundSaves();
        writer.reset();
    }
    for (int i = 0; i < layerCount; ++i)
        SaveLayer(i);
}

void KConfig::LoadLayers() {
    for (KConfigLayer& layer : layers) {
        layer.changed = false;
        layer.tree->Reset();
        if (!layer.location.IsEmpty()) layer.tree->Load(layer.location.CStr());
    }
}

// Without a fixed layer the search goes from the highest layer down and the first hit wins, so a
// node may come from a shared layer even when create is set. Only when every layer misses is one
// made, in the user layer. An invalid layer gives null; *found tells whether the node was there
// before the call.
KConfigNode* KConfig::Lookup(const KString& path, int layer, bool create, bool* found) {
    if (found) *found = false;
    if (layer != kAnyLayer && !ValidLayer(layer)) return nullptr;
    if (layer != kAnyLayer && create) {
        // One layer alone: a single creating walk finds or makes the node.
        bool created = false;
        KConfigNode* node = layers[layer].tree->FindPath(path, true, &created);
        // Making a node is a change by itself, even if the caller never gives it a value.
        if (created) layers[layer].changed = true;
        if (found) *found = !created;
        return node;
    }
    int first = layer == kAnyLayer ? layerCount - 1 : layer;
    int last = layer == kAnyLayer ? 0 : layer;
    for (int i = first; i >= last; --i) {
        if (KConfigNode* node = layers[i].tree->FindPath(path, false)) {
            if (found) *found = true;
            return node;
        }
    }
    if (!create) return nullptr;
    int target = layer == kAnyLayer ? kUserLayer : layer;
    layers[target].changed = true;
    return layers[target].tree->FindPath(path, true);
}

// def stands in for a missing node only. A node whose value is no number, such as "abc" or an
// empty text, gives 0.
int32_t KConfig::GetInt(const KString& path, int32_t def, int layer) {
    KConfigNode* node = Lookup(path, layer, false);
    return node ? ParseInt(node->value) : def;
}

int32_t KConfig::GetIntOrCreate(const KString& path, int32_t def, int layer) {
    bool found = false;
    KConfigNode* node = Lookup(path, layer, true, &found);
    if (!node) return def;
    // Lookup has already marked the layer as changed when it made the node, so filling in the
    // default needs no mark of its own.
    if (!found) node->value = KString::Format("%d", def);
    return ParseInt(node->value);
}

KString KConfig::GetString(const KString& path, const char* def, int layer) {
    KConfigNode* node = Lookup(path, layer, false);
    return node ? KString(node->value) : KString(def);
}

void KConfig::SetString(const KString& path, const KString& value, int layer) {
    // The layer is settled before the lookup, so a value found in a lower layer is not
    // overwritten: the user layer gets its own node, which hides the lower one.
    if (layer == kAnyLayer) layer = kUserLayer;
    KConfigNode* node = Lookup(path, layer, true);
    // Storing an equal value leaves the layer unmarked and so causes no write. The null test also
    // covers an invalid layer, which must not reach the indexing below.
    if (!node || node->value.Equals(value)) return;
    node->value = value;
    layers[layer].changed = true;
}

void KConfig::SetInt(const KString& path, int32_t value, int layer) {
    SetString(path, KString::Format("%d", value), layer);
}

void KConfig::Remove(const KString& path, int layer) {
    KConfigNode* node = Lookup(path, layer, false);
    // The root has no parent and cannot be removed. Without a fixed layer only the topmost hit
    // goes, so a lower layer's value of the same path may then show through.
    if (!node || !node->parent) return;
    KConfigNode* parent = node->parent;
    // Lookup finds the first child of a name, and so does the name index: the same node.
    const int at = parent->FindChild(node->name);
    if (at >= 0 && parent->children[at] == node) parent->RemoveChild(at);
}

// Unlike SaveLayerNow, this clears the change marks whatever the outcome: a failed save is logged
// and not repeated until something marks the layer again.
void KConfig::SaveLayer(int layer) {
    if (!ValidLayer(layer)) return;
    const KSaveOutcome outcome = SaveLayerNow(layer);
    layers[layer].changed = false;
    layers[layer].tree->modified = false;
    if (outcome.error == EBUSY)
        LogMessage("not written, a change was under way: %s", outcome.location.c_str());
    else if (!outcome.Ok())
        LogMessage("can't write to file %s", outcome.Describe().c_str());
}

int KConfig::KeepDamagedFile(int layer, std::string* keptAs) {
    if (keptAs) keptAs->clear();
    if (!ValidLayer(layer)) return 0;
    KConfigLayer& l = layers[layer];
    KConfigTree& tree = *l.tree;
    // There is something to move only when the damaged file is the one this layer is about to
    // write. On failure damagedFile stays set, so the next save tries again before it may write.
    if (tree.damagedFile.IsEmpty() || !tree.damagedFile.Equals(l.location)) return 0;
    const int error = SetDamagedFileAside(l.location.CStr(), keptAs);
    if (error == 0) {
        tree.damagedFile = KString();
        // What could be read now stands for the file, as a tree of the store's own (another
        // program's root name would make the next start keep the file aside again); it is
        // written as soon as it may be.
        tree.root->name = "Root";
        tree.root->value = KString();
        l.changed = true;
    }
    return error;
}

void KConfig::BeginChange(int layer) {
    // This is a flag, not a count: with nested pairs the first EndChange already opens the layer
    // for saving. Saves refused meanwhile by SaveLayerNow or SaveLayerInBackground leave the
    // change marks, so a later one picks the change up.
    if (ValidLayer(layer)) layers[layer].changeOpen = true;
}

void KConfig::EndChange(int layer) {
    if (ValidLayer(layer)) layers[layer].changeOpen = false;
}

KSaveOutcome KConfig::SaveLayerNow(int layer) {
    // An older text still queued for the same file must not land after the one written here.
    // Collecting also restores the mark of a layer whose background write failed, before the marks
    // are tested below.
    if (writer) {
        writer->Wait();
        CollectBackgroundSaves();
    }
    KSaveOutcome outcome;
    if (!ValidLayer(layer)) return outcome;
    KConfigLayer& l = layers[layer];
    outcome.location = l.location.CStr();
    if (!l.changed && !l.tree->modified) return outcome;
    if (l.changeOpen) {
        outcome.error = EBUSY;
        return outcome;
    }
    if (l.location.IsEmpty()) {
        l.changed = l.tree->modified = false;
        return outcome;
    }
    if (IsRegistryLocation(l.location.CStr())) {
        // The assignment in this condition is meant: a damaged file that cannot be moved aside
        // leaves its error in outcome, and the write is skipped.
        if (!l.tree->Save(l.location.CStr()).Ok()) outcome.error = EIO;
    } else if ((outcome.error = KeepDamagedFile(layer)) == 0) {
        outcome = WriteSettingsText(outcome.location, LayerText(layer), true, AudienceOf(layer));
    }
    // The marks survive a failure, so the next call tries again.
    if (outcome.Ok()) l.changed = l.tree->modified = false;
    return outcome;
}

void KConfig::SaveLayerInBackground(int layer) {
    if (!ValidLayer(layer)) return;
    if (writer) CollectBackgroundSaves();
    KConfigLayer& l = layers[layer];
    if ((!l.changed && !l.tree->modified) || l.changeOpen) return;
    // Registry layers and those without a location do not go through the writer; they are dealt
    // with at once.
    if (l.location.IsEmpty() || IsRegistryLocation(l.location.CStr())) {
        SaveLayer(layer);
        return;
    }
    // No write is queued in this case, so the failure is recorded and the watcher called here, as
    // the outcome of a background save. The layer keeps its marks.
    if (const int error = KeepDamagedFile(layer); error != 0) {
        KSaveOutcome outcome;
        outcome.error = error;
        outcome.location = l.location.CStr();
        if (error != lastLoggedError)
            LogMessage("can't write to file %s", outcome.Describe().c_str());
        lastLoggedError = error;
        latestBackground = std::move(outcome);
        if (backgroundWatcher) backgroundWatcher();
        return;
    }
    // The text is made before the call returns and moved to the writer, so the tree may go on
    // changing while the file is written.
    std::string text = LayerText(layer);
    // The marks are cleared on handing over, not on completion, so that a change made meanwhile
    // marks the layer anew. If the write fails, CollectBackgroundSaves sets the mark again.
    l.changed = l.tree->modified = false;
    if (!writer) {
        writer = std::make_unique<KSettingsWriter>();
        writer->SetWatcher(backgroundWatcher);
    }
    writer->Submit(l.location.CStr(), std::move(text), AudienceOf(layer));
}

void KConfig::SetBackgroundSaveWatcher(std::function<void()> watcher) {
    // The watcher is kept here as well because the writer is made only at the first background
    // save.
    backgroundWatcher = std::move(watcher);
    if (writer) writer->SetWatcher(backgroundWatcher);
}

std::optional<KSaveOutcome> KConfig::TakeBackgroundSaves() {
    if (writer) CollectBackgroundSaves();
    std::optional<KSaveOutcome> latest;
    // The swap leaves latestBackground empty, so an outcome is handed out once. Of several since
    // the last call only the latest is given.
    latest.swap(latestBackground);
    return latest;
}

std::string KConfig::LayerText(int layer) {
    std::string text;
    // Room for the last size plus an eighth and 4 KiB spares regrowing a long text: after 80,000
    // bytes, 94,096 are reserved.
    text.reserve(lastTextSize[layer] + lastTextSize[layer] / 8 + 4096);
    AppendEntryText(*layers[layer].tree->root, 0, text);
    lastTextSize[layer] = text.size();
    return text;
}

KSaveOutcome KConfig::WaitForBackgroundSaves() {
    if (!writer) return KSaveOutcome();
    writer->Wait();
    return CollectBackgroundSaves();
}

// Needs a writer; the callers test for one. The result is the last failure among the outcomes
// taken, or a default outcome when none failed.
KSaveOutcome KConfig::CollectBackgroundSaves() {
    KSaveOutcome lastFailure;
    for (KSaveOutcome& outcome : writer->TakeOutcomes()) {
        latestBackground = outcome;
        if (outcome.Ok()) {
            // A success ends the silence, so the same error is logged again if it returns later.
            lastLoggedError = 0;
            continue;
        }
        // An outcome carries its file's location but no layer number, so the layer is found by
        // comparing locations.
        for (KConfigLayer& l : layers)
            if (l.location.Compare(outcome.location.c_str()) == 0) l.changed = true;
        // A folder that stays unwritable is told once, not at every save.
        if (outcome.error != lastLoggedError)
            LogMessage("can't write to file %s", outcome.Describe().c_str());
        lastLoggedError = outcome.error;
        lastFailure = std::move(outcome);
    }
    return lastFailure;
}

// Only the marks go; the trees keep their values in memory. Texts already handed to the writer are
// not called back.
void KConfig::DiscardChanges() {
    for (KConfigLayer& layer : layers) {
        layer.changed = false;
        layer.tree->modified = false;
    }
}

// Reads leading digits and ignores the rest: "12px" gives 12, and an empty text gives 0. Values
// out of range stop at the nearest limit, so "4294967296" gives 2147483647.
int32_t ParseInt(const KString& text) {
    const char* s = text.CStr();
    while (IsCSpace(*s))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int64_t magnitude = 0;
    // The negative limit, 2147483648, does not fit in an int32_t, hence the 64-bit arithmetic.
    // Clamping after each digit keeps the product small enough for any number of digits.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    for (; *s >= '0' && *s <= '9'; ++s) {
        magnitude = magnitude * 10 + (*s - '0');
        if (magnitude > limit) magnitude = limit;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}
