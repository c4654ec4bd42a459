# Every file under resources/ is embedded under its file name without the
# extension; resources/npm-resources.txt maps further names to files that
# npm installed (never committed). qor_resource() adds generated files.
file(GLOB_RECURSE qor_res_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/*)
set(qor_res_args)
set(qor_res_deps)
foreach(f ${qor_res_files})
  get_filename_component(fname ${f} NAME)
  if(fname STREQUAL "npm-resources.txt" OR fname MATCHES "^README")
    continue()
  endif()
  get_filename_component(stem ${f} NAME_WLE)
  list(APPEND qor_res_args "${stem}=${f}")
  list(APPEND qor_res_deps ${f})
endforeach()

set(qor_npm_manifest ${CMAKE_SOURCE_DIR}/resources/npm-resources.txt)
if(EXISTS ${qor_npm_manifest})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qor_npm_manifest})
  file(STRINGS ${qor_npm_manifest} qor_npm_lines REGEX "^[A-Za-z]")
  foreach(line ${qor_npm_lines})
    string(REGEX REPLACE "[ \t]+" ";" parts "${line}")
    list(GET parts 0 rname)
    list(GET parts 1 rpath)
    set(full ${CMAKE_SOURCE_DIR}/${rpath})
    if(NOT EXISTS ${full})
      message(FATAL_ERROR "Resource ${rname}: ${rpath} is missing; run ./setup (npm ci) first")
    endif()
    list(APPEND qor_res_args "${rname}=${full}")
    list(APPEND qor_res_deps ${full})
  endforeach()
endif()

get_property(qor_extra GLOBAL PROPERTY QOR_EXTRA_RESOURCES)
get_property(qor_extra_deps GLOBAL PROPERTY QOR_EXTRA_RESOURCE_DEPS)
list(APPEND qor_res_args ${qor_extra})
list(APPEND qor_res_deps ${qor_extra_deps})

set(qor_res_cpp ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
set(qor_res_list ${CMAKE_BINARY_DIR}/generated/resources.list)
string(REPLACE ";" "\n" qor_res_text "${qor_res_args}")
file(CONFIGURE OUTPUT ${qor_res_list} CONTENT "${qor_res_text}\n")
add_custom_command(OUTPUT ${qor_res_cpp}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/embed_resources.py ${qor_res_list} ${qor_res_cpp}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/embed_resources.py ${qor_res_list} ${qor_res_deps}
  COMMENT "Embedding resources")
# Object libraries: their objects join every executable whatever the link
# order, so libraries deep in the dependency chain still find the table.
add_library(qor_resources OBJECT ${qor_res_cpp})
target_include_directories(qor_resources PUBLIC ${CMAKE_SOURCE_DIR})

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/NoResources.cpp CONTENT
"#include \"platform/rtl/EmbeddedTable.h\"
namespace qor::detail {
const EmbeddedResource* EmbeddedResources(std::size_t& count) { count = 0; return nullptr; }
}
")
add_library(qor_resources_none OBJECT ${CMAKE_BINARY_DIR}/generated/NoResources.cpp)
target_include_directories(qor_resources_none PUBLIC ${CMAKE_SOURCE_DIR})

get_property(qor_res_users GLOBAL PROPERTY QOR_RESOURCE_USERS)
foreach(t ${qor_res_users})
  target_link_libraries(${t} PRIVATE qor_resources)
endforeach()
