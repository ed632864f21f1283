// qv742-audiorecord: the audio recorder of QV742-CORE. Records what the machine plays, analyses
// it and sends the program the records of audio-reactive lighting over the message bus. The
// program starts it; it ends when told to, or when the program is gone.
//
//   qv742-audiorecord [--hello-timeout MS]

#include "audiorecord/PulseCapture.h"
#include "audiorecord/RecorderSession.h"
#include "platform/AudioRecorderProtocol.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv)
{
    RecorderSession::Options options;
    options.watchSignals = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hello-timeout") == 0)
            options.helloTimeoutMs = std::atoi(argv[++i]);
    }
    // One recorder per user. The program may be looking at the lock just then: a few tries.
    platform::SingleInstance lock(platform::audiorecorder::kLockName);
    bool held = lock.Acquire();
    for (int attempt = 0; !held && !lock.FolderRefused() && attempt < 3; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held = lock.Acquire();
    }
    if (!held) {
        std::fputs(lock.FolderRefused() ? "qv742-audiorecord: the runtime folder is not this user's alone\n"
                                        : "qv742-audiorecord: already running\n",
                   stderr);
        return 0;
    }
    platform::TerminationSignals::Install();
    RecorderSession session(options, [](int rate, CaptureSource::SampleSink samples, CaptureSource::LostSink lost) {
        return std::make_unique<PulseCapture>(rate, std::move(samples), std::move(lost));
    });
    if (!session.Listen()) {
        std::fputs("qv742-audiorecord: the message bus is unusable\n", stderr);
        return 1;
    }
    return session.Run();
}
