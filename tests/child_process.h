// A program that a test runs as a child process: its own arguments and
// environment, its standard input a pipe the test writes (kept open until the
// test closes it, as a tool that drives the game does), its output streams in
// files; its end awaited within a time limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_child {

// How a child ended: its exit status, or the signal that killed it.
struct Ended {
  int status = -1;  // valid when signal == 0
  int signal = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Ended& e) {
  if (e.signal) return os << "killed by signal " << e.signal;
  return os << "exit status " << e.status;
}

// This process's environment less the variables named in `drop`, plus `add` (NAME=VALUE).
inline std::vector<std::string> environmentWithout(std::initializer_list<std::string> drop,
                                                   const std::vector<std::string>& add) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& d : drop) dropped = dropped || d == name;
    for (const std::string& a : add) dropped = dropped || a.substr(0, a.find('=')) == name;
    if (!dropped) out.push_back(entry);
  }
  out.insert(out.end(), add.begin(), add.end());
  return out;
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env,
        const std::filesystem::path& out, const std::filesystem::path& err) {
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(o, STDOUT_FILENO);
      ::dup2(e, STDERR_FILENO);
      // The signals as a shell with job control leaves them.
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      std::vector<char*> argv, envp;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      for (const std::string& v : env) envp.push_back(const_cast<char*>(v.c_str()));
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    input_ = in[1];
  }
  ~Child() {
    closeInput();
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void write(const std::string& text) {
    if (input_ < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(input_, text.data(), text.size());
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void signal(int sig) { ::kill(pid_, sig); }

  // Its end, or nothing if it still runs after `seconds`.
  std::optional<Ended> wait(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      int raw = 0;
      const pid_t r = ::waitpid(pid_, &raw, WNOHANG);
      if (r == pid_) {
        ended_ = true;
        Ended e;
        if (WIFEXITED(raw)) e.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) e.signal = WTERMSIG(raw);
        return e;
      }
      if (r < 0 || std::chrono::steady_clock::now() > until) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
};

// Waits until `done` holds, checking every 20 ms; false after `seconds`.
template <class Done>
bool waitFor(Done done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace testing_child
