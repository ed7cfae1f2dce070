# Warnings for the program's own code. JUCE's recommended set is used because the
# module sources compile inside the same target and are written to pass it.
function(brevalon_enable_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
                                             $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
endfunction()
