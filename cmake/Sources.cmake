# Each source folder adds its own files to the shared code target. New files are
# picked up at the next build without touching any list.
function(brevalon_add_folder_sources)
    file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(_sources)
        target_sources(Brevalon PRIVATE ${_sources})
    endif()
endfunction()
