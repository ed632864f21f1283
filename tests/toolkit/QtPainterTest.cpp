/*
 * Compares the Qt painter adapter with plain QPainter output on offscreen images. Every image
 * starts filled with a marker value, so any pixel touched outside the dirty region shows up. The
 * fixture decodes a small SVG glow, and Scene draws one fixed scene through any IPainter. This
 * lets a full repaint, a partial one, and one whose backdrop comes from a CQtLayerCache be
 * compared pixel by pixel. Further tests cover a backdrop too large to keep, the NeedsPaint query
 * under a clip, and tinted glows over several frames.
 */
#include "support/TempFolder.h"
#include "toolkit/qt/QtHost.h"
#include "toolkit/qt/QtImage.h"
#include "toolkit/qt/QtLayerCache.h"
#include "toolkit/qt/QtPainter.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdlib>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Every test image is filled with this before painting; a pixel that still holds it was never
// painted.
constexpr QRgb kUntouched = 0xFFFF00FFu;

// The Qt painter on an image, with a glow picture like the previews' (a soft disc).
class QtPainterTest : public ::testing::Test {
protected:
    // host is constructed from argc and argv, which are declared above it and so are ready first.
    QtPainterTest() : host(argc, argv)
    {
        const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                                R"(<rect x="5" y="5" width="10" height="10" fill="#FFFFFF"/>)"
                                R"(<circle cx="10" cy="10" r="9" fill="#FFFFFF" fill-opacity="0.4"/></svg>)";
        testsupport::WriteFileBytes(folder / "glow.svg", svg);
        glow.sPath = folder / "glow.svg";
        EXPECT_TRUE(CQtImage::Decode(svg, true, glow));
    }

    // A page in small: card, text, a clipped shape and two tinted glows.
    void Scene(IPainter& painter, DWORD tint) const
    {
        painter.FillRect(RECT{0, 0, 120, 80}, 0xFF101418);
        painter.FillRoundRect(RECT{4, 4, 116, 76}, 8, 0xFF1E2128);
        painter.DrawRect(RECT{4, 4, 116, 76}, 2, 0xFF4A5060, 8);
        painter.DrawText(RECT{8, 50, 112, 70}, "Lighting", 0xFFFFFFFF, TFontInfo{}, 12, DT_CENTER | DT_VCENTER);
        // The clip cuts the ellipse at x = 60, so only its left part is drawn and its cut edge
        // must match across repaints.
        painter.PushClip(RECT{0, 0, 60, 80});
        painter.FillEllipse(RECT{40, 20, 80, 60}, 0x8000A0FF);
        painter.PopClip();
        for (int left : {10, 80}) {
            TImageDraw how{};
            how.rcDest = RECT{left, 10, left + 20, 30};
            how.bTinted = true;
            how.dwTint = tint;
            // The left glow is at full level 255 and the right one at 128, about half.
            how.nTintLevel = left == 10 ? 255 : 128;
            painter.DrawImage(glow, how);
        }
    }

    QImage Paint(const QRegion& dirty, DWORD tint) const
    {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(kUntouched);
        QPainter painter(&image);
        CQtPainter adapter(painter, dirty);
        Scene(adapter, tint);
        // The painter is ended before the image is returned, so no QPainter is still active on it.
        painter.end();
        return image;
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    CQtHost host;
    testsupport::TempFolder folder;
    TImageInfo glow;
};

TEST_F(QtPainterTest, DirtySpotsArePaintedAsTheWholeWouldBeAndNothingElse)
{
    const QImage whole = Paint(QRegion(0, 0, 120, 80), 0xFF0000);
    // The spots cover both glows and the clipped edge of the ellipse, the parts most likely to
    // differ in a partial paint.
    QRegion spots = QRegion(8, 8, 24, 24) + QRegion(50, 30, 20, 30) + QRegion(78, 8, 24, 24);
    const QImage partial = Paint(spots, 0xFF0000);
    int differing = 0, touchedOutside = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (spots.contains(QPoint(x, y)))
                differing += partial.pixel(x, y) != whole.pixel(x, y);
            else
                touchedOutside += partial.pixel(x, y) != kUntouched;
        }
    }
    EXPECT_EQ(differing, 0) << "the spots show what a full repaint shows";
    EXPECT_EQ(touchedOutside, 0) << "nothing is painted outside the spots";
}

TEST_F(QtPainterTest, AWindowSizedBackdropIsDrawnWithinTheSpotsAsItsRenderingShowsIt)
{
    const std::string svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">
        <defs><radialGradient id="g" cx="0.2" cy="0.1" r="0.9"><stop offset="0" stop-color="#3B1F67"/>
        <stop offset="1" stop-color="#15171C"/></radialGradient></defs>
        <rect width="300" height="200" fill="url(#g)"/><circle cx="150" cy="100" r="60" fill="#2EC5FF"/></svg>)svg";
    TImageInfo backdrop;
    ASSERT_TRUE(CQtImage::Decode(svg, true, backdrop));
    const QSize size(900, 600);
    // 900 by 600 counts as too large to keep, so the adapter must draw the picture within the
    // spots directly.
    ASSERT_TRUE(CQtImage::TooLargeToKeep(size)) << "a window's backdrop";
    const auto* data = static_cast<const CQtImage*>(backdrop.hostData.get());
    QImage rendered(size, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::black);
    // The expected picture is rendered once at full size over black, like the black fill the
    // adapter draws first.
    QPainter(&rendered).drawImage(0, 0, data->Render(QRectF(0, 0, 300, 200), size, 300, 200));

    const QRegion spots = QRegion(0, 0, 40, 40) + QRegion(430, 280, 60, 50) + QRegion(860, 560, 40, 40);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kUntouched);
    QPainter painter(&image);
    CQtPainter adapter(painter, spots);
    adapter.FillRect(RECT{0, 0, 900, 600}, 0xFF000000);
    TImageDraw how{};
    how.rcDest = RECT{0, 0, 900, 600};
    adapter.DrawImage(backdrop, how);
    painter.end();
    int far = 0, touchedOutside = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb shown = image.pixel(x, y), expected = rendered.pixel(x, y);
            if (!spots.contains(QPoint(x, y)))
                touchedOutside += shown != kUntouched;
            else
                far += std::abs(qRed(shown) - qRed(expected)) > 1 || std::abs(qGreen(shown) - qGreen(expected)) > 1 ||
                       std::abs(qBlue(shown) - qBlue(expected)) > 1;
        }
    }
    EXPECT_EQ(far, 0) << "the spots show the picture a kept rendering shows";
    EXPECT_EQ(touchedOutside, 0);
}

TEST_F(QtPainterTest, OnlyControlsOverADirtySpotNeedPainting)
{
    QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    CQtPainter adapter(painter, QRegion(0, 0, 10, 10) + QRegion(100, 60, 10, 10));
    EXPECT_TRUE(adapter.NeedsPaint(RECT{5, 5, 50, 50}));
    // A one-pixel rectangle inside the second spot is enough to need painting.
    EXPECT_TRUE(adapter.NeedsPaint(RECT{105, 65, 106, 66}));
    EXPECT_FALSE(adapter.NeedsPaint(RECT{20, 20, 90, 55})) << "between the spots";
    adapter.PushClip(RECT{0, 0, 60, 80});
    // The pushed clip ends at x = 60, leaving the second spot outside it until the clip is popped.
    EXPECT_FALSE(adapter.NeedsPaint(RECT{100, 60, 110, 70})) << "outside the pushed clip";
    adapter.PopClip();
    EXPECT_TRUE(adapter.NeedsPaint(RECT{100, 60, 110, 70}));
}

TEST_F(QtPainterTest, GlowsShowTheirOwnColourAndLevelFrameAfterFrame)
{
    // Colours and levels alternate as an effect's frames do; each paints its own.
    struct Frame {
        DWORD tint;
        QRgb full;
    };
    for (const Frame& frame : {Frame{0xFF0000, 0xFFFF0000u}, Frame{0x00FF00, 0xFF00FF00u}, Frame{0xFF0000, 0xFFFF0000u}}) {
        const QImage image = Paint(QRegion(0, 0, 120, 80), frame.tint);
        // (20,20) lies in the left glow's opaque square, which spans 15..25 at full level, so it
        // shows the tint exactly.
        EXPECT_EQ(image.pixel(20, 20), frame.full) << std::hex << frame.tint << ": full level, opaque part";
        const QColor half = QColor::fromRgb(image.pixel(90, 20));
        const QColor card = QColor(0x1E, 0x21, 0x28);
        const QColor tint = QColor::fromRgb(frame.full);
        for (auto [shown, under, over] : {std::tuple{half.red(), card.red(), tint.red()},
                                          std::tuple{half.green(), card.green(), tint.green()}}) {
            // (90,20) lies in the right glow's square at level 128. Red and green must come out
            // within 3 of the midpoint between the card and the tint.
            EXPECT_NEAR(shown, (under + over) / 2, 3) << std::hex << frame.tint << ": half level over the card";
        }
    }
}

TEST_F(QtPainterTest, BackdropIsCopiedAsPaintedAndPaintedAgainOnlyWhenStaleOrMoved)
{
    // The backdrop is the scene under the glows; over it each frame paints its glows.
    CQtLayerCache layers;
    int painted = 0;
    auto Glows = [this](IPainter& painter, DWORD tint) {
        for (int left : {10, 80}) {
            TImageDraw how{};
            how.rcDest = RECT{left, 10, left + 20, 30};
            how.bTinted = true;
            how.dwTint = tint;
            how.nTintLevel = 200;
            painter.DrawImage(glow, how);
        }
    };
    // Paints one frame through the layer cache: the backdrop callback counts every real repaint of
    // the scene, and the glows go over it.
    auto frame = [&](const QRegion& dirty, const RECT& area, bool stale, DWORD tint) {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(kUntouched);
        QPainter painter(&image);
        CQtPainter adapter(painter, dirty, &layers);
        adapter.DrawLayer(&layers, area, stale, [&](IPainter& backdrop) {
            ++painted;
            Scene(backdrop, 0);
        });
        Glows(adapter, tint);
        painter.end();
        return image;
    };
    // Paints the same frame with no cache: black first, then the scene and glows. Each cached
    // frame must match this pixel for pixel.
    auto direct = [&](const QRegion& dirty, DWORD tint) {
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(kUntouched);
        QPainter painter(&image);
        CQtPainter adapter(painter, dirty);
        adapter.FillRect(RECT{0, 0, 120, 80}, 0xFF000000);
        Scene(adapter, 0);
        Glows(adapter, tint);
        painter.end();
        return image;
    };
    const RECT whole{0, 0, 120, 80};
    const QRegion spots = QRegion(8, 8, 24, 24) + QRegion(78, 8, 24, 24);
    struct Step {
        QRegion dirty;
        RECT area;
        bool stale;
        DWORD tint;
        int paintedAfter;
    } steps[] = {
        {QRegion(0, 0, 120, 80), whole, false, 0xFF0000, 1}, // none kept yet
        {spots, whole, false, 0x00FF00, 1},
        {spots, whole, false, 0x0000FF, 1},
        {spots, whole, true, 0x00FF00, 2},
        {spots, RECT{0, 0, 110, 80}, false, 0x00FF00, 3}, // another size
    };
    for (const Step& step : steps) {
        const QImage shown = frame(step.dirty, step.area, step.stale, step.tint);
        const QImage expected = direct(step.dirty, step.tint);
        EXPECT_EQ(painted, step.paintedAfter) << std::hex << step.tint;
        int differing = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < step.area.right; ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << std::hex << step.tint << ": as painted without a kept backdrop";
    }
}

} // namespace
