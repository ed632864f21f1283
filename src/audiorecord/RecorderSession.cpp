/*
 * Runs the recorder process. Run waits on the message bus, the descriptor of the program that said
 * hello and a termination-signal descriptor. It handles commands and style frames from the program
 * and sends analysis blocks back as data frames. Capture starts and stops on command, is retried
 * after retryMs when no server answers or the server is lost, and each state is reported to the
 * program. The capture source's callbacks feed the analyser under m_analysisLock, the lock the bus
 * handlers also take; a lost server only sets a flag and wakes Run, which stops capture.
 */
#include "audiorecord/RecorderSession.h"

#include "platform/AudioRecorderProtocol.h"
#include "platform/DebugOutput.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace ar = platform::audiorecorder;

namespace {

// Without a process descriptor the program is looked for this often.
constexpr int kProgramCheckMs = 2000;

// Steady clock, so the hello and retry deadlines ignore changes to the wall clock.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The pidfd becomes readable when the process ends. Without the system call, or without a positive
// pid, this returns -1 and the program is polled instead.
int OpenProcessFd(int64_t pid)
{
#ifdef SYS_pidfd_open
    if (pid > 0)
        return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#endif
    return -1;
}

bool ProcessExists(int64_t pid)
{
    // Signal 0 only probes; EPERM means the process exists but cannot be signalled.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

// The analyser's sink calls OnBlock on whichever thread feeds the analyser, which is the capture
// source's thread.
RecorderSession::RecorderSession(Options options, CaptureSource::Factory makeSource)
    : m_options(std::move(options)), m_makeSource(std::move(makeSource)), m_bus(m_options.busFolder),
      m_analyser(m_options.sampleRate, [this](const AudioAnalyser::Block& block) { OnBlock(block); })
{
}

RecorderSession::~RecorderSession()
{
    StopCapture();
    if (m_programFd >= 0)
        ::close(m_programFd);
}

bool RecorderSession::Listen()
{
    return m_bus.Listen(ar::kEndpoint);
}

void RecorderSession::RequestEnd()
{
    // Waking the waiter lets Run see the flag without waiting for its timeout.
    m_end = true;
    m_waiter.Wake();
}

int RecorderSession::Run()
{
    m_startedMs = NowMs();
    // Announces itself: a program that launched it starts it on this report.
    Report(ar::kIdle);
    const int signalFd = m_options.watchSignals ? platform::TerminationSignals::Fd() : -1;
    if (m_options.watchSignals)
        platform::TerminationSignals::Watching(true);
    while (!m_end) {
        // Indices returned by Wait follow this list: 0 is the bus, 1 the program descriptor and 2
        // the signal descriptor.
        const auto ready = m_waiter.Wait({m_bus.Fd(), m_programFd, signalFd}, NextTimeoutMs());
        for (size_t index : ready) {
            if (index == 0) {
                // Drains every queued frame, since one wake-up may stand for several.
                while (auto frame = m_bus.Receive())
                    OnFrame(*frame);
            } else if (index == 1) {
                platform::DebugOutput("audio recorder: the program ended");
                m_end = true;
            } else if (platform::TerminationSignals::Take() != 0) {
                m_end = true;
            }
        }
        if (m_end)
            break;
        // m_program stays 0 until the first hello; if none arrives within helloTimeoutMs, Run
        // returns.
        if (m_program == 0 && NowMs() - m_startedMs >= m_options.helloTimeoutMs) {
            platform::DebugOutput("audio recorder: no program said hello");
            break;
        }
        // Without a process descriptor the program is polled, about every kProgramCheckMs through
        // NextTimeoutMs.
        if (m_program > 0 && m_programFd < 0 && !ProcessExists(m_program))
            break;
        // exchange clears the flag the capture thread set, so each loss is handled once; a loss
        // while not recording is dropped.
        if (m_serverLost.exchange(false) && m_recording) {
            StopCapture();
            Report(ar::kNoSoundServer);
            m_retryAtMs = NowMs() + m_options.retryMs;
        }
        // Retries a failed or lost capture once m_retryAtMs has passed.
        if (m_wantCapture && !m_recording && NowMs() >= m_retryAtMs)
            StartCapture();
    }
    StopCapture();
    return 0;
}

// Returns the time until the earliest pending deadline, or -1 for no timeout. Started at t = 0
// with helloTimeoutMs 5000 and no hello, it gives 3800 at t = 1200.
int RecorderSession::NextTimeoutMs() const
{
    long long due = -1;
    auto earliest = [&due](long long at) { due = due < 0 ? at : std::min(due, at); };
    if (m_program == 0)
        earliest(m_startedMs + m_options.helloTimeoutMs);
    else if (m_program > 0 && m_programFd < 0)
        earliest(NowMs() + kProgramCheckMs);
    if (m_wantCapture && !m_recording)
        earliest(m_retryAtMs);
    // A deadline already past gives 0, so the loop checks again at once.
    return due < 0 ? -1 : static_cast<int>(std::max(0LL, due - NowMs()));
}

void RecorderSession::OnFrame(const platform::BusFrame& frame)
{
    if (frame.message != ar::kMessage)
        return;
    if (!frame.hasData) {
        OnCommand(frame.wParam, frame.lParam);
        return;
    }
    // Style colour is the only data frame handled; short or other data frames are ignored.
    if (frame.dataId != ar::kStyleColourId || frame.data.size() < sizeof(ar::StyleColourRecord))
        return;
    ar::StyleColourRecord style{};
    // Bytes beyond the record's size are ignored.
    std::copy_n(frame.data.data(), sizeof style, reinterpret_cast<char*>(&style));
    // The capture thread also uses the analyser, so every change takes m_analysisLock.
    std::lock_guard lock(m_analysisLock);
    m_analyser.SetStyle(style.red, style.green, style.blue);
}

void RecorderSession::OnCommand(uint64_t code, int64_t value)
{
    switch (code) {
    case ar::kHello:
        WatchProgram(value);
        // Hello also answers with the current state, so a program that connects late learns
        // whether capture is running.
        Report(m_recording ? ar::kCapturing : ar::kIdle);
        break;
    case ar::kReset: {
        std::lock_guard lock(m_analysisLock);
        m_analyser.Reset();
        break;
    }
    case ar::kStart:
        m_wantCapture = true;
        // An explicit start clears any pending retry delay.
        m_retryAtMs = 0;
        if (!m_recording)
            StartCapture();
        else
            Report(ar::kCapturing);
        break;
    case ar::kStop:
        m_wantCapture = false;
        StopCapture();
        Report(ar::kIdle);
        break;
    case ar::kRelease:
        // Stops sending blocks while capture continues; the next StartCapture turns sending back
        // on.
        m_sending = false;
        break;
    case ar::kQuit:
        m_end = true;
        break;
    case ar::kRedGain:
    case ar::kGreenGain:
    case ar::kBlueGain: {
        std::lock_guard lock(m_analysisLock);
        // The component is the code's offset from kRedGain; SetGain ignores offsets outside 0..2.
        m_analyser.SetGain(static_cast<int>(code - ar::kRedGain), static_cast<int>(std::clamp<int64_t>(value, 0, 200)));
        break;
    }
    default:
        break;
    }
}

void RecorderSession::WatchProgram(int64_t pid)
{
    // A repeated hello from the same program keeps its descriptor; a first hello always gets
    // through because m_program is still 0.
    if (pid == m_program && m_program != 0)
        return;
    if (m_programFd >= 0)
        ::close(m_programFd);
    // -1 ends the hello timeout, while neither a descriptor nor polling watches a process, since
    // both need m_program > 0.
    m_program = pid > 0 ? pid : -1; // a hello without a process id still counts
    m_programFd = OpenProcessFd(pid);
}

void RecorderSession::StartCapture()
{
    // The source is made once and kept, so later starts reuse it after Stop.
    if (!m_source) {
        m_source = m_makeSource(
            m_options.sampleRate,
            [this](const float* samples, size_t count) {
                // Runs on the source's thread.
                std::lock_guard lock(m_analysisLock);
                m_analyser.Feed(samples, count);
            },
            [this] {
                // Only flags and wakes; Run does the stopping on its own thread.
                m_serverLost = true;
                m_waiter.Wake();
            });
    }
    // A factory that returns no source counts as a failed start.
    m_recording = m_source && m_source->Start();
    m_sending = m_recording;
    if (!m_recording)
        m_retryAtMs = NowMs() + m_options.retryMs;
    Report(m_recording ? ar::kCapturing : ar::kNoSoundServer);
}

void RecorderSession::StopCapture()
{
    // Cleared before the source stops, so blocks still being analysed are not sent.
    m_sending = false;
    if (m_source)
        m_source->Stop();
    m_recording = false;
}

void RecorderSession::Report(int64_t state)
{
    platform::BusFrame frame;
    frame.message = ar::kMessage;
    frame.wParam = ar::kState;
    frame.lParam = state;
    m_bus.Send(ar::kProgramEndpoint, frame);
}

void RecorderSession::OnBlock(const AudioAnalyser::Block& block)
{
    // Runs inside Feed on the capture thread under m_analysisLock. Each block becomes two frames,
    // samples then values, each carrying the raw bytes of its record.
    if (!m_sending)
        return;
    platform::BusFrame frame;
    frame.message = ar::kMessage;
    frame.hasData = true;
    frame.dataId = ar::kSamplesId;
    frame.data.assign(reinterpret_cast<const char*>(&block.samples), sizeof block.samples);
    m_bus.Send(ar::kProgramEndpoint, frame);
    frame.dataId = ar::kValuesId;
    frame.data.assign(reinterpret_cast<const char*>(&block.values), sizeof block.values);
    m_bus.Send(ar::kProgramEndpoint, frame);
}
