# The JUCE module units: the sources the modules bring into each target that
# links them (through INTERFACE_SOURCES), one unity file per module.
#
#   brevalon_juce_units(<out-var> <target>)        the units <target> compiles
#   brevalon_compile_juce_units_first(<target>)    lists them before its own sources
#
# The units are the longest compiles of a build (the GUI module's takes a
# minute and a half). Ninja starts the jobs that are ready in the order the
# build file lists them, and a target lists its own sources before those its
# libraries bring, so a unit would start late and hold up the end of the build.
# Listed first, the longest first, they start at once.
set(BREVALON_LONGEST_JUCE_UNITS juce_gui_basics juce_graphics juce_core juce_audio_processors)

function(brevalon_juce_units out target)
    get_target_property(_pending ${target} LINK_LIBRARIES)
    set(_seen "")
    set(_units "")
    while(_pending)
        list(POP_FRONT _pending _item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
        if(NOT TARGET "${_item}")
            continue()
        endif()
        get_target_property(_aliased "${_item}" ALIASED_TARGET)
        if(_aliased)
            set(_item "${_aliased}")
        endif()
        get_target_property(_type "${_item}" TYPE)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY" OR "${_item}" IN_LIST _seen)
            continue()
        endif()
        list(APPEND _seen "${_item}")
        get_target_property(_sources "${_item}" INTERFACE_SOURCES)
        if(_sources)
            list(APPEND _units ${_sources})
        endif()
        get_target_property(_next "${_item}" INTERFACE_LINK_LIBRARIES)
        if(_next)
            list(APPEND _pending ${_next})
        endif()
    endwhile()
    set(${out} "${_units}" PARENT_SCOPE)
endfunction()

# Call once the target links the modules.
function(brevalon_compile_juce_units_first target)
    brevalon_juce_units(_units ${target})
    set(_first "")
    foreach(_module IN LISTS BREVALON_LONGEST_JUCE_UNITS)
        foreach(_unit IN LISTS _units)
            if(_unit MATCHES "/${_module}\\.cpp$")
                list(APPEND _first "${_unit}")
            endif()
        endforeach()
    endforeach()
    if(_first)
        list(REMOVE_ITEM _units ${_first})
    endif()
    get_target_property(_own ${target} SOURCES)
    if(NOT _own)
        set(_own "")
    endif()
    set_property(TARGET ${target} PROPERTY SOURCES ${_first} ${_units} ${_own})
endfunction()
