# Applied per target so that third-party headers are not affected.
function(varnel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# Component types register themselves from static initialisers; nothing else
# refers to their translation units, so libraries holding them are linked whole.
function(varnel_link_whole target visibility)
    foreach(lib IN LISTS ARGN)
        target_link_libraries(${target} ${visibility} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endforeach()
endfunction()
