// A recording host for unit tests: scripted input, recorded write calls,
// failures injected at the Nth call, and a process exit that returns to the
// test instead of ending it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fake_host {

struct WriteCall {
    int handle;
    std::string bytes;    // what the call offered
    bool native = false;  // by write_native_text, not write
};

// Forgets every call and setting, and puts the program's run state back to
// its start-up values.
void reset();

// The bytes standard input delivers; each read call takes at most `chunk`
// of them (and never more than it asks for).
void set_input(std::string_view bytes, std::size_t chunk = 128);
// Standard input as a file whose bytes can be given back, read ahead
// (false by default: read 128 bytes at a time); what it was given back.
void set_read_ahead(bool can);
std::size_t given_back();
// The most bytes one read call asked for.
std::size_t largest_read();
// The handles that count as character devices (none by default).
void set_device(int handle, bool device);
// The Nth write call (1-based, all handles counted) is refused with `error`.
void fail_write(int nth, std::uint16_t error);
// The Nth write call takes only `count` bytes.
void shorten_write(int nth, std::size_t count);
// The Nth read call is refused with `error`.
void fail_read(int nth, std::uint16_t error);
// The Nth write call (or read call) is left for the user interrupt; once
// the interrupt is held, that write goes through and the interrupt is only
// recorded (interrupt_arrived_while_held).
void interrupt_write(int nth);
void interrupt_read(int nth);
// An interrupt arrives after the last read or write of the streams:
// termination finds it at the message's first byte, or where there is no
// message, when it holds the interrupt.
void interrupt_after_last_call();
// The one path open_existing opens (every other is not there): a file whose
// bytes are those of set_input, as standard input's are.
void set_openable(std::string_view path);
inline constexpr int OPENED_FILE_HANDLE = 8;
// An interrupt arrives while the handlers are removed, held and untaken:
// the removal tells it.
void interrupt_at_removal();
// Every create call (the console's open) is refused with `error`.
void fail_create(std::uint16_t error);
// Every close call is refused with `error` (the handle is gone all the
// same, as a system's close leaves it).
void fail_close(std::uint16_t error);
// Environment entries ("NAME=value").
void set_environment(std::vector<std::string> entries);

const std::vector<WriteCall>& write_calls();
// Everything the handle has taken, in order.
std::string written(int handle);
int read_calls();
bool interrupt_arrived_while_held();
// Handles closed, in order.
const std::vector<int>& closed_handles();
// The handle "con" opens on.
inline constexpr int CONSOLE_HANDLE = 7;

// Runs `body` until the program ends through the host's process exit;
// yields the exit code, or -1 if `body` returned. The exit returns here at
// once by longjmp, as a process would end, past every frame in between
// without unwinding it: `body` must hold no object that needs destroying
// (a plain function, or a lambda without captures and locals of class
// type), and so must every frame of the program it calls (the rule is
// written at exit_target in fake_host.cpp).
int run(void (*body)());

}  // namespace fake_host
