#pragma once

#include <QAccessibleWidget>

class CPaintManagerUI;

// The widget of a toolkit window as Qt's accessibility sees it: a window whose one child is
// the root of the window's control tree, and whose focus is the toolkit's focused control.
class CQtAccessibleWindow : public QAccessibleWidget {
public:
    explicit CQtAccessibleWindow(QWidget* widget);

    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    CPaintManagerUI* Manager() const;
};
