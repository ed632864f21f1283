#pragma once

#include "profile/CBasicProfiledata.h"

#include <cstdint>
#include <functional>
#include <vector>

// The mouse's profile object: the common sections plus its sensitivity stages ("DPIStages")
// and its system settings ("SystemStages" and "ReportStages").
class CMouseProfiledata : public CBasicProfiledata {
public:
    static constexpr size_t kMaxDpiStages = 7;

    // Whether the mouse offers a resolution index (StageDPIX or StageDPIY), and a system word value.
    using DpiTest = std::function<bool(int64_t index)>;
    using WordTest = std::function<bool(MouseSystemSettings::Word word, int64_t value)>;

    // What the mouse offers for its own sections, added to offer (CBasicProfiledata::HoldToOffer):
    // the active stage, each stage's switches and colour, its resolutions as dpi says (dpiFallback
    // where the default profile has none) and each system word as word says (16 bits at most).
    void AddMouseOffer(OfferedValues& offer, const DpiTest& dpi, int dpiFallback, const WordTest& word) const;

    // Reads the active stage and the stages of the node; a read stage overwrites the held stage
    // of its position, held stages beyond the read ones keep their values. At most seven stages.
    std::vector<DpiStage> GetDpiStages();
    // Replaces the held stages and writes stage i to element i of "StageDPIs"; elements beyond
    // the list stay in the node.
    void SetDpiStages(const std::vector<DpiStage>& stages);
    // The active stage held, without reading the node.
    int GetActiveStage() const { return m_activeStage; }
    // Clamped to 0..6.
    void SetActiveStage(int stage);
    MouseSystemSettings GetMouseSystem();
    void SetMouseSystem(const MouseSystemSettings& settings);

private:
    std::vector<DpiStage> m_stages;
    int m_activeStage = 0;
    MouseSystemSettings m_system;
};
