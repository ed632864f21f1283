/*
 * Wraps a property-control callable so a test can read a property as text or write an integer or
 * float through the same buffers the program uses. Each call zero-fills two member byte buffers
 * and copies the value and the optional index into their starts. It then hands the callable the
 * addresses of pointers to those buffers, and passes null for the index when none is given. Read
 * treats the value buffer after the call as a zero-terminated char16_t string and narrows it to
 * ASCII. The buffers are reused, so each call overwrites what the previous one left.
 */
#pragma once

#include "osconflib/OsConfLibExports.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// PropertyControl as the program calls it: zero-filled 1024-byte value and index buffers passed
// as addresses of pointers to them, the index optional. Control is anything callable with
// PropertyControl's arguments.
template <typename Control>
class PropertyCalls {
public:
    explicit PropertyCalls(Control control) : m_control(control) {}

    // The text a read returned, or "error <code>".
    std::string Read(const OsConfDeviceRecord& device, const OsConfChar* name, std::optional<int32_t> index = {})
    {
        // Read sends no value; int32_t is named only because a null pointer cannot deduce Call's
        // template argument.
        int result = Call<int32_t>(device, name, index, OSCONF_DIRECTION_READ, nullptr);
        if (result != OSCONF_RESULT_OK)
            return "error " + std::to_string(result);
        std::string text;
        // Units of 0x80 and above come out as '?', so a non-ASCII letter reads back as "?".
        for (const auto* unit = reinterpret_cast<const char16_t*>(m_value.data()); *unit; ++unit)
            text.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '?');
        return text;
    }
    int WriteInteger(const OsConfDeviceRecord& device, const OsConfChar* name, int32_t value,
                     std::optional<int32_t> index = {})
    {
        return Call(device, name, index, OSCONF_DIRECTION_WRITE, &value);
    }
    int WriteFloat(const OsConfDeviceRecord& device, const OsConfChar* name, float value,
                   std::optional<int32_t> index = {})
    {
        return Call(device, name, index, OSCONF_DIRECTION_WRITE, &value);
    }

private:
    template <typename Value>
    int Call(const OsConfDeviceRecord& device, const OsConfChar* name, std::optional<int32_t> index, int direction,
             const Value* value)
    {
        std::fill(m_value.begin(), m_value.end(), 0);
        std::fill(m_index.begin(), m_index.end(), 0);
        if (value)
            std::memcpy(m_value.data(), value, sizeof *value);
        if (index)
            std::memcpy(m_index.data(), &*index, sizeof *index);
        void* valuePointer = m_value.data();
        void* indexPointer = m_index.data();
        return m_control(device, name, &valuePointer, index ? &indexPointer : nullptr, direction);
    }

    Control m_control;
    std::vector<unsigned char> m_value = std::vector<unsigned char>(OSCONF_VALUE_BUFFER_BYTES);
    std::vector<unsigned char> m_index = std::vector<unsigned char>(OSCONF_VALUE_BUFFER_BYTES);
};

constexpr OsConfDeviceRecord kNoDevice{0, 0, 0, 0};
