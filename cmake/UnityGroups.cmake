# Unity builds for the test programs. Their files include the same headers and
# instantiate the same templates, and most of a file's compile time goes into
# that shared work; compiled a few to one unit, it is done once for them all.
#
#   brevalon_compile_in_groups(<target>)
#
# A file joins one of the target's groups by a hash of its path, among the
# smallest power of two of groups that leaves about four files to a group. When
# files are added the groups only ever split in two, so two files that were not
# compiled together before never come together; a new file only meets those of
# its own group. A file that cannot share a unit (one of its names clashes with
# another file's) gets the SKIP_UNITY_BUILD_INCLUSION property; files with
# their own compile definitions or options always compile on their own.
option(BREVALON_UNITY_BUILD "Compile the test files a few to a unit" ON)
set(BREVALON_UNITY_FILES_PER_GROUP 4)

function(brevalon_compile_in_groups target)
    if(NOT BREVALON_UNITY_BUILD)
        return()
    endif()
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_sources ${target} SOURCES)
    set(_files "")
    foreach(_source IN LISTS _sources)
        if(_source MATCHES "\\.cpp$" AND NOT _source MATCHES "^\\$<")
            cmake_path(ABSOLUTE_PATH _source BASE_DIRECTORY "${_dir}")
            list(APPEND _files "${_source}")
        endif()
    endforeach()
    list(LENGTH _files _count)
    set(_groups 1)
    math(EXPR _room "${BREVALON_UNITY_FILES_PER_GROUP}")
    while(_room LESS _count)
        math(EXPR _groups "${_groups} * 2")
        math(EXPR _room "${_groups} * ${BREVALON_UNITY_FILES_PER_GROUP}")
    endwhile()
    foreach(_file IN LISTS _files)
        file(RELATIVE_PATH _name "${PROJECT_SOURCE_DIR}" "${_file}")
        string(MD5 _hash "${_name}")
        string(SUBSTRING "${_hash}" 0 6 _hash)
        math(EXPR _group "0x${_hash} % ${_groups}")
        set_source_files_properties("${_file}" TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${target}_${_group}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC warns of a class whose base lies in an anonymous namespace (a test
    # fixture's tests) unless it is in the file being compiled, which in a unit
    # only the unit itself is.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
