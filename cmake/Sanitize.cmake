# The sanitizer build (SK_SANITIZE): AddressSanitizer and UndefinedBehaviorSanitizer
# on everything, and the leak checker's support (cmake/sanitizer_support.cpp.in:
# the suppressions of tests/lsan.supp, built in through the checker's
# __lsan_default_suppressions hook, and no unloading of libraries), so that a
# run started by hand, not only one under CTest, ignores the libraries' own
# leaks and fails only on ours. Every executable gets it as sources
# ($<TARGET_OBJECTS:sk_sanitizer_support>).
add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined,float-cast-overflow)
add_link_options(-fsanitize=address,undefined)

set(SK_LSAN_SUPP "${CMAKE_SOURCE_DIR}/tests/lsan.supp")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SK_LSAN_SUPP}")
file(READ "${SK_LSAN_SUPP}" SK_LSAN_SUPPRESSIONS)
configure_file("${CMAKE_SOURCE_DIR}/cmake/sanitizer_support.cpp.in"
               "${CMAKE_BINARY_DIR}/generated/sanitizer_support.cpp" @ONLY)
add_library(sk_sanitizer_support OBJECT "${CMAKE_BINARY_DIR}/generated/sanitizer_support.cpp")
