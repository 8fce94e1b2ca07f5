// Run by the LeakChecker test of the sanitizer build: it parses a document
// whose entities loop (memory the libraries lose on their own, which the
// checker must not report) and, given a second document, loses a handle of
// that one (a fault of ours made through the same libraries, which the
// checker must report).
// Usage: leak_probe LOOPING.svg [LOST.svg]
#include <librsvg/rsvg.h>

#include <cstdio>
#include <exception>

#include "platform/render/svg_raster.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  try {
    platform::SvgDocument looping(argv[1]);
    std::fprintf(stderr, "leak_probe: %s was read\n", argv[1]);
    return 2;
  } catch (const std::exception&) {
    // refused, as it must be
  }
  if (argc == 3) {
    GError* error = nullptr;
    RsvgHandle* lost = rsvg_handle_new_from_file(argv[2], &error);
    if (!lost) return 2;
    lost = nullptr;  // never freed
  }
  return 0;
}
