/*
 * Shows the whole contacts book in a read-only text box inside a resizable, maximised window. The
 * constructor places the box one margin in from the top-left corner. LayOut, rerun on every
 * resize, reads that position back as the margin for all four sides. LoadListing builds the
 * listing with BuildContactListing and passes its progress to the caller's wait label and bar,
 * with repaints limited by a RepaintThrottle. It then reports a missing or unreadable store before
 * showing the text and caption.
 */
#include "app/contacts/MyPersonTotal.h"

#include "ui_MyPersonTotal.h"

#include "app/contacts/ContactListing.h"
#include "app/contacts/RepaintThrottle.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace qw {

namespace {
constexpr int kMarginTwips = 120;
}

MyPersonTotal::MyPersonTotal(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , ui_(std::make_unique<Ui::MyPersonTotal>())
{
    ui_->setupUi(this);
    const int margin = TwipsToPixels(kMarginTwips, this);
    ui_->MyPersonTxt->move(margin, margin);
    // Sizing once here gives the box its extent before the first resize event arrives.
    LayOut();
    ApplyFormRules(this);
}

MyPersonTotal::~MyPersonTotal() = default;

void MyPersonTotal::LoadListing(QLabel* waitLabel, QProgressBar* progress)
{
    ui_->MyPersonTxt->setReadOnly(true);
    RepaintThrottle throttle;
    ListingProgress steps;
    steps.counted = [&](qsizetype total) {
        if (!progress)
            return;
        // A bar needs a maximum above its minimum: an empty book shows 0 of 1.
        progress->setMaximum(static_cast<int>(std::max<qsizetype>(total, 1)));
        progress->setMinimum(0);
    };
    auto show = [&](qsizetype n) {
        if (waitLabel) {
            waitLabel->setText(ListingProgressLabel(n));
            waitLabel->repaint();
        }
        if (progress)
            progress->setValue(static_cast<int>(n));
    };
    // Holds the last count actually painted, so the closing repaint below is skipped when the
    // throttle already showed the total.
    qsizetype shown = 0;
    steps.listed = [&](qsizetype n) {
        // The callback runs once per record, but only calls the throttle lets through reach the
        // label and bar.
        if (throttle.Due()) {
            show(n);
            shown = n;
        }
    };
    const ListingResult listing = BuildContactListing(steps);
    // The throttle may have skipped the last records. For example, with 250 records and the last
    // paint at 247, this shows 250, so the label and bar end on the true total.
    if (listing.count != shown)
        show(listing.count);

    // The message comes first, but the text and caption below are set whatever the status, so a
    // missing store still shows the empty listing with a zero count.
    if (listing.status == ReadStatus::Missing)
        ShowMessage(this, QStringLiteral("尚未建立通讯薄"), NoticeTitle, MsgIcon::Critical);
    else if (listing.status == ReadStatus::Failed)
        ShowMessage(this, QStringLiteral("系统出错，请与开发者联系！"), NoticeTitle, MsgIcon::Critical);
    ui_->MyPersonTxt->setPlainText(listing.text);
    setWindowTitle(listing.caption);
    CenterOnScreen(this);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void MyPersonTotal::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

void MyPersonTotal::LayOut()
{
    // The box fills the client area with the same margin on every side; a
    // window too small for the margins leaves it empty, not negative.
    const QPoint margin = ui_->MyPersonTxt->pos();
    ui_->MyPersonTxt->resize(std::max(0, width() - 2 * margin.x()), std::max(0, height() - 2 * margin.y()));
}

}  // namespace qw
