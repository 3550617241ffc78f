# Precompiled headers (HOGLET_PCH; clang only). The sanitizer pass and the browser build use them:
# most of a file's compile time there goes into the standard library, nlohmann/json, GoogleTest and
# cpp-httplib, parsed and instantiated again in every file. With a precompiled header they are
# parsed once, and clang instantiates their templates once, in the header (-fpch-instantiate-templates,
# which CMake passes).
#
# Two headers, one for the code under src/ and one for the tests under tests/; every target that
# hoglet_target() sets up in one of those folders reads that folder's header. Each header is made by a
# small object library of its own (hoglet_pch_src, hoglet_pch_tests) that carries only what the
# headers themselves need: clang accepts a header made without a file's own macros (HOGLET_BINARY and
# the like) but not one made with different ones. Only third-party and standard headers go in, none
# of ours, so a header of ours changing rebuilds no more than it does without them.
#
# The g++ build (the test command's first pass, and the default) keeps every file compiling on its
# own, so a missing #include still shows there.

set(HOGLET_PCH_STD
  <algorithm> <any> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <fstream> <functional> <iostream> <limits> <map> <memory> <mutex> <optional>
  <random> <set> <sstream> <string> <string_view> <system_error> <thread> <tuple> <type_traits>
  <unordered_map> <utility> <variant> <vector>)

function(_hoglet_make_pch kind)
  set(target hoglet_pch_${kind})
  set(stub ${CMAKE_BINARY_DIR}/hoglet_pch/${kind}.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// The object library that makes the ${kind} precompiled header compiles only this.\n")
  endif()
  add_library(${target} OBJECT ${stub})
  target_compile_options(${target} PRIVATE ${HOGLET_WARNINGS})
  set(headers ${HOGLET_PCH_STD} <nlohmann/json.hpp>)
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  if(kind STREQUAL "tests")
    # The tests' own headers: GoogleTest and GoogleMock, and cpp-httplib with the feature macros its
    # Debian build was made with (a test file that does not include it sees them, harmlessly).
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h> <httplib.h>)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock PkgConfig::TEST_HTTPLIB)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# hoglet_precompiled_headers(TARGET): TARGET reads its folder's header (nothing without HOGLET_PCH, or
# outside src/ and tests/).
function(hoglet_precompiled_headers name)
  if(NOT HOGLET_PCH)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(rel MATCHES "^src(/|$)")
    set(kind src)
  elseif(rel MATCHES "^tests(/|$)")
    set(kind tests)
  else()
    return()
  endif()
  if(NOT TARGET hoglet_pch_${kind})
    _hoglet_make_pch(${kind})
  endif()
  target_precompile_headers(${name} REUSE_FROM hoglet_pch_${kind})
endfunction()
