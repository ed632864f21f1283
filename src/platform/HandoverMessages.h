#pragma once

// The registered messages of the lighting hand-over, the game events and the tool query, as
// the program and the programs cooperating with it (qv742-msg among them) name them on the bus.
struct HandoverMessages {
    // Broadcast by the program: wParam 1, lParam 1 while it drives the lights, 0 while it does not.
    static constexpr const char* kLightControlNotify = "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}";
    // To the program: wParam 1 asks for a change; lParam 0 hands the lights over, 1 takes them back.
    static constexpr const char* kLightControlRequest = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
    // To the program: describe yourself to the tool window.
    static constexpr const char* kWorkToolQuery = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
    // Game events: wParam the event code (0 starts a run and keeps the mode to restore), lParam
    // the lighting mode to show for a few seconds.
    static constexpr const char* kGameEvents[4] = {"Game_Start", "Game_End", "Game_Kill", "Game_Death"};

    // The endpoint that stands for the tool window titled "WorkTool".
    static constexpr const char* kWorkToolEndpoint = "WorkTool";
    // The copy-data frame that answers the query: wParam the program's window, data id 5.
    static constexpr const char* kCopyData = "WM_COPYDATA";
    static constexpr unsigned kWorkToolDataId = 5;
};
