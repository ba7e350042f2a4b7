// Runs two commands alternately and compares them: median wall time and
// median peak resident memory over the runs, and their ratios.
//
//   process_bench [--runs N] [--reported] [--target-time R] [--target-memory R]
//                 -- PROGRAM [ARGS...] --vs FLOOR [ARGS...]
//
// Without --reported, a run's time is from spawning to its exit, with its
// standard output on /dev/null. With --reported, the program prints a
// CLOCK_MONOTONIC instant (nanoseconds) on its first line, and the time is
// from spawning to that instant; a second number on that line, when there is
// one, is the program's own peak resident memory in KiB, used instead of
// wait4's figure (which, for a spawned child, can include the harness's own).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double ms = 0;
    long max_rss_kib = 0;
};

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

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
        throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
    }

    long long end = 0;
    long reported_rss = 0;
    if (reported) {
        close(pipe_fds[1]);
        std::string out;
        char buffer[256];
        ssize_t n = 0;
        while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipe_fds[0]);
        long long reported_kib = 0;
        if (std::sscanf(out.c_str(), "%lld %lld", &end, &reported_kib) < 1) {
            end = 0;
        }
        reported_rss = static_cast<long>(reported_kib);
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
    return {static_cast<double>(end - start) / 1e6,
            reported_rss > 0 ? reported_rss : usage.ru_maxrss};
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 31;
    bool reported = false;
    double target_time = 0;
    double target_memory = 0;
    std::vector<std::string> program;
    std::vector<std::string> floor;
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--reported") {
            reported = true;
        } else if (arg == "--target-time" && i + 1 < argc) {
            target_time = std::atof(argv[++i]);
        } else if (arg == "--target-memory" && i + 1 < argc) {
            target_memory = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "process_bench: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    std::vector<std::string>* current = &program;
    for (++i; i < argc; ++i) {
        if (std::string(argv[i]) == "--vs") {
            current = &floor;
        } else {
            current->emplace_back(argv[i]);
        }
    }
    if (program.empty() || floor.empty() || runs < 1) {
        std::fprintf(stderr, "usage: process_bench [options] -- PROGRAM... --vs FLOOR...\n");
        return 2;
    }

    try {
        // One warm-up each, so that both start from a warm page cache.
        RunOnce(program, reported);
        RunOnce(floor, reported);
        std::vector<double> program_ms, floor_ms;
        std::vector<long> program_kib, floor_kib;
        for (int r = 0; r < runs; ++r) {
            const Sample a = RunOnce(program, reported);
            const Sample b = RunOnce(floor, reported);
            program_ms.push_back(a.ms);
            program_kib.push_back(a.max_rss_kib);
            floor_ms.push_back(b.ms);
            floor_kib.push_back(b.max_rss_kib);
        }
        const double pm = Median(program_ms), fm = Median(floor_ms);
        const long pk = Median(program_kib), fk = Median(floor_kib);
        // Without a figure from the program itself, wait4's peak memory of a
        // spawned child includes the harness's own pages, so it is not shown.
        const auto show = [reported](const char* label, double ms, long kib, const char* name) {
            if (reported) {
                std::printf("%-10s median %.3f ms, peak RSS %ld KiB  (%s)\n", label, ms, kib, name);
            } else {
                std::printf("%-10s median %.3f ms  (%s)\n", label, ms, name);
            }
        };
        show("program:", pm, pk, program[0].c_str());
        show("floor:", fm, fk, floor[0].c_str());
        const auto show_ratio = [](const char* what, double ratio, double target) {
            std::printf("ratio %s: %.3f", what, ratio);
            if (target > 0) {
                std::printf(" (target <= %.2f, %s)", target, ratio <= target ? "met" : "NOT met");
            }
            std::printf("\n");
        };
        show_ratio("time", pm / fm, target_time);
        if (reported) {
            show_ratio("memory", static_cast<double>(pk) / static_cast<double>(fk), target_memory);
        }
        std::printf("(%d alternating runs each)\n", runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "process_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
