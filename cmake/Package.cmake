# Where an installation puts the player (cmake --install build --prefix P, and
# the Debian package built from the same rules by CPack):
#
#   P/lib/diskora/        DISKORAX, KORACTLS.DLL, libruntime.so, DISKORAX.HLP,
#                         diskora-catalogue: found by each other through
#                         $ORIGIN, the only search path they carry
#   P/bin/diskorax        the launcher: the user's own player folder (below)
#   P/bin/diskora-catalogue  a link to the one in P/lib/diskora
#   P/share/applications/diskorax.desktop
#   P/share/icons/hicolor/<N>x<N>/apps/diskora.png
#   P/share/man/man1/diskorax.1.gz
#   P/share/doc/diskora/  copyright, changelog
#
# The player keeps its settings and its catalogue beside its program file, so
# it runs for each user from $XDG_DATA_HOME/diskora-runtime/DISKORAX, which
# the launcher keeps up to date with the installed files.
include(GNUInstallDirs)
set(DISKORA_INSTALL_LIBDIR lib/diskora)

if(TARGET DISKORAX)
  # Built with the search path they are installed with ($ORIGIN alone), so
  # that the build tree's files are the ones installed, byte for byte in
  # their search path; CMake would otherwise pad the build's path for a
  # rewrite at installation.
  set(shipped DISKORAX KORACTLS runtime)
  if(TARGET diskora-catalogue)
    list(APPEND shipped diskora-catalogue)
  endif()
  set_target_properties(${shipped} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS DISKORAX KORACTLS RUNTIME DESTINATION ${DISKORA_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${DISKORA_INSTALL_LIBDIR})
  # KORACTLS.DLL is a module, libruntime.so a shared library.
  install(TARGETS runtime LIBRARY DESTINATION ${DISKORA_INSTALL_LIBDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/help/DISKORAX.HLP DESTINATION ${DISKORA_INSTALL_LIBDIR})
  if(TARGET diskora-catalogue)
    install(TARGETS diskora-catalogue RUNTIME DESTINATION ${DISKORA_INSTALL_LIBDIR})
    # On the PATH as a link: the program follows it to where it lies, finds
    # its runtime there and, as no catalogue lies there, takes the one of the
    # user's own player folder.
    file(RELATIVE_PATH tool_link /${CMAKE_INSTALL_BINDIR} /${DISKORA_INSTALL_LIBDIR}/diskora-catalogue)
    install(CODE "
      set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${bin}\")
      file(CREATE_LINK ${tool_link} \"\${bin}/diskora-catalogue\" SYMBOLIC)
    ")
  endif()

  # The launcher knows where the installed files are.
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/player/desktop/diskorax.sh\" text)
    string(REPLACE \"@DISKORA_INSTALL_LIBDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${DISKORA_INSTALL_LIBDIR}\" text \"\${text}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/package/diskorax\" \"\${text}\")
  ")
  install(PROGRAMS ${CMAKE_BINARY_DIR}/package/diskorax DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/player/desktop/diskorax.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  if(DEFINED DISKORA_ICON_ROOT)
    install(DIRECTORY ${DISKORA_ICON_ROOT}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  endif()

  # Debian wants the manual page and the changelog compressed, reproducibly.
  set(pkg ${CMAKE_BINARY_DIR}/package)
  add_custom_command(
    OUTPUT ${pkg}/diskorax.1.gz ${pkg}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg}
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/player/desktop/diskorax.1 > ${pkg}/diskorax.1.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/player/desktop/changelog > ${pkg}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/player/desktop/diskorax.1 ${CMAKE_SOURCE_DIR}/player/desktop/changelog
    VERBATIM)
  add_custom_target(diskora_package_files ALL DEPENDS ${pkg}/diskorax.1.gz ${pkg}/changelog.gz)
  install(FILES ${pkg}/diskorax.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/player/desktop/copyright ${pkg}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/diskora)
endif()

# cpack -G DEB (or the target `package`): build/diskora_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME diskora)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "Diskora developers <diskora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio CD player with a catalogue of your discs")
set(CPACK_PACKAGE_DESCRIPTION "Diskora plays audio CDs and disc images (cue sheets over bin, WAV,\n AIFF or FLAC files) in normal, shuffle and programmed order, and\n recognises every disc it has seen from its table of contents. Its\n catalogue is kept in dBASE tables. The desktop's media keys and\n media-player controls (MPRIS) drive it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: the faces the panel's texts are drawn in (Arial is
# Liberation Sans here, with its metrics).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig")
set(CPACK_STRIP_FILES ON)
# The runtime and the control library are the package's own, found through
# $ORIGIN; dpkg-shlibdeps looks for them in the package's tree, wherever
# CPack builds it.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageTree.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
