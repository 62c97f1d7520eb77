# `cmake --install BUILD --prefix PREFIX`: the game, its song-player library, the content pack,
# a desktop entry and an icon, laid out as a Linux desktop expects. The game finds the library
# and the pack from its own place (<prefix>/bin/tiles), so the prefix can be anywhere.
include(GNUInstallDirs)

install(TARGETS tiles RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS LowLatencyPlayer LIBRARY DESTINATION lib/tiles)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/pack/ DESTINATION share/tiles/content/pack)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tiles.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tiles.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
