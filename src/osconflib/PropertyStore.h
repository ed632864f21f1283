#pragma once

#include "osconflib/PropertyTable.h"

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace osconf {

// The settings that have no control on the sound card, kept in a JSON file in the user's data
// folder: {"Capture": {"MuteControl": 0, ...}, "Playback": {"EQ_Slider1": 7, ...}}. Members the
// library does not know are kept on rewrite; every write replaces the file atomically.
class PropertyStore {
public:
    // An empty path keeps the settings in memory only.
    explicit PropertyStore(std::string path);

    // Reads the file. A file that cannot be used (not JSON, of another shape, a link in its
    // place) is kept aside as "<name>.damaged-<time>" and the store starts empty; when it could
    // not be kept aside the store serves nothing and refuses every write, so that it is never
    // replaced. OSCONF_RESULT_OK or OSCONF_RESULT_STORE_FAILED.
    int Load();

    // The integer last written under name for device, if any.
    std::optional<int32_t> Integer(DeviceRole device, std::string_view name) const;
    // Keeps value under name for device and writes the file; on failure nothing changes.
    // OSCONF_RESULT_OK or OSCONF_RESULT_STORE_FAILED.
    int SetInteger(DeviceRole device, std::string_view name, int32_t value);

    const std::string& Path() const { return m_path; }

private:
    static const char* SectionName(DeviceRole device);

    std::string m_path;
    Json::Value m_document{Json::objectValue};
    bool m_writable = true;
};

} // namespace osconf
