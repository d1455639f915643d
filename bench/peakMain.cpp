// `bench_peak RESULT COMMAND...`: runs the command as a child and writes to
// RESULT the child's peak resident set, as wait4 reports it, and this
// program's own, in kilobytes; exits with the child's status. The child
// starts as a copy of this small program rather than of the bench, so that
// what it inherits stays below any program's own peak; this program's own
// peak, written beside it, bounds that. That peak is read from /proc: the
// one getrusage gives would still hold the bench's, which this process was
// before it started this program.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Kilobytes, the VmHWM line of /proc/self/status; -1 where there is none.
long ownPeak() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) {
    return -1;
  }
  long peak = -1;
  std::array<char, 128> line{};
  constexpr std::string_view field = "VmHWM:";
  while (peak < 0 && std::fgets(line.data(), static_cast<int>(line.size()), status) != nullptr) {
    if (std::string_view(line.data()).starts_with(field)) {
      peak = std::strtol(line.data() + field.size(), nullptr, 10);
    }
  }
  static_cast<void>(std::fclose(status));
  return peak;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    static_cast<void>(std::fputs("usage: bench_peak RESULT COMMAND...\n", stderr));
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    return 1;
  }
  const long own = ownPeak();
  FILE* result = std::fopen(argv[1], "w");
  if (own < 0 || result == nullptr || std::fprintf(result, "%ld %ld\n", usage.ru_maxrss, own) < 0 ||
      std::fclose(result) != 0) {
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
