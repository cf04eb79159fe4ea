#pragma once

class QWidget;

namespace qw {

// Paints the dialogs' opaque background picture behind a form.
void SetBackgroundPicture(QWidget* form);

}  // namespace qw
