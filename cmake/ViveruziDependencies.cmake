# Finds the distribution's libraries once, as imported targets every folder can link.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(utf8cpp REQUIRED)
if(BUILD_TESTING)
    find_package(GTest REQUIRED)
endif()
if(VIVERUZI_BENCH)
    find_package(benchmark REQUIRED)
endif()
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ASSIMP IMPORTED_TARGET assimp)

# stb_image is a header-only package.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
add_library(viveruzi_stb INTERFACE)
target_include_directories(viveruzi_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# Debian ships Dear ImGui's SDL2 and OpenGL 3 backends as sources beside the library.
find_path(IMGUI_BACKEND_DIR imgui_impl_opengl3.cpp
          PATHS /usr/share/doc/libimgui-dev/examples/backends /usr/share/imgui/backends NO_DEFAULT_PATH)
find_path(IMGUI_BACKEND_INCLUDE_DIR imgui_impl_opengl3.h PATH_SUFFIXES imgui/backends REQUIRED)
