// Starts one program as a fresh process and reports on it.
//
//   bench_launch REPORTFD PROGRAM [ARGUMENT...]
//
// The program inherits standard input and output. On REPORTFD this writes the
// program's process id once it runs ("pid N\n"), and when it has ended
// ("ended STATUS WALL_US USER_US SYSTEM_US MAXRSS_KB\n"); the exit status of
// this launcher is 0 when the report was written.
//
// Why a launcher: a process keeps the memory high-water mark of the process it
// was forked from across exec, so a program forked straight from the
// benchmark (which holds its own tables and buffers) would report the
// benchmark's peak memory as its own. Forked from this small program, it
// reports only its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long microseconds(const timeval& t) { return t.tv_sec * 1000000LL + t.tv_usec; }

long long nowmicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_launch REPORTFD PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const int report = std::atoi(argv[1]);
  if (fcntl(report, F_SETFD, FD_CLOEXEC) != 0) return 2;
  const long long start = nowmicroseconds();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "bench_launch: cannot run %s\n", argv[2]);
    _exit(127);
  }
  dprintf(report, "pid %d\n", static_cast<int>(pid));
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 1;
  }
  const long long wall = nowmicroseconds() - start;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  dprintf(report, "ended %d %lld %lld %lld %ld\n", code, wall, microseconds(usage.ru_utime),
          microseconds(usage.ru_stime), usage.ru_maxrss);
  return 0;
}
