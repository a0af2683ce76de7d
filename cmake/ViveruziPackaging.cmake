# Installation and the Debian package. `cmake --install` puts the program and its tools in bin,
# the scene effect and the sample collection (which the program copies on its first start) in
# share/viveruzi, the desktop's files in share (the desktop entry, the MIME types of books and .x
# models, the thumbnailer, the icons of the hicolor theme, the AppStream metainfo and the manual
# pages) and the package's papers, its copyright file and its changelog, in share/doc/viveruzi. `cpack -G DEB` on a Release
# build makes viveruzi_VERSION_ARCH.deb of the same files, with its dependencies computed from the
# binaries by dpkg-shlibdeps.
include(GNUInstallDirs)

set(VIVERUZI_HOMEPAGE "https://viveruzi.example.org/" CACHE STRING
    "The project's home page, ending in '/'; the README's screenshot is published there as screenshot.png")
set(VIVERUZI_MAINTAINER "Tavrin 3D Viveruzi maintainers <viveruzi@example.org>" CACHE STRING
    "The Debian package's maintainer")

# The metainfo is named after its component id, as software centres look it up.
set(VIVERUZI_METAINFO ${CMAKE_BINARY_DIR}/packaging/com.harwend.viveruzi.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/viveruzi.metainfo.xml.in ${VIVERUZI_METAINFO} @ONLY)

# Debian keeps manual pages compressed.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(manual_pages)
foreach(page viveruzi trvx xinfo)
    set(source ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/man/${page}.1.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
                       COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${compressed}
                       DEPENDS ${source}
                       COMMENT "Compressing the manual page of ${page}")
    list(APPEND manual_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})

# The copyright file names the project's own contact and home page.
set(VIVERUZI_COPYRIGHT ${CMAKE_BINARY_DIR}/packaging/copyright)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${VIVERUZI_COPYRIGHT} @ONLY)

# The changelog is made from the metainfo's releases, so the release notes are written once.
set(VIVERUZI_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
set(changelog_script ${PROJECT_SOURCE_DIR}/packaging/debian-changelog.cmake)
add_custom_command(OUTPUT ${VIVERUZI_CHANGELOG} ${VIVERUZI_CHANGELOG}.gz
                   COMMAND ${CMAKE_COMMAND} -DMETAINFO=${VIVERUZI_METAINFO} -DOUTPUT=${VIVERUZI_CHANGELOG}
                           -DPACKAGE=viveruzi -DMAINTAINER=${VIVERUZI_MAINTAINER} -DGZIP=${GZIP_PROGRAM}
                           -P ${changelog_script}
                   DEPENDS ${VIVERUZI_METAINFO} ${changelog_script}
                   COMMENT "Writing the package's changelog from the metainfo's releases"
                   VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${VIVERUZI_CHANGELOG}.gz)

install(TARGETS viveruzi trvx xinfo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/scene/Lumishade.fx DESTINATION ${CMAKE_INSTALL_DATADIR}/viveruzi)
install(DIRECTORY ${VIVERUZI_MEDIA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/viveruzi/media)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/viveruzi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/viveruzi-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME viveruzi.xml)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/viveruzi.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(DIRECTORY ${VIVERUZI_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${VIVERUZI_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The documentation folder is the package's name, not the project's (CMAKE_INSTALL_DOCDIR).
install(FILES ${VIVERUZI_COPYRIGHT} ${VIVERUZI_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/viveruzi)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME viveruzi)
set(CPACK_PACKAGE_VENDOR Harwend)
set(CPACK_PACKAGE_CONTACT ${VIVERUZI_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "organiser, navigator and viewer for collections of 3D models")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VIVERUZI_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrin 3D Viveruzi shows collections of 3D models stored as DirectX .x mesh
files (text, binary and compressed), glTF 2.0 files (.gltf, .glb) or Wavefront
OBJ files with their MTL material libraries as a carousel: the objects of one
chain stand on a ring that turns one step at a time, and the chains form a
second ring. Collections are carousel books (.trvx, SQLite 3 databases). A
sample collection is set up on the first start.

The package also holds trvx, which builds and prints books, and xinfo, which
prints what the loader reads from model files.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL and libepoxy open the GL and EGL libraries at run time, so no binary links them and
# dpkg-shlibdeps cannot see them; Mesa's drivers come with them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
# The on-screen text asks fontconfig for Arial, which the Liberation fonts stand in for; names in
# Chinese, Japanese or Korean take their letters from whatever font fontconfig has for them, which
# a CJK font provides.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
