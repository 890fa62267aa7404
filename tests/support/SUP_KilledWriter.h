#ifndef TESTS_SUPPORT_SUP_KILLEDWRITER_H
#define TESTS_SUPPORT_SUP_KILLEDWRITER_H
// SUP_KilledWriter.h - a writer killed at random moments: round after round, a child process
// writes in a loop until the test kills it with SIGKILL, and the test looks at what it left.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace support {

struct KilledWriter_t {
    int rounds = 100;
    unsigned seed = 1;
    unsigned windowMicros = 20000;  // each kill comes at a random moment within this time
    // Every tenth round waits eight windows, so that the writer gets through whole writes even
    // when the machine is busy (otherwise a slow run may kill every writer mid-write).
    bool everyTenthLong = false;
    // The child's writes, the i-th of them; an exception ends the child with code 3.
    std::function<void(unsigned i)> write;
    // What the killed writer left, after each round; a fatal failure ends the rounds.
    std::function<void(int round)> check;

    void Run() const
    {
        std::mt19937 random(seed);
        for (int round = 0; round < rounds; ++round) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (unsigned i = 0;; ++i) {
                    try {
                        write(i);
                    } catch (...) {
                        ::_exit(3);
                    }
                }
            }
            const unsigned wait = everyTenthLong && round % 10 == 9 ? 8 * windowMicros : random() % windowMicros;
            ::usleep(static_cast<useconds_t>(wait));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in round " << round;
            check(round);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
};

} // namespace support

#endif
