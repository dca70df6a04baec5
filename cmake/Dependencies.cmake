# Every dependency comes from Debian's packages (see tools/setup-deps.sh).
find_package(box2d CONFIG REQUIRED)
find_package(SFML 2.5 COMPONENTS system window audio network REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(glm CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# The sound device (src/platform/sound/openal/).
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)

# Image decoders: libpng, libjpeg-turbo, and stb_image (header only, compiled
# in one source file with only the formats the other two do not read).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
add_library(image_decoders INTERFACE)
target_include_directories(image_decoders SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(image_decoders INTERFACE PNG::PNG JPEG::JPEG)

# Debian builds TinyXML 2.6 with its STL strings; the headers must agree.
add_library(tinyxml_lib INTERFACE)
target_link_libraries(tinyxml_lib INTERFACE PkgConfig::TINYXML)
target_compile_definitions(tinyxml_lib INTERFACE TIXML_USE_STL)
