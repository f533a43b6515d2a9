# The web preset cross-compiles with emscripten, whose find_package looks only
# in its own sysroot. The one library the rewriters need, nlohmann-json, is
# header-only: its headers are copied from Debian's package into the build
# folder (not /usr/include itself, whose C library headers must not mix with
# emscripten's) and offered as the package the rewriters look for.
set(web_deps ${CMAKE_BINARY_DIR}/web-dependencies)
find_path(PRECISLOVANIE_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT PRECISLOVANIE_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: scripts/install-deps.sh core")
endif()
file(COPY ${PRECISLOVANIE_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${web_deps}/include)
file(WRITE ${web_deps}/nlohmann_jsonConfig.cmake "
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${web_deps}/include\")
endif()
")
# Debian's version file says which version the headers are.
file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake DESTINATION ${web_deps})
set(nlohmann_json_DIR ${web_deps} CACHE PATH "nlohmann-json for the web build" FORCE)

# Every file of the web build sees what its C++ library lacks.
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/web/libcxx_compat.h")
# The rewriters report a bad option by an exception, which the page shows:
# WebAssembly's own exceptions, which Chromium has, cost less than
# emscripten's JavaScript ones.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
