/*
 * Runs the timed-shutdown dialog: two line edits take an hour and a minute, and each is checked
 * for range when focus leaves it, while radio buttons pick the action whose caption ends the line.
 * Confirming refuses an empty hour before an empty minute, then builds the line from the injected
 * date source and the texts as typed, and accepts. Cancelling rejects and leaves the line empty.
 */
#include "shutdown/Close_Form.h"

#include "ui_Close_Form.h"

#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PlannedEventLine.h"
#include "common/SingleLineInput.h"
#include "common/TimeField.h"

#include <QFocusEvent>

namespace qw {

namespace {
const QString kEmptyHourText = QStringLiteral("时间之小时设置不能为空值，请添入！");
const QString kEmptyMinuteText = QStringLiteral("时间之分钟设置不能为空值，请添入！");
}  // namespace

Close_Form::Close_Form(QWidget* parent, DateSource today)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::Close_Form>()),
      today_(std::move(today))
{
    ui_->setupUi(this);
    // Fixes the size at whichever of the layout's hint and the designed size is larger, taken per
    // dimension.
    setFixedSize(sizeHint().expandedTo(size()));
    // The filter lets eventFilter check each time box when focus leaves it.
    ui_->JobTime1->installEventFilter(this);
    ui_->JobTime2->installEventFilter(this);
    KeepUserInputOnOneLine(this);
    connect(ui_->Comm_ok, &QPushButton::clicked, this, &Close_Form::Comm_ok_Click);
    connect(ui_->Com_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    CenterOnScreen(this);
    ApplyFormRules(this);
}

Close_Form::~Close_Form() = default;

bool Close_Form::eventFilter(QObject* watched, QEvent* event)
{
    // Another window taking the activation (a message box, another program,
    // the dialog closing) is no leaving of the box.
    const auto leaving = [event] {
        // The cast is valid only because the type test below runs first and short-circuits.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (event->type() == QEvent::FocusOut && leaving()) {
        if (watched == ui_->JobTime1)
            CheckTimeField(ui_->JobTime1, HourUpperBound, HourRefusalText);
        else if (watched == ui_->JobTime2)
            CheckTimeField(ui_->JobTime2, MinuteUpperBound, MinuteRefusalText);
    }
    // Returns the base filter's answer instead of consuming the event here, so the box still gets
    // its own focus-out.
    return QDialog::eventFilter(watched, event);
}

QString Close_Form::SelectedCaption() const
{
    // Returns the caption of the first checked option in this order, or an empty text if none is
    // checked.
    for (const QRadioButton* option : {ui_->Option2, ui_->Option1, ui_->Option3, ui_->Option4}) {
        if (option->isChecked())
            return option->text();
    }
    return {};
}

void Close_Form::Comm_ok_Click()
{
    const QString caption = SelectedCaption();
    if (ui_->JobTime1->text().isEmpty()) {
        ShowMessage(this, kEmptyHourText, NoticeTitle, MsgIcon::Critical);
        // Focus goes back to the empty box so the user can type there.
        ui_->JobTime1->setFocus();
        return;
    }
    if (ui_->JobTime2->text().isEmpty()) {
        ShowMessage(this, kEmptyMinuteText, NoticeTitle, MsgIcon::Critical);
        ui_->JobTime2->setFocus();
        return;
    }
    planLine_ = BuildPlannedEventLine(today_(), ui_->JobTime1->text(), ui_->JobTime2->text(), caption);
    accept();
}

}  // namespace qw
