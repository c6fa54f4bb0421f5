# JUCE is compiled into every binary we ship, so its faults are ours to fix.
# Configure copies the JUCE modules we build from out of Debian's
# juce-modules-source into the build tree, applies patches/juce/*.patch to the
# copy and adds the copied modules as the juce:: targets, in place of
# find_package(JUCE), which would add Debian's own folders. Debian's JUCE is
# only read; a patch that no longer applies stops the configure.

set(debian_juce_cmake "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-7.0.5")
set(debian_juce_modules "/usr/share/juce/modules")
if(NOT EXISTS "${debian_juce_cmake}/JUCEUtils.cmake" OR NOT EXISTS "${debian_juce_modules}/juce_core")
    message(FATAL_ERROR "KELO is built against Debian's JUCE 7.0.5 (juce-modules-source), not found")
endif()

# Everything juce_audio_utils and juce_audio_plugin_client depend on.
set(juce_modules
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
    juce_audio_utils juce_audio_plugin_client)

file(GLOB juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/patches/juce/*.patch")
list(SORT juce_patches)
# An edited patch configures again, so that the copy takes it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${juce_patches})
find_program(PATCH_PROGRAM patch REQUIRED)

# The copy is made again only when a patch or the module list changes, so a
# reconfigure never rebuilds JUCE for nothing.
set(juce_copy "${CMAKE_BINARY_DIR}/juce/modules")
set(juce_stamp_text "${juce_modules}")
foreach(patch IN LISTS juce_patches)
    file(SHA256 "${patch}" hash)
    string(APPEND juce_stamp_text " ${hash}")
endforeach()

set(juce_stamp "${CMAKE_BINARY_DIR}/juce/patched.stamp")
if(EXISTS "${juce_stamp}")
    file(READ "${juce_stamp}" previous_stamp_text)
endif()

if(NOT previous_stamp_text STREQUAL juce_stamp_text)
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce")
    foreach(module IN LISTS juce_modules)
        file(COPY "${debian_juce_modules}/${module}" DESTINATION "${juce_copy}")
    endforeach()

    foreach(patch IN LISTS juce_patches)
        execute_process(
            COMMAND "${PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch --reject-file=- -i "${patch}"
            WORKING_DIRECTORY "${juce_copy}"
            RESULT_VARIABLE status
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        if(NOT status EQUAL 0)
            file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce")
            message(FATAL_ERROR "The JUCE patch ${patch} no longer applies to Debian's JUCE:\n${output}")
        endif()
    endforeach()

    file(WRITE "${juce_stamp}" "${juce_stamp_text}")
endif()

# What Debian's JUCEConfig.cmake does, with the copy as the module folder.
add_executable(juce::juceaide IMPORTED)
set_target_properties(juce::juceaide PROPERTIES
    IMPORTED_LOCATION "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/juce/juceaide")
set(JUCE_MODULES_DIR "${juce_copy}" CACHE INTERNAL "The path to JUCE modules")
include("${debian_juce_cmake}/JUCEModuleSupport.cmake")
include("${debian_juce_cmake}/JUCEUtils.cmake")

foreach(module IN LISTS juce_modules)
    juce_add_module("${juce_copy}/${module}" ALIAS_NAMESPACE juce)
endforeach()
