// A client of the tests' private X server, playing the window system's part
// towards the game's window. Xlib stays inside x_client.cpp (its macros, such
// as None and Bool, would clash with other headers).
#pragma once

#include <sys/types.h>

#include <string>

namespace testing_x {

class XClient {
 public:
  explicit XClient(const std::string& display);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }
  // The top-level window of the process `pid` (by its _NET_WM_PID), 0 if none yet.
  unsigned long windowOf(pid_t pid);
  // Whether any of a grid of the window's pixels is not black: it has been drawn.
  bool showsSomething(unsigned long window);
  // Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
  void askToClose(unsigned long window);
  // Closes the connection (before the server goes: Xlib would end this process).
  void disconnect();

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace testing_x
