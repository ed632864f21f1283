#pragma once

#include <string>

// A running application as the profile panel lists it for a link.
struct ListedApplication {
    std::string id;         // what a link matches: the app id, or the executable without one
    std::string name;       // the desktop entry's name, else the window's title; may be empty
    std::string icon;       // the icon's picture file; empty for none
    std::string executable;
};
