# Precompiled headers, shared between targets.
#
# Most units of the suite parse the same heavy headers: the standard library, the platform's
# COM headers, nlohmann/json, GoogleTest and Qt. Each group below precompiles them once, in a
# small holder library, and its members reuse that header (REUSE_FROM) instead of making their
# own. A reused header is only valid where the compile flags agree with the holder's, so the
# groups follow the flags:
#
#   platform          platform modules without Qt
#   platform_qt       platform modules over Qt: the above plus the Qt classes they use
#   component         component libraries and the common helpers: plus nlohmann/json and the
#                     common helper headers
#   component_hidden  the same for libraries built with hidden visibility
#   test              test programs: component plus GoogleTest
#   test_qt           test programs over Qt: test plus the Qt classes
#
# Test programs compile as position-independent code like the libraries (Qt asks for it of
# every program that uses it anyway), so one header serves all of them. Programs and
# benchmarks (one unit each) make none.
#
#   suite_precompile_headers(<target> <group>)
#
# A precompiled header hides a missing #include: headers.cmake compiles every public header on
# its own, without them.

# SUITE_PCH (top-level option) turns them off; the compiler cache settings they need are made
# where the cache is found.

set(_suite_pch_std
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <span> <sstream> <string>
  <string_view> <unordered_map> <utility> <vector>)
set(_suite_pch_com
  <platform/com/types.h> <platform/com/hresult.h> <platform/com/guid.h> <platform/com/memory.h>
  <platform/com/unknown.h> <platform/com/com_ptr.h> <platform/com/object.h>
  <platform/com/dispatch.h> <platform/com/variant.h> <platform/com/ole.h>
  <platform/com/datetime.h> <platform/com/runtime.h>)
set(_suite_pch_qt
  <QtCore/QObject> <QtCore/QString> <QtCore/QTimer> <QtGui/QFont> <QtGui/QGuiApplication>
  <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QDialog>
  <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QWidget>)
set(_suite_pch_component
  <nlohmann/json.hpp> <platform/storage/stream.h> <platform/storage/storage.h>
  <platform/text/convert.h> <common/json_face.h> <common/json_helpers.h>
  <common/persist_storage.h> <common/stream_io.h> <common/text_convert.h> <common/xml_face.h>)
set(_suite_pch_test <gtest/gtest.h>)

set(_suite_pch_headers_platform ${_suite_pch_std} ${_suite_pch_com})
set(_suite_pch_headers_platform_qt ${_suite_pch_headers_platform} ${_suite_pch_qt})
set(_suite_pch_headers_component ${_suite_pch_headers_platform} ${_suite_pch_component})
set(_suite_pch_headers_component_hidden ${_suite_pch_headers_component})
set(_suite_pch_headers_test ${_suite_pch_headers_component} ${_suite_pch_test})
set(_suite_pch_headers_test_qt ${_suite_pch_headers_test} ${_suite_pch_qt})

# Whose include folders, definitions and options each holder compiles with. GCC refuses a
# header made with a definition that a member lacks, so a holder takes only what its least
# equipped member has, plus the include folders of the Qt modules whose classes it holds. The
# holder takes them without linking, as some of these targets are members of its group.
set(_suite_pch_uses_platform platform_com)
set(_suite_pch_uses_platform_qt platform_com Qt6::Gui)
set(_suite_pch_uses_component suite_common)
set(_suite_pch_uses_component_hidden suite_common)
set(_suite_pch_uses_test suite_common GTest::gtest)
set(_suite_pch_uses_test_qt suite_common GTest::gtest Qt6::Gui)
set(_suite_pch_sees_platform_qt Qt6::Widgets)
set(_suite_pch_sees_test_qt Qt6::Widgets)

# Makes the holder of a group on first use.
function(_suite_pch_holder group)
  set(holder suite_pch_${group})
  if(TARGET ${holder})
    return()
  endif()
  if(NOT DEFINED _suite_pch_headers_${group})
    message(FATAL_ERROR "suite_precompile_headers: no group '${group}'")
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch/holder.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Compiled only to make the precompiled header of a group.\n")
  endif()
  add_library(${holder} OBJECT "${source}")
  foreach(used IN LISTS _suite_pch_uses_${group} _suite_pch_sees_${group})
    # Outside libraries' headers stay system headers, as for their users: warnings inside them
    # are not ours.
    set(system "")
    if(TARGET ${used})
      get_target_property(imported ${used} IMPORTED)
      if(imported)
        set(system SYSTEM)
      endif()
    endif()
    target_include_directories(${holder} ${system} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_INCLUDE_DIRECTORIES>)
    if(used IN_LIST _suite_pch_uses_${group})
      target_compile_definitions(${holder} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_COMPILE_DEFINITIONS>)
      target_compile_options(${holder} PRIVATE $<TARGET_PROPERTY:${used},INTERFACE_COMPILE_OPTIONS>)
    endif()
  endforeach()
  target_precompile_headers(${holder} PRIVATE ${_suite_pch_headers_${group}})
  if(group STREQUAL "component_hidden")
    set_target_properties(${holder} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND SUITE_CCACHE_PCH)
    # The compiler cache cannot reuse a header that carries its own build time.
    target_compile_options(${holder} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

function(suite_precompile_headers target group)
  if(NOT SUITE_PCH)
    return()
  endif()
  _suite_pch_holder(${group})
  target_precompile_headers(${target} REUSE_FROM suite_pch_${group})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
    # GCC 12 inlines the standard strings differently over a precompiled header and then warns
    # of out-of-bounds copies in `std::string(path) + "..."` that cannot happen (its known
    # false positives inside the library's own code, silent without the header). The tests
    # build such paths throughout; the libraries keep both warnings.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endif()
endfunction()
