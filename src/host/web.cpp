// The host layer of the WebAssembly build: the program runs inside a
// JavaScript engine (the page's worker, or Node.js for stervolr.js), and
// each of its calls into the system goes to the JavaScript that started it
// (web_host.js, and behind it the driver: web/worker.js or web_node.js).
//
// The streams are bytes in memory on the driver's side: the batch, the
// report, the console's banner, standard error. There are no signals: the
// user interrupt is the page's Stop, which the driver answers in the next
// read or write as a POSIX host answers Ctrl-C there. A read of typed input
// may wait for the next line: the module is built with Asyncify, and the
// read is the one call that can suspend it. Asyncify rather than a worker
// that blocks on a SharedArrayBuffer until the page hands the line over:
// a SharedArrayBuffer needs a cross-origin isolated page, which only a
// server that sends the COOP and COEP headers gives, never a page opened
// from file:// or put on a plain static server.
#include <cerrno>

#include "host/error_numbers.hpp"
#include "host/folder_part.hpp"
#include "host/handle_table.hpp"
#include "host/host.hpp"
#include "host/typed_input.hpp"

extern "C" {
// The driver's answers: a count of bytes, and in *status 0, an error (the
// C library's errno value, which error_number maps) or STATUS_INTERRUPTED.
int stervolr_host_read(int handle, std::uint8_t* buffer, int size, int* status);
int stervolr_host_write(int handle, const std::uint8_t* bytes, int size, int* status);
// The console's handle, or -1 with the error in *status.
int stervolr_host_open_console(int* status);
// The handle of an existing file opened for reading by its path, or -1 with
// the error in *status.
int stervolr_host_open_file(const char* path, int* status);
// 0, or the error: the file at the path, created or cut to length 0, in
// place of standard output.
int stervolr_host_redirect_output(const char* path);
// 0, or the error.
int stervolr_host_close(int handle);
// KIND_DEVICE and KIND_TERMINAL, or 0 for a file.
int stervolr_host_kind(int handle);
// "NAME=value" entries, each ended by a zero byte, then one more zero byte;
// never more than `size` bytes in all.
void stervolr_host_environment(char* text, int size);
// Whether the driver hands the user interrupt to reads and writes.
void stervolr_host_take_interrupts(int taken);
[[noreturn]] void stervolr_host_exit(int code);
}

namespace host {
namespace {

constexpr int STATUS_INTERRUPTED = -1;
constexpr int KIND_DEVICE = 1;
constexpr int KIND_TERMINAL = 2;

// What the host keeps of a handle between calls (handle_table.hpp).
struct HandleState {
    bool terminal;    // its reads hand an Enter over as CR LF
    ReadMemory kept;  // the end of the data, a terminal's line ends
};

HandleTable<HandleState, 8> handle_states;

HandleState& state_of(Handle handle) {
    return handle_states.of(handle, [](Handle known, HandleState& state) {
        state.terminal = (stervolr_host_kind(known) & KIND_TERMINAL) != 0;
    });
}

Transfer answer(int count, int status, Direction direction) {
    if (status == STATUS_INTERRUPTED) return Transfer{static_cast<std::size_t>(count), 0, true};
    if (status == 0) return Transfer{static_cast<std::size_t>(count), 0, false};
    return Transfer{static_cast<std::size_t>(count), error_number(status, direction), false, status};
}

Opened refused_open(int status, Direction direction) { return Opened{-1, error_number(status, direction), status}; }

Transfer read_once(Handle handle, std::uint8_t* buffer, std::size_t size) {
    int status = 0;
    const int count = stervolr_host_read(handle, buffer, static_cast<int>(size), &status);
    return answer(count, status, Direction::Reading);
}

// The environment as the driver gives it: the entries' text and the table
// of pointers into it, filled at the one call of environment().
constexpr int ENVIRONMENT_TEXT_SIZE = 1024;
constexpr int ENVIRONMENT_ENTRIES = 16;
char environment_text[ENVIRONMENT_TEXT_SIZE];
const char* environment_entries[ENVIRONMENT_ENTRIES + 1];

}  // namespace

void start_host() { stervolr_host_take_interrupts(1); }

// A Stop during the last words is the driver's to tell, as one that no
// call took (see hold_interrupt).
bool remove_handlers() {
    stervolr_host_take_interrupts(0);
    return false;
}

// The page's Stop is not answered while the last words are written. A Stop
// that no call took stays the driver's to tell: none is reported here.
bool hold_interrupt() {
    stervolr_host_take_interrupts(0);
    return false;
}

Transfer read(Handle handle, std::uint8_t* buffer, std::size_t size) {
    if (size == 0) return Transfer{0, 0, false};
    HandleState& state = state_of(handle);
    return read_remembering(state.kept, state.terminal, buffer, size,
                            [handle](std::uint8_t* raw, std::size_t asked) { return read_once(handle, raw, asked); });
}

Transfer write(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        int status = 0;
        const int put = stervolr_host_write(handle, bytes + done, static_cast<int>(size - done), &status);
        const Transfer got = answer(put, status, Direction::Writing);
        done += got.count;
        if (got.interrupted || got.error != 0) return Transfer{done, got.error, got.interrupted, got.system_error};
        if (got.count == 0) break;  // the driver took nothing: the caller decides
    }
    return Transfer{done, 0, false};
}

// The driver gets bytes on every handle: the page shows them as it will.
Transfer write_native_text(Handle handle, const std::uint8_t* bytes, std::size_t size) {
    return write(handle, bytes, size);
}

// Only the console has a name here: the browser has no files, so any other
// name is refused as a path that does not exist.
Opened create(const char* name, std::size_t length) {
    if (length == 3 && name[0] == 'c' && name[1] == 'o' && name[2] == 'n') {
        int status = 0;
        const int handle = stervolr_host_open_console(&status);
        if (handle < 0) return refused_open(status, Direction::Writing);
        return Opened{handle, 0};
    }
    return Opened{-1, PATH_NOT_FOUND};
}

// The driver makes the file standard output where it has files (Node.js);
// the page has none, and refuses every path as one that does not exist.
Refusal redirect_output(const char* path) {
    const int status = stervolr_host_redirect_output(path);
    if (status != 0) return Refusal{error_number(status, Direction::Writing), status};
    handle_states.forget(STANDARD_OUTPUT);
    return Refusal{0};
}

// A path is opened by the driver where it has files (Node.js); the page
// has none, and its driver refuses every path as one that does not exist.
// A path that is not there is "path not found" where its folder is missing
// too, as on the other hosts.
Opened open_existing(const char* path) {
    int status = 0;
    const int handle = stervolr_host_open_file(path, &status);
    if (handle >= 0) return Opened{handle, 0};
    // The folder part is there as the driver finds it: a folder opens for
    // reading as a file does.
    if (status == ENOENT && !folder_part_exists(path, [](const char* folder) {
            int looked = 0;
            const int opened = stervolr_host_open_file(folder, &looked);
            if (opened >= 0) (void)stervolr_host_close(opened);
            return opened >= 0 || (looked != ENOENT && looked != ENOTDIR);
        })) {
        return Opened{-1, PATH_NOT_FOUND, status};
    }
    return refused_open(status, Direction::Reading);
}

// The batch is bytes the driver hands over, read 128 at a time: nothing
// is read ahead, so nothing is given back.
bool can_give_back(Handle /*handle*/) { return false; }
void give_back(Handle /*handle*/, std::size_t /*count*/) {}

Refusal close(Handle handle) {
    handle_states.forget(handle);
    const int status = stervolr_host_close(handle);
    if (status == 0) return Refusal{0};
    return Refusal{error_number(status, Direction::Writing), status};
}

bool is_device(Handle handle) { return (stervolr_host_kind(handle) & KIND_DEVICE) != 0; }

const char* const* environment() {
    stervolr_host_environment(environment_text, ENVIRONMENT_TEXT_SIZE - 2);
    environment_text[ENVIRONMENT_TEXT_SIZE - 2] = '\0';  // the table ends here whatever the driver wrote
    environment_text[ENVIRONMENT_TEXT_SIZE - 1] = '\0';
    int entries = 0;
    for (int at = 0; at < ENVIRONMENT_TEXT_SIZE && environment_text[at] != '\0' && entries < ENVIRONMENT_ENTRIES;) {
        environment_entries[entries++] = environment_text + at;
        while (at < ENVIRONMENT_TEXT_SIZE && environment_text[at] != '\0') ++at;
        ++at;
    }
    environment_entries[entries] = nullptr;
    return environment_entries;
}

void exit_process(std::uint8_t code) { stervolr_host_exit(code); }

}  // namespace host
