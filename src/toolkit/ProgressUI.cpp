/*
 * Keeps an integer value between a minimum and a maximum and paints the part of the control that
 * value fills, growing rightward when horizontal and upward otherwise. Each setter clamps the
 * value against the bounds in place at that moment and then repaints. SetValue also reports a
 * change to accessibility.
 */
#include "toolkit/ProgressUI.h"

#include "toolkit/Accessible.h"
#include "toolkit/UIParse.h"

#include <algorithm>

CProgressUI::CProgressUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

const char* CProgressUI::GetClass() const
{
    return "ProgressUI";
}

void* CProgressUI::GetInterface(std::string_view name)
{
    return name == "Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal)
{
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetMinValue(int min)
{
    m_nMin = min;
    m_nValue = std::max(m_nValue, min);
    Invalidate();
}

void CProgressUI::SetMaxValue(int max)
{
    m_nMax = max;
    // The cap never falls below the minimum: with min 10 and max 5, the value is held at 10.
    m_nValue = std::min(m_nValue, std::max(max, m_nMin));
    Invalidate();
}

void CProgressUI::SetValue(int value)
{
    value = std::clamp(value, m_nMin, std::max(m_nMin, m_nMax));
    // An unchanged value neither repaints nor notifies accessibility.
    if (value == m_nValue)
        return;
    m_nValue = value;
    Invalidate();
    CAccessible::Notify(*this, EAccessibleChange::Value);
}

void CProgressUI::SetForeColor(DWORD argb)
{
    m_dwForeColor = argb;
    Invalidate();
}

RECT CProgressUI::FilledRect() const
{
    RECT rc = m_rcItem;
    int range = m_nMax - m_nMin;
    if (range <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.bottom};
    // The 64-bit product keeps large ranges from overflowing. For example, a bar 200 px wide with
    // range 0-100 and value 25 gets a filled width of 200*25/100 = 50.
    if (m_bHorizontal)
        rc.right = rc.left + int(int64_t(m_nValue - m_nMin) * (rc.right - rc.left) / range);
    else
        rc.top = rc.bottom - int(int64_t(m_nValue - m_nMin) * (rc.bottom - rc.top) / range);
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    RECT filled = FilledRect();
    if (IsRectEmpty(&filled))
        return;
    if (m_dwForeColor) {
        if (m_nBorderRound > 0)
            hDC->FillRoundRect(filled, GetBorderRound(), GetAdjustColor(m_dwForeColor));
        else
            hDC->FillRect(filled, GetAdjustColor(m_dwForeColor));
    }
    // Clipping to the filled part shows only as much of the fore image as the value covers.
    if (!m_sForeImage.empty()) {
        hDC->PushClip(filled);
        DrawImage(hDC, m_sForeImage);
        hDC->PopClip();
    }
}

void CProgressUI::SetAttribute(std::string_view name, std::string_view value)
{
    if (name == "hor") SetHorizontal(ParseBool(value));
    else if (name == "min") SetMinValue(ParseInt(value));
    else if (name == "max") SetMaxValue(ParseInt(value));
    else if (name == "value") SetValue(ParseInt(value));
    else if (name == "forecolor") SetForeColor(ParseColor(value));
    else CLabelUI::SetAttribute(name, value);
}
