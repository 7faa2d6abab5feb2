# Compiler settings shared by every target of ours.

# TCS_SANITIZE: OFF, ON or address (ASan + UBSan), or thread (TSan). The two
# runtimes cannot share a process, so each is a build of its own.
string(TOLOWER "${TCS_SANITIZE}" tcs_sanitize)
if(tcs_sanitize MATCHES "^(|off|no|false|n|0)$")
  set(TCS_SANITIZER none)
elseif(tcs_sanitize MATCHES "^(on|yes|true|y|1|address)$")
  set(TCS_SANITIZER address)
elseif(tcs_sanitize STREQUAL "thread")
  set(TCS_SANITIZER thread)
else()
  message(FATAL_ERROR "TCS_SANITIZE is OFF, ON, address or thread, not \"${TCS_SANITIZE}\"")
endif()

if(TCS_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
elseif(TCS_SANITIZER STREQUAL "thread")
  # -O1 keeps the instrumented tests quick; the stacks stay readable.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=thread)
endif()

# Warnings as errors on our own code only (not on system headers).
function(tcs_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# One GoogleTest executable; every test case is its own CTest entry, named
# without GoogleTest's print of its parameter (parameterised suites name their
# cases). The programs named in TCS_THREAD_TESTS (tests/CMakeLists.txt) carry
# the label "threads"; the thread-sanitizer build builds and runs only those.
function(tcs_add_test_executable name)
  add_executable(${name} ${ARGN})
  tcs_target_defaults(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  if(name IN_LIST TCS_THREAD_TESTS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS threads)
  elseif(TCS_SANITIZER STREQUAL "thread")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()
