/*
 * Shows one day's events as read-only red text on a pale cyan box, and plays a sound when it is
 * built and each time it becomes active. Its caption decides what closing does: today's display
 * brings up the main window, tomorrow's ends the program, and Dismiss skips both. An empty
 * tomorrow display ends the program as soon as it is shown or activated, and endedProgram_ keeps
 * EndProgram to one call.
 */
#include "app/ShowForm.h"

#include "app/MainForm.h"
#include "app/Module1.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "platform/Folders.h"
#include "platform/SoundPlayer.h"
#include "ui_ShowForm.h"

#include <QCloseEvent>

namespace qw {

namespace {

void PlayVipmail() { Sounds().Play(GetProgramFolder() + QStringLiteral("/wav/vipmail.WAV")); }

}  // namespace

ShowForm::ShowForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::ShowForm>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());

    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(12);
    font.setBold(true);
    ui_->Text->setFont(font);
    QPalette palette = ui_->Text->palette();
    palette.setColor(QPalette::Base, QColor(0xC0, 0xFF, 0xFF));
    ui_->Text->setPalette(palette);
    SetTextColor(QColor(0xFF, 0, 0));
    OnBecomingActiveForm(this, [this] { Activated(); });

    PlayVipmail();
    // Centring asks for the main window, so building the display also builds the main window if it
    // was not loaded yet.
    CenterOnMainForm(this, &Module1::Main_Form());
}

ShowForm::~ShowForm() = default;

void ShowForm::SetText(const QString& text)
{
    text_ = text;
    QString shown = text;
    // Text keeps CR LF for callers that compare it; the box gets plain LF so no stray CR shows.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ui_->Text->setPlainText(shown);
}

QColor ShowForm::TextColor() const { return ui_->Text->palette().color(QPalette::Text); }

void ShowForm::SetTextColor(const QColor& color)
{
    QPalette palette = ui_->Text->palette();
    palette.setColor(QPalette::Text, color);
    ui_->Text->setPalette(palette);
}

void ShowForm::ShowModeless()
{
    show();
    raise();
    activateWindow();
    // Tomorrow's display without events ends the program as soon as it is
    // shown, whether or not the desktop activates it.
    if (text_.isEmpty() && windowTitle() == Module1::TomorrowCaption)
        EndProgramOnce();
}

void ShowForm::EndProgramOnce()
{
    if (endedProgram_)
        return;
    endedProgram_ = true;
    Module1::EndProgram();
}

void ShowForm::Dismiss()
{
    dismissing_ = true;
    close();
}

// Every time the display becomes the program's active form.
void ShowForm::Activated()
{
    if (text_.isEmpty() && windowTitle() == Module1::TomorrowCaption)
        EndProgramOnce();
    else
        PlayVipmail();
}

void ShowForm::closeEvent(QCloseEvent* event)
{
    if (!dismissing_) {
        if (windowTitle() == Module1::TodayCaption)
            Module1::Main_Form().ShowMainWindow();
        else if (windowTitle() == Module1::TomorrowCaption)
            EndProgramOnce();
    }
    QDialog::closeEvent(event);
    // Only an accepted close unloads: WA_DeleteOnClose then deletes the widget, and clearing the
    // module's pointer lets the next DayDisplay call build a new one.
    if (event->isAccepted())
        Module1::DayDisplayUnloaded(this);
}

}  // namespace qw
