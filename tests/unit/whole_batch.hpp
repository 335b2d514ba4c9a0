// One whole batch run in-process on the recording host, with the failures
// a test row asks for: the harness of the endings' and the error sites'
// tables. It yields the exit code and what standard output took, in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "calculator/commands.hpp"
#include "shell/shell.hpp"

namespace whole_batch {

inline constexpr int REPORT = 1;

struct Script {
    void (*program)() = shell::run_batch;
    std::string input{};
    std::size_t input_chunk = 128;  // the most bytes one read delivers
    bool console_device = true;
    bool report_device = false;
    std::uint16_t create_failure = 0;  // every create refused with it
    int fail_read_nth = 0;
    std::uint16_t fail_read_error = 0;
    int interrupt_read_nth = 0;
    int fail_write_nth = 0;
    std::uint16_t fail_write_error = 0;
    int short_write_nth = 0;
    std::size_t short_write_count = 0;
    int interrupt_write_nth = 0;
    bool interrupt_after_last_call = false;  // one that no read or write of the streams takes
    bool interrupt_at_removal = false;       // one that the handlers' removal finds, held
    std::uint16_t fail_close_error = 0;      // every close refused with it
};

struct Outcome {
    int exit_code;
    std::string delivered;  // what standard output took: a refused or cut call nothing
};

// A batch loads the calculator's control word and ends without restoring
// it, as a process would; run() puts the test's own word back, so that no
// later test depends on the order the tests ran in.
Outcome run(const Script& script);

}  // namespace whole_batch
