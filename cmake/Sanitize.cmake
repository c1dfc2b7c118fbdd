# A build with the compiler's sanitizers, e.g. -DDISKORA_SANITIZE=address,undefined.
# Every target is compiled and linked with them; any finding ends the program
# with an error, so a test that trips one fails. Leaks are reported except the
# ones system libraries keep on purpose (lsan.supp); our own code has none.
#
# -DDISKORA_FUZZ=ON (clang only) also instruments everything for libFuzzer and
# adds the fuzz targets (fuzz/), under address and undefined unless told otherwise.
set(DISKORA_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(DISKORA_FUZZ "Build the fuzz targets (clang's libFuzzer)" OFF)
if(DISKORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DISKORA_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT DISKORA_SANITIZE)
    set(DISKORA_SANITIZE address,undefined)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(DISKORA_SANITIZE)
  set(flags -fsanitize=${DISKORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${flags})
  add_link_options(${flags})
  # SDL draws windows without OpenGL here: Mesa's software GL keeps blocks for
  # the process's life from JIT-compiled code, whose one-frame leak stacks no
  # suppression can name (and unwinding them the slow way deadlocks in it).
  # Every other allocation is unwound the slow way, so that the leak
  # suppressions (lsan.supp) can name the library function that keeps a
  # block instead of the whole library.
  set(DISKORA_SANITIZER_ENV
    "SDL_FRAMEBUFFER_ACCELERATION=0"
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:fast_unwind_on_malloc=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
endif()
