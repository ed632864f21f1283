#pragma once

#include "osconflib/HeadsetNodes.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A PipeWire server with WirePlumber of the test's own, in a fresh runtime folder (WirePlumber
// wants a session bus: a private dbus-daemon there too), and the headset's stand-ins: a null
// sink and a null source under the names the library looks for. Runs as root without a
// display. Everything is stopped when the object goes.
class PipeWireServer {
public:
    // Waits only keep a broken server from hanging the suite; they are far above what it needs.
    static constexpr int kPolls = 1000;
    static constexpr auto kPollPause = std::chrono::milliseconds(20);

    PipeWireServer()
    {
        std::filesystem::create_directories(m_folder / "run");
        std::filesystem::create_directories(m_folder / "home");
        chmod((m_folder / "run").c_str(), 0700);
        m_bus = Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + BusAddress()}, "dbus.log");
        m_pipewire = Start({"pipewire"}, "pipewire.log");
        if (!PollUntil([this] { return std::filesystem::exists(m_folder / "run/pipewire-0"); }))
            return;
        m_sessionManager = Start({"wireplumber"}, "wireplumber.log");
        // Lingering, the nodes outlive the pw-cli that made them.
        Tool({"pw-cli", "create-node", "adapter",
              std::string("{ factory.name = support.null-audio-sink node.name = ") + osconf::HeadsetNodes::kSimulatedSink +
                  " media.class = Audio/Sink object.linger = true audio.position = [ FL FR ] }"});
        Tool({"pw-cli", "create-node", "adapter",
              std::string("{ factory.name = support.null-audio-sink node.name = ") +
                  osconf::HeadsetNodes::kSimulatedSource +
                  " media.class = Audio/Source/Virtual object.linger = true audio.position = [ MONO ] }"});
        m_ready = PollUntil([this] { return Tool({"pw-cli", "ls", "Node"}).find(osconf::HeadsetNodes::kSimulatedSource) !=
                                            std::string::npos; });
    }
    PipeWireServer(const PipeWireServer&) = delete;
    PipeWireServer& operator=(const PipeWireServer&) = delete;

    static bool Installed()
    {
        return std::system("command -v pipewire wireplumber pw-cli pw-play pw-record pw-link dbus-daemon "
                           ">/dev/null 2>&1") == 0;
    }

    bool Ready() const { return m_ready; }
    std::string Folder() const { return m_folder.Path(); }
    std::string RuntimeFolder() const { return m_folder / "run"; }
    std::string BusAddress() const { return "unix:path=" + RuntimeFolder() + "/bus"; }
    std::string Logs() const
    {
        return testsupport::ReadFileBytes(m_folder / "pipewire.log") +
               testsupport::ReadFileBytes(m_folder / "wireplumber.log");
    }

    // What a client of this server needs in its environment.
    std::map<std::string, std::string> Environment() const
    {
        return {{"XDG_RUNTIME_DIR", RuntimeFolder()},
                {"HOME", m_folder / "home"},
                {"XDG_CONFIG_HOME", m_folder / "home/.config"},
                {"DBUS_SESSION_BUS_ADDRESS", BusAddress()}};
    }

    // Runs a client program of the server to its end; its output.
    std::string Tool(std::vector<std::string> args) const
    {
        testsupport::ProgramRun run(m_folder.Path(), Environment(), std::move(args), "tool.txt");
        run.WaitForEnd();
        return run.Output();
    }
    // A client program started, left running.
    std::unique_ptr<testsupport::ProgramRun> Start(std::vector<std::string> args, const std::string& output) const
    {
        return std::make_unique<testsupport::ProgramRun>(m_folder.Path(), Environment(), std::move(args), output);
    }

    // True once done() holds, false when it never did.
    static bool PollUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < kPolls; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(kPollPause);
        }
        return false;
    }

    // True when `pw-link -l` lists output linked to input ("node:port" each); an empty output
    // stands for any.
    bool Linked(const std::string& output, const std::string& input) const
    {
        std::istringstream links(Tool({"pw-link", "-l"}));
        std::string port;
        for (std::string line; std::getline(links, line);) {
            if (line.rfind("  |<- ", 0) == 0) {
                if (port == input && (output.empty() || line.substr(6) == output))
                    return true;
            } else if (line.rfind("  ", 0) != 0) {
                port = line;
            }
        }
        return false;
    }

private:
    testsupport::TempFolder m_folder;
    std::unique_ptr<testsupport::ProgramRun> m_bus;
    std::unique_ptr<testsupport::ProgramRun> m_pipewire;
    std::unique_ptr<testsupport::ProgramRun> m_sessionManager;
    bool m_ready = false;
};
