#include "osconflib/HeadResponses.h"

#include "platform/AtomicFile.h"
#include "platform/FileAccess.h"
#include "platform/Folders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace osconf {

namespace {

constexpr long kMaxSetBytes = 4 * 1024 * 1024;
constexpr char kMagic[] = "MinPHR02";

// Reads the data set's little-endian fields in order; a read past the end marks it failed.
class Reader {
public:
    explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
    bool Failed() const { return m_failed; }
    uint32_t Unsigned(int size)
    {
        if (m_offset + size > m_bytes.size()) {
            m_failed = true;
            return 0;
        }
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(m_bytes[m_offset + i])) << (8 * i);
        m_offset += size;
        return value;
    }
    // A signed sample of size bytes as a fraction of full scale.
    float Sample(int size)
    {
        const uint32_t raw = Unsigned(size);
        const int bits = 8 * size;
        const int32_t value = static_cast<int32_t>(raw << (32 - bits)) >> (32 - bits);
        return static_cast<float>(value) / static_cast<float>(1u << (bits - 1));
    }
    void Skip(size_t count) { m_offset += count; }

private:
    const std::string& m_bytes;
    size_t m_offset = 0;
    bool m_failed = false;
};

#pragma pack(push, 1)
// A WAV file's header for 32-bit float samples: RIFF, "fmt " (format 3) and the data chunk.
struct WavHeader {
    char riff[4] = {'R', 'I', 'F', 'F'};
    uint32_t riffSize = 0;
    char wave[4] = {'W', 'A', 'V', 'E'};
    char fmt[4] = {'f', 'm', 't', ' '};
    uint32_t fmtSize = 16;
    uint16_t format = 3; // IEEE float
    uint16_t channels = 2;
    uint32_t rate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 8;
    uint16_t bits = 32;
    char data[4] = {'d', 'a', 't', 'a'};
    uint32_t dataSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WavHeader) == 44);

std::string StereoWav(const std::vector<float>& left, const std::vector<float>& right, int rate)
{
    const size_t frames = std::max(left.size(), right.size());
    std::vector<float> samples(frames * 2, 0.0f);
    for (size_t i = 0; i < left.size(); ++i)
        samples[2 * i] = left[i];
    for (size_t i = 0; i < right.size(); ++i)
        samples[2 * i + 1] = right[i];
    WavHeader header;
    header.rate = static_cast<uint32_t>(rate);
    header.byteRate = header.rate * header.blockAlign;
    header.dataSize = static_cast<uint32_t>(samples.size() * sizeof(float));
    header.riffSize = header.dataSize + sizeof(WavHeader) - 8;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    return bytes;
}

} // namespace

bool HeadResponses::Load(const std::string& path)
{
    std::string bytes;
    if (platform::FileAccess::ReadWhole(path, kMaxSetBytes, platform::FileAccess::Links::FollowOutsideUserFolders,
                                        bytes) != platform::FileAccess::ReadStatus::Read)
        return false;
    if (Parse(bytes))
        return true;
    m_horizontal.clear();
    return false;
}

// The layout: magic, rate (u32), sample type (u8: 0 16-bit, 1 24-bit), channel type (u8: 0 left
// ear only), taps (u8), field count (u8; one field is read), the field's distance (u16 mm),
// elevation count (u8) and azimuth count per elevation (u8 each, from straight down); then the
// responses of every direction and after them each direction's delay in samples (u8).
bool HeadResponses::Parse(const std::string& bytes)
{
    if (bytes.compare(0, std::strlen(kMagic), kMagic) != 0)
        return false;
    Reader reader(bytes);
    reader.Skip(std::strlen(kMagic));
    const uint32_t rate = reader.Unsigned(4);
    const uint32_t sampleType = reader.Unsigned(1);
    const uint32_t channelType = reader.Unsigned(1);
    m_taps = static_cast<int>(reader.Unsigned(1));
    const uint32_t fields = reader.Unsigned(1);
    reader.Unsigned(2);
    const uint32_t elevations = reader.Unsigned(1);
    if (reader.Failed() || rate != kSampleRate || sampleType > 1 || channelType != 0 || fields != 1 ||
        elevations % 2 == 0 || m_taps == 0)
        return false;
    std::vector<uint32_t> azimuths(elevations);
    for (uint32_t& count : azimuths)
        count = reader.Unsigned(1);
    // The horizontal plane is the middle elevation.
    size_t before = 0;
    for (uint32_t e = 0; e < elevations / 2; ++e)
        before += azimuths[e];
    size_t directions = 0;
    for (uint32_t count : azimuths)
        directions += count;
    const uint32_t around = azimuths[elevations / 2];
    const int sampleBytes = sampleType == 0 ? 2 : 3;
    if (reader.Failed() || around == 0 || 360 % around != 0)
        return false;
    reader.Skip(before * m_taps * sampleBytes);
    m_horizontal.assign(around, std::vector<float>(m_taps));
    for (std::vector<float>& response : m_horizontal)
        for (float& tap : response)
            tap = reader.Sample(sampleBytes);
    reader.Skip((directions - before - around) * m_taps * sampleBytes + before);
    m_delays.assign(around, 0);
    for (int& delay : m_delays)
        delay = static_cast<int>(reader.Unsigned(1));
    return !reader.Failed();
}

std::vector<float> HeadResponses::Ear(int azimuth, bool left) const
{
    // The right ear hears from azimuth what the left ear hears from its mirror image.
    const int seen = ((left ? azimuth : 360 - azimuth) % 360 + 360) % 360;
    const size_t step = 360 / m_horizontal.size();
    const size_t index = (seen + step / 2) / step % m_horizontal.size();
    std::vector<float> response(m_delays[index], 0.0f);
    response.insert(response.end(), m_horizontal[index].begin(), m_horizontal[index].end());
    return response;
}

bool HeadResponses::Write(const std::string& folder) const
{
    if (m_horizontal.empty() || !platform::Folders::CreateFolders(folder))
        return false;
    for (const Speaker& speaker : kSpeakers) {
        const std::string file = folder + "/" + speaker.position + ".wav";
        if (!platform::AtomicFile::WriteWhole(file, StereoWav(Ear(speaker.azimuth, true),
                                                              Ear(speaker.azimuth, false), kSampleRate)))
            return false;
    }
    return true;
}

} // namespace osconf
