# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once it has installed the project
# into its staging tree and before it builds the package from that tree:
# the program stripped, the manual pages compressed, the copyright file, the
# changelog, the README, the examples and the lintian overrides added, and every mode set as Debian's
# policy asks, whatever the umask was.

# Without dpkg-shlibdeps CPack would build the package with no Depends at all.
find_program(dpkg_shlibdeps dpkg-shlibdeps)
find_program(file_program file)
if(NOT dpkg_shlibdeps OR NOT file_program)
  message(FATAL_ERROR "the package's Depends need dpkg-shlibdeps and file (Debian: dpkg-dev, file)")
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY})
set(prefix ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${prefix}/share/doc/${CPACK_PACKAGE_NAME})

# gzip -9n: the best compression, and neither the name nor the time stamp
# in the header, so that the same text always compresses to the same bytes.
function(compress source target)
  execute_process(COMMAND ${CPACK_STERVOLR_GZIP} -9 -n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip of ${source} failed: ${failed}")
  endif()
endfunction()

# As dh_strip strips a program: every symbol, and the two sections that
# only tell how it was built.
file(GLOB programs ${prefix}/bin/*)
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_STERVOLR_STRIP} --remove-section=.comment --remove-section=.note ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip of ${program} failed: ${failed}")
  endif()
endforeach()

file(GLOB manual_pages ${prefix}/share/man/man[1-9]/*.[1-9])
if(NOT manual_pages)
  message(FATAL_ERROR "no manual page in ${prefix}/share/man")
endif()
foreach(page IN LISTS manual_pages)
  compress(${page} ${page}.gz)
  file(REMOVE ${page})
endforeach()

file(MAKE_DIRECTORY ${doc})
compress(${CPACK_STERVOLR_CHANGELOG} ${doc}/changelog.Debian.gz)
# Compressed as dh_compress does a document of more than 4 kB; the sample
# batch, small and meant to be run as it is, stays as it is.
compress(${CPACK_STERVOLR_README} ${doc}/README.md.gz)
file(COPY ${CPACK_STERVOLR_EXAMPLES}/ DESTINATION ${doc}/examples)
file(COPY_FILE ${CPACK_STERVOLR_COPYRIGHT} ${doc}/copyright)
file(MAKE_DIRECTORY ${prefix}/share/lintian/overrides)
file(COPY_FILE ${CPACK_STERVOLR_LINTIAN_OVERRIDES} ${prefix}/share/lintian/overrides/${CPACK_PACKAGE_NAME})

# Directories and programs 0755, every other file 0644.
set(EXECUTABLE_MODE OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(DATA_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${root}/*)
foreach(entry IN LISTS entries)
  string(FIND "${entry}" "${prefix}/bin/" in_bin)
  if(IS_DIRECTORY ${entry} OR in_bin EQUAL 0)
    file(CHMOD ${entry} PERMISSIONS ${EXECUTABLE_MODE})
  else()
    file(CHMOD ${entry} PERMISSIONS ${DATA_MODE})
  endif()
endforeach()
