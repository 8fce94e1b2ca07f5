/*
 * Finds a process's window over one Xlib connection, samples its pixels and sends it a close
 * request. The id from windowOf feeds the other two calls, which take 0 as no window and do
 * nothing. Without a connection, lookups give 0 or false.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_x {

namespace {
::Display* dpy(void* d) { return static_cast<::Display*>(d); }
// A request on a window that has just gone fails; the test goes on.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }
}  // namespace

XClient::XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  // Xlib holds one error handler for the whole process; its default one would exit the test.
  XSetErrorHandler(ignoreErrors);
}

XClient::~XClient() { disconnect(); }

void XClient::disconnect() {
  if (display_) XCloseDisplay(dpy(display_));
  // Null makes a second call, such as the destructor's, do nothing.
  display_ = nullptr;
}

unsigned long XClient::windowOf(pid_t pid) {
  if (!display_) return 0;
  ::Display* d = dpy(display_);
  // True looks the atom up without creating it; None means no client has named it yet.
  const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    // Xlib returns format 32 items as longs, whatever their size, hence the cast below.
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &value) == Success &&
        value && items == 1 && format == 32 &&
        *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid))
      found = children[i];
    if (value) XFree(value);
  }
  if (children) XFree(children);
  return found;
}

bool XClient::showsSomething(unsigned long window) {
  if (!display_ || !window) return false;
  ::Display* d = dpy(display_);
  XWindowAttributes a{};
  // XGetImage fails on an unmapped window.
  if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool lit = false;
  // A 40 x 20 window is read at x 0, 16, 32 and y 0, 16. The mask drops the top byte, so
  // 0xFF000000 counts as black.
  for (int y = 0; y < a.height && !lit; y += 16)
    for (int x = 0; x < a.width && !lit; x += 16) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(image);
  return lit;
}

void XClient::askToClose(unsigned long window) {
  if (!display_ || !window) return;
  ::Display* d = dpy(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &e);
  // Xlib buffers requests; without the flush the event could stay unsent.
  XFlush(d);
}

}  // namespace testing_x
