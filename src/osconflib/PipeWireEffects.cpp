#include "osconflib/PipeWireEffects.h"

#include "osconflib/EffectGraph.h"
#include "osconflib/PropertyTable.h"

#include <pipewire/impl.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace osconf {

namespace {

// Room for the named controls of one parameter set.
constexpr size_t kParamBytes = 4096;

std::string DictValue(const spa_dict* props, const char* key)
{
    const char* value = props ? spa_dict_lookup(props, key) : nullptr;
    return value ? value : "";
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

// The connection and what the effects need of the server's graph. Everything below runs on the
// connection's thread, or with its lock taken.
struct PipeWireEffects::Connection {
    explicit Connection(const HeadsetNodes& nodes) : headset(nodes) {}

    HeadsetNodes headset;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook registryListener{};
    spa_source* reconcile = nullptr;

    EffectSettings settings;
    // The headset's output as the server lists it.
    uint32_t sinkId = SPA_ID_INVALID;
    std::string sinkName;
    int sinkPriority = 0;
    // The loaded chain and what it was loaded for.
    pw_impl_module* chain = nullptr;
    std::string chainTarget;
    // The chain's sink, bound to send it controls.
    pw_proxy* effectSink = nullptr;
    uint32_t effectSinkId = SPA_ID_INVALID;

    bool Open()
    {
        loop = pw_thread_loop_new("qv742-effects", nullptr);
        if (!loop)
            return false;
        context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
        if (!context)
            return false;
        reconcile = pw_loop_add_event(pw_thread_loop_get_loop(loop), OnReconcile, this);
        if (pw_thread_loop_start(loop) < 0)
            return false;
        pw_thread_loop_lock(loop);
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
        if (loop) {
            pw_thread_loop_lock(loop);
            UnloadChain();
            if (registry) {
                spa_hook_remove(&registryListener);
                pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            }
            if (core)
                pw_core_disconnect(core);
            pw_thread_loop_unlock(loop);
            pw_thread_loop_stop(loop);
        }
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    void Signal() { pw_loop_signal_event(pw_thread_loop_get_loop(loop), reconcile); }

    static void OnGlobal(void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props)
    {
        auto* self = static_cast<Connection*>(data);
        if (std::string_view(type) != PW_TYPE_INTERFACE_Node)
            return;
        const std::string name = DictValue(props, PW_KEY_NODE_NAME);
        if (name == EffectGraph::kEffectSink) {
            self->BindEffectSink(id);
            return;
        }
        if (self->sinkId == SPA_ID_INVALID &&
            self->headset.IsSink(name, DictValue(props, PW_KEY_MEDIA_CLASS), DictValue(props, "api.alsa.card"))) {
            self->sinkId = id;
            self->sinkName = name;
            self->sinkPriority = std::atoi(DictValue(props, PW_KEY_PRIORITY_SESSION).c_str());
            self->Signal();
        }
    }

    static void OnGlobalRemove(void* data, uint32_t id)
    {
        auto* self = static_cast<Connection*>(data);
        if (id == self->effectSinkId)
            self->ReleaseEffectSink();
        if (id == self->sinkId) {
            self->sinkId = SPA_ID_INVALID;
            self->Signal();
        }
    }

    static void OnReconcile(void* data, uint64_t) { static_cast<Connection*>(data)->Reconcile(); }

    // Brings the loaded chain in line with the headset's presence and the settings.
    void Reconcile()
    {
        const bool wanted = sinkId != SPA_ID_INVALID;
        if (chain && (!wanted || chainTarget != sinkName))
            UnloadChain();
        if (!chain && wanted)
            LoadChain();
        else
            SendControls();
    }

    void LoadChain()
    {
        const std::string arguments = EffectGraph::PlaybackArguments(settings, sinkName, sinkPriority + 1);
        chain = pw_context_load_module(context, "libpipewire-module-filter-chain", arguments.c_str(), nullptr);
        chainTarget = chain ? sinkName : "";
    }

    void UnloadChain()
    {
        ReleaseEffectSink();
        if (chain)
            pw_impl_module_destroy(chain);
        chain = nullptr;
        chainTarget.clear();
    }

    void BindEffectSink(uint32_t id)
    {
        ReleaseEffectSink();
        effectSink = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        effectSinkId = effectSink ? id : SPA_ID_INVALID;
        // The chain was loaded with the settings of its time; later ones follow now.
        SendControls();
    }

    void ReleaseEffectSink()
    {
        if (effectSink)
            pw_proxy_destroy(effectSink);
        effectSink = nullptr;
        effectSinkId = SPA_ID_INVALID;
    }

    void SendControls()
    {
        if (!effectSink)
            return;
        uint8_t buffer[kParamBytes];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_pod_frame object;
        spa_pod_frame values;
        spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
        spa_pod_builder_prop(&builder, SPA_PROP_params, 0);
        spa_pod_builder_push_struct(&builder, &values);
        for (const auto& [name, value] : EffectGraph::PlaybackControls(settings)) {
            spa_pod_builder_string(&builder, name.c_str());
            spa_pod_builder_float(&builder, value);
        }
        spa_pod_builder_pop(&builder, &values);
        auto* param = static_cast<spa_pod*>(spa_pod_builder_pop(&builder, &object));
        if (param)
            pw_node_set_param(reinterpret_cast<pw_node*>(effectSink), SPA_PARAM_Props, 0, param);
    }
};

std::unique_ptr<PipeWireEffects> PipeWireEffects::Connect(const HeadsetNodes& headset)
{
    std::unique_ptr<PipeWireEffects> effects(new PipeWireEffects(headset));
    if (!effects->Start())
        return nullptr;
    return effects;
}

PipeWireEffects::PipeWireEffects(const HeadsetNodes& headset) : m_connection(std::make_unique<Connection>(headset)) {}

PipeWireEffects::~PipeWireEffects()
{
    m_connection->Close();
}

bool PipeWireEffects::Start()
{
    InitialiseOnce();
    return m_connection->Open();
}

void PipeWireEffects::Apply(const EffectSettings& settings)
{
    pw_thread_loop_lock(m_connection->loop);
    if (!(m_connection->settings == settings)) {
        m_connection->settings = settings;
        m_connection->Signal();
    }
    pw_thread_loop_unlock(m_connection->loop);
}

int32_t PipeWireEffects::UnavailableEffects() const
{
    return kFeatureSurround | kFeatureReverb | kFeatureNoiseCancelling | kFeatureVoiceChanger;
}

} // namespace osconf
