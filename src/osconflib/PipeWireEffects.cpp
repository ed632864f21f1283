/*
 * Keeps one PipeWire filter-chain module per direction, playback and capture, loaded into a
 * process-wide PipeWire context while the matching headset node exists. Registry events on the
 * shared loop thread record the headset's node and the chain's control node, then signal a
 * reconcile event. The reconcile handler unloads, reloads or re-sends controls for each chain
 * against the latest EffectSettings. Apply only stores new settings under the loop lock and
 * signals that same event, so module and proxy work is done on the loop thread. The destructor
 * unloads the chains and disconnects.
 */
#include "osconflib/PipeWireEffects.h"

#include "osconflib/EffectGraph.h"
#include "osconflib/PropertyTable.h"

#include <pipewire/impl.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace osconf {

namespace {

// Room for the named controls of one parameter set: with surround, two ears' equalisers and
// rooms.
constexpr size_t kParamBytes = 16384;

// Answers an empty string when there are no properties or the key is absent, so callers compare
// without null checks.
std::string DictValue(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

// True when a LADSPA plugin file of that name is where PipeWire's filter-chain looks for it.
bool LadspaPluginInstalled(const std::string& plugin)
{
    // An unset or empty LADSPA_PATH falls back to the default list. Each colon-separated folder is
    // tried in order, and empty entries, such as the one in "a::b", are skipped. The first
    // "<folder>/<plugin>.so" that is a regular file answers true.
    const char* path = std::getenv("LADSPA_PATH");
    std::string folders = path && *path ? path : "/usr/lib64/ladspa:/usr/lib/ladspa:/usr/lib/x86_64-linux-gnu/ladspa";
    std::istringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        if (!folder.empty() && std::filesystem::is_regular_file(folder + "/" + plugin + ".so"))
            return true;
    }
    return false;
}

// The PipeWire thread and context of the process, made on first use and kept for its life:
// destroying a context unloads PipeWire's support libraries (libdbus among them), which other
// parts of the program may still use.
struct SharedContext {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
};

// Built once by a thread-safe static initialiser and never torn down. When the loop cannot be made
// or started, context stays null and every Connection's Open fails.
const SharedContext& Shared()
{
    static const SharedContext shared = [] {
        pw_init(nullptr, nullptr);
        SharedContext made;
        made.loop = pw_thread_loop_new("qv742-effects", nullptr);
        if (made.loop)
            made.context = pw_context_new(pw_thread_loop_get_loop(made.loop), nullptr, 0);
        // A loop that fails to start would never run callbacks, so the context is dropped and
        // treated as absent.
        if (made.context && pw_thread_loop_start(made.loop) < 0)
            made.context = nullptr;
        return made;
    }();
    return shared;
}

} // namespace

// One chain: the headset's node it is for, and the module while it is loaded.
struct LoadedChain {
    explicit LoadedChain(ChainKind chainKind) : kind(chainKind) {}

    ChainKind kind;
    // The headset's node as the server lists it.
    uint32_t headsetId = SPA_ID_INVALID;
    std::string headsetName;
    // A missing or non-numeric session priority gives 0 through atoi.
    int headsetPriority = 0;
    // The loaded module, what it was loaded for, and its node that takes the controls.
    pw_impl_module* module = nullptr;
    // These record what the module was loaded with, so Reconcile can tell when the headset or the
    // filter layout has changed.
    std::string target;
    std::string topology;
    pw_proxy* controlNode = nullptr;
    // Kept so OnGlobalRemove can match the server's id of the bound node.
    uint32_t controlNodeId = SPA_ID_INVALID;
};

// The connection and what the effects need of the server's graph. Everything below runs on the
// connection's thread, or with its lock taken.
struct PipeWireEffects::Connection {
    Connection(const HeadsetNodes& nodes, EffectFiles effectFiles) : headset(nodes), files(std::move(effectFiles)) {}

    HeadsetNodes headset;
    EffectFiles files;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook registryListener{};
    // An event source on the loop. Signal wakes it and OnReconcile then runs on the loop thread;
    // several signals before it runs can arrive as one call.
    spa_source* reconcile = nullptr;
    EffectSettings settings;
    // Index 0 is playback and 1 is capture, the order Chain relies on.
    std::array<LoadedChain, 2> chains{LoadedChain(ChainKind::Playback), LoadedChain(ChainKind::Capture)};

    // The event source and registry listener are added under the loop lock because the shared loop
    // thread is already running. Answers false with no context or when connecting to the server
    // fails.
    bool Open()
    {
        loop = Shared().loop;
        context = Shared().context;
        if (!context)
            return false;
        pw_thread_loop_lock(loop);
        reconcile = pw_loop_add_event(pw_thread_loop_get_loop(loop), OnReconcile, this);
        core = pw_context_connect(context, nullptr, 0);
        if (core) {
            registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
            static const pw_registry_events events = {
                .version = PW_VERSION_REGISTRY_EVENTS, .global = OnGlobal, .global_remove = OnGlobalRemove};
            pw_registry_add_listener(registry, &registryListener, &events, this);
        }
        pw_thread_loop_unlock(loop);
        return core != nullptr;
    }

    void Close()
    {
        if (!context)
            return;
        pw_thread_loop_lock(loop);
        // The chains' control-node proxies were bound through this core, so they are released
        // before the core is disconnected.
        for (LoadedChain& chain : chains)
            Unload(chain);
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (core)
            pw_core_disconnect(core);
        // Destroyed last, under the lock, so no reconcile runs against a torn-down connection.
        if (reconcile)
            pw_loop_destroy_source(pw_thread_loop_get_loop(loop), reconcile);
        pw_thread_loop_unlock(loop);
    }

    void Signal() { pw_loop_signal_event(pw_thread_loop_get_loop(loop), reconcile); }

    LoadedChain& Chain(ChainKind kind) { return chains[kind == ChainKind::Playback ? 0 : 1]; }

    // Only Node globals matter. A node named as a chain's control node is bound, and nothing else
    // is checked for it. Otherwise each chain without a headset node takes the first node that
    // HeadsetNodes accepts for its direction and signals a reconcile; later matches are ignored
    // while one is held.
    static void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
    {
        auto* self = static_cast<Connection*>(data);
        if (std::string_view(type) != PW_TYPE_INTERFACE_Node)
            return;
        const std::string name = DictValue(props, PW_KEY_NODE_NAME);
        const std::string mediaClass = DictValue(props, PW_KEY_MEDIA_CLASS);
        const std::string card = DictValue(props, "api.alsa.card");
        for (LoadedChain& chain : self->chains) {
            if (name == EffectGraph::ControlNode(chain.kind)) {
                self->BindControlNode(chain, id);
                return;
            }
            const bool headsetNode = chain.kind == ChainKind::Playback ? self->headset.IsSink(name, mediaClass, card)
                                                                       : self->headset.IsSource(name, mediaClass, card);
            if (headsetNode && chain.headsetId == SPA_ID_INVALID) {
                chain.headsetId = id;
                chain.headsetName = name;
                chain.headsetPriority = std::atoi(DictValue(props, PW_KEY_PRIORITY_SESSION).c_str());
                self->Signal();
            }
        }
    }

    // One removal may hit both the control node and the headset of a chain. Losing the headset
    // signals a reconcile, which then unloads the module.
    static void OnGlobalRemove(void* data, uint32_t id)
    {
        auto* self = static_cast<Connection*>(data);
        for (LoadedChain& chain : self->chains) {
            if (id == chain.controlNodeId)
                ReleaseControlNode(chain);
            if (id == chain.headsetId) {
                chain.headsetId = SPA_ID_INVALID;
                self->Signal();
            }
        }
    }

    static void OnReconcile(void* data, uint64_t)
    {
        auto* self = static_cast<Connection*>(data);
        for (LoadedChain& chain : self->chains)
            self->Reconcile(chain);
    }

    // Brings the chain in line with the headset's presence and the settings: loaded while the
    // headset's node is there, loaded anew when its filters change, its controls sent otherwise.
    void Reconcile(LoadedChain& chain)
    {
        const bool wanted = chain.headsetId != SPA_ID_INVALID;
        // Example: with the headset present and the module loaded for the same name and topology,
        // nothing is unloaded and only the controls are sent. A settings change that alters
        // Topology unloads here and reloads below.
        if (chain.module && (!wanted || chain.target != chain.headsetName ||
                             chain.topology != EffectGraph::Topology(chain.kind, settings, files)))
            Unload(chain);
        // After a load, controls are not sent in this pass; they follow when the new control node
        // appears and is bound. With no headset and no module, SendControls returns at once
        // because controlNode is null.
        if (!chain.module && wanted)
            Load(chain);
        else
            SendControls(chain);
    }

    void Load(LoadedChain& chain)
    {
        // The chain gets one more than the headset's session priority; for example, 1000 is passed
        // as 1001.
        const std::string arguments =
            EffectGraph::Arguments(chain.kind, settings, files, chain.headsetName, chain.headsetPriority + 1);
        chain.module = pw_context_load_module(context, "libpipewire-module-filter-chain", arguments.c_str(), nullptr);
        // A failed load clears target and topology, so the next reconcile tries to load again.
        chain.target = chain.module ? chain.headsetName : "";
        chain.topology = chain.module ? EffectGraph::Topology(chain.kind, settings, files) : "";
    }

    // Static because it touches only the chain. The control proxy is released before the module is
    // destroyed.
    static void Unload(LoadedChain& chain)
    {
        ReleaseControlNode(chain);
        if (chain.module)
            pw_impl_module_destroy(chain.module);
        chain.module = nullptr;
        chain.target.clear();
        chain.topology.clear();
    }

    // A previous proxy is released first, so a reloaded chain's new node replaces the old one.
    void BindControlNode(LoadedChain& chain, uint32_t id)
    {
        ReleaseControlNode(chain);
        chain.controlNode =
            static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        chain.controlNodeId = chain.controlNode ? id : SPA_ID_INVALID;
        // The chain was loaded with the settings of its time; later ones follow now.
        SendControls(chain);
    }

    static void ReleaseControlNode(LoadedChain& chain)
    {
        if (chain.controlNode)
            pw_proxy_destroy(chain.controlNode);
        chain.controlNode = nullptr;
        chain.controlNodeId = SPA_ID_INVALID;
    }

    // Nothing is sent before the control node is bound, or when the graph has no controls. The
    // parameter is a Props object whose params property is a struct of name strings each followed
    // by its float value. It is built in a 16 KiB stack buffer, and a null result from the final
    // pop sends nothing.
    void SendControls(LoadedChain& chain)
    {
        const std::vector<EffectGraph::Control> controls = EffectGraph::Controls(chain.kind, settings, files);
        if (!chain.controlNode || controls.empty())
            return;
        uint8_t buffer[kParamBytes];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_pod_frame object;
        spa_pod_frame values;
        spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
        spa_pod_builder_prop(&builder, SPA_PROP_params, 0);
        spa_pod_builder_push_struct(&builder, &values);
        for (const auto& [name, value] : controls) {
            spa_pod_builder_string(&builder, name.c_str());
            spa_pod_builder_float(&builder, value);
        }
        spa_pod_builder_pop(&builder, &values);
        auto* param = static_cast<spa_pod*>(spa_pod_builder_pop(&builder, &object));
        if (param)
            pw_node_set_param(reinterpret_cast<pw_node*>(chain.controlNode), SPA_PARAM_Props, 0, param);
    }
};

// Answers null when Open fails, for example with no PipeWire context or no server; the partly
// built object is destroyed, which runs Close.
std::unique_ptr<PipeWireEffects> PipeWireEffects::Connect(const HeadsetNodes& headset)
{
    std::unique_ptr<PipeWireEffects> effects(new PipeWireEffects(headset));
    if (!effects->Start())
        return nullptr;
    return effects;
}

PipeWireEffects::PipeWireEffects(const HeadsetNodes& headset)
    : m_connection(std::make_unique<Connection>(headset, EffectFiles::Find()))
{
}

PipeWireEffects::~PipeWireEffects()
{
    m_connection->Close();
}

bool PipeWireEffects::Start()
{
    return m_connection->Open();
}

// Equal settings cause nothing. Otherwise they are copied under the lock and the reconcile event
// is signalled, so loads run on the loop thread, not the caller's.
void PipeWireEffects::Apply(const EffectSettings& settings)
{
    pw_thread_loop_lock(m_connection->loop);
    if (!(m_connection->settings == settings)) {
        m_connection->settings = settings;
        m_connection->Signal();
    }
    pw_thread_loop_unlock(m_connection->loop);
}

// Each missing resource marks its features. With no head responses, all filters missing and no
// reverb plugin in the LADSPA folders, the result is 0x2 | 0x8 | 0x20000 | 0x4 = 0x2000E.
int32_t PipeWireEffects::UnavailableEffects() const
{
    int32_t unavailable = 0;
    if (m_connection->files.headResponses.empty())
        unavailable |= kFeatureSurround;
    if (m_connection->files.filters.empty())
        unavailable |= kFeatureNoiseCancelling | kFeatureVoiceChanger;
    if (!LadspaPluginInstalled(EffectGraph::kReverbPlugin))
        unavailable |= kFeatureReverb;
    return unavailable;
}

} // namespace osconf
