#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class AddForm;
}

namespace qw {

class MainForm;

// The dialog for one planned event. Add mode appends a new line to the list
// and the store; edit mode (Com_add reads "修 改") replaces the line that the
// edit command opened, in the list only.
class AddForm final : public QDialog {
    Q_OBJECT
public:
    explicit AddForm(MainForm& mainForm);
    ~AddForm() override;

    static inline const QString EditCaption = QStringLiteral("修 改");

    // Switches a freshly loaded dialog to edit mode with the line's fields.
    void OpenForEdit(const QDate& date, const QString& hourText, const QString& minuteText,
                     const QString& eventText);
    bool IsEditMode() const;

    void ComAddClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableAdd();
    void MyJobEnterReleased();
    QString EventTextWithoutLineBreaks() const;

    std::unique_ptr<Ui::AddForm> ui_;
    MainForm& mainForm_;
};

}  // namespace qw
