// Runs one command as a child process and reports its wall time and peak resident memory:
//   runproc [NAME=VALUE...] -- PROGRAM [ARGS...]
// The child's own output passes through; the last line is "wall_ms=... maxrss_kb=... status=...".
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    int i = 1;
    std::vector<char*> env;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        env.push_back(argv[i]);
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: runproc [NAME=VALUE...] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    char** command = argv + i + 1;
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        for (char* assignment : env)
            putenv(assignment);
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("wall_ms=%.3f maxrss_kb=%ld status=%d\n", wallMs, usage.ru_maxrss, code);
    return code;
}
