/*
 * Keeps the settings as a JSON document with Playback and Capture sections, loading it once and
 * rewriting the whole file for each changed integer. Load decides whether writes are allowed;
 * SetInteger writes a copy and adopts it only after the file is written.
 */
#include "osconflib/PropertyStore.h"

#include "osconflib/OsConfLibExports.h"
#include "profile/JsonFile.h"

#include <utility>

namespace osconf {

namespace {

// 256 KiB, that is 262144 bytes, passed as the read limit.
constexpr long kMaxStoreBytes = 256 * 1024;

// The shape the library reads: an object whose device sections, where present, are objects.
bool IsStoreDocument(const Json::Value& document)
{
    if (!document.isObject())
        return false;
    for (const char* section : {"Capture", "Playback"}) {
        const Json::Value* member = document.find(section, section + std::char_traits<char>::length(section));
        if (member && !member->isObject())
            return false;
    }
    return true;
}

} // namespace

PropertyStore::PropertyStore(std::string path) : m_path(std::move(path)) {}

const char* PropertyStore::SectionName(DeviceRole device)
{
    return device == DeviceRole::Playback ? "Playback" : "Capture";
}

int PropertyStore::Load()
{
    // Reset first, so a repeated Load never keeps an earlier document or refusal.
    m_document = Json::Value(Json::objectValue);
    m_writable = true;
    if (m_path.empty())
        return OSCONF_RESULT_OK;
    UserDocument read = JsonFile().ReadUserDocument(m_path, IsStoreDocument, kMaxStoreBytes);
    if (read.IsUsable())
        m_document = read.document;
    // Writes are allowed only when the reader says the file may be replaced; a usable document is
    // adopted either way.
    m_writable = read.MayReplace();
    return m_writable ? OSCONF_RESULT_OK : OSCONF_RESULT_STORE_FAILED;
}

std::optional<int32_t> PropertyStore::Integer(DeviceRole device, std::string_view name) const
{
    const char* section = SectionName(device);
    const Json::Value* members = m_document.find(section, section + std::char_traits<char>::length(section));
    if (!members || !members->isObject())
        return std::nullopt;
    // Only int values count; a string or float under the name reads as absent.
    const Json::Value* value = members->find(name.data(), name.data() + name.size());
    if (!value || !value->isInt())
        return std::nullopt;
    return value->asInt();
}

int PropertyStore::SetInteger(DeviceRole device, std::string_view name, int32_t value)
{
    if (!m_writable)
        return OSCONF_RESULT_STORE_FAILED;
    // An unchanged value answers OK without touching the file.
    if (Integer(device, name) == value)
        return OSCONF_RESULT_OK;
    // Built on a copy, so a failed write leaves the in-memory document as it was.
    Json::Value changed = m_document;
    changed[SectionName(device)][std::string(name)] = value;
    if (!m_path.empty() && JsonFile().WriteJsonDocument(m_path, changed) != 0)
        return OSCONF_RESULT_STORE_FAILED;
    m_document = std::move(changed);
    return OSCONF_RESULT_OK;
}

} // namespace osconf
