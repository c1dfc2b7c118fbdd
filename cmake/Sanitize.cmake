# A build with the compiler's sanitizers, e.g. -DDISKORA_SANITIZE=address,undefined.
# Every target is compiled and linked with them; any finding ends the program
# with an error, so a test that trips one fails. Leaks are reported except the
# ones system libraries keep on purpose (lsan.supp); our own code has none.
set(DISKORA_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
if(DISKORA_SANITIZE)
  set(flags -fsanitize=${DISKORA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${flags})
  add_link_options(${flags})
  set(DISKORA_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
endif()
