#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringView>

class QWidget;

namespace qw {

// A one-line box keeps of a pasted text only what stands before its first
// CR or LF, so that one value never becomes several lines of a store or a
// password that can never be typed again.
QString FirstLineOf(QStringView text);

// Gives every one-line box of `form` that rule for what the user pastes,
// drops or types. Text the form sets itself stays as it is (a picked path may
// hold a line break).
void KeepUserInputOnOneLine(QWidget* form);

// A multi-line box whose pasted or dropped text keeps only its first line,
// for a value that has to stay one line (typed Enter is the form's business).
class FirstLinePasteEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace qw
