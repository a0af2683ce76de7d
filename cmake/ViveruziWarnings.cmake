# Our own code builds with a wide set of warnings. They become errors only when VIVERUZI_WERROR is
# on (the test command and CI turn it on), so a packager's build with another compiler or another
# optimisation level is not stopped by a new warning. Headers of the distribution's libraries are
# included as system headers (see ViveruziDependencies), so their warnings never reach us.
option(VIVERUZI_WERROR "Treat warnings in the project's own code as errors" OFF)

add_library(viveruzi_warnings INTERFACE)
target_compile_options(viveruzi_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                   -Wno-sign-conversion -Wnon-virtual-dtor)
if(VIVERUZI_WERROR)
    target_compile_options(viveruzi_warnings INTERFACE -Werror)
    # GCC 12 at -O3 reports an overlapping copy inside libstdc++ for every "text" + std::string
    # temporary (https://gcc.gnu.org/bugzilla/show_bug.cgi?id=105329); the warning is still shown,
    # but a compiler fault in the standard library's code must not stop the build.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(viveruzi_warnings INTERFACE -Wno-error=restrict)
    endif()
endif()

if(VIVERUZI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage; the fuzz targets themselves add the driver.
if(VIVERUZI_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
