#include "toolkit/qt/QtTrayIcon.h"

#include "toolkit/qt/QtIcon.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

CQtTrayIcon::CQtTrayIcon(std::function<void(UINT)> onMouse) : m_icon(std::make_unique<QSystemTrayIcon>())
{
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this, onMouse](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger: onMouse(WM_LBUTTONUP); break;
        case QSystemTrayIcon::Context:
            // The desktop (or Qt at the pointer) opens the icon's own menu.
            if (!m_menu)
                onMouse(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick: onMouse(WM_LBUTTONDBLCLK); break;
        default: break;
        }
    });
}

CQtTrayIcon::~CQtTrayIcon() = default;

void CQtTrayIcon::SetIconFile(const std::string& path)
{
    QIcon icon = IconFromFile(path);
    if (icon.isNull())
        return;
    m_plain = icon;
    ShowIcon();
}

void CQtTrayIcon::SetBadge(bool badge)
{
    m_badge = badge;
    ShowIcon();
}

void CQtTrayIcon::ShowIcon()
{
    if (!m_badge || m_plain.isNull()) {
        m_icon->setIcon(m_plain);
        return;
    }
    // A red dot in the lower right corner, drawn over each size the icon has.
    QIcon marked;
    QList<QSize> sizes = m_plain.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(64, 64)};
    for (const QSize& size : sizes) {
        QPixmap picture = m_plain.pixmap(size);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const int dot = std::max(6, size.width() * 9 / 20);
        const QRect place(size.width() - dot, size.height() - dot, dot, dot);
        painter.setPen(QPen(QColor(0x15, 0x17, 0x1C), std::max(1, dot / 6)));
        painter.setBrush(QColor(0xFF, 0x4D, 0x4F));
        painter.drawEllipse(place.adjusted(1, 1, -1, -1));
        marked.addPixmap(picture);
    }
    m_icon->setIcon(marked);
}

void CQtTrayIcon::SetToolTip(const std::string& text)
{
    m_icon->setToolTip(QString::fromStdString(text));
}

void CQtTrayIcon::SetVisible(bool visible)
{
    // Qt shows it through the desktop's StatusNotifier host, or the X11 tray where there is none,
    // and brings it up when a tray appears later. Qt 6's X11 tray code connects by name to a
    // signal its platform no longer has and warns on every start; nothing here needs it.
    QLoggingCategory::setFilterRules("qt.core.qobject.connect.warning=false");
    m_icon->setVisible(visible);
    QLoggingCategory::setFilterRules(QString());
}

bool CQtTrayIcon::IsAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CQtTrayIcon::SetMenu(const std::vector<TrayMenuItem>& items, std::function<void(const std::string&)> onChoose)
{
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        QAction* action = menu->addAction(QString::fromStdString(item.text));
        QObject::connect(action, &QAction::triggered, [onChoose, name = item.name] { onChoose(name); });
    }
    m_icon->setContextMenu(menu.get());
    m_menu = std::move(menu);
    return true;
}
