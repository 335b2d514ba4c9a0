// The fault matrix: every system call the POSIX host makes, failed once
// and from some call on, every read and write also cut short, given EINTR
// or EAGAIN, and the user interrupt raised at every moment between two
// calls, the Nth for N = 1 to the number of calls of that kind in a clean
// run of the same batch (so it keeps up with the calls the host makes).
//
//   fault_matrix [--sample] PROGRAM BATCH...
//
// PROGRAM is stervolr-under-faults (injector.cpp). Each BATCH runs with its
// input and report on files, on pipes, as a FILE operand, and with the
// report on a terminal and on a socket, always with no controlling
// terminal (standard error stands in for the console). Every
// run must end by the process's own exit (no signal, no hang: a run is
// killed after RUN_LIMIT_SECONDS) with an exit code of the manual, and a
// report that the hand-over rules allow: the clean one; or, after a
// failure, the clean one's first bytes, with at most the one 128-byte
// block whose hand-over failed missing, then the run-time error message of
// the exit code; or, after the user interrupt, exit 255 and the report up
// to where it was taken (only a block whose hand-over it cut short lost),
// or, once the message has begun, the clean report and exit code whole.
// --sample takes, of each kind's calls, the first two, the last two and
// every fifth. Each failing run is shown with what it fell on.
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr unsigned RUN_LIMIT_SECONDS = 10;
constexpr std::size_t BLOCK = 128;
constexpr int INTERRUPTED = 255;

// The exit codes docs/stervolr.1 lists for a run of a batch.
bool documented(int code) {
    return code == 0 || (code >= 2 && code <= 6) || code == 101 || code == 106 || (code >= 150 && code <= 162) ||
           code == 200 || code == 205 || code == 207 || code == INTERRUPTED;
}

// The batch and the report on files, on pipes, the batch as the FILE
// operand, the report on a terminal (a pseudo-terminal in raw mode, the C
// locale: its bytes as they are), and the report on a socket.
enum class Channel { Files, Pipes, Operand, Terminal, Socket };
constexpr const char* CHANNEL_NAMES[] = {"files", "pipes", "operand", "terminal", "socket"};
constexpr Channel CHANNELS[] = {Channel::Files, Channel::Pipes, Channel::Operand, Channel::Terminal, Channel::Socket};

// One row of the matrix: the calls of a kind, what is done to the Nth. A
// failure gives the error the system gives such a call: no handle free
// for an open or a raised descriptor, a device's I/O error, a full disk
// and a reader gone for a write, and EINVAL or ENOMEM where the call has
// no other.
struct Row {
    const char* kind;
    const char* mode;
    int error;  // for once and from
};

constexpr Row ROWS[] = {
    {"open", "once", EMFILE},
    {"open", "from", EMFILE},
    {"read", "once", EIO},
    {"read", "from", EIO},
    {"read", "eintr", 0},
    {"read", "eagain", 0},
    {"read", "short", 0},
    {"read", "short-from", 0},
    {"write", "once", EIO},
    {"write", "from", EIO},
    {"write", "once", ENOSPC},
    {"write", "from", ENOSPC},
    {"write", "from", EPIPE},
    {"write", "eintr", 0},
    {"write", "eagain", 0},
    {"write", "short", 0},
    {"write", "short-from", 0},
    {"send", "once", EPIPE},
    {"send", "from", EPIPE},
    {"send", "eintr", 0},
    {"send", "eagain", 0},
    {"send", "short", 0},
    {"send", "short-from", 0},
    {"ppoll", "once", ENOMEM},
    {"ppoll", "from", ENOMEM},
    {"poll", "once", ENOMEM},
    {"poll", "from", ENOMEM},
    {"fstat", "once", EIO},
    {"fstat", "from", EIO},
    {"stat", "once", EIO},
    {"lseek", "once", EIO},
    {"lseek", "from", EIO},
    {"fcntl", "once", EMFILE},
    {"fcntl", "from", EMFILE},
    {"dup2", "once", EBADF},
    {"close", "once", EIO},
    {"close", "from", EIO},
    {"isatty", "once", EBADF},
    {"isatty", "from", EBADF},
    {"sigaction", "once", EINVAL},
    {"sigaction", "from", EINVAL},
    {"sigprocmask", "once", EINVAL},
    {"sigprocmask", "from", EINVAL},
    {"sigpending", "once", EFAULT},
    {"sigpending", "from", EFAULT},
    {"any", "interrupt", 0},
};

struct Hit {
    std::string kind;
    std::string target;
    long size = 0;
    long report_bytes = 0;
};

struct Outcome {
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string out;
    std::string err;
    bool logged = false;
    std::map<std::string, long> counts;
    std::vector<Hit> hits;
};

std::string work_folder;

std::string read_file(const std::string& path) {
    std::string all;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return all;
    char piece[4096];
    for (ssize_t got; (got = read(file, piece, sizeof piece)) > 0;) all.append(piece, static_cast<std::size_t>(got));
    close(file);
    return all;
}

// The log's lines: "count KIND N" and "fault KIND TARGET SIZE REPORTED".
void parse_log(const std::string& text, Outcome& outcome) {
    outcome.logged = !text.empty();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> words;
        for (std::size_t at = start; at < end;) {
            std::size_t blank = text.find(' ', at);
            if (blank == std::string::npos || blank > end) blank = end;
            words.push_back(text.substr(at, blank - at));
            at = blank + 1;
        }
        start = end + 1;
        if (words.size() == 3 && words[0] == "count") {
            outcome.counts[words[1]] = std::strtol(words[2].c_str(), nullptr, 10);
        } else if (words.size() == 5 && words[0] == "fault") {
            outcome.hits.push_back(Hit{words[1], words[2], std::strtol(words[3].c_str(), nullptr, 10),
                                       std::strtol(words[4].c_str(), nullptr, 10)});
        }
    }
}

// One run of the program on the batch, with the fault (empty: none).
Outcome run(const char* program, const std::string& batch, Channel channel, const std::string& fault) {
    const std::string out_path = work_folder + "/out";
    const std::string err_path = work_folder + "/err";
    const std::string log_path = work_folder + "/log";
    unlink(log_path.c_str());
    int input_pipe[2] = {-1, -1};
    int output_pipe[2] = {-1, -1};
    if (channel == Channel::Pipes) {
        // The batch fits the pipe: written whole before the program starts.
        if (pipe2(input_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        const std::string text = read_file(batch);
        if (write(input_pipe[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::fprintf(stderr, "%s: too long for a pipe's buffer\n", batch.c_str());
            std::exit(2);
        }
        close(input_pipe[1]);
    }
    int terminal = -1;
    int terminal_side = -1;
    int sockets[2] = {-1, -1};
    if (channel == Channel::Socket && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        std::perror("socketpair");
        std::exit(2);
    }
    if (channel == Channel::Terminal) {
        struct termios raw {};
        cfmakeraw(&raw);
        if (openpty(&terminal, &terminal_side, nullptr, &raw, nullptr) != 0) {
            std::perror("openpty");
            std::exit(2);
        }
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view e = *entry;
        if (e.starts_with("87=") || e.starts_with("STERVOLR_FAULT")) continue;
        if (channel == Channel::Terminal && (e.starts_with("LANG=") || e.starts_with("LC_"))) continue;
        environment.emplace_back(e);
    }
    if (!fault.empty()) environment.push_back("STERVOLR_FAULT=" + fault);
    environment.push_back("STERVOLR_FAULT_LOG=" + log_path);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program_name = program;
    std::string operand = batch;
    std::vector<char*> argv{program_name.data()};
    if (channel == Channel::Operand) argv.push_back(operand.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        // No controlling terminal: standard error is the console's stand-in.
        setsid();
        int input = -1;
        int output = -1;
        if (channel == Channel::Files || channel == Channel::Terminal || channel == Channel::Socket)
            input = open(batch.c_str(), O_RDONLY);
        if (channel == Channel::Operand) input = open("/dev/null", O_RDONLY);
        if (channel == Channel::Pipes) input = input_pipe[0];
        if (channel == Channel::Pipes) {
            output = output_pipe[1];
        } else if (channel == Channel::Terminal) {
            output = terminal_side;
        } else if (channel == Channel::Socket) {
            output = sockets[1];
        } else {
            output = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int error = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || error < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0)
            _exit(127);
        for (int d = 3; d < 64; ++d) close(d);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGALRM}) signal(s, SIG_DFL);
        // A run that waits for ever dies of the alarm, which exec keeps.
        alarm(RUN_LIMIT_SECONDS);
        execve(program, argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    int output = -1;
    if (channel == Channel::Pipes) {
        close(input_pipe[0]);
        close(output_pipe[1]);
        output = output_pipe[0];
    }
    if (channel == Channel::Terminal) {
        close(terminal_side);
        output = terminal;
    }
    if (channel == Channel::Socket) {
        close(sockets[1]);
        output = sockets[0];
    }
    // Read while the program runs, to its end (a terminal says EIO then).
    if (output >= 0) {
        char piece[4096];
        for (ssize_t got; (got = read(output, piece, sizeof piece)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            outcome.out.append(piece, static_cast<std::size_t>(got));
        }
        close(output);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    if (channel == Channel::Files || channel == Channel::Operand) outcome.out = read_file(out_path);
    outcome.err = read_file(err_path);
    parse_log(read_file(log_path), outcome);
    return outcome;
}

// "Runtime error NNN at SSSS:OOOO." and CR LF.
constexpr std::size_t MESSAGE_LENGTH = 33;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The message's shape, with the number given or any.
bool matches_message(std::string_view text, int number) {
    if (text.size() != MESSAGE_LENGTH || !text.starts_with("Runtime error ")) return false;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", number & 0xFF);
    if (number >= 0 && text.substr(14, 3) != digits) return false;
    if (text.substr(17, 4) != " at ") return false;
    for (std::size_t i : {21, 22, 23, 24, 26, 27, 28, 29})
        if (!is_hex(text[i])) return false;
    return text[25] == ':' && text.substr(30) == ".\r\n";
}

// A message some of whose bytes were refused: what reached the report is
// a part of it in order.
bool part_of_message(std::string_view text, int number) {
    char whole[MESSAGE_LENGTH + 1];
    std::snprintf(whole, sizeof whole, "Runtime error %03d at HHHH:HHHH.\r\n", number & 0xFF);
    std::size_t at = 0;
    for (char c : text) {
        while (at < MESSAGE_LENGTH && !(whole[at] == c || (whole[at] == 'H' && is_hex(c)))) ++at;
        if (at == MESSAGE_LENGTH) return false;
        ++at;
    }
    return true;
}

// The body of a report: all but a run-time error message at its end.
struct Split {
    std::string_view body;
    std::string_view message;
};

Split split_message(std::string_view report) {
    if (report.size() >= MESSAGE_LENGTH && matches_message(report.substr(report.size() - MESSAGE_LENGTH), -1))
        return {report.substr(0, report.size() - MESSAGE_LENGTH), report.substr(report.size() - MESSAGE_LENGTH)};
    return {report, {}};
}

bool at_line_start(std::string_view text, std::size_t at) { return at == 0 || text.substr(at - 2, 2) == "\r\n"; }

// The body after a failure: the clean body's first x bytes, then its bytes
// from y on, where x = y, or [x, y) is the block whose hand-over failed: on
// a file the end of a 128-byte block (its start may have been taken), on a
// terminal, which is handed each line at its end, whole lines.
bool allowed_after_failure(std::string_view got, std::string_view clean, bool device) {
    std::size_t same = 0;
    while (same < got.size() && same < clean.size() && got[same] == clean[same]) ++same;
    if (same == got.size()) return true;
    const std::size_t lowest = same > 2 * BLOCK ? same - 2 * BLOCK : 0;
    for (std::size_t x = same + 1; x-- > lowest;) {
        const std::size_t rest = got.size() - x;
        if (device) {
            if (!at_line_start(clean, x)) continue;
            for (std::size_t y = x + 1; y <= x + BLOCK && y + rest <= clean.size(); ++y)
                if (at_line_start(clean, y) && got.substr(x) == clean.substr(y, rest)) return true;
            continue;
        }
        const std::size_t y = (x / BLOCK + 1) * BLOCK;
        if (y + rest <= clean.size() && got.substr(x) == clean.substr(y, rest)) return true;
    }
    return false;
}

// The body after the user interrupt: the clean body up to a line end,
// where the interrupt was taken between two statements, or up to a block
// whose hand-over it cut short.
bool allowed_after_interrupt(std::string_view body, std::string_view clean) {
    if (!clean.starts_with(body)) return false;
    const std::size_t z = body.size();
    if (z == 0 || body.ends_with("\r\n")) return true;
    return z % BLOCK == 0 && z + BLOCK <= clean.size();
}

struct Reference {
    Outcome outcome;
    Split split;
};

// What the fault fell on.
struct Fell {
    bool only_screen = true;      // writes and closes of the console's stand-in and of standard error alone
    bool console = false;         // the console's stand-in among them
    bool on_message = false;      // a one-byte write of the report: the run-time error message
    bool only_batch_file = true;  // the FILE operand's open and its look, before anything else
};

Fell fell_on(const Outcome& o) {
    Fell fell;
    for (const Hit& hit : o.hits) {
        const bool screen = (hit.target == "console" || hit.target == "error") &&
                            (hit.kind == "write" || hit.kind == "send" || hit.kind == "close");
        if (!screen) fell.only_screen = false;
        if (screen && hit.target == "console") fell.console = true;
        if (hit.target == "report" && (hit.kind == "write" || hit.kind == "send") && hit.size == 1)
            fell.on_message = true;
        if (hit.target != "file" || hit.kind == "read" || hit.kind == "close") fell.only_batch_file = false;
    }
    if (o.hits.empty()) fell.only_screen = fell.only_batch_file = false;
    return fell;
}

// What is wrong with the run, or empty.
std::string judge(const Reference& reference, const Row& row, const Outcome& o, bool device) {
    if (!o.exited) {
        if (o.signal == SIGALRM) return "no end within " + std::to_string(RUN_LIMIT_SECONDS) + " s";
        return std::string("killed by signal ") + strsignal(o.signal);
    }
    if (!o.logged) return "ended without the host's exit (exit code " + std::to_string(o.code) + ")";
    if (!documented(o.code)) return "exit code " + std::to_string(o.code) + ", not one of the manual's";
    const std::string_view clean = reference.outcome.out;
    const int clean_code = reference.outcome.code;
    const std::string_view clean_body = reference.split.body;
    const bool same = o.out == clean && o.code == clean_code;
    if (o.hits.empty()) return same ? "" : "the fault fell on no call, and still the run differs";
    const Fell fell = fell_on(o);

    if (std::strcmp(row.mode, "interrupt") == 0) {
        const Hit& hit = o.hits.front();
        const auto reported = static_cast<std::size_t>(hit.report_bytes);
        // At the process's exit the end is decided.
        if (hit.kind == "any")
            return same || (o.code == INTERRUPTED && o.out == clean_body) ? "" : "the end changed at exit";
        // The interrupt and the last hand-over at once: taken after it, or
        // by the message that follows, the report is whole either way.
        const bool last_hand_over = (hit.kind == "write" || hit.kind == "send") && hit.target == "report" &&
                                    reported + static_cast<std::size_t>(hit.size) >= clean_body.size();
        if (last_hand_over && (same || (o.code == INTERRUPTED && o.out == clean_body))) return "";
        if (reported > clean_body.size() && clean_code != 0)
            return same ? "" : "an interrupt after the message began: not the clean report and exit code";
        if (o.code == INTERRUPTED && split_message(o.out).message.empty() && allowed_after_interrupt(o.out, clean_body))
            return "";
        return "an interrupt: not exit 255 with the report so far";
    }
    if (o.code == INTERRUPTED) return "exit 255 without an interrupt";

    // A call cut short or failed with EINTR or EAGAIN is taken again.
    if (std::strcmp(row.mode, "eintr") == 0 || std::strcmp(row.mode, "eagain") == 0 ||
        std::strncmp(row.mode, "short", 5) == 0)
        return same ? "" : "a call cut short or retried changed the report or exit code";
    // The console's stand-in and the diagnostics are only a screen: the
    // report and its exit code never depend on them.
    if (fell.only_screen)
        return same ? "" : "a refusal of the console's stand-in or standard error changed the report or exit code";
    // A FILE refused: the system's words on standard error, nothing on
    // standard output.
    if (fell.only_batch_file && o.code != clean_code) {
        if (o.code < 2 || o.code > 6) return "a FILE refused with exit code " + std::to_string(o.code);
        if (!o.out.empty()) return "a FILE refused, and still a report";
        if (o.err.empty()) return "a FILE refused without a word";
        return "";
    }

    if (o.code == 0) {
        if (clean_code != 0) return "exit 0 where the clean run ends with " + std::to_string(clean_code);
        return o.out == clean ? "" : "exit 0 with a report other than the clean one";
    }
    const Split got = split_message(o.out);
    if (!got.message.empty()) {
        if (!matches_message(got.message, o.code)) return "the message's number is not the exit code";
        return allowed_after_failure(got.body, clean_body, device)
                   ? ""
                   : "after the failure, a report that is no part of the clean one";
    }
    if (!fell.on_message && std::strcmp(row.mode, "from") != 0)
        return "exit code " + std::to_string(o.code) + " without its run-time error message";
    // Bytes of the message refused: a part of it may end the report.
    for (std::size_t cut = 0; cut <= MESSAGE_LENGTH && cut <= o.out.size(); ++cut) {
        const std::string_view tail = std::string_view(o.out).substr(o.out.size() - cut);
        const std::string_view head = std::string_view(o.out).substr(0, o.out.size() - cut);
        if (part_of_message(tail, o.code) && allowed_after_failure(head, clean_body, device)) return "";
    }
    return "after the failure, a report that is no part of the clean one";
}

std::string escaped(std::string_view text, std::size_t limit) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (text.size() > limit) shown += "...";
    return shown;
}

bool sampled(long n, long count) { return n <= 2 || n > count - 2 || n % 5 == 0; }

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool sample = false;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--sample") != 0) break;
        sample = true;
    }
    if (argc - first < 2 || argv[first][0] == '-') {
        std::fprintf(stderr, "usage: fault_matrix [--sample] PROGRAM BATCH...\n");
        return 2;
    }
    const char* program = argv[first];
    const char* temporary = std::getenv("TMPDIR");
    std::string folder_name =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/stervolr-fault-matrix.XXXXXX";
    char* folder = folder_name.data();
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    work_folder = folder;
    long runs = 0;
    long failures = 0;
    for (int b = first + 1; b < argc; ++b) {
        const std::string batch = argv[b];
        for (Channel channel : CHANNELS) {
            const char* channel_name = CHANNEL_NAMES[static_cast<int>(channel)];
            Reference reference{run(program, batch, channel, ""), {}};
            reference.split = split_message(reference.outcome.out);
            if (!reference.outcome.exited || !reference.outcome.logged) {
                std::fprintf(stderr, "%s (%s): the clean run did not end by the host's exit\n", batch.c_str(),
                             channel_name);
                return 2;
            }
            long channel_runs = 0;
            for (const Row& row : ROWS) {
                const long count = reference.outcome.counts[row.kind];
                for (long n = 1; n <= count; ++n) {
                    if (sample && !sampled(n, count)) continue;
                    std::string fault = std::string(row.kind) + " " + row.mode + " " + std::to_string(n);
                    if (row.error != 0) fault += " " + std::to_string(row.error);
                    const Outcome o = run(program, batch, channel, fault);
                    ++runs;
                    ++channel_runs;
                    const std::string wrong = judge(reference, row, o, channel == Channel::Terminal);
                    if (wrong.empty()) continue;
                    ++failures;
                    std::printf("FAILED %s (%s) %s%s%s: %s\n", batch.c_str(), channel_name, fault.c_str(),
                                row.error != 0 ? " = " : "", row.error != 0 ? strerror(row.error) : "", wrong.c_str());
                    std::printf(
                        "  exit %d (clean %d); %zu report bytes (clean %zu), ending '%s'\n", o.code,
                        reference.outcome.code, o.out.size(), reference.outcome.out.size(),
                        escaped(std::string_view(o.out).substr(o.out.size() > 60 ? o.out.size() - 60 : 0), 60).c_str());
                    for (const Hit& hit : o.hits)
                        std::printf("  fell on %s of %s, %ld bytes asked, %ld reported before\n", hit.kind.c_str(),
                                    hit.target.c_str(), hit.size, hit.report_bytes);
                    if (!o.err.empty()) std::printf("  standard error: %s\n", escaped(o.err, 300).c_str());
                }
            }
            std::printf("%s (%s): clean exit %d, %zu report bytes; %ld runs\n", batch.c_str(), channel_name,
                        reference.outcome.code, reference.outcome.out.size(), channel_runs);
        }
    }
    for (const char* name : {"out", "err", "log"}) unlink((work_folder + "/" + name).c_str());
    rmdir(work_folder.c_str());
    std::printf("%ld runs, %ld failed\n", runs, failures);
    return failures == 0 ? 0 : 1;
}
