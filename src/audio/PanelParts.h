#pragma once

#include "toolkit/ControlUI.h"

#include <string>
#include <unordered_map>

// The named controls inside one panel, looked up below the panel once and kept (the panels
// work before they belong to a window, so the window's name map is no help).
class PanelParts {
public:
    explicit PanelParts(CControlUI* root) : m_root(root) {}
    // The first control named name below the root; null when there is none.
    CControlUI* Find(const std::string& name) const;
    // The same through an interface ("Option", "Slider", ...); null without it.
    template <typename T>
    T* As(const std::string& name, const char* interface) const
    {
        CControlUI* control = Find(name);
        return control ? static_cast<T*>(control->GetInterface(interface)) : nullptr;
    }
    // Selects or deselects an option without a notification.
    void Select(const std::string& name, bool selected) const;
    bool IsSelected(const std::string& name) const;
    void Enable(const std::string& name, bool enabled) const;
    // Slider value without a notification; 0 without the slider.
    void SetSlider(const std::string& name, int value) const;
    int Slider(const std::string& name) const;
    // The label that says what of the sound settings is unavailable: the text of key, or none
    // when key is empty.
    void ShowNote(const std::string& name, const std::string& key) const;

private:
    CControlUI* m_root;
    mutable std::unordered_map<std::string, CControlUI*> m_found;
};
