# Whole-build sanitizers: every target, JUCE's modules included, is instrumented
# so that reports point into our code and into the framework alike.
if(BREVALON_SANITIZE)
    string(REPLACE "," ";" _brevalon_sanitizers "${BREVALON_SANITIZE}")
    set(_brevalon_flags "")
    foreach(_s IN LISTS _brevalon_sanitizers)
        list(APPEND _brevalon_flags "-fsanitize=${_s}")
    endforeach()
    list(APPEND _brevalon_flags -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_compile_options(${_brevalon_flags})
    add_link_options(${_brevalon_flags})
    message(STATUS "Brevalon: sanitizers ${BREVALON_SANITIZE}")
endif()
