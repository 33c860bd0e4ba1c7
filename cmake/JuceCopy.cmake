# A JUCE source copied at configure time with some of its lines changed, for what JUCE 7.0.5 does
# that this product cannot live with. Each changed line must occur exactly once in the original, so
# another JUCE stops the configure rather than build a copy nobody checked against it.
# Usage: wispel_juce_copy_with_edits (<file below the modules folder> <copy root> <what to check there>
#                                     <line> <its replacement> [<line> <its replacement> ...])
# The lines go in as separate arguments, read one by one, since C++ lines hold semicolons.
function (wispel_juce_copy_with_edits relative copy_root check)
    set (original "${JUCE_MODULES_DIR}/${relative}")
    file (READ "${original}" text)

    math (EXPR last_pair "${ARGC} - 1")
    foreach (i RANGE 3 ${last_pair} 2)
        math (EXPR j "${i} + 1")
        set (from "${ARGV${i}}")
        set (to "${ARGV${j}}")
        string (FIND "${text}" "${from}" at)
        string (FIND "${text}" "${from}" last REVERSE)
        if (at EQUAL -1 OR NOT at EQUAL last)
            message (FATAL_ERROR
                "${original} does not hold the line '${from}' exactly once: this JUCE is not 7.0.5. "
                "Check ${check} there, then change or drop the copy.")
        endif()
        string (REPLACE "${from}" "${to}" text "${text}")
    endforeach()

    # file (READ) drops carriage returns; the copy keeps the original's line ends.
    file (READ "${original}" head LIMIT 4096 HEX)
    if (head MATCHES "0d0a")
        string (REPLACE "\n" "\r\n" text "${text}")
    endif()

    # Copied only when it differs, so a configure does not rebuild what uses it for nothing.
    get_filename_component (folder "${copy_root}/${relative}" DIRECTORY)
    file (MAKE_DIRECTORY "${folder}")
    file (WRITE "${copy_root}/${relative}.pending" "${text}")
    file (COPY_FILE "${copy_root}/${relative}.pending" "${copy_root}/${relative}" ONLY_IF_DIFFERENT)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
endfunction()
