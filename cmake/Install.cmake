# cmake --install puts the two deliverables where Linux hosts and shells find
# them: the standalone program into <prefix>/bin, and Brevalon.vst3 into
# ~/.vst3 when the prefix lies in the home folder (a user install, for example
# --prefix ~/.local) or into <prefix>/lib/vst3 otherwise (a system install,
# for example /usr/local). BREVALON_VST3_INSTALL_DIR chooses another folder.
include(GNUInstallDirs)

set(BREVALON_VST3_INSTALL_DIR "" CACHE PATH
    "Folder cmake --install puts Brevalon.vst3 into (empty: ~/.vst3 for a prefix in the home folder, else <prefix>/lib/vst3)")

install(TARGETS Brevalon_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

get_target_property(_brevalon_vst3_bundle Brevalon_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

# The folder is decided when installing, from the prefix given then.
install(CODE "
    set(_bundle \"${_brevalon_vst3_bundle}\")
    set(_folder \"${BREVALON_VST3_INSTALL_DIR}\")
    if(NOT _folder)
        file(TO_CMAKE_PATH \"\$ENV{HOME}\" _home)
        string(FIND \"\${CMAKE_INSTALL_PREFIX}/\" \"\${_home}/\" _at)
        if(_home AND _at EQUAL 0)
            set(_folder \"\${_home}/.vst3\")
        else()
            set(_folder \"\${CMAKE_INSTALL_PREFIX}/lib/vst3\")
        endif()
    endif()
    # A bundle left by an earlier install goes first, so no stale file stays in it.
    file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${_folder}/Brevalon.vst3\")
    file(INSTALL DESTINATION \"\${_folder}\" TYPE DIRECTORY FILES \"\${_bundle}\" USE_SOURCE_PERMISSIONS)
")
