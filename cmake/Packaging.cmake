# Debian packages for the bar PCs and the server (cpack -G DEB in the build
# directory): storewine (the desk), storewinectl (the tools) and
# storewine-mainserver (the main server with its systemd unit). Their
# dependencies are what dpkg-shlibdeps finds the programs need.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS storewine RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desk)
install(FILES ${pkg}/storewine.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desk)
install(FILES ${pkg}/storewine.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desk)

install(TARGETS storewinectl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

install(TARGETS storewine-mainserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES ${pkg}/storewine-mainserver.service DESTINATION lib/systemd/system COMPONENT server)
install(FILES ${pkg}/storewine-mainserver.default DESTINATION /etc/default RENAME storewine-mainserver
        COMPONENT server)
# Holds the database's cipher: the postinst gives it to the server's group.
install(FILES ${pkg}/site.ini DESTINATION /etc/storewine COMPONENT server
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
install(FILES ${pkg}/storewine-mainserver.sysusers DESTINATION lib/sysusers.d RENAME storewine-mainserver.conf
        COMPONENT server)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/default/storewine-mainserver\n/etc/storewine/site.ini\n")

# Each package's copyright and (native) changelog, as Debian asks.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9n -c ${pkg}/changelog OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
foreach(component_package desk:storewine tools:storewinectl server:storewine-mainserver)
  string(REPLACE ":" ";" parts ${component_package})
  list(GET parts 0 component)
  list(GET parts 1 package)
  install(FILES ${pkg}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/install.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/storewine-mainserver
        COMPONENT server)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME storewine)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stored-wine desk developers <storewine@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL desk tools server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_DESK_PACKAGE_NAME storewine)
# Qt loads the database drivers and the icons as plugins, which
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_DESK_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6svg6")
set(CPACK_DEBIAN_DESK_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-wqy-microhei, storewinectl, libqt6sql6-odbc, tdsodbc, pcscd")
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "libqt6sql6-odbc, tdsodbc, sqlite3")
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, systemd | adduser")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME storewinectl)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME storewine-mainserver)
configure_file(${pkg}/storewine-mainserver.postinst ${CMAKE_BINARY_DIR}/packaging/postinst COPYONLY)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles
    ${CMAKE_BINARY_DIR}/packaging/postinst)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_DESK_DESCRIPTION "stored-wine desk of a KTV bar\nRegisters guests' bottles on cards, gives them back, keeps part of them,\nexchanges them for drinks billed to the room, confiscates expired wine,\nconfirms WeChat deposits and lends wine to marketing staff, against one\ndatabase shared by every bar PC.")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "tools of the stored-wine desk\nMakes and upgrades a venue's database (SQLite, PostgreSQL, a script for\nSQL Server), manages report designs, checks a venue's numbers and queues\nexpiry reminders.")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "main server of the stored-wine desk\nAnswers the desks' discovery, hands them the site record and images,\nserves deposit photos and the guests' page behind the slips' QR code.\nRuns as a systemd service under a user of its own.")
include(CPack)
