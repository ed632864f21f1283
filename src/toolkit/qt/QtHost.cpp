#include "toolkit/qt/QtHost.h"

#include "toolkit/MessageQueue.h"
#include "toolkit/WindowWnd.h"
#include "toolkit/qt/QtAccessible.h"
#include "toolkit/qt/QtFontMetrics.h"
#include "toolkit/qt/QtImage.h"
#include "toolkit/qt/QtIndicatorWindow.h"
#include "toolkit/qt/QtPainter.h"
#include "toolkit/qt/QtPopupGuard.h"
#include "toolkit/qt/QtTrayIcon.h"
#include "toolkit/qt/QtWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>

namespace {

const QEvent::Type kWakeEvent = QEvent::Type(QEvent::User + 742);
constexpr uint64_t kTimerSliceMs = 10;

// Receives the wake-up events workers post and serves the toolkit's queue on the UI thread.
class CDispatcher : public QObject {
public:
    explicit CDispatcher(std::function<void()> serve) : m_serve(std::move(serve)) {}
    // Any thread. Qt's queue lock orders the event's writing before its reading, but it is a
    // futex that race detectors cannot see; the counter's release and acquire show it to them.
    void PostWake()
    {
        auto* wake = new QEvent(kWakeEvent);
        m_posted.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(this, wake);
    }
    bool event(QEvent* e) override
    {
        m_posted.load(std::memory_order_acquire);
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        m_serve();
        return true;
    }

private:
    std::function<void()> m_serve;
    std::atomic<unsigned> m_posted{0};
};

// The widgets Qt draws for us (file dialogs, tool tips) in the program's dark theme.
void ApplyDarkTheme(QApplication& app)
{
    if (QStyle* fusion = QStyleFactory::create("Fusion"))
        app.setStyle(fusion);
    QPalette palette;
    const QColor window(0x1E, 0x21, 0x28), base(0x15, 0x17, 0x1C), card(0x26, 0x2A, 0x33);
    const QColor text(0xE6, 0xE8, 0xEE), muted(0x5E, 0x66, 0x77), accent(0x2E, 0xC5, 0xFF);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, base);
    palette.setColor(QPalette::Link, accent);
    palette.setColor(QPalette::Mid, QColor(0x32, 0x37, 0x44));
    palette.setColor(QPalette::Dark, base);
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    app.setPalette(palette);
    // Tool tips keep the palette the desktop theme gave them at start unless told.
    QToolTip::setPalette(palette);
}

// Where a file dialog opens: the user's documents folder (the home folder without one), with the
// proposed name, or in a save dialog the program's name and the filter's first extension.
QString FileDialogStart(const FileDialogRequest& request, const QString& patterns)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = QFileInfo(QString::fromStdString(request.proposedName)).fileName();
    if (name.isEmpty() && request.save) {
        const QString extension = patterns.section(' ', 0, 0).section('.', 1);
        name = "QV742-CORE" + (extension.isEmpty() || extension.contains('*') ? QString() : "." + extension);
    }
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

} // namespace

CQtHost::CQtHost(int& argc, char** argv)
{
    if (!QApplication::instance())
        m_ownApp = std::make_unique<QApplication>(argc, argv);
    if (auto* app = qobject_cast<QApplication*>(QApplication::instance()))
        ApplyDarkTheme(*app);
    m_clock.start();
    m_dispatcher = std::make_unique<CDispatcher>([this] {
        m_wakePosted = false;
        Serve();
    });
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Serve(); });
    CMessageQueue::Instance().Reset();
    m_accessible = std::make_unique<CQtAccessible>();
    m_popupGuard = std::make_unique<CQtPopupGuard>();
    QCoreApplication::instance()->installEventFilter(m_popupGuard.get());
    SetUIHost(this);
}

CQtHost::~CQtHost()
{
    SetUIHost(nullptr);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(m_popupGuard.get());
    m_popupGuard.reset();
    m_accessible.reset();
    m_timer.reset();
    m_dispatcher.reset();
}

uint64_t CQtHost::NowMs()
{
    return uint64_t(m_clock.elapsed());
}

void CQtHost::WakeUp()
{
    if (!m_wakePosted.exchange(true))
        static_cast<CDispatcher*>(m_dispatcher.get())->PostWake();
}

void CQtHost::Serve()
{
    CMessageQueue& queue = CMessageQueue::Instance();
    queue.ProcessPending();
    // Timers due now fire in order; a busy handler must not starve the rest of the loop. Once
    // they have held the thread for a slice (a product's full read on connect takes a few hundred
    // milliseconds), Qt paints and takes input before the next due timer fires.
    const uint64_t start = NowMs();
    for (int fired = 0; fired < 64 && queue.FireNextDueTimer(NowMs()); ++fired) {
        queue.ProcessPending();
        if (NowMs() - start >= kTimerSliceMs)
            break;
    }
    if (std::optional<uint64_t> due = queue.NextTimerDue()) {
        uint64_t now = NowMs();
        m_timer->start(int(*due > now ? std::min<uint64_t>(*due - now, 1u << 30) : 0));
    } else {
        m_timer->stop();
    }
}

void CQtHost::RunLoop(const std::function<bool()>& keepRunning)
{
    Serve();
    QEventLoop loop;
    while (keepRunning())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<INativeWindow> CQtHost::CreateNativeWindow(CWindowWnd& window, HWND parent, DWORD style, DWORD exStyle,
                                                           const RECT& rc)
{
    CWindowWnd* owner = CMessageQueue::Instance().Lookup(parent);
    return std::make_unique<CQtWindow>(window, owner, style, exStyle, rc);
}

bool CQtHost::DecodeImage(const std::string& bytes, bool svg, TImageInfo& image)
{
    return CQtImage::Decode(bytes, svg, image);
}

SIZE CQtHost::MeasureText(const std::string& text, const TFontInfo& font, int pixelSize)
{
    return CQtFontMetrics::MeasureText(text, font, pixelSize);
}

RECT CQtHost::MonitorRect(const RECT& rc)
{
    QPoint center((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    QScreen* screen = QGuiApplication::screenAt(center);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return RECT{0, 0, 1280, 800};
    QRect g = screen->geometry();
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

POINT CQtHost::ScreenPointFromDevicePixels(POINT devicePoint)
{
    // Qt scales each screen about its top-left corner, which keeps its device position.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect device(logical.topLeft(), logical.size() * ratio);
        if (device.contains(devicePoint.x, devicePoint.y))
            return POINT{logical.left() + int((devicePoint.x - logical.left()) / ratio),
                         logical.top() + int((devicePoint.y - logical.top()) / ratio)};
    }
    return devicePoint;
}

POINT CQtHost::CursorPos()
{
    QPoint pt = QCursor::pos();
    return POINT{pt.x(), pt.y()};
}

bool CQtHost::AddFontFile(const std::string& path)
{
    return QFontDatabase::addApplicationFont(QString::fromStdString(path)) != -1;
}

std::string CQtHost::IconThemeName()
{
    // Qt asks the desktop's platform theme (Plasma's, GNOME's settings) for the name.
    return QIcon::themeName().toStdString();
}

void CQtHost::SubstituteFontFace(const std::string& face, const std::vector<std::string>& families)
{
    CQtFontMetrics::SubstituteFontFace(face, families);
}

std::unique_ptr<ITrayIconImpl> CQtHost::CreateTrayIcon(std::function<void(UINT)> onMouse)
{
    return std::make_unique<CQtTrayIcon>(std::move(onMouse));
}

std::unique_ptr<IIndicatorWindowImpl> CQtHost::CreateIndicatorWindow()
{
    // A Wayland client cannot place a window of its own on the screen.
    if (QGuiApplication::platformName().startsWith("wayland"))
        return nullptr;
    return std::make_unique<CQtIndicatorWindow>();
}

QImage CQtHost::RenderToImage(CWindowWnd& window)
{
    RECT client = window.GetClientRect();
    QImage image(std::max(1, client.right), std::max(1, client.bottom), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CQtPainter adapter(painter, QRegion(image.rect()));
    window.Paint(&adapter, client);
    painter.end();
    return image;
}

bool CQtHost::RunFileDialog(const FileDialogRequest& request, std::string& path)
{
    // "*.json;" is a Windows-style pattern list: Qt wants "Description (*.json)".
    QString patterns = QString::fromStdString(request.filterPattern).split(';', Qt::SkipEmptyParts).join(' ');
    QString filter = QString::fromStdString(request.filterDescription);
    if (filter.contains('('))
        filter = filter.left(filter.indexOf('(')).trimmed();
    filter = (filter.isEmpty() ? patterns : filter) + " (" + patterns + ")";
    QWidget* parent = nullptr;
    if (CWindowWnd* owner = CMessageQueue::Instance().Lookup(request.owner))
        if (owner->GetNativeWindow())
            parent = static_cast<CQtWindow*>(owner->GetNativeWindow())->Widget();
    // Qt's own dialog follows the program's dark palette; the desktop's would not.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    const QString start = FileDialogStart(request, patterns);
    QString chosen = request.save ? QFileDialog::getSaveFileName(parent, QString(), start, filter, nullptr, options)
                                  : QFileDialog::getOpenFileName(parent, QString(), start, filter, nullptr, options);
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}
