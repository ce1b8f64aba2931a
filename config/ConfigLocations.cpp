// Settings folders, program name and directory creation on Linux.
#include "config/ConfigLocations.h"

#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/Paths.h"

namespace {

// The name worked out from the program file and the override are held apart, so ending an override
// brings the first back without reading /proc again. Nothing here is locked.
KString programName;
KString programNameOverride;
bool programNameKnown = false;
bool programNameOverridden = false;

// "/etc/xdg" becomes "/etc/xdg/", while a folder that already ends in a slash comes back
// unchanged, so callers can append a name directly.
KString WithSlash(KString folder) {
    if (folder.CharAt(folder.Length() - 1) != '/') folder.Append("/");
    return folder;
}

KString WorkingDirectory() {
    // getcwd reports ERANGE when the buffer is too small, and only that is worth another round
    // with twice the size, up to 1 MiB. Any other error would come back the same.
    for (size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string buffer(size, '\0');
        if (getcwd(buffer.data(), size)) return KString(buffer.c_str());
        if (errno != ERANGE) break;
    }
    return KString(".");  // the working directory is gone: stay relative to it
}

KString Fallback() {
    return KString::Concat(WorkingDirectory(), "/Cfg/");
}

// The program file's path; argv[0] when /proc is not mounted.
std::string ProgramPath() {
    for (size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string buffer(size, '\0');
        // readlink adds no NUL and does not tell when it cut the path: a count equal to size may
        // be a truncated path, so only a smaller one is accepted.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), size);
        if (n < 0) break;
        if (static_cast<size_t>(n) < size) {
            buffer.resize(static_cast<size_t>(n));
            // Linux adds this suffix to the link's target. Left in place, "/opt/pad (deleted)"
            // would give the name "pad (deleted)", and with it another settings folder, until the
            // restart.
            const char deleted[] = " (deleted)";  // the file was replaced while running
            size_t d = sizeof deleted - 1;
            if (buffer.size() > d && buffer.compare(buffer.size() - d, d, deleted) == 0)
                buffer.resize(buffer.size() - d);
            return buffer;
        }
    }
    return program_invocation_name ? program_invocation_name : "";
}

// Only the last extension goes: "/opt/pad.v2.bin" gives "pad.v2", and "/opt/.pad" stays ".pad".
KString BaseNameOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);  // npos + 1 is 0
    size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return KString(name.c_str());
}

}  // namespace

const char* VendorName() {
    return "Quorvelmark";
}

const char* ProgramBaseName() {
    // The returned pointer belongs to one of the two stored names, so copy the text before
    // changing the override.
    if (programNameOverridden) return programNameOverride.CStr();
    if (!programNameKnown) {
        programName = BaseNameOf(ProgramPath());
        programNameKnown = true;
    }
    return programName.CStr();
}

void OverrideProgramBaseName(const char* name) {
    // The flag decides, not the text, so an empty name is an override too.
    programNameOverridden = name != nullptr;
    programNameOverride = name;
}

KString CommonDataFolder() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    if (dirs) {
        // The first absolute entry of the colon-separated list.
        for (const char* p = dirs; *p;) {
            const char* colon = std::strchr(p, ':');
            // For "cfg:/opt/a:/b" the first entry is relative and skipped, and the result is
            // "/opt/a/". Empty entries have n == 0 and are skipped as well.
            int n = colon ? static_cast<int>(colon - p) : static_cast<int>(std::strlen(p));
            if (n > 0 && p[0] == '/') return WithSlash(KString(p, n));
            if (!colon) break;
            p = colon + 1;
        }
    }
    return KString("/etc/xdg/");
}

// XDG_CONFIG_HOME names the settings folder itself, HOME only its parent, so ".config/" is added
// to the second alone.
KString UserDataFolder() {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolutePath(home)) return WithSlash(KString(home));
    home = std::getenv("HOME");
    if (IsAbsolutePath(home)) return KString::Concat(WithSlash(KString(home)), ".config/");
    return Fallback();
}

// The order is also the precedence: KConfig::Lookup searches from the highest index down, so the
// program's own files win over the global ones, and in each pair the user's file wins over the
// common one.
void LayerLocations(const KString& vendor, const KString& program, KString (&out)[4]) {
    KString common = KString::Concat(CommonDataFolder(), vendor);
    KString user = KString::Concat(UserDataFolder(), vendor);
    out[0] = KString::Concat(common, "/KConfig_GlobalSettings.cfg");
    out[1] = KString::Concat(user, "/KConfig_GlobalSettings.cfg");
    KString own = KString::Concat(KString::Concat("/", program), "/Settings.cfg");
    out[2] = KString::Concat(common, own);
    out[3] = KString::Concat(user, own);
}
