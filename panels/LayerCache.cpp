// Cached drawing layers.

#include "panels/LayerCache.h"

#include <cmath>

namespace taviro
{

void LayerCache::draw (juce::Graphics& g, int width, int height, const juce::String& key,
                       const std::function<void (juce::Graphics&)>& paint)
{
    if (width <= 0 || height <= 0)
        return;

    const float scale = deviceScale (g);

    if (! image.isValid() || key != imageKey || width != imageWidth || height != imageHeight || scale != imageScale)
    {
        const int iw = juce::jmax (1, (int) std::ceil ((float) width * scale));
        const int ih = juce::jmax (1, (int) std::ceil ((float) height * scale));
        image = juce::Image (juce::Image::ARGB, iw, ih, true);

        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            paint (ig);
        }

        imageKey = key;
        imageWidth = width;
        imageHeight = height;
        imageScale = scale;
        ++renders;
    }

    blit (g, image, scale);
}

void LayerCache::blit (juce::Graphics& g, const juce::Image& image, float scale)
{
    if (scale == 1.0f)
    {
        g.drawImageAt (image, 0, 0);
        return;
    }

    // One image pixel per device pixel: undoing the scale leaves a plain
    // translation, which JUCE blits without resampling once the position is
    // rounded to a whole pixel (what low resampling quality allows).
    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

float LayerCache::deviceScale (juce::Graphics& g)
{
    return juce::jlimit (0.05f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

void LayerCache::invalidate() noexcept
{
    image = {};
    imageKey = {};
}

} // namespace taviro
