# Engine modules, the layer check and the build-speed options.

option(VARNEL_WERROR "Treat compiler warnings as errors" OFF)
option(VARNEL_UNITY "Unity (jumbo) build: module, game and test sources compiled in batches" OFF)
set(VARNEL_UNITY_BATCH_SIZE 6 CACHE STRING
    "Sources per unity unit: small enough that touching one file rebuilds little")
option(VARNEL_PCH "Precompiled headers for the heavy third-party headers" OFF)
option(VARNEL_SHARED "Engine modules as shared libraries: touching one source relinks its module, not every program" OFF)

if(VARNEL_SHARED)
    # Programs are not relinked when a module they load changes.
    set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
endif()

if(VARNEL_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VARNEL_UNITY_BATCH_SIZE})
endif()

# Warnings, applied per target so that third-party headers are not affected.
function(varnel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(VARNEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Heavy third-party headers, precompiled once per target when VARNEL_PCH is on.
# A target names the groups its sources actually use.
set(VARNEL_PCH_glm
    <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/mat3x3.hpp> <glm/mat4x4.hpp>
    <glm/ext/matrix_transform.hpp> <glm/ext/matrix_clip_space.hpp>)
set(VARNEL_PCH_box2d <box2d/box2d.h>)
set(VARNEL_PCH_sfml <SFML/Window.hpp> <SFML/System.hpp>)
set(VARNEL_PCH_tinyxml <tinyxml.h>)
set(VARNEL_PCH_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(VARNEL_PCH_std <string> <vector> <map> <unordered_map> <memory> <functional> <algorithm>)

function(varnel_pch target)
    if(NOT VARNEL_PCH)
        return()
    endif()
    set(headers "")
    foreach(group IN LISTS ARGN)
        list(APPEND headers ${VARNEL_PCH_${group}})
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# varnel_module(<target> ALIAS <name> [DEPENDS <modules>] SOURCES ...)
#   A library of the engine, Varnel::<name>: static, or shared with
#   VARNEL_SHARED.
function(varnel_module target)
    cmake_parse_arguments(ARG "" "ALIAS" "DEPENDS;SOURCES;PCH" ${ARGN})
    if(VARNEL_SHARED)
        add_library(${target} SHARED ${ARG_SOURCES})
    else()
        add_library(${target} STATIC ${ARG_SOURCES})
    endif()
    add_library(Varnel::${ARG_ALIAS} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    varnel_warnings(${target})
    add_dependencies(${target} varnel_check_layers)
    if(ARG_PCH)
        varnel_pch(${target} ${ARG_PCH})
    endif()
endfunction()

# The layer check runs before any module compiles and again whenever a source
# of the engine or the game changes; an include that runs up the engine's
# layers or the game's families fails the build.
file(GLOB_RECURSE VARNEL_LAYER_FILES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
    ${PROJECT_SOURCE_DIR}/games/Skylume/*.h ${PROJECT_SOURCE_DIR}/games/Skylume/*.cpp)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/layers.stamp
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/check-layers.sh ${PROJECT_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.stamp
    DEPENDS ${VARNEL_LAYER_FILES} ${PROJECT_SOURCE_DIR}/tools/check-layers.sh
        ${PROJECT_SOURCE_DIR}/tools/layer-pending.txt ${PROJECT_SOURCE_DIR}/tools/game-layer-pending.txt
    COMMENT "Checking the include layers of the engine and the game"
    VERBATIM)
add_custom_target(varnel_check_layers ALL DEPENDS ${PROJECT_BINARY_DIR}/layers.stamp)
