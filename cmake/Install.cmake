# cmake --install build --prefix DIR: the tool and its plug-in module in DIR/bin (the tool looks for the module
# beside itself), the host stand-in's library and the tool's image library in DIR/lib. Run paths are relative to each file ($ORIGIN), so the
# installed tree still runs after it is copied or moved elsewhere.
include(GNUInstallDirs)

if(TARGET huewright)
  set_target_properties(huewright PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS huewright RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET huewright_module)
  set_target_properties(huewright_module PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS huewright_module LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET huewright_images)
  # Beside the host stand-in's library, which it finds by its own folder.
  set_target_properties(huewright_images PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS huewright_images LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
if(TARGET host_sdk)
  install(TARGETS host_sdk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
