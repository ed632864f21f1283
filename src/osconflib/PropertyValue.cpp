/*
 * Converts property values between the raw four bytes a write passes and the UTF-16 decimal text a
 * read returns. FromWriteBytes picks float or integer by the encoding, Text formats through the
 * ASCII helpers below and widens the result, and CopyText moves that text into the caller's
 * buffer.
 */
#include "osconflib/PropertyValue.h"

#include <charconv>
#include <cstring>
#include <string>

namespace osconf {

namespace {

std::u16string Widen(const std::string& ascii)
{
    // Each byte becomes one UTF-16 unit. This holds for the ASCII digits, signs, dots and commas
    // formatted here.
    return std::u16string(ascii.begin(), ascii.end());
}

std::string FractionText(double value)
{
    char digits[64];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 4);
    if (error != std::errc())
        return "0";
    std::string text(digits, end);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    // A tiny negative such as -0.00001 prints as "-0.0000", strips to "-0" and is returned as "0".
    return text == "-0" ? "0" : text;
}

} // namespace

PropertyValue PropertyValue::FromWriteBytes(ValueEncoding encoding, const void* bytes)
{
    if (encoding == ValueEncoding::Float) {
        float value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return Fraction(value);
    }
    int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return Integer(value);
}

std::u16string PropertyValue::Text() const
{
    if (m_encoding == ValueEncoding::Float)
        return Widen(FractionText(m_fraction));
    return Widen(std::to_string(m_integer));
}

bool CopyText(const std::u16string& text, void* buffer, size_t capacity)
{
    // The size counts the terminating zero. For example, "0.29" needs (4 + 1) * 2 = 10 bytes.
    size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (bytes > capacity)
        return false;
    std::memcpy(buffer, text.c_str(), bytes);
    return true;
}

std::u16string JoinTokens(const int32_t* tokens, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + std::to_string(tokens[i]);
    return Widen(text);
}

} // namespace osconf
