// Panel finishes, cable palettes and the Aurora colour cycle.

#include "panels/Finishes.h"

#include "engine/StateSettings.h"

#include <cmath>

namespace taviro
{

// The entries are in the order finishNames lists them and the stored "theme" index counts them, so
// reordering would change what saved patches show. Entry 5 must stay Aurora because kAuroraFinish
// names it by position. The last field picks the surface texture, and the seventeen entries fill
// every kNumFinishes slot.
constexpr std::array<Finish, kNumFinishes> kFinishes { {
    // name,
    // panelHi, panelLo, panelEdge, cabinet, text, textDim,
    // boxLine, accent, headerLight, knobBlue, jackOrange, capBlue,
    // { cables 1–6 }, sigLow, sigHigh, gloss, surface
    Finish { "Classic Silver",
             0xffdedcd7, 0xffc7c6c1, 0xff8f8f8a, 0xff2b2018, 0xff17171a, 0xff45454a,
             0xff232326, 0xff3d72b4, 0xffe9e7e1, 0xff3d72b4, 0xffd0802e, 0xff3d72b4,
             { 0xffcf8a3b, 0xff4a7fc1, 0xffc14a42, 0xff5f9e6e, 0xffd4c05a, 0xff9a9aa2 },
             0xffd08432, 0xffbfe8ff, 0.34f, 0 },
    Finish { "Midnight",
             0xff16161a, 0xff0c0c0f, 0xff36363e, 0xff141210, 0xffe8e6e0, 0xff9a98a0,
             0xffc9c9cf, 0xff5a8fd6, 0xffe9e7e1, 0xff3a4a5e, 0xffd0802e, 0xff4a6f9e,
             { 0xffb87333, 0xff5a8fd6, 0xffa04a58, 0xff4a9a7a, 0xffc0a860, 0xff8a8a96 },
             0xffb87333, 0xffcfe8ff, 0.28f, 0 },
    Finish { "Sunburst",
             0xffe8dcc4, 0xffd8c8a8, 0xff9a8a6e, 0xff3a2418, 0xff2e2418, 0xff6a5a44,
             0xff3a2e1e, 0xffc05a28, 0xfff0e6d2, 0xffc05a28, 0xff8a3a2a, 0xff8a6a3a,
             { 0xff8a3a2a, 0xffc05a28, 0xffd8a848, 0xff6a5a44, 0xff9a7a4a, 0xff4a3a28 },
             0xff8a3a2a, 0xffffe8b0, 0.4f, 0 },
    Finish { "Neon",
             0xff1a1430, 0xff120e24, 0xff3a2e5e, 0xff0a0816, 0xffe8e0ff, 0xff9a8ac0,
             0xffff4ad0, 0xff2ee6d6, 0xffe8e0ff, 0xffd63ab8, 0xff2ee6d6, 0xff7a5aff,
             { 0xffff4ad0, 0xff2ee6d6, 0xff7a5aff, 0xffff9a2e, 0xff5aff8a, 0xffe8e0ff },
             0xffff4ad0, 0xff2ee6d6, 0.55f, 0 },
    Finish { "Blueprint",
             0xff1e3a5e, 0xff16304e, 0xff4a6a92, 0xff10202e, 0xffe6eef8, 0xffa8c0d8,
             0xffffffff, 0xffffffff, 0xffe6eef8, 0xffdce8f4, 0xffe8b83a, 0xff88aacc,
             { 0xffffffff, 0xffe8b83a, 0xff88aacc, 0xffdce8f4, 0xffb0c8e0, 0xff6a8ab2 },
             0xff88aacc, 0xffffffff, 0.16f, 0 },
    Finish { "Aurora",
             0xff121418, 0xff0b0d10, 0xff34383e, 0xff0e100e, 0xffe6ece6, 0xff96a09a,
             0xffbcc8c0, 0xff40d0a0, 0xffe6ece6, 0xff40d0a0, 0xffd0a040, 0xff50b090,
             { 0xff40d0a0, 0xff50b0d0, 0xff9a70d0, 0xffd0a040, 0xff70d060, 0xffbcc8c0 },
             0xff40d0a0, 0xffd0f0ff, 0.44f, 0 },
    Finish { "Chrome",
             0xfff2f4f7, 0xffc2c8d2, 0xff70767f, 0xff1b1e22, 0xff14161a, 0xff53585f,
             0xff20242a, 0xff2f6ea8, 0xfff0f3f7, 0xffb9c2cd, 0xff8894a2, 0xff6f8296,
             { 0xff1f3a6b, 0xff8c2732, 0xff1f5c46, 0xff2b2f36, 0xffc06a1a, 0xff5c2f6b },
             0xff1f3a6b, 0xffbfe8ff, 1.0f, 0 },
    Finish { "Brass",
             0xfff0dca8, 0xffc9a54e, 0xff8a6a24, 0xff2a1e10, 0xff2a2008, 0xff6d5a24,
             0xff3a2c10, 0xffb8862c, 0xfff4e6bc, 0xffd8b258, 0xff9a6a1e, 0xff8f7028,
             { 0xff164a5e, 0xff7a1f2c, 0xff23303f, 0xff2f6b52, 0xfff2e6c8, 0xff4a2360 },
             0xff164a5e, 0xfffff2c8, 0.94f, 0 },
    Finish { "Copper",
             0xffe8b898, 0xffb4643c, 0xff7d3e22, 0xff251409, 0xff2b1608, 0xff6f4024,
             0xff35190c, 0xffa8532a, 0xfff2d2ba, 0xffc07048, 0xff8a3c18, 0xff8f5030,
             { 0xff12525e, 0xff1d2f5c, 0xfff0e2d2, 0xff2a2622, 0xff2f6b45, 0xff6b2246 },
             0xff12525e, 0xffffdcc0, 0.86f, 0 },
    Finish { "Carbon",
             0xff2a2c30, 0xff17181b, 0xff45484e, 0xff0d0e10, 0xffe4e6ea, 0xff9195a0,
             0xffb8bcc4, 0xffe23c3c, 0xffe4e6ea, 0xff3c3f46, 0xffe23c3c, 0xff5a5f68,
             { 0xffe23c3c, 0xff5a5f68, 0xff8a8f98, 0xffc0c4cc, 0xff9a3030, 0xff70757e },
             0xffe23c3c, 0xffdfe3ea, 0.62f, 0 },
    Finish { "Sea Foam",
             0xffdff0e8, 0xffb6d8c9, 0xff6f9486, 0xff14302a, 0xff123028, 0xff466a5e,
             0xff1e4038, 0xff2f8f78, 0xffe6f4ee, 0xff2f8f78, 0xffcf7a4a, 0xff4fa890,
             { 0xffc4502f, 0xff1f3f6b, 0xff6b2a5c, 0xffb8862c, 0xff26302e, 0xff186054 },
             0xffc4502f, 0xffe0fff4, 0.38f, 0 },
    Finish { "Oxblood",
             0xff4a1e22, 0xff2e1114, 0xff6d3238, 0xff180a0c, 0xfff0dcd8, 0xffb08c88,
             0xffdcc0bc, 0xffd8a24a, 0xfff0dcd8, 0xff8a2f36, 0xffd8a24a, 0xff9a4a50,
             { 0xffd8a24a, 0xff8a2f36, 0xffc07a80, 0xff6a2228, 0xffe0c090, 0xff44161a },
             0xff8a2f36, 0xffffd8b0, 0.5f, 0 },
    Finish { "Saucer Chrome",
             0xffe6ecf2, 0xffb8c6d4, 0xff7a8a9a, 0xff12161c, 0xff10161c, 0xff3a4652,
             0xff1c2229, 0xff36c8e0, 0xfff0f6fc, 0xff5a7f9e, 0xff36c8e0, 0xff7fa8c8,
             { 0xff36c8e0, 0xffb44ae0, 0xff7fe0c0, 0xffe0a83a, 0xff6a7f9e, 0xffe6ecf2 },
             0xffb44ae0, 0xff9ff0ff, 0.95f, 2 },
    Finish { "Hull Plating",
             0xff33383d, 0xff212529, 0xff4d545c, 0xff0e1013, 0xffd8dee4, 0xff8b939c,
             0xffb4bcc4, 0xffe08a2e, 0xffd8dee4, 0xff566068, 0xffe08a2e, 0xff5f7a8c,
             { 0xffe08a2e, 0xff5f7a8c, 0xffa8503c, 0xff4f8a6a, 0xffb4a04c, 0xff7a828a },
             0xffe08a2e, 0xffbfd8e8, 0.3f, 1 },
    Finish { "Xenoglyph",
             0xff1b2b26, 0xff101d19, 0xff33564c, 0xff070d0b, 0xffc8e8d8, 0xff7fa294,
             0xffa8c8b8, 0xff58e0a0, 0xffc8e8d8, 0xff2f5a4a, 0xff58e0a0, 0xff3f7a68,
             { 0xff58e0a0, 0xffe0d06a, 0xff3f9a7a, 0xffb46ae0, 0xff88c4a8, 0xff2a4a3e },
             0xff58e0a0, 0xffd8ffe8, 0.22f, 3 },
    Finish { "Reactor Core",
             0xff14151f, 0xff0a0a11, 0xff2e3350, 0xff05050a, 0xffe4e6f8, 0xff9098c0,
             0xffc0c6e8, 0xff3affd0, 0xffe4e6f8, 0xff262c48, 0xffff4a9e, 0xff4a5a90,
             { 0xff3affd0, 0xffff4a9e, 0xff6a8aff, 0xffffd23a, 0xffb46aff, 0xff8090c0 },
             0xffff4a9e, 0xff9fffe8, 0.55f, 4 },
    Finish { "Abduction Beam",
             0xff101a10, 0xff08110a, 0xff2a4a2a, 0xff040804, 0xffd8f8c8, 0xff8ab080,
             0xffb8d8a8, 0xff8fff3a, 0xffd8f8c8, 0xff2a4420, 0xff8fff3a, 0xff4a7a34,
             { 0xff8fff3a, 0xffd8ff8a, 0xff4a9a2a, 0xffe0e04a, 0xff9ac878, 0xff2e4a24 },
             0xff8fff3a, 0xffeaffc8, 0.42f, 4 },
} };

// Palette 0 keeps the finish's own cables, so its colour array is never read: applyCableWay
// returns before indexing it. The order here is the stored "cableway" index.
constexpr std::array<CablePalette, kNumCableWays> kCablePalettes { {
    { "Match the finish", {} },
    { "Classic bananas", { 0xffcf8a3b, 0xff4a7fc1, 0xffc14a42, 0xff5f9e6e, 0xffd4c05a, 0xff9a9aa2 } },
    { "Studio blacks", { 0xff2e2e32, 0xff4a4a50, 0xff1c1c20, 0xff5e5e66, 0xff38383e, 0xff26262a } },
    { "Highlighter", { 0xffff3ea5, 0xff2ee6d6, 0xffb4ff3a, 0xffff9a2e, 0xff7a5aff, 0xffffe83a } },
    { "Pastel", { 0xfff2a9c4, 0xffa9d8f2, 0xffc6e8b0, 0xfff6d9a0, 0xffcbb8ea, 0xfff0ece0 } },
    { "Signal corps", { 0xffb03a2e, 0xff1f6f4a, 0xffcf9b1a, 0xff2a4f8a, 0xff6a4a2a, 0xffe4e0d4 } },
    { "Copper + ice", { 0xffb87333, 0xffcfe8ff, 0xff8a4f22, 0xff9fd4f0, 0xffe0a074, 0xff6f97ad } },
} };

// These are the property names under which a patch stores its finish and palette indices;
// patchFinishIndex and patchCableWayIndex read them.
const juce::Identifier kThemeProperty ("theme");
const juce::Identifier kCableWayProperty ("cableway");

namespace
{
/** The red every finish's role-1 knob cap leans towards. (A plain number:
    the starting finish is installed during static initialisation.) */
constexpr std::uint32_t kCapRedBase = 0xffb43a32;

/** A stored index read as a double, clamped before it becomes an int. */
int clampedIndex (double value, int count)
{
    // Clamping while still a double keeps a huge stored value such as 1e20 from overflowing the
    // int cast. The cast then truncates, so 2.9 picks index 2 and −0.5 is clamped to 0.
    return (int) juce::jlimit (0.0, (double) (count - 1), value);
}
} // namespace

// Names come in table order, so a name's position in this list is the index applyTheme takes.
juce::StringArray finishNames()
{
    juce::StringArray names;

    for (const auto& f : kFinishes)
        names.add (f.name);

    return names;
}

// Names come in table order, so a name's position is the index applyCableWay and the "cableway"
// property use.
juce::StringArray cableWayNames()
{
    juce::StringArray names;

    for (const auto& p : kCablePalettes)
        names.add (p.name);

    return names;
}

void applyTheme (int index)
{
    // An out-of-range index is clamped rather than rejected: 40 installs finish 16 and −3 installs
    // finish 0.
    const int i = juce::jlimit (0, kNumFinishes - 1, index);
    const auto& f = kFinishes[(size_t) i];
    // Records the clamped index so applyAppearance can tell whether anything changed and
    // stepAurora knows whether Aurora is in force.
    gThemeIndex = i;

    using juce::Colour;
    colours::panelHi = Colour (f.panelHi);
    colours::panelLo = Colour (f.panelLo);
    // The plain panel colour is not stored in the table; it is derived as the midpoint of the two
    // gradient ends.
    colours::panel = colours::panelHi.interpolatedWith (colours::panelLo, 0.5f);
    colours::panelEdge = Colour (f.panelEdge);
    colours::cabinet = Colour (f.cabinet);
    colours::text = Colour (f.text);
    colours::textDim = Colour (f.textDim);
    colours::boxLine = Colour (f.boxLine);
    colours::accent = Colour (f.accent);
    colours::headerLight = Colour (f.headerLight);
    colours::knobBlue = Colour (f.knobBlue);
    colours::jackOrange = Colour (f.jackOrange);
    colours::capBlue = Colour (f.capBlue);

    // The finish's six cables go in first; the applyCableWay call that follows overwrites them
    // unless the way in force is 0.
    for (size_t k = 0; k < colours::cables.size(); ++k)
        colours::cables[k] = Colour (f.cables[k]);

    // A chosen palette survives the change of finish.
    applyCableWay (gCableWay);

    colours::sigLow = Colour (f.sigLow);
    colours::sigHigh = Colour (f.sigHigh);

    // The three cap colours are derived, not stored. Red lies 45% of the way from the finish's
    // jack colour to the fixed base red, cream is a darkened header light, and black is a darkened
    // box line.
    colours::capRed = Colour (f.jackOrange).interpolatedWith (Colour (kCapRedBase), 0.45f);
    colours::capCream = Colour (f.headerLight).darker (0.18f);
    colours::capBlack = Colour (f.boxLine).darker (0.35f);

    // Gloss and surface are plain globals, read by whatever draws knobs and panel faces.
    gGloss = f.gloss;
    gSurface = f.surface;
    // Both generation counters advance on every call, even when the same finish is applied again,
    // so anything holding an older count sees a change and redraws.
    ++gThemeGen;
    ++gColourGen;
}

void applyCableWay (int way)
{
    const int w = juce::jlimit (0, kNumCableWays - 1, way);
    // The way is stored even when it is 0, so a later applyTheme knows whether to lay a palette
    // over the finish's cables.
    gCableWay = w;

    // Way 0 leaves the current cables untouched. If a palette was laid earlier, its colours stay
    // until applyTheme reinstalls the finish's own.
    if (w == 0)
        return;

    const auto& palette = kCablePalettes[(size_t) w];

    // The palette's six colours replace the cable slots one for one.
    for (size_t k = 0; k < colours::cables.size(); ++k)
        colours::cables[k] = juce::Colour (palette.colours[k]);
}

bool applyAppearance (int theme, int cableWay)
{
    const int t = juce::jlimit (0, kNumFinishes - 1, theme);
    const int w = juce::jlimit (0, kNumCableWays - 1, cableWay);

    // When both clamped indices already match, nothing is installed and the caller can skip its
    // repaint. For example, asking for 20 and 9 while 16 and 6 are in force returns false.
    if (t == gThemeIndex && w == gCableWay)
        return false;

    // The finish first, with its own cables, then the palette over them:
    // going back to "Match the finish" must bring the finish's cables back.
    gCableWay = 0;
    // Because gCableWay was just zeroed, the applyCableWay call inside applyTheme does nothing, so
    // the finish's own cables are restored before the next line lays the requested palette.
    applyTheme (t);
    applyCableWay (w);
    return true;
}

int patchFinishIndex (const juce::ValueTree& state)
{
    // A patch without the property reads as the default 0.0, that is, the first finish.
    return clampedIndex (readNumberSetting (state, kThemeProperty, 0.0), kNumFinishes);
}

int patchCableWayIndex (const juce::ValueTree& state)
{
    // A patch without the property reads as 0, "Match the finish".
    return clampedIndex (readNumberSetting (state, kCableWayProperty, 0.0), kNumCableWays);
}

bool applyPatchAppearance (const juce::ValueTree& state)
{
    // Both indices are read and clamped before the comparison, so a patch naming finish 30 shows
    // the last finish and is compared as 16.
    return applyAppearance (patchFinishIndex (state), patchCableWayIndex (state));
}

bool stepAurora()
{
    // Any finish other than Aurora leaves every colour slot as applyTheme set it.
    if (gThemeIndex != kAuroraFinish)
        return false;

    // frac wraps a hue into [0, 1), so offsets that pass 1 come back round the colour wheel.
    const auto frac = [] (float v) { return v - std::floor (v); };
    const auto hsb = [] (float h, float s, float b) { return juce::Colour (h, s, b, 1.0f); };

    // Each tick adds 1/720 to the phase, so the sine completes one period every
    // kAuroraTicksPerCycle ticks.
    gAuroraPhase = frac (gAuroraPhase + 1.0f / (float) kAuroraTicksPerCycle);
    // The base hue swings between 0.14 and 0.58 (0.36 ± 0.22) instead of rotating all the way
    // round the wheel.
    const float a = frac (std::sin (juce::MathConstants<float>::twoPi * gAuroraPhase) * 0.22f + 0.36f);
    // b leads a by 0.14 and c sits opposite it; for example, a at 0.58 gives b 0.72 and c 0.08.
    const float b = frac (a + 0.14f);
    const float c = frac (a + 0.5f);

    // Only these seven slots animate; the panel, text, cable and cap colours keep the values
    // applyTheme gave them.
    colours::knobBlue = hsb (a, 0.55f, 0.78f);
    colours::accent = hsb (b, 0.7f, 0.9f);
    colours::capBlue = hsb (a, 0.45f, 0.7f);
    colours::boxLine = hsb (b, 0.18f, 0.8f);
    colours::jackOrange = hsb (c, 0.6f, 0.85f);
    colours::sigLow = hsb (a, 0.65f, 0.85f);
    colours::sigHigh = hsb (b, 0.3f, 1.0f);

    // Cached drawings follow a few times a second: redrawing every panel's
    // face and knobs at every tick would cost what the caches save.
    static int ticks = 0;

    // With kAuroraRedrawTicks at 4, gColourGen steps on ticks 4, 8, 12 and so on. The static
    // counter is shared across every call and keeps counting through finish changes.
    if (++ticks % kAuroraRedrawTicks == 0)
        ++gColourGen;

    return true;
}

} // namespace taviro
