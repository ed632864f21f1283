/*
 * Renders a reply object as text. Text prints scalar members as "name value" lines and hands each
 * object in the products, dpi and profiles arrays to its own line builder. Lookups go through
 * Member and values through Scalar, so a missing or oddly typed member prints as "unknown" or "?"
 * instead of failing.
 */
#include "tools/CtlOutput.h"

namespace {

// Strings print as they are, booleans as on/off, values that fit an int in decimal, and null as
// "unknown". Anything else, such as a fraction or an array, prints as "?".
std::string Scalar(const Json::Value& value)
{
    if (value.isString())
        return value.asString();
    if (value.isBool())
        return value.asBool() ? "on" : "off";
    if (value.isInt())
        return std::to_string(value.asInt());
    if (value.isNull())
        return "unknown";
    return "?";
}

const Json::Value& Member(const Json::Value& object, const char* key)
{
    // Static, so the returned reference outlives the call; a value that is not an object is never
    // indexed.
    static const Json::Value kNull;
    return object.isObject() && object.isMember(key) ? object[key] : kNull;
}

// A product the user may not open: what happened and what to do, on lines of their own.
std::string AccessLines(const Json::Value& product)
{
    std::string lines = "  no access\n    " + Scalar(Member(product, "advice"));
    if (Member(product, "command").isString() && !Member(product, "command").asString().empty())
        lines += "\n    " + Member(product, "command").asString();
    return lines;
}

std::string ProductLine(const Json::Value& product)
{
    std::string line = Scalar(Member(product, "family"));
    // A refused product gets its access advice in place of connection, firmware, battery and
    // selection.
    if (Member(product, "access").isString() && Member(product, "access").asString() == "refused")
        return line + AccessLines(product);
    line += "  " + Scalar(Member(product, "connection"));
    // Absent members read as null through Member, so firmware and battery are left out either way;
    // a battery of 80 prints as "battery 80%".
    if (!Member(product, "firmware").isNull())
        line += "  firmware " + Scalar(Member(product, "firmware"));
    if (!Member(product, "battery").isNull())
        line += "  battery " + Scalar(Member(product, "battery")) + "%";
    if (Member(product, "selected").isBool() && Member(product, "selected").asBool())
        line += "  (selected)";
    return line;
}

std::string StageLine(const Json::Value& stage)
{
    // For example, stage 2, value 800, enabled true and colour "FF0000" give "dpi 2 800 on
    // #FF0000".
    std::string line = "dpi " + Scalar(Member(stage, "stage")) + " " + Scalar(Member(stage, "value")) + " " +
                       Scalar(Member(stage, "enabled")) + " #" + Scalar(Member(stage, "colour"));
    if (Member(stage, "current").isBool() && Member(stage, "current").asBool())
        line += " current";
    return line;
}

std::string ProfileLine(const Json::Value& profile)
{
    const bool selected = Member(profile, "selected").isBool() && Member(profile, "selected").asBool();
    // Gives a line such as "* 1 Work  for firefox, code  (default)", where the star marks the
    // selected profile.
    std::string line = std::string(selected ? "* " : "  ") + Scalar(Member(profile, "index")) + " " +
                       Scalar(Member(profile, "name"));
    const Json::Value& applications = Member(profile, "applications");
    for (Json::ArrayIndex i = 0; applications.isArray() && i < applications.size(); ++i)
        line += (i == 0 ? "  for " : ", ") + Scalar(applications[i]);
    if (Member(profile, "default").isBool() && Member(profile, "default").asBool())
        line += "  (default)";
    return line;
}

} // namespace

std::string CtlOutput::Text(const Json::Value& reply)
{
    std::string text;
    if (!reply.isObject())
        return text;
    for (const std::string& key : reply.getMemberNames()) {
        const Json::Value& value = reply[key];
        if (!value.isArray()) {
            text += (key == "exported" ? "exported to" : key == "imported" ? "imported as" : key) + " " +
                    Scalar(value) + "\n";
            continue;
        }
        if (key == "products" && value.empty())
            text += "no products present\n";
        for (const Json::Value& entry : value) {
            // Each entry ends with its own newline; an object under any other array key prints as
            // "name ?".
            if (!entry.isObject())
                text += key + " " + Scalar(entry);
            else if (key == "products")
                text += ProductLine(entry);
            else if (key == "dpi")
                text += StageLine(entry);
            else if (key == "profiles")
                text += ProfileLine(entry);
            else
                text += key + " ?";
            text += "\n";
        }
    }
    return text;
}

std::string CtlOutput::ErrorText(const Json::Value& reply)
{
    const Json::Value& error = Member(reply, "error");
    return error.isString() ? error.asString() : "the program reports a failure";
}

std::string CtlOutput::EventText(const Json::Value& event)
{
    std::string line = Scalar(Member(event, "event"));
    // getMemberNames is sorted, so the other members follow the event name alphabetically:
    // {"event":"focus","app":"x"} gives "focus app=x".
    for (const std::string& key : event.getMemberNames()) {
        if (key != "event")
            line += " " + key + "=" + Scalar(event[key]);
    }
    return line + "\n";
}
