#pragma once

class QWidget;

namespace qw {

// Twips of the forms' layout rules: 1 pixel = 1440 / logical DPI twips.
double TwipsPerPixel(const QWidget* widget = nullptr);
int TwipsToPixels(double twips, const QWidget* widget = nullptr);
double PixelsToTwips(int pixels, const QWidget* widget = nullptr);

// Left = (main width - own width) / 2 + main left; top likewise (outer sizes).
void CenterOnMainForm(QWidget* dialog, const QWidget* mainForm);
// Left = (screen width - own width) / 2; top likewise.
void CenterOnScreen(QWidget* dialog);

}  // namespace qw
