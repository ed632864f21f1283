/*
 * Per-window hub that owns the control tree's root and indexes its controls by name and by option
 * group. It turns native mouse, keyboard and window messages into control events and fans out
 * notifications to registered notifiers. Process-wide state (the list of all managers, shared
 * fonts, shared default attribute lists, the decoded-image cache, resource paths and the last key
 * state) lives in function-local statics. Deferred work such as async notifications, layout passes
 * and timers runs through the message queue and holds only a weak pointer to m_alive, so a task
 * that fires after the manager is gone does nothing. Layout is scheduled only once Init has
 * supplied a window handle.
 */
#include "toolkit/PaintManagerUI.h"

#include "toolkit/Accessible.h"
#include "toolkit/ContainerUI.h"
#include "toolkit/DrawInfo.h"
#include "toolkit/MessageQueue.h"
#include "toolkit/UIHost.h"
#include "toolkit/UIParse.h"
#include "toolkit/WindowWnd.h"
#include "platform/FileAccess.h"
#include "platform/Folders.h"

#include <algorithm>
#include <utility>

void* CPaintManagerUI::s_instance = nullptr;
int CPaintManagerUI::s_resourceType = 1;

namespace {

// Larger than any picture a skin or a user's background would be.
constexpr long kMaxImageBytes = 64L * 1024 * 1024;

// The picture at path, read without blocking: a background a user file names may be a pipe.
bool LoadImageFile(IUIHost& host, const std::string& path, TImageInfo& image)
{
    std::string bytes;
    using platform::FileAccess;
    // Any read status other than Read makes the load fail, and the caller gets false without any
    // decoding.
    if (FileAccess::ReadWhole(path, kMaxImageBytes, FileAccess::Links::FollowOutsideUserFolders, bytes) !=
        FileAccess::ReadStatus::Read)
        return false;
    // The extension test ignores case, so "a.SVG" is decoded as SVG; a path that is exactly ".svg"
    // is not.
    const bool svg = path.size() > 4 && EqualsNoCase(path.substr(path.size() - 4), ".svg");
    return host.DecodeImage(bytes, svg, image);
}

std::vector<CPaintManagerUI*>& AllManagers()
{
    // Function-local statics are built on first use, so other translation units can use them
    // during their own static initialization.
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}

std::string& InstancePath()
{
    static std::string path;
    return path;
}

std::string& ResourcePath()
{
    static std::string path;
    return path;
}

std::map<int, TFontInfo>& SharedFonts()
{
    static std::map<int, TFontInfo> fonts;
    return fonts;
}

int& SharedDefaultFont()
{
    // -1 means no shared default font; GetDefaultFontInfo then falls through to its built-in
    // fallback.
    static int id = -1;
    return id;
}

void RemoveAllSharedFonts()
{
    SharedFonts().clear();
    SharedDefaultFont() = -1;
}

std::map<std::string, CDuiString>& SharedDefaults()
{
    static std::map<std::string, CDuiString> defaults;
    return defaults;
}

std::map<std::string, std::unique_ptr<TImageInfo>>& SharedImages()
{
    static std::map<std::string, std::unique_ptr<TImageInfo>> images;
    return images;
}

WORD& LastKeyState()
{
    static WORD state = 0;
    return state;
}

std::string WithSlash(std::string path)
{
    // "skin" becomes "skin/" and "skin/" stays as is. An empty path stays empty, so an unset
    // resource path adds no prefix in ResolvePath.
    path = NormalizePath(std::move(path));
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

CControlUI* FindControlFromPoint(CControlUI* control, void* data)
{
    // Hit-test callback for FindControl: data points at the POINT being tested, and a non-null
    // return ends the search.
    return PtInRect(&control->GetPos(), *static_cast<POINT*>(data)) ? control : nullptr;
}

bool IsClickable(CControlUI* control)
{
    // A control exposing any of these interfaces counts as clickable, so IsCaptionPoint does not
    // treat it as part of the draggable caption.
    for (const char* kind : {"Button", "Edit", "Slider", "Combo", "ColorPalette", "ListItem"})
        if (control->GetInterface(kind))
            return true;
    return false;
}

} // namespace

// Answers key queries from the state recorded by the last mouse or key message, not from the
// keyboard itself. Only Control and Shift are reported. A pressed key returns -128, a negative
// short, so tests of the high bit see it as down.
short GetKeyState(int virtualKey)
{
    WORD state = LastKeyState();
    bool down = (virtualKey == VK_CONTROL && (state & MK_CONTROL)) || (virtualKey == VK_SHIFT && (state & MK_SHIFT));
    return down ? short(-128) : short(0);
}

// m_alive holds a pointer to this manager; posted tasks and timer callbacks keep weak copies and
// skip their work once it has been destroyed.
CPaintManagerUI::CPaintManagerUI() : m_alive(std::make_shared<CPaintManagerUI*>(this))
{
    AllManagers().push_back(this);
}

CPaintManagerUI::~CPaintManagerUI()
{
    // Timers are killed before the tree their callbacks point at is deleted.
    RemoveAllTimers();
    delete m_pRoot;
    auto& all = AllManagers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CPaintManagerUI::Init(HWND hWnd, const char* name)
{
    m_hWndPaint = hWnd;
    m_sName = name ? name : "";
}

CWindowWnd* CPaintManagerUI::GetWindow() const
{
    return CMessageQueue::Instance().Lookup(m_hWndPaint);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root)
{
    if (!root)
        return false;
    // Re-attaching the same root does not delete it. The focus, hover and click pointers are reset
    // in every case because they may refer to the old tree.
    if (m_pRoot && m_pRoot != root)
        delete m_pRoot;
    m_pFocus = m_pEventHover = m_pEventClick = nullptr;
    m_pRoot = root;
    // Makes the next UpdateLayout send "windowinit" once.
    m_bFirstLayout = true;
    InitControls(root, nullptr);
    NeedUpdate();
    return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent)
{
    if (!control)
        return false;
    // Without an explicit parent, the control keeps the parent it already has.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    RegisterNames(control);
    control->Init();
    CAccessible::Notify(*control, EAccessibleChange::Created);
    return true;
}

void CPaintManagerUI::RegisterNames(CControlUI* control)
{
    control->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            auto* self = static_cast<CPaintManagerUI*>(data);
            CDuiString name = c->GetName();
            if (!name.empty()) {
                auto range = self->m_names.equal_range(name);
                // A control already listed under its name is not added twice, so registering a
                // subtree again leaves no duplicates. Different controls may still share a name,
                // and FindControl(name) then returns one of them.
                bool known = std::any_of(range.first, range.second, [c](const auto& entry) { return entry.second == c; });
                if (!known)
                    self->m_names.emplace(name, c);
            }
            c->Init();
            return nullptr;
        },
        this, UIFIND_ALL);
}

void CPaintManagerUI::ReapObjects(CControlUI* control)
{
    if (!control)
        return;
    control->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            auto* self = static_cast<CPaintManagerUI*>(data);
            if (self->m_pFocus == c)
                self->m_pFocus = nullptr;
            if (self->m_pEventHover == c)
                self->m_pEventHover = nullptr;
            if (self->m_pEventClick == c)
                self->m_pEventClick = nullptr;
            auto range = self->m_names.equal_range(c->GetName());
            // erase returns the following iterator, so entries can be removed while walking the
            // range.
            for (auto it = range.first; it != range.second;)
                it = it->second == c ? self->m_names.erase(it) : std::next(it);
            // The control leaves every group; unlike RemoveOptionGroup, a group left empty here
            // stays in the map.
            for (auto& [group, members] : self->m_optionGroups)
                members.erase(std::remove(members.begin(), members.end(), c), members.end());
            self->KillTimer(c);
            self->m_backdrops.Forget(c);
            return nullptr;
        },
        this, UIFIND_ALL);
    if (m_pRoot == control)
        m_pRoot = nullptr;
}

CControlUI* CPaintManagerUI::FindControl(const CDuiString& name) const
{
    auto it = m_names.find(name);
    return it == m_names.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    if (!m_pRoot)
        return nullptr;
    // Only visible, hit-testable controls are tried, topmost first, so the control drawn on top at
    // the point wins.
    return m_pRoot->FindControl(FindControlFromPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const CDuiString& name) const
{
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return nullptr;
    return parent->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            // The const_cast only carries the name through the void* parameter; the callback only
            // reads it.
            return c->GetName() == *static_cast<const CDuiString*>(data) ? c : nullptr;
        },
        const_cast<CDuiString*>(&name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const char* className, int index) const
{
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return nullptr;
    struct Query {
        const char* className;
        int remaining;
    } query{className, index};
    return parent->FindControl(
        [](CControlUI* c, void* data) -> CControlUI* {
            auto* q = static_cast<Query*>(data);
            if (!EqualsNoCase(c->GetClass(), q->className))
                return nullptr;
            // The index counts matches in traversal order. With index 2, the first match takes
            // remaining from 2 to 1, the second from 1 to 0, and the third sees 0 and is returned.
            // A negative index never reaches 0, so nothing is found.
            return q->remaining-- == 0 ? c : nullptr;
        },
        &query, UIFIND_ALL);
}

void CPaintManagerUI::RenameControl(CControlUI* control, const CDuiString& oldName, const CDuiString& newName)
{
    auto range = m_names.equal_range(oldName);
    // Only the first entry for this control under the old name is removed. The break is needed
    // because erase invalidates it.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == control) {
            m_names.erase(it);
            break;
        }
    // An empty new name leaves the control out of the name index.
    if (!newName.empty())
        m_names.emplace(newName, control);
}

void CPaintManagerUI::AddOptionGroup(const CDuiString& group, CControlUI* control)
{
    // operator[] creates the group on its first member; adding the same control again does
    // nothing.
    auto& members = m_optionGroups[group];
    if (std::find(members.begin(), members.end(), control) == members.end())
        members.push_back(control);
}

void CPaintManagerUI::RemoveOptionGroup(const CDuiString& group, CControlUI* control)
{
    auto it = m_optionGroups.find(group);
    if (it == m_optionGroups.end())
        return;
    auto& members = it->second;
    members.erase(std::remove(members.begin(), members.end(), control), members.end());
    // A group whose last member leaves is dropped from the map.
    if (members.empty())
        m_optionGroups.erase(it);
}

std::vector<CControlUI*> CPaintManagerUI::GetOptionGroup(const CDuiString& group) const
{
    auto it = m_optionGroups.find(group);
    // A copy is returned, so callers such as COptionUI::Selected can iterate while members change
    // their own groups.
    return it == m_optionGroups.end() ? std::vector<CControlUI*>{} : it->second;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier)
{
    if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier)
{
    auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end())
        return false;
    m_notifiers.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async)
{
    // Mouse position and timestamp are stamped before the async copy is taken, so a posted
    // notification carries the values from when it was sent.
    msg.ptMouse = m_ptLastMouse;
    if (IUIHost* host = UIHost())
        msg.dwTimestamp = host->NowMs();
    if (async) {
        std::weak_ptr<CPaintManagerUI*> alive = m_alive;
        TNotifyUI copy = msg;
        CMessageQueue::Instance().PostTask([alive, copy]() mutable {
            if (auto self = alive.lock())
                (*self)->SendNotify(copy, false);
        });
        return;
    }
    // A notifier may remove itself or others while handling; walk a copy.
    std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers)
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
            notifier->Notify(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const CDuiString& type, WPARAM wParam, LPARAM lParam, bool async)
{
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
        return false;
    m_filters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end())
        return false;
    m_filters.erase(it);
    return true;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapseMs)
{
    if (!control)
        return false;
    std::weak_ptr<CPaintManagerUI*> alive = m_alive;
    // The callback checks only that the manager still lives. The control pointer stays valid
    // because ReapObjects kills a control's timers before it goes away.
    CMessageQueue::Instance().SetTimer(control, id, elapseMs, [alive, control, id] {
        auto self = alive.lock();
        if (!self)
            return;
        TEventUI event;
        event.Type = UIEVENT_TIMER;
        event.pSender = control;
        event.wParam = id;
        if (IUIHost* host = UIHost())
            event.dwTimestamp = host->NowMs();
        control->Event(event);
    });
    // The pair is recorded once, even when the same id is set again.
    if (std::find(m_timers.begin(), m_timers.end(), std::make_pair(control, id)) == m_timers.end())
        m_timers.emplace_back(control, id);
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id)
{
    // Only pairs recorded by SetTimer are killed; an unknown pair returns false without touching
    // the queue.
    auto it = std::find(m_timers.begin(), m_timers.end(), std::make_pair(control, id));
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    CMessageQueue::Instance().KillTimer(control, id);
    return true;
}

void CPaintManagerUI::KillTimer(CControlUI* control)
{
    CMessageQueue::Instance().KillTimers(control);
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [control](const auto& t) { return t.first == control; }),
                   m_timers.end());
}

void CPaintManagerUI::RemoveAllTimers()
{
    for (const auto& [control, id] : m_timers)
        CMessageQueue::Instance().KillTimer(control, id);
    m_timers.clear();
}

void CPaintManagerUI::SetFocus(CControlUI* control)
{
    if (control == m_pFocus)
        return;
    if (CControlUI* old = m_pFocus) {
        // Focus is cleared before "killfocus" goes out, so handlers see no focused control, and a
        // re-entrant SetFocus(old) is not swallowed by the early return.
        m_pFocus = nullptr;
        SendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMouse, 0, 0);
        SendNotify(old, "killfocus");
    }
    // Only a visible, enabled control of this manager can take focus; otherwise focus stays empty,
    // since the old one is already gone.
    if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
        m_pFocus = control;
        SendEvent(control, UIEVENT_SETFOCUS, m_ptLastMouse, 0, 0);
        CAccessible::Notify(*control, EAccessibleChange::Focus);
        SendNotify(control, "setfocus");
    }
}

void CPaintManagerUI::SetCapture()
{
    m_bMouseCapture = true;
    if (CWindowWnd* window = GetWindow())
        if (INativeWindow* native = window->GetNativeWindow())
            native->SetCapture(true);
}

void CPaintManagerUI::ReleaseCapture()
{
    m_bMouseCapture = false;
    if (CWindowWnd* window = GetWindow())
        if (INativeWindow* native = window->GetNativeWindow())
            native->SetCapture(false);
}

void CPaintManagerUI::Invalidate()
{
    SIZE size = GetClientSize();
    Invalidate(RECT{0, 0, size.cx, size.cy});
}

void CPaintManagerUI::Invalidate(const RECT& rc)
{
    Invalidate(rc, nullptr);
}

void CPaintManagerUI::Invalidate(const RECT& rc, const CControlUI* source)
{
    // The backdrop cache is marked stale even when there is no window to invalidate.
    m_backdrops.MarkStale(rc, source);
    if (CWindowWnd* window = GetWindow())
        if (INativeWindow* native = window->GetNativeWindow())
            native->Invalidate(rc);
}

void CPaintManagerUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
    ScheduleLayout();
}

void CPaintManagerUI::ScheduleLayout()
{
    // At most one layout task is pending. Without a window nothing is posted, but m_bUpdateNeeded
    // stays set, so the next Paint still lays out.
    if (m_bLayoutScheduled || !m_hWndPaint)
        return;
    m_bLayoutScheduled = true;
    std::weak_ptr<CPaintManagerUI*> alive = m_alive;
    CMessageQueue::Instance().PostTask([alive] {
        if (auto self = alive.lock()) {
            (*self)->m_bLayoutScheduled = false;
            (*self)->UpdateLayout();
        }
    });
}

void CPaintManagerUI::UpdateLayout()
{
    if (!m_pRoot || !m_hWndPaint)
        return;
    SIZE client = GetClientSize();
    // An empty client area skips layout without recording the size.
    if (client.cx <= 0 || client.cy <= 0)
        return;
    bool sizeChanged = !(client == m_szLastClient);
    if (m_bUpdateNeeded || sizeChanged || m_pRoot->IsUpdateNeeded()) {
        m_bUpdateNeeded = false;
        bool laidOut = true;
        // A size change or a dirty root lays out the whole tree; otherwise only visible controls
        // marked dirty are placed again at their current rectangles.
        if (sizeChanged || m_pRoot->IsUpdateNeeded()) {
            m_pRoot->SetPos(RECT{0, 0, client.cx, client.cy}, false);
        } else {
            std::vector<CControlUI*> pending;
            m_pRoot->FindControl(
                [](CControlUI* c, void* data) -> CControlUI* {
                    if (c->IsUpdateNeeded())
                        static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
                    return nullptr;
                },
                &pending, UIFIND_VISIBLE);
            for (CControlUI* c : pending)
                if (c->IsUpdateNeeded())
                    c->SetPos(c->GetPos(), false);
            // A pass that placed nothing visible changed nothing on screen.
            laidOut = !pending.empty();
        }
        if (laidOut)
            Invalidate();
    }
    m_szLastClient = client;
    // The first layout after AttachDialog sends only "windowinit", even if the size changed; later
    // size changes send "windowsize".
    if (m_bFirstLayout) {
        m_bFirstLayout = false;
        SendNotify(m_pRoot, "windowinit");
    } else if (sizeChanged) {
        SendNotify(m_pRoot, "windowsize");
    }
}

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint)
{
    UpdateLayout();
    // When the backdrop cache does not paint the area, the whole tree paints it.
    if (m_pRoot && !m_backdrops.Paint(hDC, rcPaint, *m_pRoot))
        m_pRoot->DoPaint(hDC, rcPaint, nullptr);
}

SIZE CPaintManagerUI::GetClientSize() const
{
    CWindowWnd* window = GetWindow();
    if (!window)
        return SIZE{};
    RECT rc = window->GetClientRect();
    // The client rectangle starts at 0,0, so its right and bottom are the width and height.
    return SIZE{rc.right, rc.bottom};
}

SIZE CPaintManagerUI::GetInitSize() const
{
    // The initial size is stored unscaled and scaled on every read, so a DPI change applies to it.
    return m_dpi.Scale(m_szInitWindow);
}

void CPaintManagerUI::SetInitSize(int cx, int cy)
{
    m_szInitWindow = SIZE{cx, cy};
    if (CWindowWnd* window = GetWindow())
        window->ResizeClient(m_dpi.Scale(cx), m_dpi.Scale(cy));
}

RECT CPaintManagerUI::GetCaptionRect() const
{
    return m_dpi.Scale(m_rcCaption);
}

bool CPaintManagerUI::IsCaptionPoint(POINT pt) const
{
    SIZE client = GetClientSize();
    RECT caption = GetCaptionRect();
    // The caption's right value is an inset from the client's right edge. With an 800-wide client
    // and caption {0,0,100,30}, the area spans x 0 to 700 and y 0 to 30.
    RECT area{caption.left, caption.top, client.cx - caption.right, caption.bottom};
    if (!PtInRect(&area, pt))
        return false;
    CControlUI* control = FindControl(pt);
    // An empty spot or a non-clickable control inside the caption area counts as caption.
    return !control || !IsClickable(control);
}

void CPaintManagerUI::SetDPI(int dpi)
{
    if (dpi <= 0 || dpi == m_dpi.GetDPI())
        return;
    int old = m_dpi.GetDPI();
    m_dpi.SetDPI(dpi);
    if (CWindowWnd* window = GetWindow()) {
        RECT rc = window->GetWindowRect();
        // The window is scaled by the DPI ratio with integer division: 400 pixels wide at 96
        // becomes 400*144/96 = 600 at 144.
        int cx = (rc.right - rc.left) * dpi / old;
        int cy = (rc.bottom - rc.top) * dpi / old;
        window->SetWindowPos(0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ResetDPIAssets();
}

void CPaintManagerUI::ResetDPIAssets()
{
    // Cached draw infos are dropped so GetDrawInfo parses them again, and the whole tree is marked
    // for layout and repaint.
    m_drawInfos.clear();
    if (m_pRoot)
        m_pRoot->NeedUpdate();
    NeedUpdate();
    Invalidate();
}

void CPaintManagerUI::SetAllDPI(int dpi)
{
    for (CPaintManagerUI* manager : AllManagers())
        manager->SetDPI(dpi);
}

void CPaintManagerUI::AddSharedFont(int id, const TFontInfo& font, bool isDefault)
{
    // A font with the same id replaces the earlier one.
    SharedFonts()[id] = font;
    if (isDefault)
        SharedDefaultFont() = id;
}

void CPaintManagerUI::AddSharedDefaultAttributeList(const CDuiString& controlName, const CDuiString& list)
{
    // Control names are lowercased, so lookups ignore case.
    SharedDefaults()[ToLowerAscii(controlName)] = list;
}

void CPaintManagerUI::AddFont(int id, const CDuiString& name, int size, bool bold, bool underline, bool italic,
                              bool isDefault, bool shared)
{
    TFontInfo font{name, size, bold, underline, italic};
    if (shared) {
        AddSharedFont(id, font, isDefault);
        return;
    }
    m_fonts[id] = font;
    if (isDefault)
        m_defaultFontId = id;
}

void CPaintManagerUI::RemoveAllFonts(bool shared)
{
    if (shared) {
        RemoveAllSharedFonts();
        return;
    }
    m_fonts.clear();
    m_defaultFontId = -1;
}

// The window's own fonts are searched first, then the shared ones, then the default font.
const TFontInfo& CPaintManagerUI::GetFont(int id) const
{
    if (auto it = m_fonts.find(id); it != m_fonts.end())
        return it->second;
    if (auto it = SharedFonts().find(id); it != SharedFonts().end())
        return it->second;
    return GetDefaultFontInfo();
}

const TFontInfo& CPaintManagerUI::GetDefaultFontInfo() const
{
    // Used only when neither this window nor the shared set has a default font.
    static const TFontInfo fallback{"Noto Sans", 12, false, false, false};
    if (auto it = m_fonts.find(m_defaultFontId); it != m_fonts.end())
        return it->second;
    if (auto it = SharedFonts().find(SharedDefaultFont()); it != SharedFonts().end())
        return it->second;
    return fallback;
}

void CPaintManagerUI::AddDefaultAttributeList(const CDuiString& controlName, const CDuiString& list, bool shared)
{
    if (shared)
        AddSharedDefaultAttributeList(controlName, list);
    else
        m_defaultAttributes[ToLowerAscii(controlName)] = list;
}

CDuiString CPaintManagerUI::GetDefaultAttributeList(const CDuiString& controlName) const
{
    std::string key = ToLowerAscii(controlName);
    if (auto it = m_defaultAttributes.find(key); it != m_defaultAttributes.end())
        return it->second;
    if (auto it = SharedDefaults().find(key); it != SharedDefaults().end())
        return it->second;
    return {};
}

const TImageInfo* CPaintManagerUI::GetImageEx(const CDuiString& name, const char*, DWORD mask, bool)
{
    // Every image request is served from the process-wide cache.
    return GetImageShared(name, mask);
}

const TImageInfo* CPaintManagerUI::GetImageShared(const CDuiString& name, DWORD mask)
{
    if (name.empty())
        return nullptr;
    std::string path = ResolvePath(name);
    // The key joins the resolved path and the mask, so one file with two masks is decoded and
    // cached twice, e.g. "skin/a.png#0" and "skin/a.png#255".
    std::string key = path + "#" + std::to_string(mask);
    auto& images = SharedImages();
    if (auto it = images.find(key); it != images.end())
        return it->second.get();
    IUIHost* host = UIHost();
    auto image = std::make_unique<TImageInfo>();
    image->dwMask = mask;
    image->sPath = path;
    // Without a host nothing is decoded or cached.
    if (!host)
        return nullptr;
    // Failed loads are not cached, so each later request tries the file again.
    if (!LoadImageFile(*host, path, *image)) {
        // Skins name pictures as ".png"; an SVG of the same name stands in, sharp at any DPI.
        const std::string png = ".png";
        // "skin/btn.png" falls back to "skin/btn.svg". sPath records the SVG, while the cache key
        // stays the ".png" one that callers ask for.
        if (path.size() <= png.size() || path.compare(path.size() - png.size(), png.size(), png) != 0)
            return nullptr;
        image->sPath = path.substr(0, path.size() - png.size()) + ".svg";
        if (!LoadImageFile(*host, image->sPath, *image))
            return nullptr;
    }
    return (images[key] = std::move(image)).get();
}

void CPaintManagerUI::ClearSharedImages()
{
    SharedImages().clear();
}

void CPaintManagerUI::ClearSharedResources()
{
    RemoveAllSharedFonts();
    SharedDefaults().clear();
}

const TDrawInfo* CPaintManagerUI::GetDrawInfo(const CDuiString& drawString, const CDuiString& modify)
{
    // The \x01 separator keeps ("ab","c") and ("a","bc") apart.
    std::string key = drawString + "\x01" + modify;
    auto& slot = m_drawInfos[key];
    // Each draw string and modifier pair is parsed once and kept until ResetDPIAssets clears the
    // cache.
    if (!slot) {
        slot = std::make_unique<TDrawInfo>();
        slot->Parse(drawString, modify);
    }
    return slot.get();
}

CDuiString CPaintManagerUI::GetInstancePath()
{
    // Without a set path, the program folder is used but not stored.
    if (InstancePath().empty())
        return WithSlash(platform::Folders::ProgramFolder());
    return InstancePath();
}

void CPaintManagerUI::SetInstancePath(const CDuiString& path)
{
    InstancePath() = WithSlash(path);
}

CDuiString CPaintManagerUI::GetResourcePath()
{
    return ResourcePath();
}

void CPaintManagerUI::SetResourcePath(const CDuiString& path)
{
    ResourcePath() = WithSlash(path);
}

std::string CPaintManagerUI::ResolvePath(const CDuiString& name)
{
    std::string path = NormalizePath(name);
    // Absolute paths are kept; relative ones are prefixed with the resource path, which ends in a
    // slash or is empty.
    if (path.empty() || path.front() == '/')
        return path;
    return ResourcePath() + path;
}

int CPaintManagerUI::MessageLoop()
{
    CMessageQueue& queue = CMessageQueue::Instance();
    // Without a host the loop never runs, and the current quit code is returned at once.
    if (IUIHost* host = UIHost())
        host->RunLoop([&queue] { return !queue.QuitRequested(); });
    return queue.QuitCode();
}

const std::vector<CPaintManagerUI*>& CPaintManagerUI::GetPaintManagers()
{
    return AllManagers();
}

void CPaintManagerUI::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam, UINT key)
{
    if (!control)
        return;
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    event.chKey = key;
    // The key state is the one recorded from the last mouse or keyboard message.
    event.wKeyState = m_wKeyState;
    if (IUIHost* host = UIHost())
        event.dwTimestamp = host->NowMs();
    control->Event(event);
}

void CPaintManagerUI::UpdateHover(POINT pt)
{
    CControlUI* hover = FindControl(pt);
    if (hover == m_pEventHover)
        return;
    CControlUI* old = m_pEventHover;
    // The new hover is stored before any event, so leave and enter handlers see it.
    m_pEventHover = hover;
    if (CWindowWnd* window = GetWindow())
        if (INativeWindow* native = window->GetNativeWindow())
            native->SetToolTip(hover ? std::string(hover->GetToolTip()) : std::string());
    if (old)
        SendEvent(old, UIEVENT_MOUSELEAVE, pt);
    // Enter is sent only if the leave handler did not move the hover elsewhere.
    if (hover && m_pEventHover == hover)
        SendEvent(hover, UIEVENT_MOUSEENTER, pt);
}

void CPaintManagerUI::DispatchMouse(UINT uMsg, WPARAM wParam, POINT pt)
{
    m_ptLastMouse = pt;
    // For mouse messages wParam holds the MK_ modifier flags.
    m_wKeyState = WORD(wParam);
    LastKeyState() = m_wKeyState;
    switch (uMsg) {
    case WM_MOUSEMOVE:
        UpdateHover(pt);
        // While a button is held, moves go to the pressed control, even outside it.
        if (m_pEventClick)
            SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt);
        else if (m_pEventHover)
            SendEvent(m_pEventHover, UIEVENT_MOUSEMOVE, pt);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        UpdateHover(pt);
        // A mouse click hides the keyboard focus indicator that Tab turned on.
        if (std::exchange(m_bFocusVisible, false) && m_pFocus)
            m_pFocus->Invalidate();
        CControlUI* control = FindControl(pt);
        if (!control)
            return;
        m_pEventClick = control;
        control->SetFocus();
        SetCapture();
        // The focus change may run handlers that reset m_pEventClick; the press is sent only if
        // this control is still the click target.
        if (m_pEventClick == control)
            SendEvent(control, uMsg == WM_LBUTTONDOWN ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, pt);
        return;
    }
    case WM_LBUTTONUP: {
        ReleaseCapture();
        CControlUI* control = m_pEventClick;
        // The click target is cleared before BUTTONUP, so its handler runs with no press in
        // progress.
        m_pEventClick = nullptr;
        if (control)
            SendEvent(control, UIEVENT_BUTTONUP, pt);
        UpdateHover(pt);
        return;
    }
    case WM_RBUTTONDOWN:
        if (CControlUI* control = FindControl(pt)) {
            control->SetFocus();
            SendEvent(control, UIEVENT_RBUTTONDOWN, pt);
        }
        return;
    case WM_RBUTTONUP:
        if (CControlUI* control = FindControl(pt)) {
            SendEvent(control, UIEVENT_RBUTTONUP, pt);
            // The context menu follows only if the same control is still under the point after its
            // RBUTTONUP handler ran; lParam carries the point.
            if (FindControl(pt) == control)
                SendEvent(control, UIEVENT_CONTEXTMENU, pt, 0, MAKELPARAM(pt.x, pt.y));
        }
        return;
    default:
        return;
    }
}

bool CPaintManagerUI::IsTabStop(CControlUI* control)
{
    return control->IsKeyboardEnabled() && (control->GetInterface("Edit") || control->GetInterface("Button") ||
                                            control->GetInterface("Combo") || control->GetInterface("Slider"));
}

namespace {

// Moves the focus to the next (or previous) visible, enabled tab stop in tree order, wrapping.
void MoveFocusByTab(CPaintManagerUI& manager, bool forward)
{
    CControlUI* root = manager.GetRoot();
    if (!root)
        return;
    std::vector<CControlUI*> stops;
    root->FindControl(
        [](CControlUI* control, void* found) -> CControlUI* {
            if (CPaintManagerUI::IsTabStop(control))
                static_cast<std::vector<CControlUI*>*>(found)->push_back(control);
            return nullptr;
        },
        &stops, UIFIND_VISIBLE | UIFIND_ENABLED);
    if (stops.empty())
        return;
    auto current = std::find(stops.begin(), stops.end(), manager.GetFocus());
    // If the focused control is not a stop, Tab starts at the first stop and Shift+Tab at the
    // last. With 3 stops and focus on stop 0, Shift+Tab gives (0+3-1)%3 = 2.
    size_t next = forward ? 0 : stops.size() - 1;
    if (current != stops.end()) {
        size_t at = size_t(current - stops.begin());
        next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    }
    manager.SetFocus(stops[next]);
}

} // namespace

bool CPaintManagerUI::PreMessageHandler(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Filters run over a copy so they can remove themselves; the first one that reports handled
    // supplies the result and stops all further processing.
    for (IMessageFilterUI* filter : std::vector<IMessageFilterUI*>(m_filters)) {
        bool handled = false;
        LRESULT r = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    switch (uMsg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        DispatchMouse(uMsg, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Returning false lets default window processing run as well.
        return false;
    case WM_MOUSELEAVE:
        // While the mouse is captured, leaving the window keeps the hover.
        if (m_pEventHover && !m_bMouseCapture) {
            CControlUI* old = m_pEventHover;
            m_pEventHover = nullptr;
            SendEvent(old, UIEVENT_MOUSELEAVE, m_ptLastMouse);
        }
        return false;
    case WM_MOUSEWHEEL: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Only the sign of the wheel delta is kept: one line down or one line up per message.
        int delta = int16_t(HIWORD(wParam));
        if (CControlUI* control = FindControl(pt))
            SendEvent(control, UIEVENT_SCROLLWHEEL, pt, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        return false;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (uMsg == WM_KEYDOWN && wParam == VK_TAB) {
            m_bFocusVisible = true;
            // Shift is taken from the MK_SHIFT bit of lParam; without it focus moves forward.
            MoveFocusByTab(*this, (lParam & MK_SHIFT) == 0);
            return false;
        }
        // For key messages the key state is taken from lParam.
        m_wKeyState = WORD(lParam);
        LastKeyState() = m_wKeyState;
        if (m_pFocus)
            SendEvent(m_pFocus, uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR,
                      m_ptLastMouse, wParam, lParam, UINT(wParam));
        return false;
    case WM_SIZE:
        if (m_pRoot)
            m_pRoot->NeedUpdate();
        NeedUpdate();
        return false;
    case WM_KILLFOCUS:
        SetFocus(nullptr);
        return false;
    case WM_CLOSE:
        if (m_pEventHover)
            SendEvent(m_pEventHover, UIEVENT_MOUSELEAVE, m_ptLastMouse);
        // Closing drops every tracked mouse target and the focus, so no event reaches a control
        // after the window closes.
        m_pEventHover = m_pEventClick = nullptr;
        SetFocus(nullptr);
        return false;
    default:
        return false;
    }
}
