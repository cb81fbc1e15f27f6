// The parameter layout: every parameter of every module instance, family by
// family, in the order patch files and hosts see them.

#include "engine/TaviroProcessor.h"

#include "engine/ModuleTypes.h"

#include <algorithm>

juce::AudioProcessorValueTreeState::ParameterLayout TaviroProcessor::createLayout()
{
    using namespace taviro;

    // Families in layout order, which is not the pool order.
    std::vector<const ModuleType*> families;

    for (const auto& type : moduleTypes())
        if (type.addParameters != nullptr && type.layoutFamily > 0)
            families.push_back (&type);

    std::sort (families.begin(), families.end(),
               [] (const ModuleType* a, const ModuleType* b) { return a->layoutFamily < b->layoutFamily; });

    ParameterList list;
    list.reserve (4149);

    for (const auto* type : families)
        for (int i = 0; i < type->instances; ++i)
            type->addParameters (list, type->key (i), instanceLetter (i));

    return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
}
