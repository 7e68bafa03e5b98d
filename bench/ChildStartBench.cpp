// What starting a child costs the thread that starts it: /bin/true started as every child of the
// program is (spawnProgram), beside posix_spawn, with little memory and with 2 GB touched (about
// what a 128 MB page takes), and fork then exec as children were once started. The start is timed from the call until it returns (the child has
// called exec); the child's end and reaping are not counted. Run by hand:
//   build/bench/child_start_bench
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/Shell.h"

extern char** environ;

namespace {

// `gigabytes` of memory the program holds, every page of it touched.
void hold(int64_t gigabytes) {
  static std::unique_ptr<char[]> held;
  static int64_t holding = -1;
  if (holding == gigabytes) return;
  held.reset();
  const size_t bytes = static_cast<size_t>(gigabytes) << 30;
  if (bytes > 0) {
    held.reset(new char[bytes]);
    std::memset(held.get(), 1, bytes);
  }
  holding = gigabytes;
}

template <class Start>
void timeStarts(benchmark::State& state, Start start) {
  hold(state.range(0));
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = start();
    const auto ended = std::chrono::steady_clock::now();
    if (pid <= 0) {
      state.SkipWithError("the start failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
    ::waitpid(pid, nullptr, 0);
  }
}

void SpawnProgram(benchmark::State& state) {
  timeStarts(state, [] {
    int error = 0;
    return fw::spawnProgram({"/bin/true"}, -1, -1, -1, error);
  });
}

void PosixSpawn(benchmark::State& state) {
  char program[] = "/bin/true";
  char* const argv[] = {program, nullptr};
  timeStarts(state, [&] {
    pid_t pid = -1;
    return ::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
  });
}

// For comparison: fork and exec, as children were once started, copying the program's page tables.
void ForkThenExec(benchmark::State& state) {
  char program[] = "/bin/true";
  char* const argv[] = {program, nullptr};
  timeStarts(state, [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(program, argv, environ);
      ::_exit(127);
    }
    return pid;
  });
}

}  // namespace

// Gigabytes held: 0 and 2.
BENCHMARK(SpawnProgram)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PosixSpawn)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ForkThenExec)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
