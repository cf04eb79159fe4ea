#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class ShowForm;
}

namespace qw {

// The day display: the stored events of one day, read-only. Its caption tells
// its use and so what closing it does (today's: shows the main window;
// tomorrow's: ends the program; a query's: nothing more). Closing unloads it.
class ShowForm final : public QDialog {
    Q_OBJECT
public:
    explicit ShowForm(QWidget* parent = nullptr);
    ~ShowForm() override;

    // The text box's text as the planner writes it, line ends CR LF.
    QString Text() const { return text_; }
    void SetText(const QString& text);
    QColor TextColor() const;
    void SetTextColor(const QColor& color);

    void ShowModeless();
    // Closes the display without what closing it would otherwise do.
    void Dismiss();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Activated();
    void EndProgramOnce();

    std::unique_ptr<Ui::ShowForm> ui_;
    QString text_;
    bool dismissing_ = false;
    bool endedProgram_ = false;
};

}  // namespace qw
