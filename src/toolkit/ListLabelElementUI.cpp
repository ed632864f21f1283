/*
 * Draws a list row as an optional icon followed by its text. PaintText paints the icon first and
 * uses the width it returns as the text indent for PaintRowText. The text style is the owner's, or
 * single-line and vertically centred without an owner.
 */
#include "toolkit/ListLabelElementUI.h"

#include <algorithm>

namespace {

constexpr int kIconSize = 20;
constexpr int kIconLeft = 6;
constexpr int kIconGap = 2; // the text's own padding follows

} // namespace

const char* CListLabelElementUI::GetClass() const
{
    return "ListLabelElementUI";
}

void* CListLabelElementUI::GetInterface(std::string_view name)
{
    return name == "ListLabelElement" ? this : CListElementUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE available)
{
    SIZE size = CListElementUI::EstimateSize(available);
    // A zero height means the row sets none of its own, so the owner's nItemHeight is used,
    // DPI-scaled.
    if (size.cy == 0 && m_pOwner)
        size.cy = Scale(m_pOwner->GetListInfo()->nItemHeight);
    return size;
}

void CListLabelElementUI::SetIcon(const std::string& path)
{
    if (path == m_icon)
        return;
    m_icon = path;
    Invalidate();
}

int CListLabelElementUI::PaintIcon(HDC hDC)
{
    const TImageInfo* image = m_icon.empty() ? nullptr : CPaintManagerUI::GetImageShared(m_icon);
    if (!image)
        return 0;
    const int rowHeight = m_rcItem.bottom - m_rcItem.top;
    // The icon shrinks to leave two scaled pixels above and below. For example, a 16 px row gives
    // min(20, 12) = 12 at 96 DPI.
    const int size = std::min(Scale(kIconSize), rowHeight - Scale(4));
    if (size <= 0)
        return 0;
    const int left = m_rcItem.left + Scale(kIconLeft);
    // Centred vertically: with a 30 px row and a 20 px icon, top sits 5 px below the row's top.
    const int top = m_rcItem.top + (rowHeight - size) / 2;
    CRenderEngine::DrawImage(hDC, *image, RECT{left, top, left + size, top + size}, m_rcPaint, RECT{}, RECT{}, true);
    // The indent at full size is 6 + 20 + 2 = 28 pixels at 96 DPI, already scaled, as PaintRowText
    // expects.
    return Scale(kIconLeft) + size + Scale(kIconGap);
}

void CListLabelElementUI::PaintText(HDC hDC)
{
    const int indent = PaintIcon(hDC);
    TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
    PaintRowText(hDC, RECT{8, 0, 8, 0}, info ? info->uTextStyle : (DT_VCENTER | DT_SINGLELINE), indent);
}
