// bench-deps: Qt6::Widgets Qt6::Svg
// The yardstick of bench/preview_cost.sh: the least a Qt 6 program does to animate the same
// lights over the same product picture at the same frame rate. One window shows the picture
// (rendered once) and repaints only the lights whose colour changed, each as the picture part
// under it and its glow tinted with QPainter, as a plain Qt program would.
//
//   bench_preview_minimal PICTURE.svg WIDTH HEIGHT GLOW.svg EFFECT SCALE_PERCENT FRAME_MS RECTS
//
// EFFECT is spectrum, breathing or wave; RECTS lists the lights as "l,t,r,b;l,t,r,b;..." in
// picture units (the skin's "pos" of each light).
#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Light {
    QRect rect;
    QColor colour;
};

QImage RenderSvg(const QString& path, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(path);
    QPainter painter(&image);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

class PreviewWidget : public QWidget {
public:
    PreviewWidget(const QImage& picture, const QString& glowPath, std::vector<Light> lights, QString effect, int frameMs)
        : m_picture(picture), m_glowPath(glowPath), m_lights(std::move(lights)), m_effect(std::move(effect))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(picture.size());
        setWindowTitle("preview minimal");
        for (Light& light : m_lights)
            m_glows.push_back(RenderSvg(m_glowPath, light.rect.size()));
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { Frame(); });
        m_timer.start(frameMs);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& part : event->region()) {
            painter.fillRect(part, QColor(0x1E, 0x21, 0x28));
            painter.drawImage(part, m_picture, part);
        }
        for (size_t i = 0; i < m_lights.size(); ++i) {
            const Light& light = m_lights[i];
            if (!event->region().intersects(light.rect))
                continue;
            QImage glow = m_glows[i];
            QPainter tint(&glow);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glow.rect(), QColor(light.colour.red(), light.colour.green(), light.colour.blue()));
            tint.end();
            painter.setOpacity(light.colour.alphaF());
            painter.drawImage(light.rect.topLeft(), glow);
            painter.setOpacity(1);
        }
    }

private:
    // The effect at this moment: hue and level of light i, as the product's effects move them.
    QColor ColourAt(size_t i, qint64 ms) const
    {
        const double phase = double(ms) / 1344.0; // one round of 192 steps of 7 ms
        if (m_effect == "breathing")
            return QColor::fromHsvF(0.0, 1.0, 1.0, std::abs(std::sin(phase * M_PI)));
        double hue = phase;
        if (m_effect == "wave")
            hue += double(i) * 7.0 / 192.0;
        return QColor::fromHsvF(hue - std::floor(hue), 1.0, 1.0, 1.0);
    }

    void Frame()
    {
        const qint64 now = m_clock.elapsed();
        for (size_t i = 0; i < m_lights.size(); ++i) {
            const QColor colour = ColourAt(i, now);
            if (colour == m_lights[i].colour)
                continue;
            m_lights[i].colour = colour;
            update(m_lights[i].rect);
        }
    }

    QImage m_picture;
    QString m_glowPath;
    std::vector<Light> m_lights;
    std::vector<QImage> m_glows;
    QString m_effect;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

std::vector<Light> ParseLights(const QString& text, double scale)
{
    std::vector<Light> lights;
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList v = item.split(',');
        if (v.size() != 4)
            continue;
        const QRect r(QPoint(int(v[0].toInt() * scale), int(v[1].toInt() * scale)),
                      QPoint(int(v[2].toInt() * scale) - 1, int(v[3].toInt() * scale) - 1));
        lights.push_back({r, QColor()});
    }
    return lights;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 9) {
        std::fprintf(stderr, "usage: %s PICTURE.svg WIDTH HEIGHT GLOW.svg EFFECT SCALE_PERCENT FRAME_MS RECTS\n", argv[0]);
        return 2;
    }
    const double scale = std::atof(argv[6]) / 100.0;
    const QSize size(int(std::atoi(argv[2]) * scale), int(std::atoi(argv[3]) * scale));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0x1E, 0x21, 0x28));
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, RenderSvg(argv[1], size));
    }
    PreviewWidget widget(picture, argv[4], ParseLights(argv[8], scale), argv[5], std::atoi(argv[7]));
    widget.show();
    return app.exec();
}
