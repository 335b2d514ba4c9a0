// Starts a program the way a Windows program can be started, for the tests
// of what a shell cannot give it under wine: a standard handle that is
// closed (none at all), no console, a console of its own, a process group
// of its own that receives Ctrl-Break. Ends with the program's exit code.
//
//   launch.exe [OPTION...] PROGRAM [ARGUMENT...]
//     --stdin HANDLE, --stdout HANDLE, --stderr HANDLE
//         HANDLE: "inherit" (the default), "none" (no handle), or a file: read
//         for --stdin, created for the others. A path beginning with "/" is
//         a path of the machine under wine, on drive Z:. For --stderr also
//         "full-pipe": a pipe that nobody reads, filled before the start,
//         on which a write waits for ever; "read-pipe": a pipe whose
//         bytes the launcher reads as they come and writes on its own
//         standard error
//     --stdin-text TEXT
//         standard input a pipe holding TEXT that stays open until the
//         program ends: it never sees the end of its input
//     --close-input-after MS
//         with --stdin-text: the pipe is closed MS milliseconds after the
//         start, and the program sees the end of its input then
//     --console inherit|detached|new
//     --group
//         the program in a process group of its own, which starts with
//         Ctrl-C ignored
//     --break-after MS
//         the program in a process group of its own, sent Ctrl-Break MS
//         milliseconds after its start (a console is made for it when the
//         launcher has none)
//     --timeout MS
//         the program is ended with exit code 124 when it is still running
//         after MS milliseconds (default 20000)
//     --code-page CP
//         the console's output code page set to CP (850, 1252, 65001 ...)
//         before the program starts, as `chcp CP` sets it
//
// Exit codes of its own: 120 for a wrong use or a failed start.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int LAUNCH_FAILED = 120;
constexpr DWORD TIMED_OUT = 124;

[[noreturn]] void give_up(const char* what) {
    std::fprintf(stderr, "launch: %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    std::exit(LAUNCH_FAILED);
}

std::string windows_path(const char* path) {
    std::string converted = path;
    if (!converted.empty() && converted[0] == '/') {
        for (char& c : converted) {
            if (c == '/') c = '\\';
        }
        converted.insert(0, "Z:");
    }
    return converted;
}

// A standard handle for the program, inheritable.
HANDLE handle_for(const char* choice, DWORD standard, bool reading) {
    if (std::strcmp(choice, "none") == 0) return nullptr;
    if (std::strcmp(choice, "inherit") == 0) {
        HANDLE own = GetStdHandle(standard);
        HANDLE copy = nullptr;
        if (own == nullptr || own == INVALID_HANDLE_VALUE) return nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
            give_up("cannot pass a standard handle on");
        }
        return copy;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::string path = windows_path(choice);
    HANDLE file = CreateFileA(path.c_str(), reading ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherited, reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) give_up("cannot open a file for a standard handle");
    return file;
}

// A pipe filled to the brim, whose reader is kept open and never read: its
// writing end, inheritable and in the blocking mode a pipe starts with. It
// is filled with writes that do not wait, which stop at the first that
// takes nothing.
HANDLE full_pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (!CreatePipe(&reader, &writer, &inherited, 0)) give_up("cannot make the full pipe");
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(writer, &mode, nullptr, nullptr)) give_up("cannot fill the pipe without waiting");
    static const char block[4096] = {'x'};
    constexpr int MOST_BLOCKS = 1 << 16;
    int blocks = 0;
    for (DWORD put = sizeof block; put > 0; ++blocks) {
        if (blocks == MOST_BLOCKS) give_up("the pipe never filled");
        if (!WriteFile(writer, block, sizeof block, &put, nullptr)) give_up("cannot fill the pipe");
    }
    mode = PIPE_READMODE_BYTE | PIPE_WAIT;
    if (!SetNamedPipeHandleState(writer, &mode, nullptr, nullptr)) give_up("cannot set the pipe back to waiting");
    return writer;
}

// A pipe read as it is written: its reading end is copied to the
// launcher's standard error by a thread of its own until every writer has
// gone.
HANDLE read_pipe_reader = nullptr;

DWORD WINAPI copy_read_pipe(void*) {
    char block[512];
    DWORD got = 0;
    const HANDLE own = GetStdHandle(STD_ERROR_HANDLE);
    while (ReadFile(read_pipe_reader, block, sizeof block, &got, nullptr) && got > 0) {
        DWORD put = 0;
        WriteFile(own, block, got, &put, nullptr);
    }
    return 0;
}

HANDLE read_pipe() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE writer = nullptr;
    if (!CreatePipe(&read_pipe_reader, &writer, &inherited, 0)) give_up("cannot make the read pipe");
    SetHandleInformation(read_pipe_reader, HANDLE_FLAG_INHERIT, 0);
    return writer;
}

std::string quoted(const char* argument) {
    std::string q = "\"";
    for (const char* c = argument; *c != '\0'; ++c) {
        if (*c == '"') q += '\\';
        q += *c;
    }
    q += '"';
    return q;
}

}  // namespace

int main(int argc, char** argv) {
    const char* in = "inherit";
    const char* out = "inherit";
    const char* err = "inherit";
    const char* in_text = nullptr;
    const char* console = "inherit";
    long break_after = -1;
    long close_input_after = -1;
    bool group = false;
    DWORD timeout = 20000;
    UINT code_page = 0;
    int next = 1;
    for (; next + 1 < argc && std::strncmp(argv[next], "--", 2) == 0; next += 2) {
        const char* option = argv[next];
        if (std::strcmp(option, "--group") == 0) {
            group = true;
            --next;
            continue;
        }
        const char* value = argv[next + 1];
        if (std::strcmp(option, "--stdin") == 0) {
            in = value;
        } else if (std::strcmp(option, "--stdout") == 0) {
            out = value;
        } else if (std::strcmp(option, "--stderr") == 0) {
            err = value;
        } else if (std::strcmp(option, "--stdin-text") == 0) {
            in_text = value;
        } else if (std::strcmp(option, "--console") == 0) {
            console = value;
        } else if (std::strcmp(option, "--close-input-after") == 0) {
            close_input_after = std::strtol(value, nullptr, 10);
        } else if (std::strcmp(option, "--break-after") == 0) {
            break_after = std::strtol(value, nullptr, 10);
        } else if (std::strcmp(option, "--timeout") == 0) {
            timeout = static_cast<DWORD>(std::strtoul(value, nullptr, 10));
        } else if (std::strcmp(option, "--code-page") == 0) {
            code_page = static_cast<UINT>(std::strtoul(value, nullptr, 10));
        } else {
            std::fprintf(stderr, "launch: unknown option %s\n", option);
            return LAUNCH_FAILED;
        }
    }
    if (next >= argc) {
        std::fprintf(stderr, "usage: launch.exe [OPTION...] PROGRAM [ARGUMENT...]\n");
        return LAUNCH_FAILED;
    }

    DWORD flags = 0;
    if (std::strcmp(console, "detached") == 0) {
        flags |= DETACHED_PROCESS;
    } else if (std::strcmp(console, "new") == 0) {
        flags |= CREATE_NEW_CONSOLE;
    } else if (std::strcmp(console, "inherit") != 0) {
        std::fprintf(stderr, "launch: --console is inherit, detached or new\n");
        return LAUNCH_FAILED;
    }
    if (group) flags |= CREATE_NEW_PROCESS_GROUP;
    if (break_after >= 0) {
        flags |= CREATE_NEW_PROCESS_GROUP;
        // Ctrl-Break reaches the processes of a console only: one is made
        // where the launcher has none (a launcher that has one is refused).
        AllocConsole();
    }

    if (code_page != 0 && !SetConsoleOutputCP(code_page)) give_up("cannot set the console's code page");

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE pipe_writer = nullptr;
    if (in_text != nullptr) {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE reader = nullptr;
        if (!CreatePipe(&reader, &pipe_writer, &inherited, 0)) give_up("cannot make the input pipe");
        SetHandleInformation(pipe_writer, HANDLE_FLAG_INHERIT, 0);
        DWORD put = 0;
        const DWORD length = static_cast<DWORD>(std::strlen(in_text));
        if (length > 0 && !WriteFile(pipe_writer, in_text, length, &put, nullptr)) give_up("cannot fill the pipe");
        startup.hStdInput = reader;
    } else {
        startup.hStdInput = handle_for(in, STD_INPUT_HANDLE, true);
    }
    startup.hStdOutput = handle_for(out, STD_OUTPUT_HANDLE, false);
    if (std::strcmp(err, "full-pipe") == 0) {
        startup.hStdError = full_pipe();
    } else if (std::strcmp(err, "read-pipe") == 0) {
        startup.hStdError = read_pipe();
    } else {
        startup.hStdError = handle_for(err, STD_ERROR_HANDLE, false);
    }

    std::string command_line = quoted(windows_path(argv[next]).c_str());
    for (int i = next + 1; i < argc; ++i) {
        command_line += ' ';
        command_line += quoted(argv[i]);
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                        &started)) {
        give_up("cannot start the program");
    }
    HANDLE copier = nullptr;
    if (read_pipe_reader != nullptr) {
        // The program holds the writing end now: the launcher's copy goes,
        // so that the copy ends when the program has gone.
        CloseHandle(startup.hStdError);
        copier = CreateThread(nullptr, 0, copy_read_pipe, nullptr, 0, nullptr);
        if (copier == nullptr) give_up("cannot start reading the pipe");
    }
    if (break_after >= 0) {
        Sleep(static_cast<DWORD>(break_after));
        if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, started.dwProcessId)) give_up("cannot send Ctrl-Break");
    }
    if (close_input_after >= 0 && pipe_writer != nullptr) {
        Sleep(static_cast<DWORD>(close_input_after));
        CloseHandle(pipe_writer);
        pipe_writer = nullptr;
    }
    DWORD code = TIMED_OUT;
    if (WaitForSingleObject(started.hProcess, timeout) == WAIT_OBJECT_0) {
        GetExitCodeProcess(started.hProcess, &code);
    } else {
        TerminateProcess(started.hProcess, TIMED_OUT);
    }
    if (pipe_writer != nullptr) CloseHandle(pipe_writer);
    if (copier != nullptr && code != TIMED_OUT) WaitForSingleObject(copier, timeout);
    return static_cast<int>(code);
}
