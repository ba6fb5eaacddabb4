# Where `cmake --install` puts Quillmere, laid out as a Debian package wants it (scripts/package.sh
# installs with the prefix /usr): the programs in lib/quillmere/ with the shipped plugins in
# lib/quillmere/Plugins/, since both programs look for their plugins beside themselves; links to the
# programs in bin/; the desktop entry, the .qmws file type, the icons, the AppStream metainfo, the
# man pages, the plugin header for plugin authors and the sample workspace under share/ and include/.
# Targets are named here rather than in their folders, so that the layout lives in one place.
set(QM_INSTALL_PROGRAM_DIR lib/quillmere)
# The project's home, which the AppStream metainfo names with its screenshot.
set(QM_HOMEPAGE "https://quillmere.org" CACHE STRING "Web home of the project, named by the AppStream metainfo")

install(TARGETS quillmere qmtool RUNTIME DESTINATION ${QM_INSTALL_PROGRAM_DIR})
get_property(qm_shipped_plugins GLOBAL PROPERTY QM_SHIPPED_PLUGINS)
install(TARGETS ${qm_shipped_plugins} LIBRARY DESTINATION ${QM_INSTALL_PROGRAM_DIR}/Plugins)

# Relative links, so that a staged tree (DESTDIR) and the installed one both resolve them.
install(CODE [[
  foreach(qm_program quillmere qmtool)
    set(qm_link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/${qm_program}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(REMOVE "${qm_link}")
    file(CREATE_LINK "../lib/quillmere/${qm_program}" "${qm_link}" SYMBOLIC)
    message(STATUS "Installing: ${qm_link} -> ../lib/quillmere/${qm_program}")
  endforeach()
]])

# Desktop integration: the menu entry, the icons and the .qmws file type.
install(FILES app/resources/quillmere.desktop DESTINATION share/applications)
install(FILES app/resources/quillmere-workspace.xml DESTINATION share/mime/packages RENAME quillmere.xml)
install(FILES app/resources/quillmere.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES packaging/icons/quillmere-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME quillmere.png)
endforeach()
# The release is dated when it is configured (or at SOURCE_DATE_EPOCH, for a reproducible build).
string(TIMESTAMP QM_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(packaging/quillmere.metainfo.xml.in ${PROJECT_BINARY_DIR}/packaging/quillmere.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/quillmere.metainfo.xml DESTINATION share/metainfo RENAME org.quillmere.Quillmere.metainfo.xml)
install(FILES packaging/man/quillmere.1 packaging/man/qmtool.1 DESTINATION share/man/man1)

install(FILES plugins/plugin_interface.h DESTINATION include/quillmere)
install(DIRECTORY samples/ DESTINATION share/quillmere/samples PATTERN *.sh EXCLUDE)

# The MIME database is rebuilt only for a direct install; a staged one (DESTDIR) leaves that to the
# package's installation on the target system.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(QM_UPDATE_MIME_DATABASE update-mime-database)
    if(QM_UPDATE_MIME_DATABASE)
      execute_process(COMMAND "${QM_UPDATE_MIME_DATABASE}" "${CMAKE_INSTALL_PREFIX}/share/mime"
                      RESULT_VARIABLE qm_mime_result)
      if(NOT qm_mime_result EQUAL 0)
        message(WARNING "update-mime-database failed; run it by hand to register .qmws files")
      endif()
    endif()
  endif()
]])
