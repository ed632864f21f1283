#pragma once

// The main window's side of the lighting hand-over with other programs, the game events and the
// tool window's query. The window owns one and calls it from its message handler; everything
// runs on the UI thread.
//
// Lighting control: 1 while this program drives the lights of the mice, mouse pads and
// keyboards, 0 while another program does. It is announced at start, toggled by the title bar's
// "control_light_status", set by requests from other programs, and passed to the devices as their
// host lighting control (0 while the machine sleeps). Headsets are not touched.
//
// Game events show a lighting mode on the selected device for a few seconds (the window's timer
// 1066, restarted by every event); the first start event of a run saves the device's mode, which
// the end of the run brings back.

#include "toolkit/UIDefs.h"

#include <string>

class CDeviceList;
class CPaintManagerUI;
class COrlithUSBDevice;
class LightSyncThread;
class MessageBusBridge;
struct LightInfo;
struct WorkToolBlock;

class LightingHandover {
public:
    static constexpr const char* kStatusControl = "control_light_status";
    static constexpr UINT kGameEventMs = 5000;

    LightingHandover(CDeviceList& devices, CPaintManagerUI& pm, MessageBusBridge& bus, LightSyncThread& sync);

    int Flag() const { return m_flag; }
    // Window init: tells every program that this one drives the lights, shows the status.
    void Announce();
    // The status control was clicked: the flag flips, is announced and applied.
    void Toggle();
    // A request from another program: wParam 1 with lParam 0 releases, 1 takes; any other lParam
    // applies the flag again. Other wParams are ignored. Nothing is announced in answer.
    void OnRequest(WPARAM wParam, LPARAM lParam);
    // The machine went to sleep (false) or woke (true): the devices follow (0 while asleep).
    void OnPower(bool awake);
    // Gives every mouse, mouse pad and keyboard object the flag (0 while asleep); also for
    // device objects made since.
    void Apply();
    // Sends the description of the program to the "WorkTool" endpoint when it listens; false
    // when nobody took it.
    bool AnswerWorkTool(HWND window);
    // The block AnswerWorkTool sends.
    static WorkToolBlock DescribeProgram();

    // A game event (wParam the event code, lParam the mode). True when the run's timer is to
    // start again; false for an event that names a mode the selected device does not have.
    bool OnGameEvent(WPARAM code, LPARAM mode);
    // The run's timer expired: the selected device returns to its saved mode.
    void OnGameEventEnd();

private:
    void ShowStatus();
    void Broadcast();
    static bool IsDeviceMode(COrlithUSBDevice& device, LPARAM mode);
    // Shows, stores and writes a changed lighting record, as a change on the lighting panel does.
    static void StoreLighting(COrlithUSBDevice& device, const LightInfo& record);

    CDeviceList& m_devices;
    CPaintManagerUI& m_pm;
    MessageBusBridge& m_bus;
    LightSyncThread& m_sync;
    int m_flag = 1;
    bool m_awake = true;
    // The device whose mode the running game event saved; null outside a run.
    COrlithUSBDevice* m_gameSaved = nullptr;
};
