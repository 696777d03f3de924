# Run by CPack on the package's staging tree, after the install rules and before the archive is
# made: what Debian's own packaging does to a binary package. CPack's strip keeps the
# compiler's .comment notes; the man page goes in compressed; a native package's changelog is
# usr/share/doc/<package>/changelog.gz. gzip -n keeps the archives the same from build to build.
# The program is bin/velmora, and its modules are every shared object under libexec/velmora.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/velmora"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.so")
list(FILTER programs INCLUDE REGEX "/bin/velmora$|/libexec/velmora/[^/]+\\.so$")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_VELMORA_STRIP} --strip-unneeded --remove-section=.comment
    --remove-section=.note ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.1")
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE copyrights "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/copyright")
list(FILTER copyrights INCLUDE REGEX "/doc/velmora/copyright$")
foreach(copyright ${copyrights})
  get_filename_component(doc ${copyright} DIRECTORY)
  execute_process(COMMAND gzip -9nc ${CPACK_VELMORA_CHANGELOG} OUTPUT_FILE ${doc}/changelog.gz
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
