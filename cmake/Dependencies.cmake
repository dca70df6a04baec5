# Every dependency comes from Debian's packages (see tools/setup-deps.sh).
find_package(box2d CONFIG REQUIRED)
find_package(SFML 2.5 COMPONENTS system window audio network REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(glm CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)

find_path(SOIL_INCLUDE_DIR SOIL/SOIL.h REQUIRED)
find_library(SOIL_LIBRARY SOIL REQUIRED)
add_library(soil_lib INTERFACE)
target_include_directories(soil_lib INTERFACE ${SOIL_INCLUDE_DIR})
target_link_libraries(soil_lib INTERFACE ${SOIL_LIBRARY})

# Debian builds TinyXML 2.6 with its STL strings; the headers must agree.
add_library(tinyxml_lib INTERFACE)
target_link_libraries(tinyxml_lib INTERFACE PkgConfig::TINYXML)
target_compile_definitions(tinyxml_lib INTERFACE TIXML_USE_STL)
