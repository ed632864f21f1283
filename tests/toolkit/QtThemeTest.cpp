// The widgets Qt draws for the program (tool tips, file dialogs) wear the program's dark colours,
// whatever light theme the desktop hands Qt at start.

#include "toolkit/qt/QtHost.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QtHostTheme, ToolTipsTakeTheProgramsDarkColours)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    // What a desktop theme hands Qt at start: the stock light tip.
    QPalette stock;
    stock.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    stock.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(stock);

    CQtHost host(argc, argv);
    const QPalette tips = QToolTip::palette();
    const QColor base = tips.color(QPalette::Inactive, QPalette::ToolTipBase);
    const QColor text = tips.color(QPalette::Inactive, QPalette::ToolTipText);
    EXPECT_EQ(base, QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_LT(base.lightness(), 80) << "a dark tip";
    EXPECT_GT(text.lightness(), 200) << "with light text";
}

} // namespace
