# JUCE 7.0.5's VST3 client copies each bus's channel map, a vector, on every block
# (ClientBufferMapperData::setUpInputChannels), which allocates on the audio thread; later JUCE
# versions take a reference there. The wrapper's own sources get a copy of that one header, made at
# configure time with exactly that line changed, ahead of JUCE's module folder. The header includes
# nothing itself, so nothing else moves with it.
function (wispel_vst3_channel_map_by_reference target)
    set (relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set (original "${JUCE_MODULES_DIR}/${relative}")
    set (copy_root "${CMAKE_CURRENT_BINARY_DIR}/vst3_channel_map")

    file (READ "${original}" text)
    set (copying_line "            const auto mapping = map[busIndex];")
    string (FIND "${text}" "${copying_line}" at)
    string (FIND "${text}" "${copying_line}" last REVERSE)
    if (at EQUAL -1 OR NOT at EQUAL last)
        message (FATAL_ERROR
            "${original} does not hold the line '${copying_line}' exactly once: this JUCE is not "
            "7.0.5, and its VST3 client may no longer copy the channel map on every block. Check "
            "setUpInputChannels there, then change or drop cmake/Vst3ChannelMap.cmake.")
    endif()
    string (REPLACE "${copying_line}" "            const auto& mapping = map[busIndex];" text "${text}")
    # file (READ) drops carriage returns; the copy keeps the original's line ends.
    file (READ "${original}" head LIMIT 4096 HEX)
    if (head MATCHES "0d0a")
        string (REPLACE "\n" "\r\n" text "${text}")
    endif()

    # Copied only when it differs, so a configure does not rebuild the wrapper for nothing.
    file (WRITE "${copy_root}.pending" "${text}")
    get_filename_component (folder "${copy_root}/${relative}" DIRECTORY)
    file (MAKE_DIRECTORY "${folder}")
    file (SIZE "${original}" original_size)
    file (SIZE "${copy_root}.pending" copy_size)
    math (EXPR added "${copy_size} - ${original_size}")
    if (NOT added EQUAL 1)
        message (FATAL_ERROR "The copy of ${original} differs from it by ${added} bytes instead of the one '&'.")
    endif()
    file (COPY_FILE "${copy_root}.pending" "${copy_root}/${relative}" ONLY_IF_DIFFERENT)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    target_include_directories (${target} BEFORE PRIVATE "${copy_root}")
endfunction()
