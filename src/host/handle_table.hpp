// What a host keeps of each handle between calls, by handle number: the
// answers it learns once to "what is this handle" (a terminal, a pipe, a
// console) and what its reads keep (the end of the data). Each host has its
// own record of a handle (`State`); the table is the same for all three.
#pragma once

#include "host/host.hpp"

namespace host {

// Handles 0 to SIZE - 1 are kept. A handle past the table is looked at
// anew on every call and keeps nothing: the program reads one handle and
// writes two or three, all of them small numbers.
template <typename State, int SIZE>
class HandleTable {
public:
    // The handle's record; the first time (or after forget) it is learnt by
    // `learn(handle, state)` from a record of zeros.
    template <typename Learn>
    State& of(Handle handle, Learn learn) {
        const bool kept = handle >= 0 && handle < SIZE;
        Slot& slot = kept ? slots_[handle] : passing_;
        if (!kept) slot = Slot{};
        if (!slot.known) {
            learn(handle, slot.state);
            slot.known = true;
        }
        return slot.state;
    }

    // The handle's record where it is already known, else none: a look
    // that must not learn a handle it never met (with the calls that takes).
    const State* known(Handle handle) const {
        if (handle < 0 || handle >= SIZE || !slots_[handle].known) return nullptr;
        return &slots_[handle].state;
    }

    // A later handle of that number is another file: learnt anew.
    void forget(Handle handle) {
        if (handle >= 0 && handle < SIZE) slots_[handle] = Slot{};
    }

private:
    struct Slot {
        bool known;
        State state;
    };
    Slot slots_[SIZE]{};
    Slot passing_{};
};

}  // namespace host
