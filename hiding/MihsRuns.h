#pragma once

#include "hiding/engine/HidingRun.h"

class QProgressBar;
class QWidget;

namespace qw {

struct MIHS;

// The module's two runs as the dialog calls them: the hiding run asks its
// 8-bit question and shows its own refusal and success messages; both drive
// the dialog's progress bar.
HideOutcome RunHideInBitmap(MIHS& module, QWidget* dialog, QProgressBar* bar);
ExtractOutcome RunExtractFromBitmap(MIHS& module, QProgressBar* bar);

}  // namespace qw
