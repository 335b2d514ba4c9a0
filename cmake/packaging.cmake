# The Windows build's package: `cmake --build BUILD --target package` writes
# BUILD/stervolr-VERSION-win64.zip, one folder stervolr-VERSION-win64 that
# holds stervolr.exe (stripped), README.txt (for Windows users), LICENSE.txt,
# the manual as plain text, stervolr.txt, and the sample batch
# examples/batch.txt (cmake/windows/text_files.cmake).
#
# Either package's whole path, VERSION that of project(), is the one line of
# BUILD/package_path.txt, written when the build folder is configured: what
# the package checks and CI take instead of a name typed out.

# Both packages hold the manual, whose header names the version it tells.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/stervolr.1)
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/stervolr.1 manual_title REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT manual_title MATCHES "\"${PROJECT_NAME} ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "docs/stervolr.1: '${manual_title}' names no \"${PROJECT_NAME} ${PROJECT_VERSION}\"")
endif()

if(WIN32)
  find_program(STERVOLR_GROFF groff REQUIRED)
  set(windows_text_dir ${CMAKE_CURRENT_BINARY_DIR}/windows-text)
  set(windows_text_files ${windows_text_dir}/README.txt ${windows_text_dir}/LICENSE.txt ${windows_text_dir}/stervolr.txt)
  add_custom_command(
    OUTPUT ${windows_text_files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_text_dir}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${windows_text_dir}
            -DGROFF=${STERVOLR_GROFF} -P ${CMAKE_CURRENT_LIST_DIR}/windows/text_files.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/windows-readme.txt ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/stervolr.1
            ${PROJECT_SOURCE_DIR}/examples/batch.txt
            ${CMAKE_CURRENT_LIST_DIR}/windows/text_files.cmake
    COMMENT "The README, the licence and the manual as Windows text")
  add_custom_target(stervolr_windows_text ALL DEPENDS ${windows_text_files})
  install(FILES ${windows_text_files} DESTINATION .)
  install(FILES ${windows_text_dir}/examples/batch.txt DESTINATION examples)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME stervolr)
  set(CPACK_PACKAGE_VENDOR "StervolR project developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME stervolr-${PROJECT_VERSION}-win64)
  file(WRITE ${CMAKE_BINARY_DIR}/package_path.txt "${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip\n")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# The Debian package, built by CPack: `cmake --build BUILD --target package`
# (or `cpack` in BUILD) writes BUILD/stervolr_VERSION-REVISION_ARCH.deb.
#
# The package installs under /usr, whatever CMAKE_INSTALL_PREFIX says (that
# one stays /usr/local for `make install`), and holds
#   /usr/bin/stervolr                             stripped as dh_strip does
#   /usr/share/man/man1/stervolr.1.gz             gzip -9n
#   /usr/share/doc/stervolr/copyright             DEP-5, the licence of LICENSE
#   /usr/share/doc/stervolr/changelog.Debian.gz   gzip -9n of cmake/debian/changelog
#   /usr/share/doc/stervolr/README.md.gz          gzip -9n of README.md
#   /usr/share/doc/stervolr/examples/batch.txt    the sample batch, as it is
#   /usr/share/lintian/overrides/stervolr         cmake/debian/lintian-overrides
# The install rules of the project stay as they are; the Debian-only files
# are put into CPack's staging tree by cmake/debian/finish_staging.cmake, so
# that `make install` installs exactly what it did before.

set(STERVOLR_DEBIAN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(STERVOLR_MAINTAINER "StervolR project developers <stervolr@example.org>")

# The revision is the changelog's: its first entry names the version the
# package is built as, and that must be the version of this source.
set(debian_changelog ${STERVOLR_DEBIAN_SOURCE_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog} ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${debian_changelog} changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^stervolr \\(([0-9][0-9.]*)-([0-9][0-9.]*)\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: first line '${changelog_head}' names no version VERSION-REVISION")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog is at ${CMAKE_MATCH_1}, the project at ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}-1")
endif()
set(debian_revision ${CMAKE_MATCH_2})

# Debian's name for the processor: what dpkg says on a native build; for a
# cross build, the target processor's name in Debian's terms.
function(stervolr_debian_architecture result)
  if(NOT CMAKE_CROSSCOMPILING)
    find_program(STERVOLR_DPKG dpkg)
    if(STERVOLR_DPKG)
      execute_process(COMMAND ${STERVOLR_DPKG} --print-architecture
                      OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
      if(NOT failed AND architecture)
        set(${result} ${architecture} PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  if(processor MATCHES "^(aarch64|arm64)$")
    set(architecture arm64)
  elseif(processor MATCHES "^(x86_64|amd64)$")
    set(architecture amd64)
  elseif(processor MATCHES "^i[3-6]86$")
    set(architecture i386)
  elseif(processor MATCHES "^armv7")
    set(architecture armhf)
  elseif(processor STREQUAL "ppc64le")
    set(architecture ppc64el)
  elseif(processor MATCHES "^(riscv64|s390x)$")
    set(architecture ${processor})
  else()
    message(FATAL_ERROR "no Debian architecture known for processor '${CMAKE_SYSTEM_PROCESSOR}': "
                        "set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
  endif()
  set(${result} ${architecture} PARENT_SCOPE)
endfunction()

if(NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  stervolr_debian_architecture(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
endif()

# The copyright file in the machine-readable format, its licence text taken
# from LICENSE: the MIT licence, which Debian calls Expat. Every line of the
# text is indented by one blank, an empty line becomes " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n")
  message(FATAL_ERROR "LICENSE holds no line 'Copyright (c) YEAR HOLDER'")
endif()
set(copyright_holder ${CMAKE_MATCH_1})
string(FIND "${licence}" "Permission is hereby granted" licence_start)
if(licence_start LESS 0)
  message(FATAL_ERROR "LICENSE holds no MIT permission notice")
endif()
string(SUBSTRING "${licence}" ${licence_start} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REGEX REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REGEX REPLACE "\n" "\n " licence_text "${licence_text}")
set(STERVOLR_DEBIAN_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright)
file(WRITE ${STERVOLR_DEBIAN_COPYRIGHT}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: StervolR
Upstream-Contact: ${STERVOLR_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat

License: Expat
 ${licence_text}
")

find_program(STERVOLR_GZIP gzip REQUIRED)
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "the package needs strip (binutils) for the target")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stervolr)
set(CPACK_PACKAGE_VENDOR "StervolR project developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${STERVOLR_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch calculator for the surface area and volume of simple solids")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"StervolR reads a batch of command lines and measurements on standard input
and writes a fixed-layout report on standard output: the surface area and
the volume of prisms over a triangle or a rectangle, cylinders, cones,
spheres, and right pyramids and prisms over a regular polygon.

It was first written for DOS on a machine with an x87 coprocessor; every
batch file written for it gives the same report here, byte for byte, in
code page 437 with CR LF line ends.")

set(CPACK_DEBIAN_PACKAGE_NAME stervolr)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
# The name dpkg gives it, NAME_VERSION-REVISION_ARCH.deb, written out so that
# package_path.txt can tell it before it is built.
set(CPACK_DEBIAN_FILE_NAME stervolr_${PROJECT_VERSION}-${debian_revision}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
file(WRITE ${CMAKE_BINARY_DIR}/package_path.txt "${CMAKE_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME}\n")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STERVOLR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the program links: libc6, and for the mpfr
# backend libmpfr6. dpkg-shlibdeps finds a cross build's libraries by the
# program's own ELF machine, in the multiarch packages (libc6:arm64).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Read by CPack when it runs, not by CMake.
set(CPACK_STERVOLR_GZIP ${STERVOLR_GZIP})
set(CPACK_STERVOLR_STRIP ${CMAKE_STRIP})
set(CPACK_STERVOLR_LINTIAN_OVERRIDES ${STERVOLR_DEBIAN_SOURCE_DIR}/lintian-overrides)
set(CPACK_STERVOLR_COPYRIGHT ${STERVOLR_DEBIAN_COPYRIGHT})
set(CPACK_STERVOLR_CHANGELOG ${debian_changelog})
set(CPACK_STERVOLR_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STERVOLR_EXAMPLES ${PROJECT_SOURCE_DIR}/examples)
set(CPACK_PRE_BUILD_SCRIPTS ${STERVOLR_DEBIAN_SOURCE_DIR}/finish_staging.cmake)

include(CPack)
