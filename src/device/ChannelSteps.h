#pragma once

#include "channel/DeviceChannel.h"

#include <functional>

// Steps every command set of a mouse or keyboard takes around its transfers.
namespace channel_steps {

// Open, not suspended for the firmware updater (the channel would answer every command with
// success and no data) and, through the receiver, linked.
inline bool Reachable(DeviceChannel& channel)
{
    if (!channel.IsOpen() || channel.IsSuspended())
        return false;
    return !channel.IsReceiverMode() || channel.IsLinked();
}

// 0x01, body, 0x02; stops at the first failure.
inline int Bracketed(DeviceChannel& channel, const std::function<int()>& body)
{
    int result = channel.EnterConfigMode();
    if (result == kChannelOk)
        result = body();
    if (result == kChannelOk)
        result = channel.LeaveConfigMode();
    return result;
}

// A lost receiver link ends an operation with 0.
inline int LinkLostAsZero(int result)
{
    return result == kChannelNotLinked ? kChannelFailed : result;
}

} // namespace channel_steps
