// A stand-in for a desktop's tray, for tests. Prints "ready" once it serves, then one line per
// icon that comes to it:
//   tray_host sni     owns org.kde.StatusNotifierWatcher on the session bus: "item SERVICE"
//   tray_host xembed  owns the X11 system tray of $DISPLAY: "dock WINDOW"
// Runs until it is terminated.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <cstdio>
#include <cstring>

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)

public:
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        m_items << service;
        std::printf("item %s\n", service.toUtf8().constData());
        std::fflush(stdout);
        emit StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

// Owns the X11 system tray of $DISPLAY (TrayHostXEmbed.cpp, apart from Qt's headers).
int ServeXEmbed();

namespace {

int ServeStatusNotifier(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    StatusNotifierWatcher watcher;
    if (!bus.registerObject("/StatusNotifierWatcher", &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService("org.kde.StatusNotifierWatcher"))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "sni") == 0)
        return ServeStatusNotifier(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "xembed") == 0)
        return ServeXEmbed();
    std::fputs("usage: tray_host sni|xembed\n", stderr);
    return 2;
}

#include "TrayHost.moc"
