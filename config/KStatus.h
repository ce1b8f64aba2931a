// KStatus: the result of loading or saving a settings tree. The null handle is success;
// a failure shares one reference-counted record of messages, and is a failure whether it
// holds a message or none. Copies share the record; the last one frees it.
#pragma once

#include <cstdint>

#include "core/KArray.h"
#include "core/KString.h"

class KStatus {
public:
    KStatus() = default;  // success
    static KStatus Success() { return KStatus(); }
    static KStatus Failure();                        // without a message
    static KStatus Failure(const KString& message);  // with one message

    KStatus(const KStatus& o);
    KStatus(KStatus&& o) noexcept : record(o.record) { o.record = nullptr; }
    KStatus& operator=(KStatus o) noexcept;
    ~KStatus() { Release(); }

    bool Ok() const { return record == nullptr; }
    int MessageCount() const { return record ? record->messages.count : 0; }
    // Message i, or the empty string when there is none such.
    KString Message(int i) const;

private:
    struct Record {
        int32_t refs = 1;
        KArray<KString> messages;
    };
    void Release();
    Record* record = nullptr;
};
