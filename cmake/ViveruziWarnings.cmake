# Warnings are errors for our own code; sanitizers and fuzzing are switched on here for every target.
add_library(viveruzi_warnings INTERFACE)
target_compile_options(viveruzi_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror -Wshadow -Wconversion
                                                   -Wno-sign-conversion -Wnon-virtual-dtor)

if(VIVERUZI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage; the fuzz targets themselves add the driver.
if(VIVERUZI_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
