# The Debian package torvik-panel (`cpack -G DEB`, run by scripts/package): what the install
# target installs, plus the manual pages, the documentation Debian asks for and the maintainer
# scripts that apply the udev rule. Runtime dependencies are computed by dpkg-shlibdeps.
include(GNUInstallDirs)

set(torvik_package torvik-panel)
set(torvik_debian_dir ${PROJECT_SOURCE_DIR}/resources/debian)
set(torvik_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${torvik_package})
set(torvik_packaging_dir ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${torvik_packaging_dir})

# The changelog's newest entry is the version being built.
file(STRINGS ${torvik_debian_dir}/changelog torvik_changelog_head LIMIT_COUNT 1)
if(NOT torvik_changelog_head MATCHES "^${torvik_package} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog does not start with version ${PROJECT_VERSION}")
endif()

# Compressed as Debian wants them: gzip -9n, without name and time stamp, so the bytes only depend
# on the text.
find_program(TORVIK_GZIP gzip REQUIRED)
function(torvik_gzip input output)
  execute_process(COMMAND ${TORVIK_GZIP} -9nc INPUT_FILE ${input} OUTPUT_FILE ${output}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${input} failed: ${status}")
  endif()
endfunction()

set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${torvik_debian_dir}/changelog)
torvik_gzip(${torvik_debian_dir}/changelog ${torvik_packaging_dir}/changelog.gz)

set(torvik_man_pages torvik-panel torvik-cli torvik-esc-sim)
set(torvik_man_files)
foreach(page ${torvik_man_pages})
  configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page}.1.in
                 ${torvik_packaging_dir}/${page}.1 @ONLY)
  torvik_gzip(${torvik_packaging_dir}/${page}.1 ${torvik_packaging_dir}/${page}.1.gz)
  list(APPEND torvik_man_files ${torvik_packaging_dir}/${page}.1.gz)
endforeach()

install(FILES ${torvik_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${torvik_debian_dir}/copyright
              ${torvik_packaging_dir}/changelog.gz
        DESTINATION ${torvik_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${torvik_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Torvik Racing")
set(CPACK_PACKAGE_CONTACT "Torvik Racing <${TORVIK_SUPPORT_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up the electronic speed controllers of RC cars")
set(CPACK_PACKAGE_DESCRIPTION
    "Torvik Panel finds a Torvik ESC through the USB link adapter, or a Wi-Fi link
adapter reached over TCP, identifies it, shows its settings as tabbed pages,
edits them and saves them to the ESC's profiles. A demo mode shows three ESC
models without a device.

The package holds the panel (torvik-panel), a command line tool for scripts
and diagnostics (torvik-cli) and a simulated ESC served over TCP
(torvik-esc-sim) to try both without hardware. Its udev rule gives the user
at the local seat access to the USB adapter.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Torvik Racing <${TORVIK_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The maker's site: the scheme and host of the service page.
string(REGEX REPLACE "^([a-z]+://[^/]+).*$" "\\1/" CPACK_DEBIAN_PACKAGE_HOMEPAGE
       "${TORVIK_SERVICE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its SVG plugins at run time, out of sight of dpkg-shlibdeps; the panel's icons need them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# The panel's translations are compiled into it; Qt's own (its standard buttons) come from here.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${torvik_debian_dir}/postinst ${torvik_debian_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
