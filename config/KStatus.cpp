// KStatus: shared failure records.
#include "config/KStatus.h"

// A new record starts with one reference for the handle returned; copies add one, and Release
// deletes the record at zero.
KStatus KStatus::Failure() {
    KStatus s;
    s.record = new Record;
    return s;
}

KStatus KStatus::Failure(const KString& message) {
    KStatus s = Failure();
    s.record->messages[s.record->messages.Add()] = message;
    return s;
}

KStatus::KStatus(const KStatus& o) : record(o.record) {
    if (record) ++record->refs;
}

KStatus& KStatus::operator=(KStatus o) noexcept {
    // The parameter holds its own reference, so swapping suffices: its destructor releases the old
    // record, and self-assignment leaves the count unchanged.
    Record* r = record;
    record = o.record;
    o.record = r;
    return *this;
}

KString KStatus::Message(int i) const {
    if (!record || i < 0 || i >= record->messages.count) return KString();
    return record->messages[i];
}

void KStatus::Release() {
    if (record && --record->refs == 0) delete record;
    record = nullptr;
}
