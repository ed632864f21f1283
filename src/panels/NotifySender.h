#pragma once

// A notification's sender as the pages and panels read it: its name, split when it is a control
// of a row "prefix_N", and whether it is a selected option.

#include "profile/StringUtils.h"
#include "toolkit/ControlUI.h"
#include "toolkit/NotifyUI.h"
#include "toolkit/OptionUI.h"

#include <string>

struct NotifySender {
    explicit NotifySender(const TNotifyUI& msg)
        : present(msg.pSender != nullptr), name(present ? std::string(msg.pSender->GetName()) : std::string())
    {
        std::string split;
        int number = -1;
        if (SplitNameIndex(name, split, number) && number >= 0) {
            prefix = split;
            index = number;
        }
        auto* option = present ? static_cast<COptionUI*>(msg.pSender->GetInterface("Option")) : nullptr;
        selected = option && option->IsSelected();
    }
    bool Indexed() const { return index >= 0; }

    bool present;       // false for a notification without a sender
    std::string name;   // empty without a sender
    std::string prefix; // "DPI_slider_" of "DPI_slider_3"; empty outside such a row
    int index = -1;     // 3 of "DPI_slider_3"; -1 outside such a row
    bool selected = false;
};
