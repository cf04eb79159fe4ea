/*
 * Converts twips to pixels and back at the logical DPI of a widget's screen, falling back to the
 * primary screen and then to 96 DPI, and moves a dialog so its outer frame is centred on a main
 * form or on a screen.
 */
#include "common/Centering.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qw {

double TwipsPerPixel(const QWidget* widget)
{
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 96 DPI a pixel is 15 twips, so 1440 twips round to 96 pixels.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int TwipsToPixels(double twips, const QWidget* widget) { return qRound(twips / TwipsPerPixel(widget)); }

double PixelsToTwips(int pixels, const QWidget* widget) { return pixels * TwipsPerPixel(widget); }

void CenterOnMainForm(QWidget* dialog, const QWidget* mainForm)
{
    const QRect main = mainForm->frameGeometry();
    const QRect own = dialog->frameGeometry();
    dialog->move((main.width() - own.width()) / 2 + main.left(), (main.height() - own.height()) / 2 + main.top());
}

void CenterOnScreen(QWidget* dialog)
{
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QRect own = dialog->frameGeometry();
    dialog->move(area.left() + (area.width() - own.width()) / 2, area.top() + (area.height() - own.height()) / 2);
}

}  // namespace qw
