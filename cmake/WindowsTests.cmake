# Tests of the cross-built Windows programs: GoogleTest is built from
# Debian's sources with the same MinGW toolchain, and every test program is
# one ctest entry run under Wine (the toolchain's emulator). Listing each
# case would start Wine hundreds of times.
set(BREVOLIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to cross-build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BREVOLIN_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL) # defines GTest::gtest(_main)

function(gtest_discover_tests target)
  add_test(NAME windows.${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(windows.${target} PROPERTIES LABELS windows TIMEOUT 600)
endfunction()
