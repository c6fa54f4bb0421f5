# The Debian package (./kelo package, which runs cpack): the plug-ins where
# Linux hosts look for them, the standalone and kelo-cli on the PATH, a menu
# entry with its icon, manual pages, the copyright and the changelog.

# Hosts look in /usr/lib/vst3 and /usr/lib/lv2, never in a multiarch folder.
# The bundles are copied as they stand after the build, with every step that
# finishes them.
get_target_property(KELO_VST3_BUNDLE KELO_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(KELO_LV2_BUNDLE KELO_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${KELO_VST3_BUNDLE}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${KELO_LV2_BUNDLE}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)

# Commands are lower case on Linux: the standalone is "kelo".
install(PROGRAMS "$<TARGET_FILE:KELO_Standalone>" DESTINATION bin RENAME kelo)
install(TARGETS kelo-cli RUNTIME DESTINATION bin)

# install(TARGETS) strips kelo-cli when packaging; the renamed standalone and
# the libraries inside the bundles are stripped here.
install(CODE "set(KELO_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE libraries "${root}/lib/vst3/KELO.vst3/*.so" "${root}/lib/lv2/KELO.lv2/*.so")
        foreach(binary IN LISTS libraries ITEMS "${root}/bin/kelo")
            execute_process(COMMAND "${KELO_STRIP}" --strip-unneeded "${binary}" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])

set(KELO_PACKAGING "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
install(FILES "${KELO_PACKAGING}/kelo.desktop" DESTINATION share/applications)
install(FILES "${KELO_PACKAGING}/kelo.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${KELO_PACKAGING}/copyright" DESTINATION share/doc/kelo)

# Debian keeps manual pages and changelogs compressed, without a timestamp.
set(KELO_COMPRESSED "${CMAKE_CURRENT_BINARY_DIR}/packaging")
foreach(source IN ITEMS kelo.1 kelo-cli.1 changelog)
    add_custom_command(OUTPUT "${KELO_COMPRESSED}/${source}.gz"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${KELO_COMPRESSED}"
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh "${KELO_PACKAGING}/${source}" "${KELO_COMPRESSED}/${source}.gz"
        DEPENDS "${KELO_PACKAGING}/${source}"
        VERBATIM)
endforeach()
add_custom_target(kelo-package-documents ALL
    DEPENDS "${KELO_COMPRESSED}/kelo.1.gz" "${KELO_COMPRESSED}/kelo-cli.1.gz" "${KELO_COMPRESSED}/changelog.gz")
install(FILES "${KELO_COMPRESSED}/kelo.1.gz" "${KELO_COMPRESSED}/kelo-cli.1.gz" DESTINATION share/man/man1)
install(FILES "${KELO_COMPRESSED}/changelog.gz" DESTINATION share/doc/kelo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tallow Audio")
set(CPACK_PACKAGE_CONTACT "Tallow Audio <kelo@tallow.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic synthesizer whose sounds grow from an organism")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "KELO is a polyphonic software synthesizer played from MIDI inside a host\n"
    "(VST3 or LV2) or as a standalone application. A molecule position and a\n"
    "handful of knobs grow into a genome that shapes every voice and an effects\n"
    "chain. It comes with 160 factory sounds, held-note rhythm patterns and an\n"
    "acid sequencer, and with kelo-cli, which renders it to WAV files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tallow.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries only when a window is shown, so dpkg-shlibdeps
# cannot see them; the standalone and the plug-in editors need them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# The standalone opens libjack only when the player chooses JACK, and plays
# through ALSA without it: JACK is a suggestion, never a dependency.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE KELO_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT KELO_DEB_ARCHITECTURE)
    set(KELO_DEB_ARCHITECTURE amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${KELO_DEB_ARCHITECTURE}")
set(CPACK_DEBIAN_FILE_NAME "kelo_${PROJECT_VERSION}_${KELO_DEB_ARCHITECTURE}.deb")

include(CPack)
