// Linux part of TestServerProcess: the server is a child of the test,
// started with posix_spawn, that ends by itself should the test die.
#include "test_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace mirel_test {

std::string TestServerProcess::ServerPath(const std::string& path)
{
    return path;
}

bool TestServerProcess::StartPlatform(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = {TARVIK_PYTHON3_EXECUTABLE, TARVIK_TEST_SERVER_SCRIPT};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back("--exit-with-parent");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Its READY line is read from the ready file; its complaints go to the
    // test's stderr.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    m_pid = pid;
    return true;
}

bool TestServerProcess::StopPlatform(int timeoutMs)
{
    const pid_t pid = static_cast<pid_t>(m_pid);
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    return true;
}

}  // namespace mirel_test
