# JUCE 7.0.5's VST3 client copies each bus's channel map, a vector, on every block
# (ClientBufferMapperData::setUpInputChannels), which allocates on the audio thread; later JUCE
# versions take a reference there. The wrapper's own sources get a copy of that one header, made at
# configure time with exactly that line changed, ahead of JUCE's module folder. The header includes
# nothing itself, so nothing else moves with it.
function (wispel_vst3_channel_map_by_reference target)
    set (relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set (copy_root "${CMAKE_CURRENT_BINARY_DIR}/vst3_channel_map")
    wispel_juce_copy_with_edits ("${relative}" "${copy_root}" "setUpInputChannels"
        "            const auto mapping = map[busIndex];"
        "            const auto& mapping = map[busIndex];")

    file (SIZE "${JUCE_MODULES_DIR}/${relative}" original_size)
    file (SIZE "${copy_root}/${relative}" copy_size)
    math (EXPR added "${copy_size} - ${original_size}")
    if (NOT added EQUAL 1)
        message (FATAL_ERROR "The copy of ${relative} differs from JUCE's by ${added} bytes instead of the one '&'.")
    endif()

    target_include_directories (${target} BEFORE PRIVATE "${copy_root}")
endfunction()
