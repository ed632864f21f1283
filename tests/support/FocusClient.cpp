// A window for the focus tests: one top-level window whose application identifier is the
// argument (the Wayland app id and X11 WM_CLASS), open until the process is ended.
//   focus_client APP-ID

#include <QGuiApplication>
#include <QRasterWindow>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 64;
    const QString id = QString::fromLocal8Bit(argv[1]);
    qputenv("RESOURCE_NAME", id.toLocal8Bit());
    QGuiApplication::setDesktopFileName(id);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(id);
    QRasterWindow window;
    window.setTitle(id);
    window.resize(320, 200);
    window.show();
    return app.exec();
}
