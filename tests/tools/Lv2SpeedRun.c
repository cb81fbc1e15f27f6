/* Runs an LV2 instrument the way a plain LV2 host does, through lilv, and
   reports how fast it renders.

   Usage: lv2-speed-run URI [SECONDS] [RATE] [BLOCK]   (default 10 48000 256)

   The plugin is found on LV2_PATH. The host gives it the features it asks
   for (URID map and unmap, options with the block lengths and the sample
   rate, bounded block lengths) and fails clearly on any other it requires.
   Every port is connected: the audio outputs to buffers that are checked,
   the first MIDI input to an event sequence holding a note-on (middle C,
   velocity 100) at the first frame, other event ports to empty buffers of
   the size they ask for, control ports to their defaults.

   Exit 0 when the output is finite, not silent and never above full scale;
   1 when it is not, or when the plugin cannot be found, instantiated or
   given what it needs. The speed is printed in times real time. */

#define _POSIX_C_SOURCE 200809L

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/urid/urid.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* ---- URIDs: the URI's position in a list, counted from 1 ---------------- */

enum { kMaxUris = 4096 };

typedef struct
{
    char* uris[kMaxUris];
    LV2_URID count;
} UridTable;

static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    UridTable* table = (UridTable*) handle;

    for (LV2_URID i = 0; i < table->count; ++i)
        if (strcmp (table->uris[i], uri) == 0)
            return i + 1;

    if (table->count == kMaxUris)
        return 0;

    table->uris[table->count] = strdup (uri);
    return ++table->count;
}

static const char* unmapUrid (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const UridTable* table = (const UridTable*) handle;
    return urid >= 1 && urid <= table->count ? table->uris[urid - 1] : NULL;
}

/* ---- ports ---------------------------------------------------------------- */

typedef enum { kAudioOut, kAudioIn, kControl, kMidiIn, kEventIn, kEventOut } PortRole;

typedef struct
{
    PortRole role;
    float value;         /* control ports */
    float* audio;        /* audio ports: one block */
    LV2_Atom_Sequence* events;
    uint32_t capacity;   /* event ports: bytes in `events` */
} Port;

static double now (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

static int fail (const char* message, const char* detail)
{
    fprintf (stderr, "lv2-speed-run: %s%s%s\n", message, detail != NULL ? ": " : "", detail != NULL ? detail : "");
    return 1;
}

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 5)
    {
        fprintf (stderr, "usage: lv2-speed-run URI [SECONDS] [RATE] [BLOCK]\n");
        return 2;
    }

    const char* uri = argv[1];
    const double seconds = argc > 2 ? atof (argv[2]) : 10.0;
    const double rate = argc > 3 ? atof (argv[3]) : 48000.0;
    const int blockSize = argc > 4 ? atoi (argv[4]) : 256;

    if (seconds <= 0.0 || rate <= 0.0 || blockSize <= 0)
        return fail ("seconds, rate and block size must be positive", NULL);

    LilvWorld* world = lilv_world_new();
    lilv_world_load_all (world);

    LilvNode* uriNode = lilv_new_uri (world, uri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);

    if (plugin == NULL)
        return fail ("no such plugin on LV2_PATH", uri);

    /* What this host offers. */
    static UridTable table;
    LV2_URID_Map map = { &table, mapUri };
    LV2_URID_Unmap unmap = { &table, unmapUrid };

    const int32_t minBlock = 1, maxBlock = blockSize, nominalBlock = blockSize, sequenceSize = 1 << 20;
    const float sampleRate = (float) rate;
    const LV2_URID intType = mapUri (&table, LV2_ATOM__Int), floatType = mapUri (&table, LV2_ATOM__Float);

    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&table, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&table, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&table, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalBlock },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&table, LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize },
        { LV2_OPTIONS_INSTANCE, 0, mapUri (&table, LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, NULL },
    };

    const LV2_Feature mapFeature = { LV2_URID__map, &map };
    const LV2_Feature unmapFeature = { LV2_URID__unmap, &unmap };
    const LV2_Feature optionsFeature = { LV2_OPTIONS__options, options };
    const LV2_Feature boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, NULL };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, NULL };

    /* Everything the plugin requires must be among them. */
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    int missing = 0;

    LILV_FOREACH (nodes, i, required)
    {
        const char* feature = lilv_node_as_uri (lilv_nodes_get (required, i));
        int offered = 0;

        for (const LV2_Feature* const* f = features; *f != NULL; ++f)
            offered = offered || strcmp ((*f)->URI, feature) == 0;

        if (! offered)
        {
            fail ("the plugin requires a feature this host does not offer", feature);
            missing = 1;
        }
    }

    lilv_nodes_free (required);

    if (missing)
        return 1;

    LilvInstance* instance = lilv_plugin_instantiate (plugin, rate, features);

    if (instance == NULL)
        return fail ("the plugin did not instantiate", uri);

    /* Ports, by what they are. */
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* midiEvent = lilv_new_uri (world, LV2_MIDI__MidiEvent);
    LilvNode* minimumSize = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);
    LilvNode* optional = lilv_new_uri (world, LV2_CORE__connectionOptional);

    const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
    Port* ports = calloc (portCount, sizeof (Port));
    int audioOutputs = 0, midiInputs = 0, unusable = 0;

    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const int input = lilv_port_is_a (plugin, port, inputClass);
        Port* p = &ports[index];

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            p->role = input ? kAudioIn : kAudioOut;
            p->audio = calloc ((size_t) blockSize, sizeof (float));
            audioOutputs += ! input;
            lilv_instance_connect_port (instance, index, p->audio);
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            LilvNode* defaultValue = NULL;
            lilv_port_get_range (plugin, port, &defaultValue, NULL, NULL);
            p->role = kControl;
            p->value = defaultValue != NULL ? lilv_node_as_float (defaultValue) : 0.0f;
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (instance, index, &p->value);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            LilvNodes* sizes = lilv_port_get_value (plugin, port, minimumSize);
            const int asked = sizes != NULL && lilv_nodes_size (sizes) > 0 ? lilv_node_as_int (lilv_nodes_get_first (sizes)) : 0;
            lilv_nodes_free (sizes);

            p->capacity = (uint32_t) (asked > 8192 ? asked : 8192);
            p->events = calloc (1, p->capacity);
            if (! input)
                p->role = kEventOut;
            else if (midiInputs == 0 && lilv_port_supports_event (plugin, port, midiEvent))
                p->role = kMidiIn;
            else
                p->role = kEventIn;  /* any other event input stays empty */

            midiInputs += p->role == kMidiIn;
            lilv_instance_connect_port (instance, index, p->events);
        }
        else if (! lilv_port_has_property (plugin, port, optional))
        {
            fail ("a port of a kind this host cannot connect", lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
            unusable = 1;
        }
    }

    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);
    lilv_node_free (midiEvent);
    lilv_node_free (minimumSize);
    lilv_node_free (optional);

    if (unusable)
        return 1;

    if (audioOutputs == 0 || midiInputs == 0)
        return fail ("the plugin has no audio output or no MIDI input", uri);

    const LV2_URID sequenceType = mapUri (&table, LV2_ATOM__Sequence), chunkType = mapUri (&table, LV2_ATOM__Chunk);
    const LV2_URID midiType = mapUri (&table, LV2_MIDI__MidiEvent);

    struct
    {
        LV2_Atom_Event header;
        uint8_t message[3];
    } noteOn = { { { 0 }, { 3, midiType } }, { 0x90, 60, 100 } };

    const long total = lround (seconds * rate);
    double sumOfSquares = 0.0, started = 0.0, elapsed = 0.0;
    float peak = 0.0f;
    int finite = 1;

    lilv_instance_activate (instance);
    started = now();

    for (long position = 0; position < total; position += blockSize)
    {
        const uint32_t frames = (uint32_t) (total - position < blockSize ? total - position : blockSize);

        for (uint32_t index = 0; index < portCount; ++index)
        {
            Port* p = &ports[index];

            if (p->role == kMidiIn || p->role == kEventIn)
            {
                /* An input sequence holds its events; empty but for the
                   note at the very start. */
                p->events->atom.type = sequenceType;
                p->events->atom.size = sizeof (LV2_Atom_Sequence_Body);
                p->events->body.unit = 0;
                p->events->body.pad = 0;

                if (position == 0 && p->role == kMidiIn)
                    lv2_atom_sequence_append_event (p->events, p->capacity - (uint32_t) sizeof (LV2_Atom), &noteOn.header);
            }
            else if (p->role == kEventOut)
            {
                /* An output sequence offers its space as a chunk. */
                p->events->atom.type = chunkType;
                p->events->atom.size = p->capacity - (uint32_t) sizeof (LV2_Atom);
            }
        }

        lilv_instance_run (instance, frames);

        for (uint32_t index = 0; index < portCount; ++index)
        {
            if (ports[index].role != kAudioOut)
                continue;

            for (uint32_t i = 0; i < frames; ++i)
            {
                const float sample = ports[index].audio[i];
                finite = finite && isfinite (sample);
                peak = fabsf (sample) > peak ? fabsf (sample) : peak;
                sumOfSquares += (double) sample * sample;
            }
        }
    }

    elapsed = now() - started;
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);

    const double rms = sqrt (sumOfSquares / ((double) total * audioOutputs));
    printf ("%s: %.1f s at %.0f Hz in blocks of %d rendered in %.3f s, %.1f times real time; rms %.4f, peak %.4f\n",
            uri, seconds, rate, blockSize, elapsed, elapsed > 0.0 ? seconds / elapsed : 0.0, rms, peak);

    for (uint32_t index = 0; index < portCount; ++index)
    {
        free (ports[index].audio);
        free (ports[index].events);
    }

    free (ports);
    lilv_world_free (world);

    if (! finite)
        return fail ("the output is not finite", NULL);

    if (rms < 0.001)
        return fail ("the output is silent", NULL);

    if (peak > 1.0f)
        return fail ("the output goes above full scale", NULL);

    return 0;
}
