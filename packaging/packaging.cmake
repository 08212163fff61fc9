# The Debian package, laid out as Linux hosts and users expect: the plug-in bundles in
# /usr/lib/vst3 and /usr/lib/lv2 (every host's default search path), the standalone app
# and the renderer in /usr/bin, what they share in /usr/share/orvane7, a desktop entry,
# an icon, manual pages and the licence and changelog in /usr/share/doc/orvane7.
#
#   ./run package        builds the programs and writes build/orvane7_<version>_amd64.deb
#
# The bundles do not carry their own copy of the shared files: their Resources folder is
# a link into /usr/share/orvane7, where the programs in /usr/bin find them too.
# Included by the top-level CMakeLists.txt once the plug-in, the renderer and the staged
# resources exist.

set(ORVANE_PACKAGE_NAME orvane7)
set(ORVANE_SHARED_DATA_DIR "share/${ORVANE_PACKAGE_NAME}")
set(ORVANE_PACKAGE_DOC_DIR "share/doc/${ORVANE_PACKAGE_NAME}")
set(ORVANE_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# --------------------------------------------------------------------- generated files
# The manual page is written by help2man from the renderer's own --help and --version,
# so it cannot drift from the program; the extra sections come from orvane7-render.h2m.
# Debian ships manual pages and changelogs compressed, without a name or time stamp.
set(ORVANE_MAN_PAGE "${ORVANE_PACKAGING_OUT}/orvane7-render.1")
set(ORVANE_CHANGELOG "${ORVANE_PACKAGING_OUT}/changelog")
add_custom_command(
    OUTPUT "${ORVANE_MAN_PAGE}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVANE_PACKAGING_OUT}"
    COMMAND help2man --no-info --no-discard-stderr --section=1
            --include "${CMAKE_CURRENT_SOURCE_DIR}/packaging/orvane7-render.h2m"
            --output "${ORVANE_MAN_PAGE}" "$<TARGET_FILE:orvane7-render>"
    COMMAND gzip -9nf "${ORVANE_MAN_PAGE}"
    DEPENDS orvane7-render "${CMAKE_CURRENT_SOURCE_DIR}/packaging/orvane7-render.h2m"
    COMMENT "Writing the orvane7-render manual page"
    VERBATIM)
# The standalone app takes no options; its page is written by hand.
set(ORVANE_APP_MAN_PAGE "${ORVANE_PACKAGING_OUT}/orvane7.1")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/packaging/orvane7.1.in" "${ORVANE_APP_MAN_PAGE}.in" @ONLY)
add_custom_command(
    OUTPUT "${ORVANE_APP_MAN_PAGE}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${ORVANE_APP_MAN_PAGE}.in" "${ORVANE_APP_MAN_PAGE}"
    COMMAND gzip -9nf "${ORVANE_APP_MAN_PAGE}"
    DEPENDS "${ORVANE_APP_MAN_PAGE}.in"
    VERBATIM)
add_custom_command(
    OUTPUT "${ORVANE_CHANGELOG}.gz"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVANE_PACKAGING_OUT}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog" "${ORVANE_CHANGELOG}"
    COMMAND gzip -9nf "${ORVANE_CHANGELOG}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog"
    VERBATIM)
# Not part of "all": help2man is only installed for packaging. ./run package builds it.
add_custom_target(OrvanePackageFiles DEPENDS "${ORVANE_MAN_PAGE}.gz" "${ORVANE_APP_MAN_PAGE}.gz" "${ORVANE_CHANGELOG}.gz")

# What tests/package/install-remove.sh checks the installed package against.
file(CONFIGURE OUTPUT "${ORVANE_PACKAGING_OUT}/package.env" CONTENT [[
ORVANE_PACKAGE_NAME='@ORVANE_PACKAGE_NAME@'
ORVANE_VERSION='@PROJECT_VERSION@'
ORVANE_LV2_URI='@ORVANE_LV2_URI@'
]] @ONLY)

# ------------------------------------------------------------------------ install rules
# Installing (and so packaging) takes what ./run package built and does not build every
# test and tool first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(DIRECTORY "${ORVANE_ARTEFACTS}/VST3/Orvane 7.vst3" DESTINATION lib/vst3 PATTERN "Resources" EXCLUDE)
install(DIRECTORY "${ORVANE_ARTEFACTS}/LV2/Orvane 7.lv2" DESTINATION lib/lv2 PATTERN "Resources" EXCLUDE)
install(DIRECTORY "${ORVANE_STAGED_RESOURCES}/" DESTINATION "${ORVANE_SHARED_DATA_DIR}" PATTERN ".keep" EXCLUDE)
# A command name without a space, as on every other program in /usr/bin.
install(PROGRAMS "${ORVANE_ARTEFACTS}/Standalone/Orvane 7" DESTINATION bin RENAME ${ORVANE_PACKAGE_NAME})
install(TARGETS orvane7-render RUNTIME DESTINATION bin)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/orvane7.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/orvane7.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${ORVANE_MAN_PAGE}.gz" "${ORVANE_APP_MAN_PAGE}.gz" DESTINATION share/man/man1)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" DESTINATION "${ORVANE_PACKAGE_DOC_DIR}" RENAME copyright)
install(FILES "${ORVANE_CHANGELOG}.gz" DESTINATION "${ORVANE_PACKAGE_DOC_DIR}")

# Stripping for what install(TARGETS) does not strip itself (the plug-in modules and the
# standalone app), then the bundles' Resources links (relative, so the tree can be
# installed under any prefix).
string(CONFIGURE [[
    cmake_policy(SET CMP0009 NEW)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE modules "${root}/lib/vst3/Orvane 7.vst3/*.so" "${root}/lib/lv2/Orvane 7.lv2/*.so")
        foreach(binary IN LISTS modules ITEMS "${root}/bin/@ORVANE_PACKAGE_NAME@")
            execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
    file(CREATE_LINK "../../../../@ORVANE_SHARED_DATA_DIR@" "${root}/lib/vst3/Orvane 7.vst3/Contents/Resources" SYMBOLIC)
    file(CREATE_LINK "../../../@ORVANE_SHARED_DATA_DIR@" "${root}/lib/lv2/Orvane 7.lv2/Resources" SYMBOLIC)
]] ORVANE_INSTALL_FINISH @ONLY)
install(CODE "${ORVANE_INSTALL_FINISH}")

# ----------------------------------------------------------------------------- CPack
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ORVANE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Halvard Audio Works")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://plugins.halvard-audio.net")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analogue-modelled stereo mastering channel strip (VST3, LV2, standalone)")
# Debian wraps the long description itself only on display: lines are kept short here.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Orvane 7 is a stereo mastering channel strip whose fixed chain of modelled\n"
    "circuits (input stage, transformers, filters, three compressors, soft clipper,\n"
    "four-band equaliser, width and output section, sharing one modelled power\n"
    "supply) runs in double precision at 2x to 16x oversampling.\n"
    "\n"
    "This package holds the VST3 and LV2 plug-ins, the standalone application and\n"
    "orvane7-render, which prints audio files through the strip offline and\n"
    "reports their loudness.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Halvard Audio Works <packages@halvard-audio.net>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X libraries at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# The panel's preferred typeface, and JACK for the standalone app (it falls back to ALSA).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-inter, libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0) # compress on every core
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
