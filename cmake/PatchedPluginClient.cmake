# The VST3 wrapper is compiled from a copy of JUCE's plug-in client module with
# the patches in cmake/patches applied (JUCE 7.0.5 follows a damaged size field
# of a restored state outside the state's bytes). The copy is made when CMake
# configures and again whenever a patch or the system's module changes.
function(brevalon_use_patched_vst3_wrapper)
    find_program(BREVALON_PATCH_PROGRAM patch REQUIRED)

    get_target_property(_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(_original "${_modules}/juce_audio_plugin_client")
    set(_root "${CMAKE_BINARY_DIR}/patched-juce")
    set(_copy "${_root}/juce_audio_plugin_client")

    file(GLOB _patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/patches/*.patch")
    list(SORT _patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_patches}
        "${_original}/VST3/juce_VST3_Wrapper.cpp")

    # What the copy was made from: the module's wrapper and every patch.
    file(SHA256 "${_original}/VST3/juce_VST3_Wrapper.cpp" _fingerprint)
    foreach(_patch IN LISTS _patches)
        file(SHA256 "${_patch}" _hash)
        string(APPEND _fingerprint ";${_hash}")
    endforeach()
    set(_stamp "${_root}/made-from.txt")
    set(_made "")
    if(EXISTS "${_stamp}")
        file(READ "${_stamp}" _made)
    endif()

    if(NOT _made STREQUAL _fingerprint)
        file(REMOVE_RECURSE "${_copy}")
        file(COPY "${_original}" DESTINATION "${_root}")
        foreach(_patch IN LISTS _patches)
            execute_process(
                COMMAND "${BREVALON_PATCH_PROGRAM}" --batch --forward -p1 -d "${_copy}" -i "${_patch}"
                RESULT_VARIABLE _result
                OUTPUT_VARIABLE _output
                ERROR_VARIABLE _output)
            if(NOT _result EQUAL 0)
                file(REMOVE_RECURSE "${_copy}")
                message(FATAL_ERROR "Could not apply ${_patch} to JUCE's plug-in client:\n${_output}")
            endif()
        endforeach()
        file(WRITE "${_stamp}" "${_fingerprint}")
    endif()

    # The VST3 wrapper target compiles the module's sources from the copy.
    get_target_property(_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(_patched_sources "")
    foreach(_source IN LISTS _sources)
        string(REPLACE "${_original}/" "${_copy}/" _source "${_source}")
        list(APPEND _patched_sources "${_source}")
    endforeach()
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${_patched_sources})
endfunction()
