#pragma once

#include "osconflib/PropertyTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace osconf {

// One property value and its two forms at the library's boundary: the four raw bytes a write
// passes (a float or a signed 32-bit integer, in the machine's byte order) and the
// zero-terminated UTF-16 decimal text a read returns.
class PropertyValue {
public:
    static PropertyValue Integer(int32_t value) { return PropertyValue(ValueEncoding::Integer, value, 0.0); }
    static PropertyValue Fraction(double value) { return PropertyValue(ValueEncoding::Float, 0, value); }
    // The value the first four bytes of a write's value buffer carry.
    static PropertyValue FromWriteBytes(ValueEncoding encoding, const void* bytes);

    ValueEncoding Encoding() const { return m_encoding; }
    int32_t AsInteger() const { return m_integer; }
    double AsFraction() const { return m_fraction; }

    // The decimal text: an integer as it is; a fraction with at most four decimals and no
    // trailing zeros ("0.29", "1", "0"), so that a level written as a hundredth reads back as it.
    std::u16string Text() const;

private:
    PropertyValue(ValueEncoding encoding, int32_t integer, double fraction)
        : m_encoding(encoding), m_integer(integer), m_fraction(fraction)
    {
    }

    ValueEncoding m_encoding;
    int32_t m_integer;
    double m_fraction;
};

// The text of the comma-separated list joined from tokens.
std::u16string JoinTokens(const int32_t* tokens, size_t count);

// Copies text with its terminating zero into a read's value buffer of capacity bytes; false, and
// nothing written, when it would not fit.
bool CopyText(const std::u16string& text, void* buffer, size_t capacity);

} // namespace osconf
