/*
 * Implements the base control. It stores layout rules, colours, texts and state flags, and turns
 * each change into the least work the window needs: Invalidate for a repaint, NeedParentUpdate for
 * a new layout of the parent. Stored sizes stay in skin units, and Scale converts them through the
 * manager's DPI object on each read, so a control without a manager reports them unscaled. Events
 * arrive through Event and DoEvent, and whatever DoEvent does not handle climbs the parent chain.
 * SetManager attaches the control to a window and parent and, when given a parent, runs Init,
 * which calls DoInit at most once.
 */
#include "toolkit/ControlUI.h"

#include "toolkit/Accessible.h"
#include "toolkit/PaintManagerUI.h"
#include "toolkit/RenderEngine.h"
#include "toolkit/ResourceManager.h"
#include "toolkit/UIParse.h"

CControlUI::CControlUI() = default;

// Announces the destruction to screen readers, then lets the manager reap what it still holds for
// this control.
CControlUI::~CControlUI()
{
    CAccessible::Notify(*this, EAccessibleChange::Destroyed);
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

CDuiString CControlUI::GetName() const
{
    return m_sName;
}

// The manager gets both the old and the new name; an unchanged name returns early without calling
// it.
void CControlUI::SetName(const CDuiString& name)
{
    if (name == m_sName)
        return;
    CDuiString old = m_sName;
    m_sName = name;
    if (m_pManager)
        m_pManager->RenameControl(this, old, name);
}

const char* CControlUI::GetClass() const
{
    return "ControlUI";
}

void* CControlUI::GetInterface(std::string_view name)
{
    return name == "Control" ? this : nullptr;
}

bool CControlUI::IsActive() const
{
    return IsVisible() && IsEnabled();
}

bool CControlUI::Activate()
{
    return IsActive();
}

CPaintManagerUI* CControlUI::GetManager() const
{
    return m_pManager;
}

// Init runs only when a parent is given, so a control attached without one (a root) is not
// initialised here; Init itself keeps DoInit from running twice.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    m_pManager = manager;
    m_pParent = parent;
    if (init && parent)
        Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_pParent;
}

CDuiString CControlUI::GetText() const
{
    // Key texts are resolved on every call rather than once when stored, so the result follows the
    // resource manager's current texts.
    return m_bUserText ? m_sText : CResourceManager::GetInstance().ResolveText(m_sText);
}

// The user flag is cleared before the equality test, even for the same string, because the same
// stored text may now show differently (resolved as a key). The accessibility notice goes out only
// when the stored text changes.
void CControlUI::SetText(const CDuiString& text)
{
    if (m_bUserText) {
        m_bUserText = false;
        Invalidate();
    }
    if (m_sText == text)
        return;
    m_sText = text;
    Invalidate();
    CAccessible::Notify(*this, EAccessibleChange::Text);
}

void CControlUI::SetUserText(const CDuiString& text)
{
    // SetText clears the user flag and may return early on an equal string, so the flag is set
    // afterwards. If the flag was off before, the shown text can change while the stored text does
    // not: "%[ok]" given by SetText showed the language's text and now shows literally, hence the
    // extra repaint and notice.
    const bool wasUsers = m_bUserText;
    SetText(text);
    m_bUserText = true;
    if (!wasUsers) {
        Invalidate();
        CAccessible::Notify(*this, EAccessibleChange::Text);
    }
}

void CControlUI::SetBkColor(DWORD argb)
{
    if (m_dwBackColor == argb)
        return;
    m_dwBackColor = argb;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb)
{
    if (m_dwBorderColor == argb)
        return;
    m_dwBorderColor = argb;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD argb)
{
    if (m_dwFocusBorderColor == argb)
        return;
    m_dwFocusBorderColor = argb;
    Invalidate();
}

int CControlUI::GetBorderSize() const
{
    return Scale(m_nBorderSize);
}

void CControlUI::SetBorderSize(int size)
{
    if (m_nBorderSize == size)
        return;
    m_nBorderSize = size;
    Invalidate();
}

int CControlUI::GetBorderRound() const
{
    return Scale(m_nBorderRound);
}

void CControlUI::SetBorderRound(int radius)
{
    m_nBorderRound = radius;
    Invalidate();
}

void CControlUI::SetBkImage(const CDuiString& image)
{
    if (m_sBkImage == image)
        return;
    m_sBkImage = image;
    Invalidate();
}

void CControlUI::SetForeImage(const CDuiString& image)
{
    if (m_sForeImage == image)
        return;
    m_sForeImage = image;
    Invalidate();
}

// A rectangle with right below left or bottom above top collapses to zero width or height. The
// control is invalidated at its old rectangle and again at the new one, so both the place it left
// and the place it took repaint.
void CControlUI::SetPos(RECT rc, bool needInvalidate)
{
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    if (needInvalidate)
        Invalidate();
    m_rcItem = rc;
    // Placing the control settles a layout request recorded by NeedUpdate.
    m_bUpdateNeeded = false;
    if (needInvalidate)
        Invalidate();
}

RECT CControlUI::GetPadding() const
{
    return Scale(m_rcPadding);
}

void CControlUI::SetPadding(RECT padding)
{
    m_rcPadding = padding;
    NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy)
{
    m_cXY = xy;
    NeedParentUpdate();
}

int CControlUI::GetFixedWidth() const
{
    return Scale(m_cxyFixed.cx);
}

// Negative widths are ignored, not clamped; 0 leaves the width to the layout, as EstimateSize then
// answers 0.
void CControlUI::SetFixedWidth(int cx)
{
    if (cx < 0 || m_cxyFixed.cx == cx)
        return;
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const
{
    return Scale(m_cxyFixed.cy);
}

void CControlUI::SetFixedHeight(int cy)
{
    if (cy < 0 || m_cxyFixed.cy == cy)
        return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMinWidth() const { return Scale(m_cxyMin.cx); }
int CControlUI::GetMaxWidth() const { return Scale(m_cxyMax.cx); }
int CControlUI::GetMinHeight() const { return Scale(m_cxyMin.cy); }
int CControlUI::GetMaxHeight() const { return Scale(m_cxyMax.cy); }

// Negative limits are raised to 0 here, unlike the fixed-size setters, which ignore them.
void CControlUI::SetMinWidth(int cx)
{
    m_cxyMin.cx = std::max(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx)
{
    m_cxyMax.cx = std::max(0, cx);
    NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy)
{
    m_cxyMin.cy = std::max(0, cy);
    NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy)
{
    m_cxyMax.cy = std::max(0, cy);
    NeedParentUpdate();
}

// The base estimate is only the scaled fixed size; the available size is not consulted, and a
// dimension without a fixed size answers 0.
SIZE CControlUI::EstimateSize(SIZE)
{
    return SIZE{GetFixedWidth(), GetFixedHeight()};
}

CDuiString CControlUI::GetToolTip() const
{
    return m_bUserToolTip ? m_sToolTip : CResourceManager::GetInstance().ResolveText(m_sToolTip);
}

// Only the stored tip and its flag change; no repaint or notice is sent.
void CControlUI::SetToolTip(const CDuiString& text)
{
    m_sToolTip = text;
    m_bUserToolTip = false;
}

void CControlUI::SetUserToolTip(const CDuiString& text)
{
    m_sToolTip = text;
    m_bUserToolTip = true;
}

void CControlUI::SetAccessibleName(const CDuiString& name)
{
    if (m_sAccessibleName == name)
        return;
    m_sAccessibleName = name;
    CAccessible::Notify(*this, EAccessibleChange::Text);
}

// IsVisible also depends on visibility handed down by a parent, so layout and accessibility are
// told only when the effective visibility changes: a control inside a hidden page that is shown or
// hidden itself just changes its own flag. Hiding drops the control's own focus flag; the
// manager's focus is not touched here.
void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    bool wasVisible = IsVisible();
    m_bVisible = visible;
    if (m_bFocused && !visible)
        m_bFocused = false;
    if (IsVisible() != wasVisible) {
        NeedParentUpdate();
        CAccessible::Notify(*this, visible ? EAccessibleChange::Shown : EAccessibleChange::Hidden);
    }
}

// No early return: whenever a parent hides this control while the manager has it focused, the
// focus is cleared, whatever the flag was before.
void CControlUI::SetInternVisible(bool visible)
{
    bool wasVisible = IsVisible();
    m_bInternVisible = visible;
    if (!visible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        CAccessible::Notify(*this, visible ? EAccessibleChange::Shown : EAccessibleChange::Hidden);
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    // Disabling replaces the whole state with UISTATE_DISABLED, dropping hot and any other bits;
    // enabling clears only that bit, so the control comes back without the hot state until
    // TrackHot sees the mouse enter again.
    if (enabled)
        m_uButtonState &= ~UISTATE_DISABLED;
    else
        m_uButtonState = UISTATE_DISABLED;
    Invalidate();
    CAccessible::Notify(*this, EAccessibleChange::Enabled);
}

void CControlUI::SetFocus()
{
    if (m_pManager)
        m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat)
{
    if (m_bFloat == isFloat)
        return;
    m_bFloat = isFloat;
    NeedParentUpdate();
}

// The flags filter before proc is asked. With UIFIND_HITTEST, data must point to a POINT, and a
// control that ignores the mouse or does not contain the point is passed over.
CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((flags & UIFIND_HITTEST) && (!m_bMouseEnabled || !PtInRect(&m_rcItem, *static_cast<POINT*>(data))))
        return nullptr;
    return proc(this, data);
}

// The dirty rectangle is clipped by each ancestor's rectangle in turn; if any ancestor does not
// overlap it, nothing is sent. Example: a control at (0,0,100,100) inside a parent at
// (50,50,200,200) invalidates (50,50,100,100).
void CControlUI::Invalidate()
{
    if (!IsVisible() || !m_pManager)
        return;
    RECT visible = m_rcItem;
    for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent()) {
        RECT parentRect = parent->GetPos();
        if (!IntersectRect(&visible, &visible, &parentRect))
            return;
    }
    m_pManager->Invalidate(visible, this);
}

// A hidden control records nothing; showing it goes through SetVisible, which asks its parent for
// a new layout.
void CControlUI::NeedUpdate()
{
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// Size and position rules belong to the parent's layout, so the parent is marked and repainted; a
// root marks itself. The manager is told in every case, even when the parent's NeedUpdate returned
// early because the parent is hidden.
void CControlUI::NeedParentUpdate()
{
    if (m_pParent) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// m_bInited is set before DoInit, so DoInit cannot run a second time even if it calls Init itself.
void CControlUI::Init()
{
    if (m_bInited)
        return;
    m_bInited = true;
    DoInit();
}

void CControlUI::Event(TEventUI& event)
{
    DoEvent(event);
}

// Focus changes only set the flag and repaint, the look coming from PaintBorder. Timer and
// context-menu events become notifications, the latter only when the control opted in with the
// "menu" attribute.
void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        m_bFocused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_bFocused = false;
        Invalidate();
        return;
    case UIEVENT_TIMER:
        if (m_pManager)
            m_pManager->SendNotify(this, "timer", event.wParam, event.lParam);
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed() && m_pManager)
            m_pManager->SendNotify(this, "menu", event.wParam, event.lParam);
        return;
    default:
        // What a control does not handle goes to its parent: a press on a row's label
        // selects the row.
        if (m_pParent)
            m_pParent->DoEvent(event);
        return;
    }
}

bool CControlUI::TrackHot(const TEventUI& event)
{
    if (event.Type != UIEVENT_MOUSEENTER && event.Type != UIEVENT_MOUSELEAVE)
        return false;
    if (event.Type == UIEVENT_MOUSEENTER && IsEnabled())
        m_uButtonState |= UISTATE_HOT;
    else
        m_uButtonState &= ~UISTATE_HOT;
    Invalidate();
    return true;
}

void CControlUI::SetAttribute(std::string_view name, std::string_view value)
{
    // "pos" is read as left,top,right,bottom in skin units and stored as a float position plus a
    // fixed size: "10,20,110,50" gives position (10,20) and size 100 by 30. Names not matched
    // below are ignored, so derived classes handle their own names and fall back to this one.
    if (name == "pos") {
        RECT rc = ParseRect(value);
        m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
        m_cXY = SIZE{rc.left, rc.top};
        NeedParentUpdate();
    } else if (name == "padding") SetPadding(ParseRect(value));
    else if (name == "bkcolor" || name == "bkcolor1") SetBkColor(ParseColor(value));
    else if (name == "bordercolor") SetBorderColor(ParseColor(value));
    else if (name == "focusbordercolor") SetFocusBorderColor(ParseColor(value));
    else if (name == "bordersize") SetBorderSize(ParseInt(value));
    else if (name == "borderround") SetBorderRound(ParseSize(value).cx);
    else if (name == "bkimage") SetBkImage(CDuiString(value));
    else if (name == "foreimage") SetForeImage(CDuiString(value));
    else if (name == "width") SetFixedWidth(ParseInt(value));
    else if (name == "height") SetFixedHeight(ParseInt(value));
    else if (name == "minwidth") SetMinWidth(ParseInt(value));
    else if (name == "minheight") SetMinHeight(ParseInt(value));
    else if (name == "maxwidth") SetMaxWidth(ParseInt(value));
    else if (name == "maxheight") SetMaxHeight(ParseInt(value));
    else if (name == "name") SetName(CDuiString(value));
    else if (name == "text") SetText(CDuiString(value));
    else if (name == "tooltip") SetToolTip(CDuiString(value));
    else if (name == "accessiblename") SetAccessibleName(CDuiString(value));
    else if (name == "userdata") SetUserData(CDuiString(value));
    else if (name == "tag") SetTag(UINT_PTR(ParseInt(value)));
    else if (name == "enabled") SetEnabled(ParseBool(value));
    else if (name == "mouse") SetMouseEnabled(ParseBool(value));
    else if (name == "keyboard") SetKeyboardEnabled(ParseBool(value));
    else if (name == "visible") SetVisible(ParseBool(value));
    else if (name == "float") SetFloat(ParseBool(value));
    else if (name == "menu") SetContextMenuUsed(ParseBool(value));
}

// Attributes apply left to right, so a later one of the same name wins; returning this allows
// chaining.
CControlUI* CControlUI::ApplyAttributeList(std::string_view list)
{
    for (const auto& [name, value] : ParseAttributeList(list))
        SetAttribute(name, value);
    return this;
}

// m_rcPaint keeps the overlap with the paint area, and DrawImage hands it on to the render engine.
// A control outside rcPaint paints nothing but still returns true, so siblings go on painting. The
// border comes last so it lies over background, images and text.
bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI*)
{
    if (!IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return true;
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    PaintBackground(hDC, m_dwBackColor);
}

// Rounding is chosen on the raw radius and drawn with the scaled one.
void CControlUI::PaintBackground(HDC hDC, DWORD argb)
{
    if (argb == 0)
        return;
    if (m_nBorderRound > 0)
        hDC->FillRoundRect(m_rcItem, GetBorderRound(), GetAdjustColor(argb));
    else
        hDC->FillRect(m_rcItem, GetAdjustColor(argb));
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.empty())
        DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    // A field shows where typing goes whenever it has the focus; other controls show a focus
    // ring, at least two units wide, while the keyboard moves the focus.
    bool ring = m_bFocused && m_dwFocusBorderColor != 0 &&
                (GetInterface("Edit") || (m_pManager && m_pManager->IsFocusVisible()));
    if (ring) {
        // The ring replaces the ordinary border. Its width is the border size or Scale(2),
        // whichever is larger, so a control with no border still gets a visible ring.
        hDC->DrawRect(m_rcItem, std::max(GetBorderSize(), Scale(2)), GetAdjustColor(m_dwFocusBorderColor),
                      GetBorderRound());
        return;
    }
    // The ordinary border needs both a colour and a positive raw size.
    if (m_dwBorderColor == 0 || m_nBorderSize <= 0)
        return;
    hDC->DrawRect(m_rcItem, GetBorderSize(), GetAdjustColor(m_dwBorderColor), GetBorderRound());
}

bool CControlUI::DrawImage(HDC hDC, const CDuiString& image, const CDuiString& modify)
{
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image, modify);
}

// Without a manager the value comes back as given, the 96 DPI figure.
int CControlUI::Scale(int value) const
{
    return m_pManager ? m_pManager->GetDPIObj()->Scale(value) : value;
}

RECT CControlUI::Scale(RECT rc) const
{
    return m_pManager ? m_pManager->GetDPIObj()->Scale(rc) : rc;
}
