/*
 * Runs the substring search from the dialog: Command1 or Enter in Text1 searches, Command2 clears,
 * and Command3 closes. During a search, the result frame's caption shows the match count,
 * repainted at a throttled rate from the search's callback. Afterwards any store error is
 * reported, and the result text and final caption fill the box and the frame.
 */
#include "app/contacts/MyFuzzyQuery.h"

#include "ui_MyFuzzyQuery.h"

#include "app/contacts/ContactSearch.h"
#include "app/contacts/FormBackground.h"
#include "app/contacts/RepaintThrottle.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/SingleLineInput.h"

#include <algorithm>

namespace qw {

MyFuzzyQuery::MyFuzzyQuery(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , ui_(std::make_unique<Ui::MyFuzzyQuery>())
{
    ui_->setupUi(this);
    setFixedSize(size());
    SetBackgroundPicture(this);
    KeepUserInputOnOneLine(this);

    QPalette colours = ui_->MyPersonTxt->palette();
    colours.setColor(QPalette::Base, QColor(128, 255, 255));
    colours.setColor(QPalette::Text, QColor(220, 50, 80));
    ui_->MyPersonTxt->setPalette(colours);
    const QSize frame = ui_->FrameResult->size();
    // The result box fills the frame inside an 80-twip margin, and its top is no higher than 240
    // twips or the frame's contents top, whichever is lower.
    const int margin = TwipsToPixels(80, this);
    // The frame's caption may be taller than the designed top in the font used.
    const int top = std::max(TwipsToPixels(240, this), ui_->FrameResult->contentsRect().top());
    ui_->MyPersonTxt->setGeometry(margin, top, frame.width() - 2 * margin, frame.height() - top - margin);

    connect(ui_->Command1, &QPushButton::clicked, this, &MyFuzzyQuery::Command1Click);
    connect(ui_->Command2, &QPushButton::clicked, this, &MyFuzzyQuery::Command2Click);
    connect(ui_->Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Text1, &QLineEdit::returnPressed, this, &MyFuzzyQuery::Command1Click);
    ApplyFormRules(this);
}

MyFuzzyQuery::~MyFuzzyQuery() = default;

void MyFuzzyQuery::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the first show only, so a later show keeps the dialog's current position.
    if (!placed_) {
        CenterOnScreen(this);
        placed_ = true;
    }
}

void MyFuzzyQuery::Command1Click()
{
    ui_->MyPersonTxt->clear();
    RepaintThrottle throttle;
    const SearchResult result = SearchContacts(ui_->Text1->text(), [&](qsizetype k) {
        if (throttle.Due()) {
            ui_->FrameResult->setTitle(SearchCaption(k));
            // Repainted at once, because the search runs without returning to the event loop.
            ui_->FrameResult->repaint();
        }
    });
    ui_->MyPersonTxt->setReadOnly(true);
    // After the message, the no-match text and caption are still shown.
    if (result.status == ReadStatus::Missing)
        ShowMessage(this, QStringLiteral("尚未建立通讯薄,无法查询！"), NoticeTitle, MsgIcon::Critical);
    else if (result.status == ReadStatus::Failed)
        ShowMessage(this, QStringLiteral("系统出错，请与开发者联系！"), NoticeTitle, MsgIcon::Critical);
    ui_->MyPersonTxt->setPlainText(result.text);
    ui_->FrameResult->setTitle(result.caption);
}

void MyFuzzyQuery::Command2Click()
{
    ui_->Text1->clear();
    ui_->MyPersonTxt->clear();
    ui_->FrameResult->setTitle(kSearchFrameCaption);
}

}  // namespace qw
