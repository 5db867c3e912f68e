# Icons, the desktop file and the AppStream metainfo of the panel, and the Qt resource file with
# the application icon (128) and the indicator lights (150, 151, 152, 154).
if(TORVIK_GUI)
  # An object library, so the resource's registration is linked into every user.
  add_library(torvik_gui_resources OBJECT ${CMAKE_CURRENT_LIST_DIR}/gui.qrc)
  torvik_use_qt(torvik_gui_resources)
  target_link_libraries(torvik_gui_resources PUBLIC Qt6::Core)

  include(GNUInstallDirs)
  set(torvik_app_id com.torvikracing.TorvikPanel)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${torvik_app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/${torvik_app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/torvik-panel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${torvik_app_id}.svg)
endif()
