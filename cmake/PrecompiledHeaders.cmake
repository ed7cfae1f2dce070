# Precompiled headers. Parsing the JUCE module headers (and GoogleTest or Google
# Benchmark) is most of the time a source file of ours takes to compile; each
# target that compiles many of them parses those headers once, into a
# precompiled header that its files then load.
#
#   brevalon_precompile_headers(<target> [EXTRA <header>...])   its own, from the common headers
#   brevalon_precompile_headers(<target> HEADERS <header>...)     its own, from these headers
#   brevalon_precompile_headers(<target> REUSE_FROM <other>)      the one of a target with the same flags
#
# A precompiled header is only taken by files compiled like the one that made
# it. A library whose header programs reuse says FOR_PROGRAMS: it then
# compiles as they do, as position-independent executable code (a library
# inherits position-independent library code from the shared code).
#
# The JUCE module units, and any file given its own compile options, compile
# without one (brevalon_keep_out_of_precompiled_headers, called once all
# targets exist).
option(BREVALON_PRECOMPILE_HEADERS "Precompile the JUCE module headers and the test framework's" ON)

set(BREVALON_COMMON_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>
    <algorithm>
    <array>
    <atomic>
    <cmath>
    <cstdint>
    <cstring>
    <functional>
    <limits>
    <map>
    <memory>
    <optional>
    <set>
    <string>
    <thread>
    <vector>)

function(brevalon_precompile_headers target)
    cmake_parse_arguments(ARG "FOR_PROGRAMS" "REUSE_FROM" "EXTRA;HEADERS" ${ARGN})
    if(NOT BREVALON_PRECOMPILE_HEADERS)
        return()
    endif()
    if(ARG_FOR_PROGRAMS)
        target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
    if(ARG_REUSE_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
    elseif(ARG_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
    else()
        target_precompile_headers(${target} PRIVATE ${BREVALON_COMMON_HEADERS} ${ARG_EXTRA})
    endif()
endfunction()

# The JUCE module units (cmake/JuceUnits.cmake) each start by checking that no
# module header came before them. Files with their own compile options would
# not match the precompiled header's. Called once, at the end of the top
# folder, for every target that uses a precompiled header.
function(brevalon_keep_out_of_precompiled_headers)
    set(_folders "${PROJECT_SOURCE_DIR}")
    set(_targets "")
    while(_folders)
        list(POP_FRONT _folders _folder)
        get_property(_sub DIRECTORY "${_folder}" PROPERTY SUBDIRECTORIES)
        get_property(_own DIRECTORY "${_folder}" PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND _folders ${_sub})
        list(APPEND _targets ${_own})
    endwhile()

    foreach(_target IN LISTS _targets)
        get_target_property(_own_pch ${_target} PRECOMPILE_HEADERS)
        get_target_property(_reused_pch ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(NOT _own_pch AND NOT _reused_pch)
            continue()
        endif()
        get_target_property(_dir ${_target} SOURCE_DIR)
        brevalon_juce_units(_juce_units ${_target})
        if(_juce_units)
            set_source_files_properties(${_juce_units} DIRECTORY "${_dir}"
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        get_target_property(_sources ${_target} SOURCES)
        foreach(_source IN LISTS _sources)
            if(_source MATCHES "^\\$<")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY "${_dir}")
            get_source_file_property(_options "${_source}" DIRECTORY "${_dir}" COMPILE_OPTIONS)
            if(_options)
                set_source_files_properties("${_source}" DIRECTORY "${_dir}"
                    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            endif()
        endforeach()
    endforeach()
endfunction()
