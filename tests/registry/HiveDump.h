// Test helper: the content of a registry hive as text, one line per key in enumeration
// order: the key's path, then its values as name=text in their order, the default value as
// @=text. An enumeration that ends with anything but RR_NoMoreItems adds !<result>.
// Example: "Software\Test @= Title=abc\nSoftware\Test\Window @= X=1 Y=2".
#pragma once

#include <string>

#include "config/registry/KRegistryStore.h"

inline void DumpKey(KRegistryStore& store, KRegHandle key, const std::string& path,
                    std::string& out) {
    std::string line = path.empty() ? "(root)" : path;
    bool any = false;
    KString name, text;
    KRegResult result;
    int i = 0;
    while ((result = store.EnumValue(key, i++, &name, &text)) == RR_Success) {
        line += " " + (name.IsEmpty() ? std::string("@") : std::string(name.CStr())) + "=" +
                text.CStr();
        any = true;
    }
    if (result != RR_NoMoreItems) line += std::string(" !") + RegResultName(result);
    if (!path.empty() || any) out += (out.empty() ? "" : "\n") + line;

    for (i = 0; (result = store.EnumKey(key, i, &name)) == RR_Success; ++i) {
        KRegKey sub;
        std::string subPath = (path.empty() ? "" : path + "\\") + name.CStr();
        if (store.OpenKey(key, name.CStr(), &sub) == RR_Success)
            DumpKey(store, sub.Handle(), subPath, out);
        else
            out += "\n" + subPath + " !unopened";
    }
    if (result != RR_NoMoreItems)
        out += "\n" + (path.empty() ? "(root)" : path) + " keys !" + RegResultName(result);
}

inline std::string DumpHive(KRegistryStore& store) {
    std::string out;
    DumpKey(store, kRegHiveRoot, "", out);
    return out;
}
