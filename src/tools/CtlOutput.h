#pragma once

// Turns the program's JSON reply into lines for people. The reply is untrusted: members of an
// unexpected type print as "?" and never stop the tool.

#include <json/value.h>

#include <string>

class CtlOutput {
public:
    // The lines of a successful reply; the members in the order JSON keeps them (by name).
    static std::string Text(const Json::Value& reply);
    // The error text of a failed reply.
    static std::string ErrorText(const Json::Value& reply);
    // One event of "watch" as a line: its name, then its other members as name=value.
    static std::string EventText(const Json::Value& event);
};
