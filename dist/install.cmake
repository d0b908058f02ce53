# How the game installs: the program in bin/, its files in share/xuanheng/ (where the program
# looks for them, relative to itself), and the desktop's pieces under one id. Also the Debian
# package that CPack makes of the same files.
set(XH_APP_ID org.xuanheng.Xuanheng)
set(XH_RELEASE_DATE 2027-01-02)

install(TARGETS xuanheng RUNTIME DESTINATION bin)
install(DIRECTORY data assets DESTINATION share/xuanheng)
install(FILES dist/${XH_APP_ID}.desktop DESTINATION share/applications)
configure_file(dist/${XH_APP_ID}.metainfo.xml.in ${XH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${XH_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 64 128 256)
  install(FILES assets/icons/${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME ${XH_APP_ID}.png)
endforeach()

# The options as the program itself lists them, written when it is built.
add_custom_command(TARGET xuanheng POST_BUILD
  COMMAND $<TARGET_FILE:xuanheng> --help > ${CMAKE_BINARY_DIR}/xuanheng-help.txt
  VERBATIM)
install(FILES ${CMAKE_BINARY_DIR}/xuanheng-help.txt README.md DESTINATION share/doc/xuanheng)

# make package: a .deb whose dependencies are the program's shared libraries' packages
# (dpkg-shlibdeps) and the Chinese font it draws with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xuanheng)
set(CPACK_PACKAGE_VENDOR "The Xuanheng developers")
set(CPACK_PACKAGE_CONTACT "The Xuanheng developers <xuanheng@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 2D action game: raise a disciple of a fighting academy")
set(CPACK_PACKAGE_DESCRIPTION "A single-player 2D action game with a Chinese interface. Between battles \
the disciple trains through timed chores, upgrades equipment and learns battle skills; in battle the hero \
survives the waves of a timer and then faces the boss.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wqy-microhei)
include(CPack)
