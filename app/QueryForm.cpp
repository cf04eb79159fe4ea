/*
 * Lets the user pick a day and fills the shared day display with that day's stored events. It
 * retitles the display with the date, puts a blue rest notice in when the day is empty, runs the
 * display modally and then closes itself with accept.
 */
#include "app/QueryForm.h"

#include "app/Module1.h"
#include "app/ShowForm.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "ui_QueryForm.h"

#include <QPointer>

namespace qw {

QueryForm::QueryForm(QWidget* mainForm)
    : QDialog(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::QueryForm>())
{
    ui_->setupUi(this);
    setFixedSize(size());
    // Starts on today by the module clock, so a clock set by tests decides the initial date.
    ui_->DTPicker->setDate(Module1::Now().date());
    if (mainForm)
        CenterOnMainForm(this, mainForm);
    connect(ui_->Command1, &QPushButton::clicked, this, &QueryForm::Command1Click);
    ApplyFormRules(this);
}

QueryForm::~QueryForm() = default;

void QueryForm::Command1Click()
{
    const QDate day = ui_->DTPicker->date();
    Module1::LoadDayEvents(day);
    // Held as a QPointer because the display deletes itself when it closes; exec is its last use
    // here.
    QPointer<ShowForm> display = &Module1::DayDisplay();
    // The short date of the Chinese system: year-month-day without zeros.
    display->setWindowTitle(QStringLiteral("日期:") + day.toString(QStringLiteral("yyyy-M-d")) +
                            QStringLiteral(",这一天您要做的事情如下。请做好准备！"));
    if (display->Text().isEmpty()) {
        display->SetTextColor(QColor(0, 0, 255));
        display->SetText(QStringLiteral("\r\n\r\n\r\n") + QStringLiteral("              这一天，您没有计划的事情要做。") +
                         QStringLiteral("\r\n\r\n") + QStringLiteral("                  祝您届时休息愉快！"));
    }
    display->exec();
    accept();
}

}  // namespace qw
