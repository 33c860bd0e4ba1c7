// The built LV2 instantiated and run through lilv, as Debian's LV2 hosts do: the block-length
// options in either size hosts pass, and values asked for with patch:Get. Links no JUCE, whose LV2
// hosting carries a lilv of its own.
#include "tests/support/RealtimeGuard.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr const char* pluginUri = "https://tamsic.audio/plugins/wispel-de-esser";
constexpr float sampleRate = 48000.0f;
constexpr uint32_t defaultBlockLength = 512;

class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID)(i + 1);
        uris.emplace_back (uri);
        return (LV2_URID)uris.size();
    }

    const char* unmap (LV2_URID urid) const
    {
        return urid > 0 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature{this, [] (LV2_URID_Map_Handle h, const char* uri)
                            { return static_cast<UridMap*> (h)->map (uri); }};
    LV2_URID_Unmap unmapFeature{this, [] (LV2_URID_Unmap_Handle h, LV2_URID u)
                                { return static_cast<UridMap*> (h)->unmap (u); }};

private:
    std::vector<std::string> uris;
};

// One instance of the built bundle, with its ports connected to buffers of its own; every run is
// a block of the maximum length given.
class HostedLv2
{
public:
    explicit HostedLv2 (uint32_t blockLengthBytes, uint32_t maxBlockLength = defaultBlockLength)
        : blockLength (maxBlockLength), maxBlock (maxBlockLength)
    {
        world = lilv_world_new();
        auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (WISPEL_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        auto* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        // As Audacity passes them with 8 bytes: each value is read from the start of its 64-bit slot.
        const auto intType = urids.map (LV2_ATOM__Int);
        LV2_Options_Option o[] = {
            {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), blockLengthBytes, intType, &minBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), blockLengthBytes, intType, &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), blockLengthBytes, intType,
             &maxBlock},
            {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), 4, intType, &sequenceSize},
            {LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), 4, urids.map (LV2_ATOM__Float), &rate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        std::copy (std::begin (o), std::end (o), options);

        const LV2_Feature* features[] = {&mapFeature, &unmapFeature, &boundedFeature, &optionsFeature, nullptr};
        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return;

        auto* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
        auto* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
        const auto ports = lilv_plugin_get_num_ports (plugin);
        controls.resize (ports);
        // Reserved, so that no buffer moves after its port is connected.
        audioIn.reserve (ports);
        audioOut.reserve (ports);
        for (uint32_t i = 0; i < ports; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            if (lilv_port_is_a (plugin, port, audioPort))
            {
                auto& buffers = lilv_port_is_a (plugin, port, inputPort) ? audioIn : audioOut;
                lilv_instance_connect_port (instance, i, buffers.emplace_back (blockLength, 0.0f).data());
            }
            else if (lilv_port_is_a (plugin, port, atomPort))
                lilv_instance_connect_port (instance, i,
                                            lilv_port_is_a (plugin, port, inputPort) ? input.data() : output.data());
            else
            {
                LilvNode* fallback = nullptr;
                lilv_port_get_range (plugin, port, &fallback, nullptr, nullptr);
                controls[i] = fallback != nullptr ? lilv_node_as_float (fallback) : 0.0f;
                lilv_node_free (fallback);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
        }
        for (auto* node : {atomPort, audioPort, inputPort})
            lilv_node_free (node);
        lilv_instance_activate (instance);
    }

    ~HostedLv2()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool valid() const { return instance != nullptr; }

    // The properties the bundle lists as writable: the values a host may set and ask for.
    std::vector<std::string> writableProperties()
    {
        std::vector<std::string> out;
        auto* writable = lilv_new_uri (world, LV2_PATCH__writable);
        auto* values = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
        LILV_FOREACH (nodes, i, values)
        out.emplace_back (lilv_node_as_uri (lilv_nodes_get (values, i)));
        lilv_nodes_free (values);
        lilv_node_free (writable);
        return out;
    }

    std::string property (const char* id) const { return std::string (pluginUri) + ":" + id; }

    // Runs one block with at most one message in: a patch:Set of a float, forged as Qtractor forges
    // it (object id 1, no subject), or a patch:Get, with or without a property. Returns the
    // patch:Set messages that came out, property to value, and how many there were.
    struct Out
    {
        std::map<std::string, float> values;
        int messages = 0;
    };

    enum class Message
    {
        none,
        set,
        get
    };

    Out run (Message message = Message::none, const std::string& property = {}, float value = 0.0f)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (input[0]));
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (message != Message::none)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 1,
                                   urids.map (message == Message::set ? LV2_PATCH__Set : LV2_PATCH__Get));
            if (!property.empty())
            {
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            }
            if (message == Message::set)
            {
                lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
            }
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
        out->atom.size = (uint32_t)(output.size() * sizeof (output[0]) - sizeof (LV2_Atom));
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        {
            const wispel::test::RealtimeGuard guard;
            lilv_instance_run (instance, blockLength);
            runAllocations += guard.allocations();
        }

        Out result;
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            if (event->body.type != urids.map (LV2_ATOM__Object))
                continue;
            const auto* o = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (o->body.otype != urids.map (LV2_PATCH__Set))
                continue;
            const LV2_Atom *p = nullptr, *v = nullptr;
            lv2_atom_object_get (o, urids.map (LV2_PATCH__property), &p, urids.map (LV2_PATCH__value), &v, 0);
            ++result.messages;
            if (p != nullptr && p->type == urids.map (LV2_ATOM__URID) && v != nullptr &&
                v->type == urids.map (LV2_ATOM__Float))
                result.values[urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (p)->body)] =
                    reinterpret_cast<const LV2_Atom_Float*> (v)->body;
        }
        return result;
    }

    // Plays a signal, a vector per input channel and a whole number of blocks long, through in
    // blocks, and returns what came out of each output channel.
    std::vector<std::vector<float>> play (const std::vector<std::vector<float>>& signal)
    {
        std::vector<std::vector<float>> played (audioOut.size());
        for (size_t start = 0; start < signal.front().size(); start += blockLength)
        {
            for (size_t c = 0; c < audioIn.size(); ++c)
                std::copy_n (signal[c].begin() + (std::ptrdiff_t)start, blockLength, audioIn[c].begin());
            run();
            for (size_t c = 0; c < audioOut.size(); ++c)
                played[c].insert (played[c].end(), audioOut[c].begin(), audioOut[c].end());
        }
        return played;
    }

    // The heap allocations the plug-in made on this thread in its runs so far.
    int allocationsInRuns() const { return runAllocations; }

    // The latency the plug-in reported in its last run.
    int latency() const { return (int)controls[lilv_plugin_get_latency_port_index (plugin)]; }

    // Runs blocks until the plug-in has had its say (it tells every value once after it is made)
    // and then stays quiet.
    void runUntilQuiet()
    {
        for (int quiet = 0, round = 0; quiet < 5 && round < 100; ++round)
        {
            quiet = run().messages == 0 ? quiet + 1 : 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
        }
    }

private:
    uint32_t blockLength;
    int runAllocations = 0;
    UridMap urids;
    int64_t minBlock = 1, maxBlock;
    int32_t sequenceSize = 65536;
    float rate = sampleRate;
    LV2_Options_Option options[6]{};
    LV2_Feature mapFeature{LV2_URID__map, &urids.mapFeature};
    LV2_Feature unmapFeature{LV2_URID__unmap, &urids.unmapFeature};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, options};

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<float> controls;
    std::vector<uint64_t> input = std::vector<uint64_t> (8192), output = std::vector<uint64_t> (8192);
};
} // namespace

// The client reads the maximum block length when it makes an instance, refusing one without it,
// and sizes its buffer and prepares the processor for it; a block longer than what it prepared
// would have it enlarge the buffer in that run. Given in either size, the same maximum must run
// blocks of that length without an allocation and bring the same noise out the same to the sample.
TEST (LilvHost, RunsBlocksOfTheMaximumLengthGivenInFourOrEightBytesAlike)
{
    constexpr uint32_t maxBlockLength = 4096;
    constexpr size_t blocks = 12;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<std::vector<float>> signal (2, std::vector<float> (blocks * maxBlockLength));
    for (auto& channel : signal)
        std::generate (channel.begin(), channel.end(), [&] { return noise (random); });

    std::vector<std::vector<std::vector<float>>> played;
    int latency = 0;
    for (const uint32_t bytes : {4u, 8u})
    {
        SCOPED_TRACE (bytes);
        HostedLv2 plugin (bytes, maxBlockLength);
        ASSERT_TRUE (plugin.valid());
        played.push_back (plugin.play (signal));
        ASSERT_EQ (played.back().size(), signal.size());
        EXPECT_EQ (plugin.allocationsInRuns(), 0);
        latency = plugin.latency();
    }

    for (size_t c = 0; c < signal.size(); ++c)
    {
        SCOPED_TRACE (c);
        const auto& in = signal[c];
        const auto& four = played[0][c];
        const auto& eight = played[1][c];
        ASSERT_EQ (four.size(), in.size());
        ASSERT_EQ (eight.size(), in.size());
        const auto differ = std::mismatch (four.begin(), four.end(), eight.begin());
        EXPECT_TRUE (differ.first == four.end()) << "first differs at sample " << differ.first - four.begin();

        // Noise the de-esser took nothing from would come out as the input delayed by the latency,
        // up to the rounding of its float transforms, far below -60 dB; what it takes out stands
        // well above, so the outputs are not equal for being silent or the input passed through.
        double inEnergy = 0.0, takenOut = 0.0;
        for (size_t i = (size_t)latency; i < four.size(); ++i)
        {
            const double x = in[i - (size_t)latency];
            inEnergy += x * x;
            takenOut += (four[i] - x) * (four[i] - x);
        }
        EXPECT_GT (takenOut, 1.0e-6 * inEnergy);
    }
}

TEST (LilvHost, APatchGetBringsBackEveryValueOrTheOneAskedFor)
{
    HostedLv2 plugin (4);
    ASSERT_TRUE (plugin.valid());
    plugin.runUntilQuiet();

    plugin.run (HostedLv2::Message::set, plugin.property ("amount"), 50.0f);
    plugin.run (HostedLv2::Message::set, plugin.property ("bandLo"), 3000.0f);
    plugin.runUntilQuiet();

    const auto all = plugin.run (HostedLv2::Message::get);
    const auto writable = plugin.writableProperties();
    ASSERT_EQ (writable.size(), 18u);
    EXPECT_EQ (all.messages, (int)writable.size());
    for (const auto& property : writable)
        EXPECT_EQ (all.values.count (property), 1u) << property;
    EXPECT_FLOAT_EQ (all.values.at (plugin.property ("amount")), 50.0f);
    EXPECT_FLOAT_EQ (all.values.at (plugin.property ("bandLo")), 3000.0f);
    EXPECT_EQ (plugin.run().messages, 0);

    const auto one = plugin.run (HostedLv2::Message::get, plugin.property ("bandLo"));
    EXPECT_EQ (one.messages, 1);
    ASSERT_EQ (one.values.count (plugin.property ("bandLo")), 1u);
    EXPECT_FLOAT_EQ (one.values.at (plugin.property ("bandLo")), 3000.0f);

    // Nothing for a property the plug-in does not have.
    EXPECT_EQ (plugin.run (HostedLv2::Message::get, plugin.property ("noSuchValue")).messages, 0);
}
