// The console handler against termination's last write. The write goes to a
// pipe far smaller than its block, so it waits inside WriteFile until a
// reader has drained it; the interrupt comes while it waits, after
// termination has held it. Held, the handler only records the interrupt:
// no part of the write may be cancelled, and every byte must arrive.
//
// The handler is driven here as the system drives it, on a thread of its
// own. Each round interrupts one waiting write; after the first, the
// handler asks for the system's own handling (a second Ctrl-C ends a
// process whose last words are held up), which a direct call leaves out.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/host.hpp"

namespace host {
BOOL WINAPI record_interrupt(DWORD event);
}

namespace {

using host::STANDARD_OUTPUT;

constexpr DWORD PIPE_SIZE = 4096;
constexpr std::size_t BLOCK = 256 * 1024;
constexpr int ROUNDS = 20;
constexpr DWORD ROUND_TIMEOUT_MS = 60000;

struct Round {
    HANDLE read_end;
    volatile LONG write_returned;
    BOOL handler_answer;
    std::vector<std::uint8_t> received;
};

// Once the pipe holds bytes, the write is inside WriteFile and stays there
// until the pipe has taken the whole block: the interrupt comes then. The
// pipe is drained after it, until the write has returned and nothing is
// left.
DWORD WINAPI interrupt_then_drain(void* parameter) {
    Round& round = *static_cast<Round*>(parameter);
    DWORD available = 0;
    while (PeekNamedPipe(round.read_end, nullptr, 0, nullptr, &available, nullptr) && available == 0 &&
           round.write_returned == 0) {
        Sleep(1);
    }
    round.handler_answer = host::record_interrupt(CTRL_C_EVENT);
    std::uint8_t buffer[PIPE_SIZE];
    for (;;) {
        if (!PeekNamedPipe(round.read_end, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available == 0) {
            if (round.write_returned != 0) break;
            Sleep(1);
            continue;
        }
        DWORD got = 0;
        if (!ReadFile(round.read_end, buffer, available < PIPE_SIZE ? available : PIPE_SIZE, &got, nullptr)) break;
        round.received.insert(round.received.end(), buffer, buffer + got);
    }
    return 0;
}

TEST(InterruptDuringLastWrite, HeldInterruptCancelsNothing) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, PIPE_SIZE));
    const HANDLE saved_output = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, write_end));

    std::vector<std::uint8_t> block(BLOCK);
    for (std::size_t i = 0; i < BLOCK; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + i / 251);

    host::start_host();
    host::hold_interrupt();
    for (int number = 0; number < ROUNDS; ++number) {
        Round round{read_end, 0, FALSE, {}};
        const HANDLE driver = CreateThread(nullptr, 0, interrupt_then_drain, &round, 0, nullptr);
        ASSERT_NE(driver, nullptr);
        const host::Transfer written = host::write(STANDARD_OUTPUT, block.data(), BLOCK);
        InterlockedExchange(&round.write_returned, 1);
        ASSERT_EQ(WaitForSingleObject(driver, ROUND_TIMEOUT_MS), WAIT_OBJECT_0) << "round " << number;
        CloseHandle(driver);

        EXPECT_FALSE(written.interrupted) << "round " << number;
        EXPECT_EQ(written.error, 0) << "round " << number;
        EXPECT_EQ(written.count, BLOCK) << "round " << number;
        EXPECT_EQ(round.received, block) << "round " << number;
        EXPECT_EQ(round.handler_answer, number == 0 ? TRUE : FALSE) << "round " << number;
        if (HasFailure()) break;
    }
    host::remove_handlers();

    SetStdHandle(STD_OUTPUT_HANDLE, saved_output);
    CloseHandle(write_end);
    CloseHandle(read_end);
}

}  // namespace
