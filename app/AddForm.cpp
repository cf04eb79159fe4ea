/*
 * A dialog that gathers a date, an hour, a minute and an event text, and builds one planned-event
 * line from them when Com_add is clicked. In add mode the line goes to the main form's list and
 * the event store is rewritten, but only after a duplicate check against the stored lines. In edit
 * mode the line replaces the list entry equal to Module1::EditingLine and the store is not
 * touched. Edit mode exists only while the button's caption equals EditCaption. Any change to the
 * four inputs re-enables the button.
 */
#include "app/AddForm.h"

#include "app/MainForm.h"
#include "app/Module1.h"
#include "app/planner/EventStore.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PlannedEventLine.h"
#include "common/SingleLineInput.h"
#include "common/TimeField.h"
#include "ui_AddForm.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextCursor>

namespace qw {

namespace {

const QRegularExpression& LineBreaks()
{
    // Matches CR, LF and the Unicode line and paragraph separators, so text pasted from any source
    // loses every kind of break. The pattern is static so it is compiled only once.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    return breaks;
}

}  // namespace

AddForm::AddForm(MainForm& mainForm)
    : QDialog(&mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::AddForm>()),
      mainForm_(mainForm)
{
    ui_->setupUi(this);
    // The dialog is fixed at its designed size.
    setFixedSize(size());
    ui_->MyDTPicker->setDate(Module1::Now().date());
    CenterOnMainForm(this, &mainForm);

    connect(ui_->MyDTPicker, &QDateEdit::dateChanged, this, &AddForm::EnableAdd);
    connect(ui_->JobTime1, &QLineEdit::textChanged, this, &AddForm::EnableAdd);
    connect(ui_->JobTime2, &QLineEdit::textChanged, this, &AddForm::EnableAdd);
    connect(ui_->MyJob, &QPlainTextEdit::textChanged, this, &AddForm::EnableAdd);
    connect(ui_->Com_add, &QPushButton::clicked, this, &AddForm::ComAddClick);
    connect(ui_->Com_Cancel, &QPushButton::clicked, this, &AddForm::reject);
    ui_->JobTime1->installEventFilter(this);
    ui_->JobTime2->installEventFilter(this);
    ui_->MyJob->installEventFilter(this);
    // Runs after the filters above are installed, so the time boxes and MyJob are already watched.
    KeepUserInputOnOneLine(this);
    ApplyFormRules(this);
}

AddForm::~AddForm() = default;

void AddForm::OpenForEdit(const QDate& date, const QString& hourText, const QString& minuteText,
                          const QString& eventText)
{
    ui_->MyDTPicker->setDate(date);
    ui_->JobTime1->setText(hourText);
    ui_->JobTime2->setText(minuteText);
    ui_->MyJob->setPlainText(eventText);
    setWindowTitle(QStringLiteral("修改计划事件"));
    ui_->Com_add->setText(EditCaption);
    ui_->Com_Cancel->setText(QStringLiteral("放 弃"));
    // The setters above fire the change signals and so EnableAdd. Disabling the button last keeps
    // it off until the user really changes a field.
    ui_->Com_add->setEnabled(false);
}

// A caption test: OpenForEdit is the only code here that sets EditCaption, so a dialog never
// opened for edit stays in add mode.
bool AddForm::IsEditMode() const { return ui_->Com_add->text() == EditCaption; }

void AddForm::EnableAdd()
{
    if (!ui_->Com_add->isEnabled())
        ui_->Com_add->setEnabled(true);
}

bool AddForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == ui_->JobTime1 || watched == ui_->JobTime2)) {
        // Leaving the box for another control, not switching windows.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == ui_->JobTime1)
                CheckTimeField(ui_->JobTime1, HourUpperBound, HourRefusalText);
            else
                CheckTimeField(ui_->JobTime2, MinuteUpperBound, MinuteRefusalText);
        }
    } else if (event->type() == QEvent::KeyRelease && watched == ui_->MyJob) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            MyJobEnterReleased();
    }
    // The event is always passed on, so the boxes still get their focus and key handling.
    return QDialog::eventFilter(watched, event);
}

void AddForm::MyJobEnterReleased()
{
    QPalette palette = ui_->Label4->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    ui_->Label4->setPalette(palette);
    QFont font = ui_->Label4->font();
    font.setBold(true);
    ui_->Label4->setFont(font);

    // Only the first '\n' goes on each release. For example, "ab\ncd" becomes "abcd".
    const qsizetype lineBreak = ui_->MyJob->toPlainText().indexOf(QLatin1Char('\n'));
    if (lineBreak < 0)
        return;
    QTextCursor cursor(ui_->MyJob->document());
    cursor.setPosition(static_cast<int>(lineBreak));
    cursor.deleteChar();
}

QString AddForm::EventTextWithoutLineBreaks() const
{
    return ui_->MyJob->toPlainText().remove(LineBreaks());
}

void AddForm::ComAddClick()
{
    // One event is one line: a break still in the text (a line opened for
    // editing may hold one) goes.
    if (ui_->MyJob->toPlainText().contains(LineBreaks()))
        ui_->MyJob->setPlainText(EventTextWithoutLineBreaks());
    // Read again after stripping, so the checks and the built line see the one-line text.
    const QString eventText = ui_->MyJob->toPlainText();

    if (eventText.isEmpty()) {
        ShowMessage(this, QStringLiteral("计划事件不能为空值，请添入！"), NoticeTitle, MsgIcon::Critical);
        ui_->MyJob->setFocus();
        return;
    }
    if (ui_->JobTime1->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("时间之小时设置不能为空值，请添入！"), NoticeTitle, MsgIcon::Critical);
        ui_->JobTime1->setFocus();
        return;
    }
    if (ui_->JobTime2->text().isEmpty()) {
        ShowMessage(this, QStringLiteral("时间之分钟设置不能为空值，请添入！"), NoticeTitle, MsgIcon::Critical);
        ui_->JobTime2->setFocus();
        return;
    }

    const QString line =
        BuildPlannedEventLine(ui_->MyDTPicker->date(), ui_->JobTime1->text(), ui_->JobTime2->text(), eventText);

    // The new line is appended before the old one is removed. Removal takes the first match, so an
    // unchanged edit removes the earlier original and keeps the appended copy.
    if (IsEditMode()) {
        mainForm_.AppendEvent(line);
        mainForm_.RemoveFirstEvent(Module1::EditingLine);
        accept();
        return;
    }

    // The store is read before anything is appended, so the duplicate test sees only lines saved
    // earlier.
    const EventStoreRead store = ReadEventStoreAllLines();
    if (!store.ok) {
        // Without the old lines neither the duplicate test nor the rewrite can be done.
        ShowMessage(this, EventStoreFailureText, NoticeTitle, MsgIcon::Critical);
        return;
    }
    if (EventStoreTextContains(store.lines, line)) {
        ShowMessage(this, QStringLiteral("该事件已经在计划事件列表中存在，事件不能重复！"), NoticeTitle,
                    MsgIcon::Critical);
        return;
    }
    // The list gets the line before the store is rewritten with it.
    mainForm_.AppendEvent(line);
    if (!RewriteEventStoreAfterAdd(store, line)) {
        ShowMessage(this, EventStoreFailureText, NoticeTitle, MsgIcon::Critical);
        return;
    }
    ShowMessage(this, QStringLiteral("您的事件已经成功保存！"), NoticeTitle, MsgIcon::Information);
    // The dialog stays open for another event. The button comes back on only after the next change
    // to an input.
    ui_->Com_add->setEnabled(false);
}

}  // namespace qw
