#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace torvik::testing {

// A program a test runs, with its standard output and error read together, as it writes them.
// The destructor kills it if it still runs. Started with posix_spawn rather than QProcess: Qt 6.4
// starts programs with clone(CLONE_VM), which clang 14's ThreadSanitizer runtime cannot follow.
class ChildProcess {
  public:
    // `env` entries change the test's environment: NAME=value sets NAME, a bare NAME removes it.
    explicit ChildProcess(std::vector<std::string> argv, std::vector<std::string> env = {}) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) < 0)
            return;
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) {
            const bool changed = std::any_of(env.begin(), env.end(), [&](const std::string& c) {
                return nameOf(c) == nameOf(*e);
            });
            if (!changed)
                envp.push_back(*e);
        }
        for (auto& e : env) {
            if (e.find('=') != std::string::npos)
                envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        const int rc = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            pid_ = -1;
            output_ = std::string("posix_spawn ") + args[0] + ": " + std::strerror(rc);
            ::close(out[0]);
            return;
        }
        fd_ = out[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] const std::string& output() const { return output_; }

    // Reads output until `done(output)` holds (true) or `timeoutMs` passes (false).
    bool waitForOutput(const std::function<bool(const std::string&)>& done, int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done(output_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count())))
                return done(output_);
        }
        return true;
    }
    void signal(int sig) {
        if (pid_ > 0 && !exited_)
            ::kill(pid_, sig);
    }
    // The exit status (128 + the signal that ended it), or -1 when it still ran after
    // `timeoutMs` (it is then killed).
    int wait(int timeoutMs) {
        if (pid_ <= 0)
            return -1;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        waitForOutput([](const std::string&) { return false; }, timeoutMs);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            // It closed its output and is on its way out.
            ::usleep(5000);
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    // False at end of output or when nothing came within `timeoutMs`.
    bool readSome(int timeoutMs) {
        if (fd_ < 0)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    std::string output_;
};

}  // namespace torvik::testing
