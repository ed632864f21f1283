/*
 * Shows a small label near the bottom of the screen under the pointer, with a title, an optional
 * detail line and an optional colour dot, then hides it after a given time. Show sizes the surface
 * to its content before placing it, because placement uses the surface's size, then shows and
 * raises it and starts a single-shot timer whose timeout hides it. The surface takes neither focus
 * nor mouse input, so showing it leaves the user's active window undisturbed.
 */
#include "toolkit/qt/QtIndicatorWindow.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kPadding = 18;
constexpr int kSwatch = 22;
constexpr int kGap = 14;
constexpr int kBottomMargin = 96; // above the panel of most desktops
constexpr int kTitlePixels = 26;
constexpr int kDetailPixels = 15;

// Starting from the application's font keeps the desktop's font family; only the size and weight
// are set here.
QFont FontOfSize(int pixels, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

class CQtIndicatorWindow::Surface : public QWidget {
public:
    Surface()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(kTitle);
    }

    void SetContent(const IndicatorContent& content)
    {
        m_content = content;
        const QFontMetrics title(FontOfSize(kTitlePixels, true));
        const QFontMetrics detail(FontOfSize(kDetailPixels, false));
        // Worked example: a title 120 pixels wide and detail 90 wide, with a colour dot, give a
        // width of 36 + 36 + 120 = 192.
        const int textWidth = std::max(title.horizontalAdvance(QString::fromStdString(content.title)),
                                       detail.horizontalAdvance(QString::fromStdString(content.detail)));
        const int swatch = content.hasColour ? kSwatch + kGap : 0;
        // Without a detail line the height covers the title alone.
        const int textHeight = title.height() + (content.detail.empty() ? 0 : detail.height());
        setFixedSize(kPadding * 2 + swatch + textWidth, kPadding * 2 + textHeight);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0x15, 0x17, 0x1C));
        painter.setPen(QColor(0x32, 0x37, 0x44));
        // Shrinking the rectangle by one pixel keeps the border's right and bottom edges inside
        // the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        int x = kPadding;
        if (m_content.hasColour) {
            // The colour is read as 0x00RRGGBB.
            const QColor colour((m_content.colour >> 16) & 0xFF, (m_content.colour >> 8) & 0xFF, m_content.colour & 0xFF);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(QRect(x, (height() - kSwatch) / 2, kSwatch, kSwatch));
            x += kSwatch + kGap;
        }
        const QFont titleFont = FontOfSize(kTitlePixels, true);
        const QFontMetrics title(titleFont);
        painter.setFont(titleFont);
        painter.setPen(QColor(0xE6, 0xE8, 0xEE));
        // The baseline sits at padding plus ascent, so the top of the title lies on the padding
        // line.
        painter.drawText(x, kPadding + title.ascent(), QString::fromStdString(m_content.title));
        if (m_content.detail.empty())
            return;
        const QFont detailFont = FontOfSize(kDetailPixels, false);
        painter.setFont(detailFont);
        painter.setPen(QColor(0x9A, 0xA0, 0xAE));
        // The detail's baseline comes one title height lower, matching the height SetContent
        // reserved.
        painter.drawText(x, kPadding + title.height() + QFontMetrics(detailFont).ascent(),
                         QString::fromStdString(m_content.detail));
    }

private:
    IndicatorContent m_content;
};

CQtIndicatorWindow::CQtIndicatorWindow() : m_surface(std::make_unique<Surface>())
{
    m_hideTimer.setSingleShot(true);
    QObject::connect(&m_hideTimer, &QTimer::timeout, [this] { m_surface->hide(); });
}

CQtIndicatorWindow::~CQtIndicatorWindow() = default;

void CQtIndicatorWindow::Show(const IndicatorContent& content, unsigned durationMs)
{
    m_surface->SetContent(content);
    PlaceOnPointerScreen();
    m_surface->show();
    m_surface->raise();
    // QTimer::start restarts a running timer, so a Show while the label is visible replaces its
    // content and starts the countdown afresh.
    m_hideTimer.start(static_cast<int>(durationMs));
}

void CQtIndicatorWindow::PlaceOnPointerScreen()
{
    // screenAt returns null when the pointer is over no screen; the primary screen is used then,
    // and with no screen at all the surface keeps its position.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Worked example: on a 1920 by 1080 screen at 0,0 a surface of 192 by 70 goes to x 864 and y
    // 1080 - 96 - 70 = 914.
    m_surface->move(area.x() + (area.width() - m_surface->width()) / 2,
                    area.y() + area.height() - kBottomMargin - m_surface->height());
}
