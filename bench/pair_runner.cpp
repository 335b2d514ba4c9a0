// pair_runner: times the calculator against the floor program on one batch,
// in turn (program, floor, program, floor, ...), and prints the medians.
// With --versus in place of --floor, against another build of the
// calculator (program, versus, ...), whose report must be the program's,
// byte for byte.
//
//   pair_runner --program PATH (--floor PATH | --versus PATH) --input BATCH
//               --work DIR [--to file|pipe|null] [--pairs N] [--runs N]
//               [--trampoline PATH] [--label TEXT] [--env NAME=VALUE]...
//               [--floor-spend NANOSECONDS|auto]
//   pair_runner --rss-only PATH [--runs N] [--trampoline PATH]
//
// Every run is spawned directly, never through a shell (a shell may drop
// the variable "87", whose name is no identifier): standard input is the
// batch, standard output a fresh file in DIR (removed before the run, outside
// the timing), standard error /dev/null. The child starts a session of its
// own, so it has no controlling terminal and its console banner goes to
// standard error, not to the screen of whoever runs the benchmark.
//
// --to says where the timed runs' standard output goes: a fresh file in DIR
// (the default); a pipe that the runner drains, counting the bytes, as a
// reader of the report would; or /dev/null, a device, to which the program
// hands over every line as it ends, and the floor is told to write the
// report's lines one write(2) each (floor --writes).
//
// --floor-spend has the floor spend that long before each of its writes
// (floor --spend), the time a program computes between its writes; auto
// takes the program's user time beyond the floor's, a write of the floor,
// from untimed pairs (user times count clock ticks: a batch of a few
// thousand commands is too short for it, and the floor then spends none). Against it the program's ratio leaves out
// what any program that computes between its writes pays in the system (to a pipe: the reader's wake-ups), and what
// remains is the program's own.
//
// Each run's context switches are shown (the child's voluntary and
// involuntary ones); to a pipe also the runner's own sleeps while it
// drains, each one a wake-up that a write of the child pays, and its reads.
//
// A first run of the program to a file, not timed, measures the report's
// byte count and lines, which the floor is then told to write; a first
// floor run warms up as well.
// Against --versus, both first runs' reports, and those of every pair, are
// compared byte for byte (outside the timing).
// For each run: the wall time from before the spawn to the end of wait4(2)
// on the monotonic clock, the child's user and system time from wait4(2).
//
// The peak resident set (ru_maxrss from wait4(2)) comes from runs of their
// own, N of each (3 by default), through the exec trampoline: a posix_spawn
// child execs while it still shares the runner's memory, and the kernel
// counts that memory's peak into the child's ru_maxrss; the trampoline runs
// the program as a child of its own and hands its wait4(2) figures over on
// a pipe (see exec_trampoline.cpp). Without --trampoline the timed runs'
// figures are shown, marked as holding the runner's own peak.
//
// The program's report of the last run stays in DIR/program.out.
//
// --rss-only runs PATH (for example /bin/true) with standard input and
// output on /dev/null and prints its peak resident set, the median of N runs
// (7 by default).
//
// Exit codes: 0 done, 1 a versus report that is not the program's, 2 a
// wrong argument, 3 a run that could not be started or did not end with
// exit code 0, or a floor report of the wrong size.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>  // environ too: g++ builds with _GNU_SOURCE
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_REPORTS_DIFFER = 1;
constexpr int EXIT_WRONG_ARGUMENT = 2;
constexpr int EXIT_RUN_FAILED = 3;
constexpr unsigned DEFAULT_PAIRS = 7;
constexpr unsigned DEFAULT_RSS_RUNS = 3;
constexpr unsigned DEFAULT_REFERENCE_RUNS = 7;
constexpr int TRAMPOLINE_DESCRIPTOR = 3;
constexpr unsigned SPEND_PAIRS = 3;

enum class Output : std::uint8_t { File, Pipe, Null };

struct Options {
    Output to = Output::File;
    std::string program;
    std::string floor;
    std::string versus;
    std::string input;
    std::string work;
    std::string label;
    std::string rss_only;
    std::string trampoline;
    unsigned pairs = DEFAULT_PAIRS;
    unsigned rss_runs = 0;                       // 0: the default of the mode
    long long floor_spend = 0;                   // floor --spend: nanoseconds before each write
    bool floor_spend_auto = false;               // ... as the program's user time beyond the floor's
    std::vector<std::string> extra_environment;  // NAME=VALUE entries added or replaced
};

struct Measurement {
    double wall_ms;
    double user_ms;
    double system_ms;
    long peak_rss_kib;
    int exit_code;          // -1 when the child did not exit normally
    long long piped_bytes;  // what the runner drained from a pipe
    // Context switches: the child's voluntary (it waited: for room in the
    // pipe) and involuntary ones, and, to a pipe, the runner's own
    // voluntary ones while it drained (each one a wake-up by a write that
    // found the pipe empty) and the reads that drained it.
    long voluntary_switches;
    long involuntary_switches;
    long reader_wakeups;
    long long drain_reads;
};

struct Run {
    std::vector<std::string> arguments;  // arguments[0] is the path
    std::string input_path;
    std::string output_path;  // for Output::File
    Output output = Output::File;
    // Run by the exec trampoline (arguments[0]), which hands the figures of
    // the real child over on descriptor 3.
    bool through_trampoline = false;
};

double milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

double monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The runner's own environment with the --env entries put in: each replaces
// an entry of the same name or is added.
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
    for (const std::string& add : extra) {
        const std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(entries, [&name](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        entries.push_back(add);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    p.reserve(texts.size() + 1);
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

bool read_whole(int descriptor, void* to, std::size_t size) {
    auto* bytes = static_cast<char*>(to);
    while (size > 0) {
        const ssize_t got = ::read(descriptor, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Reads the pipe to its end; the byte count, or -1 on a failed read, and
// the reads that took bytes.
long long drained(int descriptor, long long& reads) {
    static char block[65536];
    long long total = 0;
    reads = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return total;
        total += got;
        ++reads;
    }
}

long own_voluntary_switches() {
    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    return own.ru_nvcsw;
}

// Spawns the run and waits for it; false if it could not be started.
bool measure(const Run& run, std::vector<std::string>& environment, Measurement& m) {
    const bool to_file = run.output == Output::File && run.output_path != "/dev/null";
    if (to_file) ::unlink(run.output_path.c_str());  // outside the timing

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, run.input_path.c_str(), O_RDONLY, 0);
    int report_pipe[2] = {-1, -1};
    if (run.output == Output::Pipe) {
        if (pipe2(report_pipe, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, report_pipe[1], STDOUT_FILENO);
    } else {
        const char* path = run.output == Output::Null ? "/dev/null" : run.output_path.c_str();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int handed_over[2] = {-1, -1};
    if (run.through_trampoline) {
        if (pipe2(handed_over, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, handed_over[1], TRAMPOLINE_DESCRIPTOR);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> arguments = run.arguments;
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    const double start = monotonic_ms();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    bool ok = spawned == 0;
    m.piped_bytes = 0;
    m.reader_wakeups = 0;
    m.drain_reads = 0;
    if (report_pipe[1] >= 0) {
        ::close(report_pipe[1]);
        report_pipe[1] = -1;
        const long switches_before = own_voluntary_switches();
        if (ok) m.piped_bytes = drained(report_pipe[0], m.drain_reads);
        m.reader_wakeups = own_voluntary_switches() - switches_before;
    }
    if (ok) {
        int status = 0;
        rusage usage{};
        pid_t waited;
        do {
            waited = wait4(child, &status, 0, &usage);
        } while (waited < 0 && errno == EINTR);
        const double end = monotonic_ms();
        ok = waited == child;
        m.wall_ms = end - start;
        m.user_ms = milliseconds(usage.ru_utime);
        m.system_ms = milliseconds(usage.ru_stime);
        m.peak_rss_kib = usage.ru_maxrss;
        m.voluntary_switches = usage.ru_nvcsw;
        m.involuntary_switches = usage.ru_nivcsw;
        m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (run.through_trampoline) {
            // The trampoline's own figures hold the runner's memory: the
            // child's come through the pipe.
            ::close(handed_over[1]);
            handed_over[1] = -1;
            rusage child_usage{};
            if (read_whole(handed_over[0], &child_usage, sizeof child_usage)) {
                m.user_ms = milliseconds(child_usage.ru_utime);
                m.system_ms = milliseconds(child_usage.ru_stime);
                m.peak_rss_kib = child_usage.ru_maxrss;
                m.voluntary_switches = child_usage.ru_nvcsw;
                m.involuntary_switches = child_usage.ru_nivcsw;
            } else {
                std::fprintf(stderr, "pair_runner: the trampoline handed no figures over\n");
                ok = false;
            }
        }
    } else {
        std::fprintf(stderr, "pair_runner: cannot start %s: %s\n", argv[0], std::strerror(spawned));
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int end : handed_over) {
        if (end >= 0) ::close(end);
    }
    if (report_pipe[0] >= 0) ::close(report_pipe[0]);
    return ok;
}

bool measure_ok(const Run& run, std::vector<std::string>& environment, Measurement& m) {
    if (!measure(run, environment, m)) return false;
    if (m.exit_code != 0) {
        std::fprintf(stderr, "pair_runner: %s ended with exit code %d\n", run.arguments[0].c_str(), m.exit_code);
        return false;
    }
    return true;
}

long long file_size(const std::string& path) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0) return -1;
    return static_cast<long long>(s.st_size);
}

// The lines of a report: its LF bytes, and a last line without one.
long long line_count(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return -1;
    long long lines = 0;
    int last = '\n';
    for (int c; (c = std::fgetc(file)) != EOF; last = c) {
        if (c == '\n') ++lines;
    }
    std::fclose(file);
    return last == '\n' ? lines : lines + 1;
}

const char* output_name(Output output) {
    switch (output) {
        case Output::Pipe: return "to a pipe";
        case Output::Null: return "to /dev/null";
        case Output::File: break;
    }
    return "to a file";
}

// Whether the two files hold the same bytes; false also if either cannot
// be read.
bool same_bytes(const std::string& a, const std::string& b) {
    std::FILE* first = std::fopen(a.c_str(), "rb");
    std::FILE* second = std::fopen(b.c_str(), "rb");
    bool same = first != nullptr && second != nullptr;
    static char first_block[1 << 16];
    static char second_block[1 << 16];
    while (same) {
        const std::size_t got = std::fread(first_block, 1, sizeof first_block, first);
        same = std::fread(second_block, 1, sizeof second_block, second) == got &&
               std::memcmp(first_block, second_block, got) == 0;
        if (got < sizeof first_block) {
            same = same && std::ferror(first) == 0 && std::ferror(second) == 0;
            break;
        }
    }
    if (first != nullptr) std::fclose(first);
    if (second != nullptr) std::fclose(second);
    return same;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    double median;
    double low;
    double high;
};

Summary summarise(const std::vector<double>& v) {
    return Summary{median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

template <typename Field>
std::vector<double> column(const std::vector<Measurement>& runs, Field field) {
    std::vector<double> c;
    c.reserve(runs.size());
    for (const Measurement& m : runs) c.push_back(field(m));
    return c;
}

double cpu_ms(const Measurement& m) { return m.user_ms + m.system_ms; }

long peak_of(const std::vector<Measurement>& runs) {
    long peak = 0;
    for (const Measurement& m : runs) peak = std::max(peak, m.peak_rss_kib);
    return peak;
}

// The run as the trampoline execs it, for a peak resident set of its own.
Run through_trampoline(const Options& o, Run run) {
    run.arguments.insert(run.arguments.begin(), o.trampoline);
    run.through_trampoline = true;
    return run;
}

// The peak resident set of `runs` runs: the largest, and the median.
bool measure_rss(const Options& o, const Run& run, std::vector<std::string>& environment, unsigned runs, long& peak,
                 double& middle) {
    const Run spawned = through_trampoline(o, run);
    std::vector<Measurement> measured;
    for (unsigned i = 0; i < runs; ++i) {
        Measurement m{};
        if (!measure_ok(spawned, environment, m)) return false;
        measured.push_back(m);
    }
    peak = peak_of(measured);
    middle = median(column(measured, [](const Measurement& m) { return static_cast<double>(m.peak_rss_kib); }));
    return true;
}

void print_row(const char* name, const std::vector<Measurement>& runs) {
    const Summary wall = summarise(column(runs, [](const Measurement& m) { return m.wall_ms; }));
    const Summary cpu = summarise(column(runs, cpu_ms));
    const double user = median(column(runs, [](const Measurement& m) { return m.user_ms; }));
    const double system = median(column(runs, [](const Measurement& m) { return m.system_ms; }));
    std::printf("  %-8s wall %9.2f ms (%.2f-%.2f)  cpu %9.2f ms (%.2f-%.2f)  user %9.2f  sys %9.2f\n", name,
                wall.median, wall.low, wall.high, cpu.median, cpu.low, cpu.high, user, system);
}

// The medians of the context switches; to a pipe, per write of a block
// (`blocks`), also the reader's wake-ups and the reads that drained it.
void print_switches(const char* name, const std::vector<Measurement>& runs, Output to, long long blocks) {
    const auto of = [&runs](auto field) { return median(column(runs, field)); };
    const double voluntary = of([](const Measurement& m) { return static_cast<double>(m.voluntary_switches); });
    const double involuntary = of([](const Measurement& m) { return static_cast<double>(m.involuntary_switches); });
    std::printf("  %-8s context switches: voluntary %.0f, involuntary %.0f", name, voluntary, involuntary);
    if (to == Output::Pipe && blocks > 0) {
        const double wakeups = of([](const Measurement& m) { return static_cast<double>(m.reader_wakeups); });
        const double reads = of([](const Measurement& m) { return static_cast<double>(m.drain_reads); });
        const double writes = static_cast<double>(blocks);
        std::printf("; the reader: %.0f wake-ups (%.3f a write), %.0f reads (%.0f bytes each)", wakeups,
                    wakeups / writes, reads, reads > 0 ? writes * 128 / reads : 0.0);
    }
    std::printf("\n");
}

int run_pairs(const Options& o) {
    std::vector<std::string> environment = child_environment(o.extra_environment);
    const Run program_to_file{{o.program}, o.input, o.work + "/program.out"};

    Measurement warm{};
    if (!measure_ok(program_to_file, environment, warm)) return EXIT_RUN_FAILED;
    const long long report_bytes = file_size(program_to_file.output_path);
    const long long batch_bytes = file_size(o.input);
    const long long report_lines = line_count(program_to_file.output_path);
    if (report_bytes < 0 || report_lines < 0) return EXIT_RUN_FAILED;
    Run program = program_to_file;
    program.output = o.to;

    // The second of each pair: the floor, told the report's size, or the
    // other build, whose report must be the program's.
    const bool against_floor = o.versus.empty();
    const char* second_name = against_floor ? "floor" : "versus";
    std::vector<std::string> floor_arguments{o.floor, std::to_string(report_bytes)};
    if (o.to == Output::Null)
        floor_arguments = {o.floor, "--writes", std::to_string(report_lines), std::to_string(report_bytes)};
    Run second = against_floor ? Run{floor_arguments, o.input, o.work + "/floor.out"}
                               : Run{{o.versus}, o.input, o.work + "/versus.out"};
    second.output = o.to;
    Measurement last_program{};
    Measurement last_second{};
    // 0 when the reports are as they should be, else the exit code. Through
    // a pipe only their byte counts are seen; to /dev/null nothing.
    const auto check_reports = [&]() {
        if (o.to == Output::Null) return 0;
        if (o.to == Output::Pipe) {
            if (last_program.piped_bytes == report_bytes && last_second.piped_bytes == report_bytes) return 0;
            std::fprintf(stderr, "pair_runner: %lld bytes through the pipe were expected, not %lld and %lld\n",
                         report_bytes, last_program.piped_bytes, last_second.piped_bytes);
            return against_floor ? EXIT_RUN_FAILED : EXIT_REPORTS_DIFFER;
        }
        if (against_floor) {
            if (file_size(program.output_path) == report_bytes && file_size(second.output_path) == report_bytes)
                return 0;
            std::fprintf(stderr, "pair_runner: a report of %lld bytes was expected\n", report_bytes);
            return EXIT_RUN_FAILED;
        }
        if (same_bytes(program.output_path, second.output_path)) return 0;
        std::fprintf(stderr, "pair_runner: the reports of %s and %s differ\n", o.program.c_str(), o.versus.c_str());
        return EXIT_REPORTS_DIFFER;
    };
    if (!measure_ok(program, environment, last_program)) return EXIT_RUN_FAILED;
    if (!measure_ok(second, environment, last_second)) return EXIT_RUN_FAILED;
    if (const int failed = check_reports(); failed != 0) return failed;
    const long long blocks = (report_bytes + 127) / 128;
    // The floor's write calls: a block each, or to /dev/null a line each.
    const long long floor_writes = o.to == Output::Null ? report_lines : blocks;
    long long spend = o.floor_spend;
    if (against_floor && o.floor_spend_auto) {
        // The program's user time beyond the floor's, a write, from the
        // medians of SPEND_PAIRS untimed pairs (a user time is a count of
        // clock ticks, so one run alone is rough); then once more against
        // the spending floor, whose clock reads add a little of their own,
        // so that its user time comes out as the program's.
        std::vector<double> program_user;
        std::vector<double> floor_user;
        const auto user_medians = [&](Run& floor_run) {
            program_user.clear();
            floor_user.clear();
            for (unsigned i = 0; i < SPEND_PAIRS; ++i) {
                Measurement a{};
                Measurement b{};
                if (!measure_ok(program, environment, a) || !measure_ok(floor_run, environment, b)) return false;
                program_user.push_back(a.user_ms);
                floor_user.push_back(b.user_ms);
            }
            return true;
        };
        const double to_ns_a_write = 1e6 / static_cast<double>(floor_writes);
        if (!user_medians(second)) return EXIT_RUN_FAILED;
        double per_write = (median(program_user) - median(floor_user)) * to_ns_a_write;
        if (per_write > 0) {
            Run spending = second;
            spending.arguments.insert(spending.arguments.begin() + 1,
                                      {"--spend", std::to_string(std::llround(per_write))});
            if (!user_medians(spending)) return EXIT_RUN_FAILED;
            per_write += (median(program_user) - median(floor_user)) * to_ns_a_write;
        }
        spend = per_write > 0 ? std::llround(per_write) : 0;
    }
    if (against_floor && spend > 0) {
        second.arguments.insert(second.arguments.begin() + 1, {"--spend", std::to_string(spend)});
        if (!measure_ok(second, environment, last_second)) return EXIT_RUN_FAILED;
        if (const int failed = check_reports(); failed != 0) return failed;
    }

    std::vector<Measurement> program_runs;
    std::vector<Measurement> second_runs;
    std::vector<double> wall_ratios;
    std::vector<double> cpu_ratios;
    for (unsigned pair = 0; pair < o.pairs; ++pair) {
        Measurement a{};
        Measurement b{};
        if (!measure_ok(program, environment, a)) return EXIT_RUN_FAILED;
        if (!measure_ok(second, environment, b)) return EXIT_RUN_FAILED;
        last_program = a;
        last_second = b;
        if (const int failed = check_reports(); failed != 0) return failed;
        program_runs.push_back(a);
        second_runs.push_back(b);
        wall_ratios.push_back(a.wall_ms / b.wall_ms);
        // A floor of a small batch may take less than the clock's tick.
        if (cpu_ms(b) > 0) cpu_ratios.push_back(cpu_ms(a) / cpu_ms(b));
    }

    const char* same = o.to == Output::File ? ", the same bytes from both" : ", the same byte count from both";
    std::printf("%s: batch %lld bytes, report %lld bytes %s%s, %u pairs\n", o.label.c_str(), batch_bytes, report_bytes,
                output_name(o.to), against_floor || o.to == Output::Null ? "" : same, o.pairs);
    if (against_floor && spend > 0) {
        std::printf("  the floor spends %lld ns before each write%s\n", spend,
                    o.floor_spend_auto ? " (the program's user time a write beyond the floor's)" : "");
    }
    print_row("program", program_runs);
    print_row(second_name, second_runs);
    print_switches("program", program_runs, o.to, blocks);
    print_switches(second_name, second_runs, o.to, blocks);
    std::printf("  program/%s, median of the pairs: wall %.3f", second_name, median(wall_ratios));
    if (!cpu_ratios.empty())
        std::printf("  cpu %.3f", median(cpu_ratios));
    else
        std::printf("  cpu n/a (%s below the clock tick)", second_name);
    std::printf("\n");

    if (o.trampoline.empty()) {
        std::printf("  peak RSS (timed runs, each holding the runner's own peak): program %ld KiB, %s %ld KiB\n",
                    peak_of(program_runs), second_name, peak_of(second_runs));
    } else {
        const unsigned runs = o.rss_runs != 0 ? o.rss_runs : DEFAULT_RSS_RUNS;
        long program_peak = 0;
        long second_peak = 0;
        double program_median = 0;
        double second_median = 0;
        if (!measure_rss(o, program, environment, runs, program_peak, program_median)) return EXIT_RUN_FAILED;
        if (!measure_rss(o, second, environment, runs, second_peak, second_median)) return EXIT_RUN_FAILED;
        std::printf("  peak RSS (%u runs each): program %ld KiB (median %.0f), %s %ld KiB (median %.0f)\n", runs,
                    program_peak, program_median, second_name, second_peak, second_median);
    }
    std::fflush(stdout);
    return 0;
}

int run_rss_only(const Options& o) {
    std::vector<std::string> environment = child_environment(o.extra_environment);
    const Run reference{{o.rss_only}, "/dev/null", "/dev/null"};
    const unsigned runs = o.rss_runs != 0 ? o.rss_runs : DEFAULT_REFERENCE_RUNS;
    if (o.trampoline.empty()) {
        std::fprintf(stderr, "pair_runner: --rss-only needs --trampoline\n");
        return EXIT_WRONG_ARGUMENT;
    }
    long peak = 0;
    double middle = 0;
    if (!measure_rss(o, reference, environment, runs, peak, middle)) return EXIT_RUN_FAILED;
    std::printf("%s: peak RSS %.0f KiB (median of %u runs, largest %ld)\n", o.rss_only.c_str(), middle, runs, peak);
    return 0;
}

bool parse_unsigned(const char* text, unsigned& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v == 0 || v > 100000) return false;
    value = static_cast<unsigned>(v);
    return true;
}

bool parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--program")
            o.program = v;
        else if (a == "--floor")
            o.floor = v;
        else if (a == "--versus")
            o.versus = v;
        else if (a == "--input")
            o.input = v;
        else if (a == "--work")
            o.work = v;
        else if (a == "--label")
            o.label = v;
        else if (a == "--rss-only")
            o.rss_only = v;
        else if (a == "--trampoline")
            o.trampoline = v;
        else if (a == "--to") {
            const std::string to = v;
            if (to == "file")
                o.to = Output::File;
            else if (to == "pipe")
                o.to = Output::Pipe;
            else if (to == "null")
                o.to = Output::Null;
            else
                return false;
        } else if (a == "--pairs") {
            if (!parse_unsigned(v, o.pairs)) return false;
        } else if (a == "--floor-spend") {
            unsigned nanoseconds = 0;
            if (std::strcmp(v, "auto") == 0)
                o.floor_spend_auto = true;
            else if (parse_unsigned(v, nanoseconds))
                o.floor_spend = nanoseconds;
            else
                return false;
        } else if (a == "--runs") {
            if (!parse_unsigned(v, o.rss_runs)) return false;
        } else if (a == "--env") {
            if (std::strchr(v, '=') == nullptr || v[0] == '=') return false;
            o.extra_environment.emplace_back(v);
        } else {
            return false;
        }
    }
    if (!o.rss_only.empty()) return true;
    if ((o.floor_spend != 0 || o.floor_spend_auto) && o.floor.empty()) return false;  // only the floor spends
    if (o.label.empty()) o.label = o.input;
    return !o.program.empty() && (o.floor.empty() != o.versus.empty()) && !o.input.empty() && !o.work.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_options(argc, argv, o)) {
        std::fputs(
            "usage: pair_runner --program PATH (--floor PATH | --versus PATH) --input BATCH\n"
            "                   --work DIR [--to file|pipe|null] [--pairs N] [--runs N]\n"
            "                   [--trampoline PATH] [--label TEXT] [--env NAME=VALUE]...\n"
            "                   [--floor-spend NANOSECONDS|auto]\n"
            "       pair_runner --rss-only PATH --trampoline PATH [--runs N] [--env NAME=VALUE]...\n",
            stderr);
        return EXIT_WRONG_ARGUMENT;
    }
    return o.rss_only.empty() ? run_pairs(o) : run_rss_only(o);
}
