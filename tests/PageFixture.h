#pragma once

#include "MobileEditorFixture.h"

#include <vector>

namespace taviro::test
{

/** The editor fixture with what the page tests read besides: the cable
    list and page items found by name and type. */
class PageFixture : public MobileEditorFixture
{
protected:
    std::vector<Cable> cables() { return processor.getGraph().copyCables(); }

    /** The first component of the editor with that name, when it is a T. */
    template <typename T>
    T* find (const juce::String& name)
    {
        return dynamic_cast<T*> (mobile::findNamed (*editor, name));
    }
};

} // namespace taviro::test
