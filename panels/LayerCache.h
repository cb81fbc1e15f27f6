#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace taviro
{

/** A drawing kept as an image at the device's pixel scale and redrawn only
    when its key, its size or the scale changes. Panels, jacks and knobs use
    it for everything that does not move while the patch plays, so a rack of
    panels repaints at 20 Hz by blitting images. */
class LayerCache
{
public:
    /** Draws the layer into `g` over (0, 0, width, height), first calling
        `paint` into a fresh transparent image when `key` or the size or the
        scale differs from the last time. Under a scaling transform the image
        holds one pixel per device pixel and lands on whole device pixels
        (moved by less than half a pixel), so it is blitted, not resampled. */
    void draw (juce::Graphics& g, int width, int height, const juce::String& key,
               const std::function<void (juce::Graphics&)>& paint);

    /** Forgets the image, so the next draw paints it anew. */
    void invalidate() noexcept;

    /** Draws `image`, held at `scale` image pixels per unit, over (0, 0) in
        units of `g`: one image pixel per device pixel, blitted rather than
        resampled when `g` itself scales by `scale`. */
    static void blit (juce::Graphics& g, const juce::Image& image, float scale);

    /** The device pixel scale of `g`, held within the range caches accept. */
    static float deviceScale (juce::Graphics& g);

    /** How many times the layer has been painted into its image. */
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Image image;
    juce::String imageKey;
    int imageWidth = 0, imageHeight = 0;
    float imageScale = 0.0f;
    int renders = 0;
};

} // namespace taviro
