/*
 * Implements the host for tests with no display: a virtual clock, windows, a tray icon and an
 * indicator that write their state back into the host through friend access, and run methods that
 * drain the shared message queue. RunPending repeats the queue's ProcessPending until a round runs
 * nothing; Advance and RunLoop interleave it with firing timers in due order, moving the clock to
 * each due time. Constructing or destroying a host clears the queue singleton and installs or
 * removes the global host. Pictures only have their size read, and text is measured by a formula
 * unless a test supplies metrics.
 */
#include "toolkit/headless/HeadlessHost.h"

#include "toolkit/MessageQueue.h"
#include "toolkit/UIParse.h"
#include "toolkit/WindowWnd.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

class CHeadlessWindow : public INativeWindow {
public:
    // Each window counts itself for its lifetime in the host's open-window count; the host must
    // outlive its windows, whose reference it is.
    CHeadlessWindow(CHeadlessHost& host, const RECT& rc) : m_host(host), m_rect(rc) { ++m_host.m_openWindows; }
    ~CHeadlessWindow() override { --m_host.m_openWindows; }
    void SetTitle(const std::string&) override {}
    void SetIconFile(const std::string&) override {}
    RECT GetRect() const override { return m_rect; }
    void SetRect(const RECT& rc) override { m_rect = rc; }
    void Show(bool show, bool) override
    {
        m_visible = show;
        if (show)
            m_minimized = false;
    }
    bool IsVisible() const override { return m_visible; }
    bool IsMinimized() const override { return m_minimized; }
    void Minimize() override { m_minimized = true; }
    void Maximize() override { m_minimized = false; }
    void Restore() override
    {
        m_minimized = false;
        m_visible = true;
    }
    void SetTopmost(bool) override {}
    void Invalidate(const RECT& rc) override
    {
        // Adds the rectangle's area with negative sides clamped to zero, in 64 bits: {0,0,100,50}
        // adds 5000.
        m_host.m_invalidatedArea += int64_t(std::max(0, int(rc.right - rc.left))) * std::max(0, int(rc.bottom - rc.top));
    }
    void SetCapture(bool) override {}
    void SetCursorShape(int) override {}
    void BeginSystemMove() override {}
    void SetToolTip(const std::string&) override {}
    void SetModal(bool) override {}

private:
    CHeadlessHost& m_host;
    RECT m_rect;
    bool m_visible = false;
    bool m_minimized = false;
};

class CHeadlessTrayIcon : public ITrayIconImpl {
public:
    CHeadlessTrayIcon(CHeadlessHost& host, std::function<void(UINT)> onMouse) : m_host(host)
    {
        // The host has one callback slot: each new icon takes it over and destroying an icon
        // empties it.
        m_host.m_trayMouse = std::move(onMouse);
    }
    ~CHeadlessTrayIcon() override { m_host.m_trayMouse = nullptr; }
    void SetIconFile(const std::string&) override {}
    void SetToolTip(const std::string& text) override { m_host.m_trayToolTip = text; }
    void SetBadge(bool badge) override { m_host.m_trayBadge = badge; }
    void SetVisible(bool) override {}
    bool IsAvailable() const override { return m_host.m_trayAvailable; }
    bool SetMenu(const std::vector<TrayMenuItem>& items, std::function<void(const std::string&)>) override
    {
        // Kept for TrayMenu; returning false leaves opening the menu to the owner window, and
        // onChoose is dropped.
        m_host.m_trayMenu = items;
        return false;
    }

private:
    CHeadlessHost& m_host;
};

class CHeadlessIndicator : public IIndicatorWindowImpl {
public:
    explicit CHeadlessIndicator(CHeadlessHost& host) : m_host(host) {}
    void Show(const IndicatorContent& content, unsigned durationMs) override
    {
        m_host.m_indicator = content;
        // Shown while the clock is below this: at m_now 1000 a 3000 ms show lasts until 4000.
        m_host.m_indicatorUntil = m_host.m_now + durationMs;
        ++m_host.m_indicatorShows;
    }

private:
    CHeadlessHost& m_host;
};

CHeadlessHost::CHeadlessHost()
{
    // Messages and timers left by an earlier host do not run under this one.
    CMessageQueue::Instance().Reset();
    SetUIHost(this);
}

CHeadlessHost::~CHeadlessHost()
{
    CMessageQueue::Instance().Reset();
    SetUIHost(nullptr);
}

void CHeadlessHost::WakeUp()
{
    std::lock_guard<std::mutex> guard(m_wakeLock);
    // The flag keeps a wake-up that arrives before a wait starts; the waiting predicate then
    // returns at once.
    m_wakePending = true;
    m_woken.notify_all();
}

int CHeadlessHost::RunPending()
{
    int total = 0;
    // The round cap stops a handler that posts forever; each round handles what the previous one
    // queued.
    for (int round = 0; round < 10000; ++round) {
        int ran = CMessageQueue::Instance().ProcessPending();
        if (ran == 0)
            break;
        total += ran;
    }
    return total;
}

void CHeadlessHost::Advance(uint64_t ms)
{
    CMessageQueue& queue = CMessageQueue::Instance();
    // The target is fixed first, so a timer re-armed past it waits: from m_now 1000, Advance(5000)
    // fires a timer due at 3000 with the clock at 3000, leaves one due at 7000, and ends at 6000.
    uint64_t target = m_now + ms;
    RunPending();
    for (;;) {
        std::optional<uint64_t> due = queue.NextTimerDue();
        if (!due || *due > target)
            break;
        // The max keeps the clock from running backwards for an overdue timer.
        m_now = std::max(m_now, *due);
        queue.FireNextDueTimer(m_now);
        RunPending();
    }
    m_now = target;
    RunPending();
}

bool CHeadlessHost::RunUntil(const std::function<bool()>& done, int realMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    for (;;) {
        RunPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // Another thread may post (wakes us) or finish on its own (checked every millisecond).
        std::unique_lock<std::mutex> guard(m_wakeLock);
        m_woken.wait_for(guard, std::chrono::milliseconds(1), [this] { return m_wakePending; });
        m_wakePending = false;
    }
}

void CHeadlessHost::RunLoop(const std::function<bool()>& keepRunning)
{
    CMessageQueue& queue = CMessageQueue::Instance();
    // Timers due after this limit never fire here; the loop then ends once 200 ms of real time
    // pass without a wake-up, even while keepRunning still answers true.
    uint64_t limit = m_now + m_horizon;
    while (keepRunning()) {
        if (RunPending() > 0)
            continue;
        std::optional<uint64_t> due = queue.NextTimerDue();
        if (due && *due <= limit) {
            m_now = std::max(m_now, *due);
            queue.FireNextDueTimer(m_now);
            continue;
        }
        // Nothing queued and no timer: only another thread can still post; wait a little.
        std::unique_lock<std::mutex> guard(m_wakeLock);
        if (!m_woken.wait_for(guard, std::chrono::milliseconds(200), [this] { return m_wakePending; }))
            return;
        m_wakePending = false;
    }
}

std::unique_ptr<INativeWindow> CHeadlessHost::CreateNativeWindow(CWindowWnd&, HWND, DWORD, DWORD, const RECT& rc)
{
    return std::make_unique<CHeadlessWindow>(*this, rc);
}

namespace {

uint32_t BigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Width and height from a PNG's IHDR chunk, which follows the 8-byte signature.
bool ReadPngSize(const std::string& bytes, int& width, int& height)
{
    // Needs 24 bytes: the signature, a 4-byte chunk length, "IHDR" at 12, then big-endian width at
    // 16 and height at 20.
    unsigned char header[24] = {};
    if (bytes.size() < sizeof header)
        return false;
    std::memcpy(header, bytes.data(), sizeof header);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    width = int(BigEndian32(header + 16));
    height = int(BigEndian32(header + 20));
    // A size too large for int turns negative and is rejected here.
    return width > 0 && height > 0;
}

bool ReadSvgSize(const std::string& bytes, int& width, int& height)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()))
        return false;
    pugi::xml_node svg = doc.document_element();
    if (!EqualsNoCase(svg.name(), "svg"))
        return false;
    width = ParseInt(svg.attribute("width").as_string(), 0);
    height = ParseInt(svg.attribute("height").as_string(), 0);
    if (width <= 0 || height <= 0) {
        // The viewBox fallback splits on single spaces and needs exactly four parts: "0 0 24 24"
        // gives 24 by 24.
        std::vector<std::string> box = SplitText(svg.attribute("viewBox").as_string(), ' ');
        if (box.size() == 4) {
            width = ParseInt(box[2], 0);
            height = ParseInt(box[3], 0);
        }
    }
    return width > 0 && height > 0;
}

} // namespace

bool CHeadlessHost::DecodeImage(const std::string& bytes, bool svg, TImageInfo& image)
{
    // bSvg is set even when the size cannot be read; only nX and nY are filled, no pixels.
    image.bSvg = svg;
    return svg ? ReadSvgSize(bytes, image.nX, image.nY) : ReadPngSize(bytes, image.nX, image.nY);
}

SIZE CHeadlessHost::MeasureText(const std::string& text, const TFontInfo& font, int pixelSize)
{
    if (m_fonts.measure)
        return m_fonts.measure(text, font, pixelSize);
    // Counts code points, not bytes: 10 characters at pixel size 20 give 10*20*11/20 = 110 wide
    // and 20*13/10 = 26 high.
    int characters = int(DecodeUtf8(text).size());
    return SIZE{characters * pixelSize * 11 / 20, pixelSize * 13 / 10};
}

RECT CHeadlessHost::MonitorRect(const RECT&)
{
    // One monitor whatever the rectangle, 1920 by 1080 unless a test sets another.
    return m_monitor;
}

bool CHeadlessHost::AddFontFile(const std::string& path)
{
    // Only checks the file opens; nothing is loaded.
    return std::ifstream(path).good();
}

void CHeadlessHost::SubstituteFontFace(const std::string& face, const std::vector<std::string>& families)
{
    if (m_fonts.substitute)
        m_fonts.substitute(face, families);
}

std::unique_ptr<ITrayIconImpl> CHeadlessHost::CreateTrayIcon(std::function<void(UINT)> onMouse)
{
    return std::make_unique<CHeadlessTrayIcon>(*this, std::move(onMouse));
}

std::unique_ptr<IIndicatorWindowImpl> CHeadlessHost::CreateIndicatorWindow()
{
    return std::make_unique<CHeadlessIndicator>(*this);
}

const IndicatorContent* CHeadlessHost::ShownIndicator() const
{
    // Before any Show the end time is 0 while the clock starts at 1000, so this is null.
    return m_now < m_indicatorUntil ? &m_indicator : nullptr;
}

void CHeadlessHost::ClickTray(UINT mouseMessage)
{
    if (m_trayMouse)
        m_trayMouse(mouseMessage);
}

bool CHeadlessHost::RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    // The same answer serves every dialog until changed; on "" path is emptied here, but RunDialog
    // leaves its caller's path alone.
    m_lastFileDialog = request;
    path = m_fileAnswer;
    return !m_fileAnswer.empty();
}
