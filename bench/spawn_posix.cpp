#include "spawn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {
namespace {

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

Sample RunOnce(const std::vector<std::string>& command, bool reported) {
    std::vector<char*> argv;
    for (const std::string& a : command) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (reported) {
        if (pipe(pipe_fds) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }

    const long long start = NowNs();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (reported) {
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
    }

    long long end = 0;
    long long reported_kib = 0;
    if (reported) {
        close(pipe_fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipe_fds[0]);
        if (std::sscanf(out.c_str(), "%lld %lld", &end, &reported_kib) < 1) {
            end = 0;
        }
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        throw std::runtime_error("wait4 failed");
    }
    if (!reported) {
        end = NowNs();
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || end <= start) {
        throw std::runtime_error(command[0] + " did not finish normally");
    }
    // wait4's peak memory of a spawned child can include the harness's own
    // pages, so only the program's own figure is kept.
    return {static_cast<double>(end - start) / 1e6, static_cast<long>(reported_kib)};
}

} // namespace bench
