/*
 * Tests two text-to-number helpers. parseFiniteNumber accepts only a whole string that is one
 * finite decimal number, with spaces around it allowed. readLeadingDouble reads a number at the
 * start of the text and ignores whatever follows it.
 */
#include "engine/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using taviro::parseFiniteNumber;
using taviro::readLeadingDouble;

TEST (NumberText, WholeTextMustBeOneFiniteNumber)
{
    const struct { const char* text; bool ok; double value; } cases[] = {
        { "1.5", true, 1.5 },        { " +2 ", true, 2.0 },     { "-0.7", true, -0.7 },
        { "1e3", true, 1000.0 },     { ".25", true, 0.25 },     { "0", true, 0.0 },
        { "", false, 0 },            { "  ", false, 0 },        { "abc", false, 0 },
        { "1.5abc", false, 0 },      { "nan", false, 0 },       { "inf", false, 0 },
        { "-inf", false, 0 },        { "1e999", false, 0 },     { "1e99999999999", false, 0 },
        { "0x10", false, 0 },        { "+-1", false, 0 },       { "1 2", false, 0 },
    };

    for (const auto& c : cases)
    {
        // The sentinel shows that a rejected text leaves the output untouched instead of setting
        // it to zero.
        double value = -12345.0;
        EXPECT_EQ (parseFiniteNumber (c.text, value), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ (value, c.value) << c.text;
        else
            EXPECT_EQ (value, -12345.0) << c.text;
    }
}

TEST (NumberText, LeadingNumberIsReadLikeJuceWithoutOverflow)
{
    // Text after the number is ignored and text with no number reads as 0; "7e" reads 7 because
    // the exponent has no digits.
    const struct { const char* text; double value; } cases[] = {
        { "0.5000:1", 0.5 }, { "  -1.2,", -1.2 }, { "+3", 3.0 }, { "abc", 0.0 }, { "", 0.0 }, { "7e", 7.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (readLeadingDouble (c.text, c.text + std::strlen (c.text)), c.value) << c.text;

    // An exponent far beyond the double range must read as NaN, and an empty null range as 0.
    const char* huge = "1e99999999999";
    EXPECT_TRUE (std::isnan (readLeadingDouble (huge, huge + std::strlen (huge))));
    EXPECT_EQ (readLeadingDouble (nullptr, nullptr), 0.0);
}
