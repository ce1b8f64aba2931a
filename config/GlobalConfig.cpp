// GlobalConfig: the one store of the process and its exit handler.
#include "config/GlobalConfig.h"

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<KConfig> globalConfig;
std::thread::id owner;  // the thread that built the store and alone uses it
bool exitHandlerRegistered = false;

// exit() runs on whichever thread called it. On any but the store's own, the store may be in
// the middle of a change on that thread: it is left as it is, and no file is written.
void WriteGlobalConfigAtExit() {
    if (globalConfig && std::this_thread::get_id() != owner) {
        (void)globalConfig.release();
        return;
    }
    ResetGlobalConfig();
}

}  // namespace

KConfig& GlobalConfig() {
    if (!globalConfig) {
        globalConfig = std::make_unique<KConfig>(KString(VendorName()), KString(ProgramBaseName()));
        owner = std::this_thread::get_id();
        // Registered after the trace table's handler, so it runs before it: the trace
        // log, when one is attached, is still open while the layers are written.
        if (!exitHandlerRegistered) std::atexit(WriteGlobalConfigAtExit);
        exitHandlerRegistered = true;
    }
    return *globalConfig;
}

void ResetGlobalConfig() {
    globalConfig.reset();
}

void DiscardGlobalConfig() {
    if (globalConfig) globalConfig->DiscardChanges();
    globalConfig.reset();
}

bool GlobalConfigBuilt() {
    return globalConfig != nullptr;
}
