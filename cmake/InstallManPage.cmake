# Installs voroveze(1) at install time, when the prefix is known: the page built
# from docs/voroveze.1.scd names the documentation folder as @DOCDIR@, which
# becomes the installed folder, so that `cmake --install --prefix /usr/local`
# and the package (prefix /usr) each name their own.
#   VOROVEZE_MAN_PAGE  the built page (roff, uncompressed)
#   VOROVEZE_MAN_DIR   where to write the compressed page before installing it
#   VOROVEZE_DOC_DIR   the documentation folder, relative to the prefix
#   VOROVEZE_MAN_DEST  the man page folder, relative to the prefix
set(doc_dir "${VOROVEZE_DOC_DIR}")
if(NOT IS_ABSOLUTE "${doc_dir}")
  set(doc_dir "${CMAKE_INSTALL_PREFIX}/${doc_dir}")
endif()
file(READ "${VOROVEZE_MAN_PAGE}" page)
string(REPLACE "@DOCDIR@" "${doc_dir}" page "${page}")
file(WRITE "${VOROVEZE_MAN_DIR}/install/voroveze.1" "${page}")
execute_process(COMMAND gzip -9nf "${VOROVEZE_MAN_DIR}/install/voroveze.1" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip of the man page failed")
endif()
set(man_dest "${VOROVEZE_MAN_DEST}")
if(NOT IS_ABSOLUTE "${man_dest}")
  set(man_dest "${CMAKE_INSTALL_PREFIX}/${man_dest}")
endif()
file(INSTALL "${VOROVEZE_MAN_DIR}/install/voroveze.1.gz" DESTINATION "${man_dest}")
