# Two things JUCE 7.0.5's LV2 client does that hosts on Linux trip over:
# - it reads a numeric atom of type Int only when it is 4 bytes long, and some hosts (Audacity among
#   them) pass the block-length options as 8-byte Ints, so the client finds no maximum block length
#   and refuses to instantiate;
# - it ignores patch:Get, so a host that asks for the values (Qtractor) reads every one as 0.
# The wrapper is compiled from a copy of its unity file beside a copy of the client, and takes a copy
# of the shared LV2 header ahead of JUCE's module folder; every other file is JUCE's own. A patch:Get
# marks the values asked for (all, without a property) as changed, so the client's own end-of-run
# pass sends them as patch:Set on the audio thread: atomic flags, no allocation, no lock.
function (wispel_lv2_client_for_hosts target)
    set (client "juce_audio_plugin_client")
    set (copy_root "${CMAKE_CURRENT_BINARY_DIR}/lv2_client")

    wispel_juce_copy_with_edits ("juce_audio_processors/format_types/juce_LV2Common.h" "${copy_root}"
        "NumericAtomParser and PatchSetHelper"
        "                                 Tag<int32_t> { mLV2_ATOM__Int },"
        "                                 Tag<int32_t> { mLV2_ATOM__Int },\n                                 Tag<int64_t> { mLV2_ATOM__Int },"
        "    X (LV2_PATCH__value)"
        "    X (LV2_PATCH__value)\n    X (LV2_PATCH__Get)"
        "    LV2_URID pluginUrid;"
        "    template <typename Callback>
    void processPatchGet (const LV2_Atom_Event* event, Callback&& callback)
    {
        if (event->body.type != mLV2_ATOM__Object)
            return;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != mLV2_PATCH__Get)
            return;

        const LV2_Atom* subject  = nullptr;
        const LV2_Atom* property = nullptr;

        LV2_Atom_Object_Query query[] { { mLV2_PATCH__subject,  &subject },
                                        { mLV2_PATCH__property, &property },
                                        LV2_ATOM_OBJECT_QUERY_END };

        lv2_atom_object_query (object, query);

        if (! isPlugin (subject))
            return;

        if (property == nullptr)
            callback.getParameter (0);
        else if (property->type == mLV2_ATOM__URID)
            callback.getParameter (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
    }

    LV2_URID pluginUrid;")

    wispel_juce_copy_with_edits ("${client}/LV2/juce_LV2_Client.cpp" "${copy_root}" "ParameterStorage and run"
        "    static constexpr auto newClientValue = 1 << 0,"
        "    // Sends the current value of the parameter of this URID, or of every one for 0, at the end of
    // this run, as a change from the plug-in would be.
    void sendValue (LV2_URID urid) noexcept
    {
        if (urid == 0)
        {
            for (size_t i = 0; i < indexToUridMap.size(); ++i)
                stateCache.setBits (i, newClientValue);

            return;
        }

        const auto it = uridToIndexMap.find (urid);

        if (it != uridToIndexMap.end())
            stateCache.setBits (it->second, newClientValue);
    }

    static constexpr auto newClientValue = 1 << 0,"
        "                void gesture (LV2_URID, bool) const noexcept {}"
        "                void gesture (LV2_URID, bool) const noexcept {}

                void getParameter (LV2_URID property) const noexcept
                {
                    self.parameters.sendValue (property);
                }"
        "            patchSetHelper.processPatchSet (event, Callback { *this });"
        "            patchSetHelper.processPatchSet (event, Callback { *this });
            patchSetHelper.processPatchGet (event, Callback { *this });")

    # The unity file includes the client by a path relative to itself, so the copy beside it is the
    # one taken; the client includes the shared header by the module path, found first in the copy.
    set (unity "${copy_root}/${client}/juce_audio_plugin_client_LV2.cpp")
    set (original_unity "${JUCE_MODULES_DIR}/${client}/juce_audio_plugin_client_LV2.cpp")
    file (COPY_FILE "${original_unity}" "${unity}" ONLY_IF_DIFFERENT)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original_unity}")

    set_source_files_properties ("${original_unity}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources (${target} PRIVATE "${unity}")
    target_include_directories (${target} BEFORE PRIVATE "${copy_root}")
endfunction()
