/*
 * Runs external programs without a shell and finds them on PATH. RunForOutput spawns the child
 * with its standard output on a pipe and its input from /dev/null, reads the pipe to its end, then
 * reaps the child and keeps the output only on exit code 0.
 */
#include "maintenance/program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace sonarch {

std::optional<std::string> RunForOutput(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  int pipe[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 below gives it its own stdout copy.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  std::string output;
  if (spawned == 0) {
    char chunk[4096];
    // Reading before waitpid keeps a full pipe from stalling the child; EINTR retries.
    for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) != 0;) {
      if (got > 0)
        output.append(chunk, static_cast<size_t>(got));
      else if (errno != EINTR)
        break;
    }
  }
  ::close(pipe[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to "/usr/bin:/bin"; empty entries are skipped.
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

}  // namespace sonarch
