// GlobalConfig: the one store of the process and its exit handler.
#include "config/GlobalConfig.h"

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<KConfig> globalConfig;
bool exitHandlerRegistered = false;

}  // namespace

KConfig& GlobalConfig() {
    if (!globalConfig) {
        globalConfig = std::make_unique<KConfig>(KString(VendorName()), KString(ProgramBaseName()));
        // Registered after the trace table's handler, so it runs before it: the trace
        // log, when one is attached, is still open while the layers are written.
        if (!exitHandlerRegistered) std::atexit(ResetGlobalConfig);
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
