// velmor-demo unit --pty: the program prints a port on which a simulated unit identifies itself
// and reports fixes.

#include "ioa/IOA_Channel.h"
#include "ios/IOS_SerialLink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(DemoUnit, ThePrintedPortCarriesASimulatedUnit)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child's standard output becomes the pipe's write end, so whatever the program prints
        // reaches the parent.
        dup2(out[1], 1);
        ::close(out[0]);
        execl(VELMOR_DEMO_PROGRAM, VELMOR_DEMO_PROGRAM, "unit", "--pty", "--period", "100", static_cast<char*>(nullptr));
        // Reached when execl fails. The pipe then closes with nothing written, and the check on
        // the port's prefix fails.
        _exit(127);
    }
    ::close(out[1]);
    std::string port;
    // Reading stops at the newline, or at end of file if the child ends early; the latter needs
    // the parent's own write end closed first.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') port += c;
    ::close(out[0]);
    ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
    {
        const thr::Event_t abort;
        ios::SerialLink_t link(abort, port, 9600);
        ioa::Channel_t channel(link);
        EXPECT_FALSE(channel.GetProductData().GetModelName().empty());
        channel.SendCommand(ioa::kCmdStartPvt);
        ioa::PvtData_t fix;
        link.ReceivePacket(fix, 3000);
        EXPECT_TRUE(fix.HasFix());
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    // The program has to handle SIGTERM and exit by itself; death by the signal would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DemoUnit, WrongWordsGiveTheUsage)
{
    const std::string command = std::string(VELMOR_DEMO_PROGRAM) + " unit --bogus 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
