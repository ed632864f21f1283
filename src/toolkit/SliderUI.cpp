/*
 * Turns a progress bar into a draggable slider. Presses, drags, the wheel and keys become values
 * through ValueAt and KeyedValue. Painting replaces the full bar with a thin track, a filled
 * stretch up to the thumb's center, and the thumb itself. GetThumbRect maps the value to pixels
 * and ValueAt maps pixels back, so the two must stay inverse.
 */
#include "toolkit/SliderUI.h"

#include "toolkit/PaintManagerUI.h"
#include "toolkit/RenderEngine.h"
#include "toolkit/UIParse.h"

#include <algorithm>

namespace {

// A disabled slider keeps its value visible in muted greys.
constexpr DWORD kDisabledFill = 0xFF4A5060;
constexpr DWORD kDisabledThumb = 0xFF6B7282;

} // namespace

CSliderUI::CSliderUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
}

const char* CSliderUI::GetClass() const
{
    return "SliderUI";
}

void* CSliderUI::GetInterface(std::string_view name)
{
    return name == "Slider" ? this : CProgressUI::GetInterface(name);
}

void CSliderUI::SetChangeStep(int step)
{
    // A zero or negative step becomes 1, so a step never falls below one.
    m_nStep = std::max(1, step);
}

SIZE CSliderUI::GetThumbSize() const
{
    return SIZE{Scale(m_szThumb.cx), Scale(m_szThumb.cy)};
}

void CSliderUI::SetThumbSize(SIZE size)
{
    m_szThumb = size;
    Invalidate();
}

void CSliderUI::SetThumbImage(const CDuiString& image)
{
    m_sThumbImage = image;
    Invalidate();
}

void CSliderUI::SetThumbColor(DWORD argb)
{
    m_dwThumbColor = argb;
    Invalidate();
}

RECT CSliderUI::GetThumbRect() const
{
    SIZE thumb = GetThumbSize();
    // A range of at least 1 avoids dividing by zero. The thumb's near edge travels over the
    // control's length minus the thumb: 114 px wide with a 14 px thumb gives 100 px, so value 25
    // of 0-50 puts the thumb 50 px in.
    int range = std::max(1, m_nMax - m_nMin);
    if (m_bHorizontal) {
        int travel = std::max(0, GetWidth() - thumb.cx);
        int left = m_rcItem.left + int(int64_t(m_nValue - m_nMin) * travel / range);
        int top = (m_rcItem.top + m_rcItem.bottom - thumb.cy) / 2;
        return RECT{left, top, left + thumb.cx, top + thumb.cy};
    }
    int travel = std::max(0, GetHeight() - thumb.cy);
    // Vertically the minimum sits at the bottom, and higher values move the thumb up.
    int top = m_rcItem.bottom - thumb.cy - int(int64_t(m_nValue - m_nMin) * travel / range);
    int left = (m_rcItem.left + m_rcItem.right - thumb.cx) / 2;
    return RECT{left, top, left + thumb.cx, top + thumb.cy};
}

int CSliderUI::ValueAt(POINT pt) const
{
    SIZE thumb = GetThumbSize();
    int range = m_nMax - m_nMin;
    int travel = m_bHorizontal ? GetWidth() - thumb.cx : GetHeight() - thumb.cy;
    if (travel <= 0 || range <= 0)
        return m_nMin;
    // The offset is measured from the thumb's center, so the pointer lands mid-thumb. Adding half
    // the travel rounds to the nearest value: offset 51 over travel 100 with range 50 gives
    // (2550+50)/100 = 26.
    int offset = m_bHorizontal ? pt.x - m_rcItem.left - thumb.cx / 2 : m_rcItem.bottom - thumb.cy / 2 - pt.y;
    offset = std::clamp(offset, 0, travel);
    return m_nMin + int((int64_t(offset) * range + travel / 2) / travel);
}

int CSliderUI::KeyedValue(UINT key) const
{
    switch (key) {
    case VK_LEFT:
    case VK_DOWN: return std::max(m_nMin, m_nValue - m_nStep);
    case VK_RIGHT:
    case VK_UP: return std::min(m_nMax, m_nValue + m_nStep);
    case VK_HOME: return m_nMin;
    case VK_END: return m_nMax;
    default: return m_nValue;
    }
}

void CSliderUI::DoEvent(TEventUI& event)
{
    // When TrackHot consumes the event, nothing else here runs.
    if (TrackHot(event))
        return;
    // With the mouse disabled, mouse events go straight to the base class and cannot move the
    // value.
    if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
        CProgressUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled())
            return;
        m_uButtonState |= UISTATE_CAPTURED | UISTATE_PUSHED;
        // A press jumps the value to the pointer. The notification follows only an actual change,
        // but the pushed look is repainted either way.
        if (int value = ValueAt(event.ptMouse); value != m_nValue) {
            SetValue(value);
            if (m_pManager)
                m_pManager->SendNotify(this, "movevaluechanged");
        }
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            if (int value = ValueAt(event.ptMouse); value != m_nValue) {
                SetValue(value);
                if (m_pManager)
                    m_pManager->SendNotify(this, "movevaluechanged");
            }
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
            // Release sends "valuechanged" whenever a drag was in progress, even if the final
            // position equals the last one.
            SetValue(ValueAt(event.ptMouse));
            Invalidate();
            if (m_pManager)
                m_pManager->SendNotify(this, "valuechanged");
        }
        return;
    case UIEVENT_SCROLLWHEEL:
        if (!IsEnabled())
            return;
        // SB_LINEUP raises the value by one step, and SetValue clamps at the bounds. The
        // notification is sent even when the value already sits at a limit.
        SetValue(m_nValue + (event.wParam == SB_LINEUP ? m_nStep : -m_nStep));
        if (m_pManager)
            m_pManager->SendNotify(this, "valuechanged");
        return;
    case UIEVENT_KEYDOWN:
        // Keys that would not change the value, and any key while the slider is disabled, go on to
        // the base class.
        if (int value = KeyedValue(event.chKey); IsEnabled() && value != m_nValue) {
            SetValue(value);
            if (m_pManager)
                m_pManager->SendNotify(this, "valuechanged");
            return;
        }
        CProgressUI::DoEvent(event);
        return;
    default:
        CProgressUI::DoEvent(event);
    }
}

void CSliderUI::PaintBkColor(HDC hDC)
{
    if (m_dwBackColor == 0)
        return;
    // A slider's background is a track through the middle, not the whole control.
    int thickness = Scale(4);
    RECT track = m_rcItem;
    if (m_bHorizontal) {
        track.top = (m_rcItem.top + m_rcItem.bottom - thickness) / 2;
        track.bottom = track.top + thickness;
    } else {
        track.left = (m_rcItem.left + m_rcItem.right - thickness) / 2;
        track.right = track.left + thickness;
    }
    hDC->FillRoundRect(track, thickness / 2, GetAdjustColor(m_dwBackColor));
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    RECT thumb = GetThumbRect();
    if (m_dwForeColor) {
        int thickness = Scale(4);
        RECT filled = m_rcItem;
        // The filled stretch runs from the start of the track to the thumb's center: from the left
        // end horizontally, from the bottom end vertically.
        if (m_bHorizontal) {
            filled.top = (m_rcItem.top + m_rcItem.bottom - thickness) / 2;
            filled.bottom = filled.top + thickness;
            filled.right = (thumb.left + thumb.right) / 2;
        } else {
            filled.left = (m_rcItem.left + m_rcItem.right - thickness) / 2;
            filled.right = filled.left + thickness;
            filled.top = (thumb.top + thumb.bottom) / 2;
        }
        hDC->FillRoundRect(filled, thickness / 2, GetAdjustColor(IsEnabled() ? m_dwForeColor : kDisabledFill));
    }
    if (!m_sForeImage.empty())
        CProgressUI::PaintStatusImage(hDC);
    // The pushed image is used while dragging and the hot image while hovered, each only when set;
    // otherwise the normal thumb image is used.
    const CDuiString* image = &m_sThumbImage;
    if ((m_uButtonState & UISTATE_CAPTURED) && !m_sThumbPushedImage.empty())
        image = &m_sThumbPushedImage;
    else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty())
        image = &m_sThumbHotImage;
    if (!image->empty() && m_pManager) {
        const CDPI* dpi = m_pManager->GetDPIObj();
        CDuiString modify;
        // dest is the thumb's offset from the control's corner, turned from window pixels back
        // into DPI-96 units by ScaleBack.
        modify.Format("dest='%d,%d,%d,%d'", dpi->ScaleBack(thumb.left - m_rcItem.left),
                      dpi->ScaleBack(thumb.top - m_rcItem.top), dpi->ScaleBack(thumb.right - m_rcItem.left),
                      dpi->ScaleBack(thumb.bottom - m_rcItem.top));
        DrawImage(hDC, *image, modify);
        return;
    }
    DWORD color = m_dwThumbColor;
    // Hover or drag forces full opacity, so a translucent thumb color such as 0x80E0E0E0 is drawn
    // as 0xFFE0E0E0.
    if (m_uButtonState & (UISTATE_HOT | UISTATE_CAPTURED))
        color |= 0xFF000000;
    hDC->FillEllipse(thumb, GetAdjustColor(IsEnabled() ? color : kDisabledThumb));
}

void CSliderUI::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "step") SetChangeStep(ParseInt(value, 1));
    else if (name == "thumbsize") SetThumbSize(ParseSize(value));
    else if (name == "thumbimage") SetThumbImage(CDuiString(value));
    else if (name == "thumbhotimage") m_sThumbHotImage = value;
    else if (name == "thumbpushedimage") m_sThumbPushedImage = value;
    else if (name == "thumbcolor") SetThumbColor(ParseColor(value));
    else CProgressUI::SetAttribute(name, value);
}
