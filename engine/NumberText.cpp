/*
 * Parses decimal text with std::from_chars, which reports overflow instead of computing it.
 * readLeadingDouble accepts any text that starts with a number, while parseFiniteNumber accepts
 * only one whole finite number.
 */
#include "engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
const char* skipSpaceAndPlus (const char* p, const char* end) noexcept
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;

    // A '+' is skipped only when a character other than '-' follows it, because from_chars rejects
    // a leading '+'. In "+-5" the '+' is kept, so the text yields no number.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;

    return p;
}
} // namespace

double readLeadingDouble (const char* begin, const char* end) noexcept
{
    if (begin == nullptr || end <= begin)
        return 0.0;

    const auto* p = skipSpaceAndPlus (begin, end);
    double value = 0.0;
    const auto result = std::from_chars (p, end, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();

    return result.ec == std::errc() ? value : 0.0;
}

bool parseFiniteNumber (const juce::String& text, double& out)
{
    const auto utf8 = text.trim().toStdString();
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();
    const auto* p = skipSpaceAndPlus (begin, end);

    if (p == end)
        return false;

    double value = 0.0;
    const auto result = std::from_chars (p, end, value, std::chars_format::general);

    // The ptr check rejects trailing text such as "3x", and isfinite rejects "inf" and "nan",
    // which from_chars accepts.
    if (result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return false;

    out = value;
    return true;
}

} // namespace taviro
