# What `cmake --install` puts where (the layout is described where BRUNOX_INSTALL_DIR is set):
# the program, the shared libraries of the suite, the generated help and the value library. The
# report template and label profile are installed by the folders that ship them.
install(TARGETS brunox platform mervis kavra parlemont synthor
        RUNTIME DESTINATION ${BRUNOX_INSTALL_DIR}
        LIBRARY DESTINATION ${BRUNOX_INSTALL_DIR})
if(TARGET wexal)
  install(TARGETS wexal LIBRARY DESTINATION ${BRUNOX_INSTALL_DIR})
endif()
install(DIRECTORY ${BRUNOX_HELP_DIR}/ DESTINATION ${BRUNOX_INSTALL_DIR}/help)
if(DEFINED BRUNOX_LIBRARY_FILE)
  install(FILES ${BRUNOX_LIBRARY_FILE} DESTINATION ${BRUNOX_INSTALL_DIR})
endif()

# The link on the PATH, relative so that a prefix moved whole (or installed with DESTDIR) keeps it.
file(RELATIVE_PATH BRUNOX_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${BRUNOX_INSTALL_DIR}/brunox)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  message(STATUS \"Installing: \${bin}/brunox -> ${BRUNOX_LINK_TARGET}\")
  file(CREATE_LINK \"${BRUNOX_LINK_TARGET}\" \"\${bin}/brunox\" SYMBOLIC)
")
