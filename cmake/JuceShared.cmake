# JUCE's modules, compiled once into one static library that the plug-in formats, the tests and the
# tools all link. Its definitions and include folders travel with it, so every consumer sees JUCE
# configured exactly as it was built.

if (APPLE)
    set (WISPEL_PLUGIN_FORMATS AU VST3 Standalone)
else()
    set (WISPEL_PLUGIN_FORMATS LV2 VST3 Standalone)
endif()

add_library (wispel_juce STATIC)

target_link_libraries (wispel_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_lto_flags)

target_compile_definitions (wispel_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:wispel_juce,COMPILE_DEFINITIONS>)

target_include_directories (wispel_juce INTERFACE
    $<TARGET_PROPERTY:wispel_juce,INCLUDE_DIRECTORIES>)

if (NOT APPLE)
    # FFTW behind juce::dsp::FFT: about seven times faster than JUCE's fallback for our 256-point
    # transforms. macOS keeps vDSP.
    find_library (FFTW3F_LIBRARY fftw3f REQUIRED)
    target_compile_definitions (wispel_juce PUBLIC JUCE_DSP_USE_STATIC_FFTW=1)
    find_package (ZLIB REQUIRED)
    # JUCE's own socket backend speaks plain http only and ignores the connection time-out; its curl
    # backend does https, honours the time-out and can be cancelled from another thread.
    find_package (CURL REQUIRED)
    # Debian's JUCE decodes images with the system libpng and libjpeg.
    target_link_libraries (wispel_juce PUBLIC ${FFTW3F_LIBRARY} ZLIB::ZLIB CURL::libcurl juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

set_target_properties (wispel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

if (WISPEL_SANITIZE MATCHES "undefined")
    # JUCE and the C libraries it carries (serd, sord, lilv) call through mismatched function pointer
    # types on purpose; undefined-behaviour checks are for our code.
    target_compile_options (wispel_juce PRIVATE -fno-sanitize=undefined)
endif()

# The software renderer's pixel loops draw the editor's live panes every frame.
target_compile_options (wispel_juce PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)

# Line tables are enough to read JUCE's frames in a stack trace; its full debug information would
# be copied into every binary.
target_compile_options (wispel_juce PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
