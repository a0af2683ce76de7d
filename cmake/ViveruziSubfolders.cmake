# viveruzi_add_subfolders(): adds every direct subfolder of the calling folder that has a
# CMakeLists.txt, so a new tool, benchmark or fuzz target needs no edit of its parent.
function(viveruzi_add_subfolders)
    file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(dir ${entries})
        if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
