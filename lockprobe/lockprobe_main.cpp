/*
 * Runs the probe over the standard streams and the real system calls, returning its exit code.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "lockprobe/lockprobe_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv, argv + argc);
  sonarch::Console console(std::cin, std::cout);
  sonarch::FileCalls calls;
  return sonarch::RunLockProbe(args, console, calls);
}
