#pragma once

// The recorder's life: listens on its bus endpoint, follows the program's commands (hello,
// reset, start, stop, release, quit, the colour gains and the style colour record), records and
// analyses while started and sends each block to the program as two records. Ends when told to
// quit, when the program it serves ends (watched through a process descriptor, no polling),
// when no program said hello within a while after start, or on a termination signal.
// Without a sound server it says so to the program and tries again every few seconds.

#include "audiorecord/AudioAnalyser.h"
#include "audiorecord/CaptureSource.h"
#include "platform/BusFrame.h"
#include "platform/MessageBus.h"
#include "platform/ReadinessWaiter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class RecorderSession {
public:
    struct Options {
        std::string busFolder;       // empty: the user's runtime folder
        int sampleRate = 48000;
        int helloTimeoutMs = 10000;  // ends when no program said hello by then
        int retryMs = 5000;          // the next attempt to reach the sound server
        bool watchSignals = false;   // ends on SIGTERM, SIGINT, SIGHUP (the program only)
    };

    RecorderSession(Options options, CaptureSource::Factory makeSource);
    ~RecorderSession();

    // Binds the endpoint; false when it cannot (the caller ends).
    bool Listen();
    // Runs until the session ends; returns the exit code (0).
    int Run();
    // Ends Run from another thread.
    void RequestEnd();

private:
    void OnFrame(const platform::BusFrame& frame);
    void OnCommand(uint64_t code, int64_t value);
    void WatchProgram(int64_t pid);
    void StartCapture();
    void StopCapture();
    void Report(int64_t state);
    void OnBlock(const AudioAnalyser::Block& block);
    int NextTimeoutMs() const;

    Options m_options;
    CaptureSource::Factory m_makeSource;
    platform::MessageBus m_bus;
    platform::ReadinessWaiter m_waiter;
    std::mutex m_analysisLock; // the analyser runs on the capture thread, settings come here
    AudioAnalyser m_analyser;
    std::unique_ptr<CaptureSource> m_source;
    std::atomic<bool> m_sending{false};
    std::atomic<bool> m_serverLost{false};
    std::atomic<bool> m_end{false};
    bool m_wantCapture = false;
    bool m_recording = false;
    int64_t m_program = 0; // the program's process id after hello
    int m_programFd = -1;  // a descriptor that becomes readable when the program ends
    long long m_startedMs = 0;
    long long m_retryAtMs = 0;
};
