# The distribution's hardening, as Debian's dpkg-buildflags gives it with
# hardening=+all: the stack protector, _FORTIFY_SOURCE (where the compiler
# optimises: it needs that), format checks, full RELRO with BIND_NOW, and
# position-independent executables. On in every desktop build but the
# sanitizer build, which checks the same faults its own way (and whose
# interceptors _FORTIFY_SOURCE's checked calls would bypass).
option(SK_HARDEN "Build with the distribution's hardening flags" ON)
set(SK_HARDENED OFF)
if(SK_HARDEN AND NOT SK_SANITIZE AND NOT EMSCRIPTEN)
  set(SK_HARDENED ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()
