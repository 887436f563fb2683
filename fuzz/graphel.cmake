# The graph control's readers: the resources of an object's XML document and of an activity's
# JSON extension.
if(TARGET graphel_objects)
  suite_fuzz(fuzz_graphel SOURCES "${CMAKE_CURRENT_LIST_DIR}/fuzz_graphel.cpp" DEPS graphel_objects)
  # The classes are compiled into the target: it carries a version block of its own.
  suite_version_block(fuzz_graphel "fuzz_graphel")
  # The projects a graph maps are made by class identifier: the build tree's machine registry
  # store knows their libraries.
  target_compile_definitions(fuzz_graphel PRIVATE FUZZ_BUILD_REGISTRY)
endif()
