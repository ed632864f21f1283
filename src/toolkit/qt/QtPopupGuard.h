#pragma once

#include <QObject>

// Watches the presses that reach the program's native windows while one of the toolkit's
// popups (a drop-down, a menu, the background picker) is open: a press outside the popup
// closes it and goes no further, neither to the popup's controls nor to the window under it.
// Qt alone would hand a press on another window to the popup at a position mapped through
// global coordinates, which a Wayland client does not know.
class CQtPopupGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
