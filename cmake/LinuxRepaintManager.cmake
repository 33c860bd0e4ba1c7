# JUCE 7.0.5's Linux repaint manager replaces its shared-memory image by one just large enough
# (rounded up to 32 pixels) each time the window outgrows it. A window dragged larger thus gets a
# fresh segment every second or third frame, and the kernel faults in its pages one by one in that
# frame's paint: most of what a drag costs past the editor's own drawing. The gui module is compiled
# from a copy of its unity file beside a copy of the one windowing file with two lines changed: an
# image outgrown in width or height is replaced by one at least a quarter larger that way, so a
# drag makes a few images instead of dozens. Every other file of the module is JUCE's own, found
# through the module folder.
function (wispel_repaint_manager_without_churn target)
    if (NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        return()
    endif()

    set (module "${JUCE_MODULES_DIR}/juce_gui_basics")
    set (copy_root "${CMAKE_CURRENT_BINARY_DIR}/linux_repaint_manager")
    wispel_juce_copy_with_edits ("juce_gui_basics/native/juce_linux_Windowing.cpp" "${copy_root}"
        "LinuxRepaintManager::performAnyPendingRepaintsNow"
        "                const auto wasImageNull = image.isNull();"
        "                const auto wasImageNull = image.isNull(); const auto grown = [] (int needed, int had) { return needed > had ? jmax (needed, had * 5 / 4) : had; };"
        "                                                                       totalArea.getWidth(), totalArea.getHeight(),"
        "                                                                       grown (totalArea.getWidth(), wasImageNull ? 0 : image.getWidth()), grown (totalArea.getHeight(), wasImageNull ? 0 : image.getHeight()),")

    # The unity file includes the windowing file by a path relative to itself, so the copy beside it
    # is the one taken; everything else it includes is not beside it and comes from the module.
    set (unity "${copy_root}/juce_gui_basics/juce_gui_basics.cpp")
    file (COPY_FILE "${module}/juce_gui_basics.cpp" "${unity}" ONLY_IF_DIFFERENT)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${module}/juce_gui_basics.cpp")

    set_source_files_properties ("${module}/juce_gui_basics.cpp" TARGET_DIRECTORY ${target}
                                 PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${unity}")
    set_source_files_properties ("${unity}" TARGET_DIRECTORY ${target}
                                 PROPERTIES INCLUDE_DIRECTORIES "${module}")
endfunction()
