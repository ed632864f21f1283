#pragma once

#include "toolkit/qt/QtAccessibleControl.h"

class CEditUI;

// A text field as Qt's accessibility sees it: a control whose text, caret and selection are
// readable through the text interface (what screen readers read a field with). The caret and
// the selection may be moved; the text changes only by typing, so the program applies it.
class CQtAccessibleEdit : public CQtAccessibleControl, public QAccessibleTextInterface {
public:
    explicit CQtAccessibleEdit(CEditUI& edit);

    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    using CQtAccessibleControl::text;

    // The text as assistive technology last heard of it; the current text from now on.
    QString SwapShownText();

private:
    // The field while it lives; null once it is gone.
    CEditUI* Edit() const;
    QString Text() const;

    QString m_shownText;
};
