#pragma once

#include "toolkit/UIHost.h"

#include <QTimer>
#include <QWidget>

// The indicator as a window of our own: frameless, above the others, never activated and
// transparent to input, near the bottom of the screen that has the pointer.
class CQtIndicatorWindow : public IIndicatorWindowImpl {
public:
    // The window's title, by which tools and benchmarks find it.
    static constexpr const char* kTitle = "QV742-CORE indicator";

    CQtIndicatorWindow();
    ~CQtIndicatorWindow() override;
    void Show(const IndicatorContent& content, unsigned durationMs) override;

private:
    class Surface;

    void PlaceOnPointerScreen();

    std::unique_ptr<Surface> m_surface;
    QTimer m_hideTimer;
};
