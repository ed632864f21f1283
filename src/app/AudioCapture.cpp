/*
 * Drives the recorder over the message bus. Find needs both the recorder's lock held by another
 * process and its endpoint on the bus, and SwitchOn falls back to launching the program when no
 * recorder is found. Records fill two fixed receive buffers: samples go through the reducer and
 * every third block's band means reach the target keyboard, while value blocks go straight to it.
 * The status follows the recorder's state reports, and the watch thread polls the lock once per
 * period.
 */
#include "app/AudioCapture.h"

#include "device/COrlithUSBDevice.h"
#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "platform/ProcessLauncher.h"
#include "platform/SingleInstance.h"
#include "profile/AudioLightingFile.h"

#include <algorithm>
#include <cstring>

namespace ar = platform::audiorecorder;

namespace {

const char kRecorderProgram[] = "qv742-audiorecord";

bool LaunchRecorder()
{
    // The copy beside the executable wins; PATH is searched only when it is not runnable, and an
    // empty result means no launch.
    std::string path = platform::Folders::ExecutableFolder() + "/" + kRecorderProgram;
    if (!platform::ProcessLauncher::IsRunnable(path))
        path = platform::ProcessLauncher::FindInPath(kRecorderProgram);
    return !path.empty() && platform::ProcessLauncher::Launch({path});
}

} // namespace

AudioCapture::AudioCapture(platform::MessageBus& bus) : m_bus(bus), m_launch(LaunchRecorder) {}

AudioCapture::~AudioCapture()
{
    // The watch thread's function holds this, so it is stopped before the members go.
    StopWatch();
}

const char* AudioCapture::StatusTextKey(Status status)
{
    switch (status) {
    case Status::Starting:
        return "audio_recorder_starting";
    case Status::NoSoundServer:
        return "audio_no_sound_server";
    case Status::Missing:
        return "audio_recorder_missing";
    case Status::Gone:
        return "audio_recorder_gone";
    default:
        // Unknown, Capturing and Stopped have no text, so the panel shows nothing for them.
        return "";
    }
}

// ---- finding and starting

bool AudioCapture::Find() const
{
    // An endpoint alone is not enough: the lock must be held by another process too.
    if (!platform::SingleInstance::IsHeldElsewhere(ar::kLockName, m_bus.Folder()))
        return false;
    const auto endpoints = m_bus.Endpoints();
    return std::find(endpoints.begin(), endpoints.end(), ar::kEndpoint) != endpoints.end();
}

bool AudioCapture::Send(uint64_t code, int64_t value)
{
    platform::BusFrame frame;
    frame.message = ar::kMessage;
    frame.wParam = code;
    frame.lParam = value;
    return m_bus.Send(ar::kEndpoint, frame);
}

bool AudioCapture::StartAudioCapture()
{
    // The hello carries this process id; a failed send counts as not found, so reset and start
    // follow only a successful hello.
    m_found = Find() && Send(ar::kHello, static_cast<int64_t>(platform::ProcessLauncher::CurrentProcessId()));
    if (!m_found)
        return false;
    Send(ar::kReset, 0);
    Send(ar::kStart, 0);
    // A state the recorder already reported is kept rather than set back to Starting.
    if (m_status != Status::Capturing && m_status != Status::NoSoundServer)
        m_status = Status::Starting;
    if (onStarted)
        onStarted();
    return true;
}

void AudioCapture::StopAudioCapture()
{
    m_found = Find();
    if (!m_found)
        return;
    Send(ar::kStop, 0);
    Send(ar::kRelease, 0);
    Send(ar::kQuit, 0);
}

void AudioCapture::SwitchOn()
{
    // Set first, so that a recorder announcing itself later is started by OnRecorderMessage.
    m_wanted = true;
    if (m_found && Find())
        return;
    if (StartAudioCapture())
        return;
    // With no launcher set, or a failed launch, the status becomes Missing.
    if (m_launch && m_launch()) {
        platform::DebugOutput("audio: recorder started");
        m_status = Status::Starting;
    } else {
        platform::DebugOutput("audio: the recorder could not be started");
        m_status = Status::Missing;
    }
}

// ---- commands

void AudioCapture::SendAudioStyle(const AudioStyleSet& styles)
{
    if (!m_found)
        return;
    // A selected index past the last style picks the last one.
    const auto& colour = styles.colours[std::min<size_t>(styles.selected, AudioStyleSet::kStyles - 1)];
    ar::StyleColourRecord record{};
    record.red = colour[0];
    // The recorder takes a green of 0 for "no colour sent": 0 travels as 1.
    record.green = colour[1] == 0 ? 1 : colour[1];
    record.blue = colour[2];
    platform::BusFrame frame;
    frame.message = ar::kMessage;
    // The process id stands for the main window's handle.
    frame.wParam = static_cast<uint64_t>(platform::ProcessLauncher::CurrentProcessId());
    frame.hasData = true;
    frame.dataId = ar::kStyleColourId;
    frame.data.assign(reinterpret_cast<const char*>(&record), sizeof record);
    m_bus.Send(ar::kEndpoint, frame);
}

void AudioCapture::SendGain(int component, int value)
{
    if (m_found && component >= 0 && component < 3)
        Send(ar::kRedGain + static_cast<uint64_t>(component), value);
}

// ---- records

void AudioCapture::OnRecord(uint32_t dataId, const std::string& data)
{
    // Empty records and records with other ids are dropped.
    if (data.empty())
        return;
    if (dataId == ar::kSamplesId) {
        // A longer block is cut to the buffer; a shorter one leaves the rest as it was.
        std::memcpy(m_samples.data(), data.data(), std::min(data.size(), sizeof m_samples));
        OnAudioSamples();
    } else if (dataId == ar::kValuesId) {
        std::memcpy(m_values.data(), data.data(), std::min(data.size(), sizeof m_values));
        OnAudioValuesBlock();
    }
}

void AudioCapture::OnAudioSamples()
{
    if (m_status != Status::Capturing && m_found)
        m_status = Status::Capturing;
    // Every block updates the statistics; only every third reaches the keyboard, and only if the
    // target yields a device.
    if (!m_reducer.Reduce(m_samples))
        return;
    if (COrlithUSBDevice* keyboard = m_target ? m_target() : nullptr)
        keyboard->OnAudioLevels(m_reducer.Means().data(), AudioBandReducer::kBands);
}

void AudioCapture::OnAudioValuesBlock()
{
    if (COrlithUSBDevice* keyboard = m_target ? m_target() : nullptr)
        keyboard->OnAudioValues(m_values.data(), static_cast<int>(m_values.size()));
}

void AudioCapture::OnRecorderMessage(uint64_t wParam, int64_t lParam)
{
    if (wParam != ar::kState)
        return;
    // Clearing m_found makes the next SwitchOn or state report look for the recorder again.
    if (lParam == kRecorderGone) {
        m_found = false;
        m_status = Status::Gone;
        return;
    }
    // A recorder that announces itself while audio lighting is on, and nobody started it yet.
    if (!m_found && m_wanted)
        StartAudioCapture();
    // An idle report leaves Starting in place; other lParam values leave the status as it is.
    if (lParam == ar::kCapturing)
        m_status = Status::Capturing;
    else if (lParam == ar::kNoSoundServer)
        m_status = Status::NoSoundServer;
    else if (lParam == ar::kIdle && m_status != Status::Starting)
        m_status = Status::Stopped;
}

// ---- watch thread

void AudioCapture::StartWatch()
{
    m_watch.Start([this](platform::Event& stop) { Watch(stop); });
}

void AudioCapture::StopWatch()
{
    m_watch.Stop(1000);
}

void AudioCapture::Watch(platform::Event& stop)
{
    const std::string folder = m_bus.Folder();
    bool wasRunning = false, first = true;
    // Wait returns true once stop is signalled, which ends the loop; each pass waits one period.
    while (!stop.Wait(kWatchPeriodMs)) {
        const bool running = platform::SingleInstance::IsHeldElsewhere(ar::kLockName, folder);
        // Logs on the first pass and on each change, not on every period.
        if (first || running != wasRunning)
            platform::DebugOutput(running ? "关闭句柄" : "尝试生成程序");
        first = false;
        // Only the change matters to the window: the recorder it knew has ended.
        if (wasRunning && !running && m_goneNotice)
            m_goneNotice();
        // Since wasRunning starts false, a recorder that has not run since the watch began gives
        // no notice.
        wasRunning = running;
    }
    platform::DebugOutput("AudioDaemonThreadPrc stop");
}
