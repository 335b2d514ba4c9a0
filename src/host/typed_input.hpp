// Typed input as the DOS console handed it over: the Enter key came as
// CR LF. A terminal delivers an LF (it turns the key's CR into LF), and so
// does the page's console panel; an LF that does not follow a CR goes out
// as CR LF, so the line reader ends the line there and the batch moves on
// at each Enter, while a CR LF (a terminal in raw mode) stays one line end.
// Shared by the hosts that read a terminal (posix.cpp, web.cpp), with the
// end of the data that both keep.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.hpp"

namespace host {

// What a typed handle keeps between reads.
struct TypedLineEnds {
    bool after_cr;  // the last byte handed over was a CR
    bool lf_owed;   // a CR stood for an LF that found no room after it
};

// One read of typed input through `read_once(raw, asked)`, the host's own
// read call. Asking for half the room keeps the call within `size` bytes;
// only with room for one byte is the LF owed to the next call.
template <typename ReadOnce>
Transfer read_typed(TypedLineEnds& ends, std::uint8_t* buffer, std::size_t size, ReadOnce read_once) {
    constexpr std::uint8_t CR = 0x0D;
    constexpr std::uint8_t LF = 0x0A;
    if (ends.lf_owed) {
        ends.lf_owed = false;
        ends.after_cr = false;
        buffer[0] = LF;
        return Transfer{1, 0, false};
    }
    std::uint8_t raw[64];  // half the stream's buffer: a longer line comes in pieces
    std::size_t asked = size / 2 < sizeof raw ? size / 2 : sizeof raw;
    if (asked == 0) asked = 1;
    Transfer got = read_once(raw, asked);
    std::size_t count = 0;
    for (std::size_t i = 0; i < got.count; ++i) {
        if (raw[i] == LF && !ends.after_cr) {
            buffer[count++] = CR;
            if (count == size) {
                ends.lf_owed = true;
                break;
            }
        }
        buffer[count++] = raw[i];
        ends.after_cr = raw[i] == CR;
    }
    got.count = count;
    return got;
}

// What a host keeps of a handle it reads.
struct ReadMemory {
    bool ended;           // a read returned the end of the data
    TypedLineEnds typed;  // a terminal's: its LF as CR LF
};

// One read of `size` bytes (at least one) through `read_once(raw, asked)`.
// The end of the data is kept, as on the DOS console, where the end mark
// stayed in the buffer: once a read returned it (Ctrl-D at the start of a
// line, the page's end of batch, the end of a file), the handle is not read
// again, so one end ends the batch, inside a command's measurements too.
template <typename ReadOnce>
Transfer read_remembering(ReadMemory& memory, bool terminal, std::uint8_t* buffer, std::size_t size,
                          ReadOnce read_once) {
    if (memory.ended) return Transfer{0, 0, false};
    const Transfer got = terminal ? read_typed(memory.typed, buffer, size, read_once) : read_once(buffer, size);
    if (got.count == 0 && got.error == 0 && !got.interrupted) memory.ended = true;
    return got;
}

}  // namespace host
