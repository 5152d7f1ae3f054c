# Installing テクパル as a desktop application: the program, its desktop entry, hicolor icons rendered
# from the scalable picture at build time, AppStream metainfo and the manual pages in English and
# Japanese. Every destination is relative (GNUInstallDirs), so --prefix, DESTDIR and CPack place
# the same tree. `cpack -G DEB` then builds the Debian package from it.
include(GNUInstallDirs)

# The desktop entry's ID: the names of the entry, the icons and the metainfo, and the name the
# program gives itself towards the desktop, so Wayland shells find its icon.
set(TEKPAL_APP_ID io.github.tekpal.Tekpal)
target_compile_definitions(tekpal PRIVATE TEKPAL_APP_ID="${TEKPAL_APP_ID}")

install(TARGETS tekpal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(data_dir ${PROJECT_BINARY_DIR}/install-data)
configure_file(resources/tekpal.desktop.in ${data_dir}/${TEKPAL_APP_ID}.desktop @ONLY)
configure_file(resources/tekpal.metainfo.xml.in ${data_dir}/${TEKPAL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${data_dir}/${TEKPAL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data_dir}/${TEKPAL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icons. The picture is drawn on a 32-unit grid, so these sizes keep its outlines on whole pixels.
set(TEKPAL_ICON_SIZES 16 32 48 64 128 256)
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/tekpal.svg)
add_executable(tekpal_render_icon tools/RenderIcon.cpp)
target_link_libraries(tekpal_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(icon_pngs)
foreach(size ${TEKPAL_ICON_SIZES})
  list(APPEND icon_pngs ${data_dir}/icons/${size}.png)
  install(FILES ${data_dir}/icons/${size}.png RENAME ${TEKPAL_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${data_dir}/icons
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:tekpal_render_icon> ${icon_svg} ${data_dir}/icons ${TEKPAL_ICON_SIZES}
  DEPENDS tekpal_render_icon ${icon_svg}
  COMMENT "Rendering the application icons"
  VERBATIM)
install(FILES ${icon_svg} RENAME ${TEKPAL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages, compressed as Debian installs them.
set(man_pages_gz)
foreach(page tekpal.1 ja/tekpal.1)
  get_filename_component(page_dir ${page} DIRECTORY)
  set(page_gz ${data_dir}/man/${page}.gz)
  list(APPEND man_pages_gz ${page_gz})
  add_custom_command(OUTPUT ${page_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/${page} ${data_dir}/man/${page}
    COMMAND gzip -9nf ${data_dir}/man/${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}
    VERBATIM)
  install(FILES ${page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/${page_dir}/man1)
endforeach()
add_custom_target(tekpal_install_data ALL DEPENDS ${icon_pngs} ${man_pages_gz})

# The Debian package: its dependencies are those of the binary's libraries, as dpkg-shlibdeps finds
# them, plus the opener for mail and a Japanese font for the edit area and the print copy.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tekpal)
set(CPACK_PACKAGE_VENDOR "Tekpal developers")
set(CPACK_PACKAGE_CONTACT "Tekpal developers <tekpal@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast plain-text editor for Japanese Shift-JIS text")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "テクパル edits plain text in code page 932 (Shift-JIS) with CR LF line breaks byte"
    "for byte: whatever a file holds is written back exactly. It counts characters the"
    "way Japanese text needs, finds and replaces, prints, hands the text to the mail"
    "program, and stays instant on files of a hundred megabytes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-translations-l10n, fonts-ipafont-gothic | fonts-noto-cjk")
# The print copy's Mincho face, and Wayland without going through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho | fonts-noto-cjk, qt6-wayland")
include(CPack)
