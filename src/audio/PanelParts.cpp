/*
 * Implements the panel's named-control cache. Find searches the tree below the root depth first
 * and remembers each control it finds. The other members go through Find, or through As with an
 * interface name, and do nothing or return false or 0 when the control or interface is absent.
 */
#include "audio/PanelParts.h"

#include "toolkit/ContainerUI.h"
#include "toolkit/OptionUI.h"
#include "toolkit/SliderUI.h"

namespace {

// Pre-order search: a child's name is checked before its own children are searched, so the first
// match in that order wins. A control without the "Container" interface ends the descent.
CControlUI* FindBelow(CControlUI* control, const std::string& name)
{
    auto* container = static_cast<CContainerUI*>(control->GetInterface("Container"));
    for (int i = 0; container && i < container->GetCount(); ++i) {
        CControlUI* child = container->GetItemAt(i);
        if (child->GetName() == name.c_str())
            return child;
        if (CControlUI* found = FindBelow(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

CControlUI* PanelParts::Find(const std::string& name) const
{
    // Only successful lookups are cached, so a name missing now is searched for again on every
    // call.
    if (auto known = m_found.find(name); known != m_found.end())
        return known->second;
    CControlUI* found = m_root ? FindBelow(m_root, name) : nullptr;
    if (found)
        m_found.emplace(name, found);
    return found;
}

void PanelParts::Select(const std::string& name, bool selected) const
{
    // Selected is called only when the state differs.
    if (auto* option = As<COptionUI>(name, "Option"); option && option->IsSelected() != selected)
        option->Selected(selected, false);
}

bool PanelParts::IsSelected(const std::string& name) const
{
    auto* option = As<COptionUI>(name, "Option");
    return option && option->IsSelected();
}

void PanelParts::Enable(const std::string& name, bool enabled) const
{
    if (CControlUI* control = Find(name))
        control->SetEnabled(enabled);
}

void PanelParts::SetSlider(const std::string& name, int value) const
{
    if (auto* slider = As<CSliderUI>(name, "Slider"))
        slider->SetValue(value);
}

int PanelParts::Slider(const std::string& name) const
{
    auto* slider = As<CSliderUI>(name, "Slider");
    return slider ? slider->GetValue() : 0;
}

// A key becomes the text "%[key]", e.g. "hs_eq_unavailable" gives "%[hs_eq_unavailable]"; an empty
// key empties the label.
void PanelParts::ShowNote(const std::string& name, const std::string& key) const
{
    // The label keeps its place either way, so the switches beside it stay put.
    if (CControlUI* note = Find(name))
        note->SetText(key.empty() ? "" : "%[" + key + "]");
}
