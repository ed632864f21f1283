#pragma once

// The program's side of the audio recorder (qv742-audiorecord): finds it on the message bus by
// its endpoint and lock, starts it when audio lighting is switched on and it does not run, tells
// it to start and stop, sends it the style colour and the colour gains, and takes its records:
// the 500 samples of a block are reduced to 25 band levels, and levels and the six values go to
// the keyboard. The audio watch thread looks once a second whether the recorder still runs and
// reports when it is gone.
//
// Index: finding and starting · commands · records · watch thread.

#include "app/AudioBandReducer.h"
#include "platform/AudioRecorderProtocol.h"
#include "platform/MessageBus.h"
#include "platform/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class COrlithUSBDevice;
struct AudioStyleSet;

class AudioCapture {
public:
    // What the window learnt about the recorder (the panel shows it).
    enum class Status {
        Unknown,       // not looked for yet
        Starting,      // started, not yet answering
        Capturing,     // records arrive
        NoSoundServer, // runs, but no sound server answers
        Stopped,       // stopped by the program
        Missing,       // the program could not be started
        Gone,          // it ended
    };
    // The recorder's state reported by the watch thread when it is gone (lParam of kState).
    static constexpr int64_t kRecorderGone = 100;
    static constexpr int kWatchPeriodMs = 1000;
    // The keyboard's lighting modes that follow the sound.
    static constexpr int kAudioStylesMode = 29;
    static constexpr int kAudioColourMode = 30;

    using Target = std::function<COrlithUSBDevice*()>;
    using Launcher = std::function<bool()>;

    // bus: the program's own bus (its endpoint bound or not).
    explicit AudioCapture(platform::MessageBus& bus);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    // The device that takes levels and values (the first keyboard).
    void SetTarget(Target target) { m_target = std::move(target); }
    // How the recorder is started; by default the qv742-audiorecord beside the program, else PATH.
    void SetLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    // Called on the watch thread when a recorder that ran has ended (the window posts itself
    // the recorder's message with kState, kRecorderGone).
    void SetGoneNotice(std::function<void()> notice) { m_goneNotice = std::move(notice); }

    // Called after the recorder was told to start (the window sends it the style colour).
    std::function<void()> onStarted;

    // Looks for the recorder; when it runs, sends hello, reset and start. True when found.
    bool StartAudioCapture();
    // Looks for the recorder again; when found, sends stop, release and quit.
    void StopAudioCapture();
    // Audio lighting switched on: a recorder that runs is started, one that does not is
    // launched (it announces itself, and StartAudioCapture follows on its report).
    void SwitchOn();
    bool RecorderFound() const { return m_found; }
    Status CurrentStatus() const { return m_status; }
    // The language key of what the panel says about the recorder; empty when nothing is wrong.
    static const char* StatusTextKey(Status status);

    // The selected style's colour (a green of 0 travels as 1); nothing when the recorder is unknown.
    void SendAudioStyle(const AudioStyleSet& styles);
    // "R_light_slider", "G_light_slider", "B_light_slider" (component 0-2).
    void SendGain(int component, int value);

    // A copy-data record from the bus.
    void OnRecord(uint32_t dataId, const std::string& data);
    // The recorder's state report (wParam kState) or the watch thread's kRecorderGone.
    void OnRecorderMessage(uint64_t wParam, int64_t lParam);

    void StartWatch();
    void StopWatch();

    const AudioBandReducer& Reducer() const { return m_reducer; }

private:
    bool Find() const;
    bool Send(uint64_t code, int64_t value);
    void OnAudioSamples();
    void OnAudioValuesBlock();
    void Watch(platform::Event& stop);

    platform::MessageBus& m_bus;
    Target m_target;
    Launcher m_launch;
    std::function<void()> m_goneNotice;
    bool m_found = false;
    bool m_wanted = false; // audio lighting was switched on
    Status m_status = Status::Unknown;
    AudioBandReducer::Samples m_samples{};                      // receive buffer 1
    std::array<int32_t, platform::audiorecorder::kValueCount> m_values{}; // receive buffer 2
    AudioBandReducer m_reducer;
    platform::WorkerThread m_watch{"audio watch"};
};
