# One static library per subsystem folder. Sources are found by glob so that
# adding a file never means editing a shared list.
function(zell_add_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_SOURCES;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}/")
  endforeach()
  list(APPEND sources ${ARG_EXTRA_SOURCES})
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// This library has no sources yet.\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ZellIncludes ${ARG_DEPS})
endfunction()

# The timeline keeps some records whose subsystem lives higher up: its outside-project
# sync records (Sync/Records). They compile
# into the model library, which reads and writes them with the timeline, so the libraries
# link in one direction only: View and Sync build on Model, never the reverse.
set(ZELL_MODEL_FOREIGN_DIRS Sync/Records)
function(zell_model_foreign_sources out)
  set(found)
  foreach(folder ${ZELL_MODEL_FOREIGN_DIRS})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Source/Shared/${folder}/*.cpp)
    list(APPEND found ${folder_sources})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
