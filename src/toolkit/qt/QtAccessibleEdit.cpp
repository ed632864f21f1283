/*
 * Adds Qt's text interface to a control interface for an edit. The text is read through
 * CAccessible::TextValue on every query, and the caret and selection are read from CEditUI.
 * Offsets coming from clients are clamped to the text length before they are applied. m_shownText
 * holds the text last announced; it is seeded at construction, and CQtAccessible swaps it on each
 * text change so it can send the old and new text together.
 */
#include "toolkit/qt/QtAccessibleEdit.h"

#include "toolkit/Accessible.h"
#include "toolkit/EditUI.h"

#include <algorithm>

CQtAccessibleEdit::CQtAccessibleEdit(CEditUI& edit) : CQtAccessibleControl(edit), m_shownText(Text()) {}

CEditUI* CQtAccessibleEdit::Edit() const
{
    // Control() is null after Detach, so Edit() is too, and each method below tests it.
    return static_cast<CEditUI*>(Control());
}

QString CQtAccessibleEdit::Text() const
{
    return Edit() ? QString::fromStdString(CAccessible::TextValue(*Edit())) : QString();
}

QString CQtAccessibleEdit::SwapShownText()
{
    QString old = m_shownText;
    m_shownText = Text();
    return old;
}

void* CQtAccessibleEdit::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return CQtAccessibleControl::interface_cast(type);
}

void CQtAccessibleEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    // Only selection 0 exists; any other index, or a dead field, reports the empty range 0–0.
    if (selectionIndex != 0 || !Edit())
        return;
    auto [first, last] = Edit()->GetSel();
    *startOffset = first;
    *endOffset = last;
}

int CQtAccessibleEdit::selectionCount() const
{
    if (!Edit())
        return 0;
    auto [first, last] = Edit()->GetSel();
    // A collapsed range is only the caret, so it counts as no selection.
    return first == last ? 0 : 1;
}

void CQtAccessibleEdit::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void CQtAccessibleEdit::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret.
    if (selectionIndex == 0 && Edit())
        Edit()->SetSel(Edit()->GetCaretPos(), Edit()->GetCaretPos());
}

void CQtAccessibleEdit::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // Both ends are clamped to [0, length]; with 5 characters, (−2, 9) selects 0–5.
    if (selectionIndex == 0 && Edit())
        Edit()->SetSel(std::clamp(startOffset, 0, characterCount()), std::clamp(endOffset, 0, characterCount()));
}

int CQtAccessibleEdit::cursorPosition() const
{
    return Edit() ? Edit()->GetCaretPos() : 0;
}

void CQtAccessibleEdit::setCursorPosition(int position)
{
    setSelection(0, position, position);
}

QString CQtAccessibleEdit::text(int startOffset, int endOffset) const
{
    const QString all = Text();
    const int first = std::clamp(startOffset, 0, int(all.size()));
    // A negative end means the end of the text; otherwise the end is clamped between first and the
    // length, so a reversed range gives empty text. "hello" with (1, −1) gives "ello".
    const int last = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, first, int(all.size()));
    return all.mid(first, last - first);
}

int CQtAccessibleEdit::characterCount() const
{
    return int(Text().size());
}

QRect CQtAccessibleEdit::characterRect(int) const
{
    // Character geometry is not tracked, so this returns an empty rect and offsetAtPoint returns
    // -1.
    return {};
}

int CQtAccessibleEdit::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void CQtAccessibleEdit::scrollToSubstring(int, int) {}

QString CQtAccessibleEdit::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}
