/*
 * Connects the engine's hiding and extraction runs to the dialog. BarProgress turns the engine's
 * progress callbacks into steps of a QProgressBar and asks the 8-bit question by message box. The
 * hiding wrapper then turns each outcome into its own message.
 */
#include "hiding/MihsRuns.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "hiding/HidingTexts.h"
#include "hiding/engine/MIHS.h"

#include <QProgressBar>
#include <cmath>

namespace qw {

namespace {

// The bar's range is a real number of chunks, 0 … L / P; the bar shows it
// in fixed steps.
constexpr int kBarSteps = 10000;

class BarProgress : public HideInteraction {
public:
    BarProgress(QWidget* dialog, QProgressBar* bar) : dialog_(dialog), bar_(bar) {}

    // Only the real maximum is kept; the bar itself always runs from 0 to kBarSteps.
    void SetProgressRange(double maximum) override
    {
        maximum_ = maximum;
        bar_->setRange(0, kBarSteps);
    }
    void SetProgressValue(std::int64_t chunksDone) override
    {
        // Scales chunks done to bar steps: with a range of 2.5 chunks, 1 chunk done shows 4000 of
        // 10000. A range of 0, which an empty secret gives, leaves the bar untouched.
        if (maximum_ > 0)
            bar_->setValue(static_cast<int>(std::lround(chunksDone / maximum_ * kBarSteps)));
    }
    bool WantsDeeperCarrier() override
    {
        return ShowMessage(dialog_, EightBitQuestionText, ToolNoticeTitle, MsgIcon::None, MsgButtons::YesNo) ==
               MsgAnswer::Yes;
    }

private:
    QWidget* dialog_;
    QProgressBar* bar_;
    double maximum_ = 0;
};

}  // namespace

HideOutcome RunHideInBitmap(MIHS& module, QWidget* dialog, QProgressBar* bar)
{
    BarProgress progress(dialog, bar);
    const HideOutcome outcome = HideInBitmap(module, progress);
    switch (outcome) {
    case HideOutcome::Done:
        ShowMessage(dialog, HiddenText, ToolNoticeTitle, MsgIcon::Information);
        break;
    case HideOutcome::DepthRefused:
        ShowMessage(dialog, DepthRefusedText, ToolNoticeTitle, MsgIcon::Critical);
        break;
    case HideOutcome::TooSmall:
        ShowMessage(dialog, TooSmallText, ToolNoticeTitle, MsgIcon::Critical);
        break;
    case HideOutcome::WriteFailed:
        ShowMessage(dialog, SaveFailedText, ToolNoticeTitleJoined, MsgIcon::Critical);
        break;
    // No message here: the user chose a deeper carrier in the 8-bit question, and the caller gets
    // the outcome to act on.
    case HideOutcome::DeeperWanted:
        break;
    }
    return outcome;
}

ExtractOutcome RunExtractFromBitmap(MIHS& module, QProgressBar* bar)
{
    // No dialog is needed, since extraction never asks the 8-bit question.
    BarProgress progress(nullptr, bar);
    return ExtractFromBitmap(module, progress);
}

}  // namespace qw
