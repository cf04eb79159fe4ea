#include "common/SingleLineInput.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>
#include <algorithm>

namespace qw {

namespace {

qsizetype firstBreak(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    }
    return -1;
}

// Sees every change of its box before the box reports it, so that the box
// never shows or signals the pasted line breaks. The box's modified flag tells
// the user's edits from the form's own setText.
class FirstLineValidator final : public QValidator {
public:
    explicit FirstLineValidator(QLineEdit* box) : QValidator(box), box_(box), previous_(box->text()) {}

    State validate(QString& input, int& pos) const override
    {
        if (box_->isModified())
            cutInsertedText(input, pos);
        previous_ = input;
        return Acceptable;
    }

private:
    // An edit leaves the cursor after what it inserted, and the text after
    // the cursor is the old text's end; the inserted part starts where the old
    // and the new text part. Only that part is cut, so that a line break the
    // form itself put in stays.
    void cutInsertedText(QString& input, int& pos) const
    {
        const qsizetype tail = input.size() - pos;
        const qsizetype limit = std::min<qsizetype>(previous_.size() - tail, pos);
        qsizetype start = 0;
        while (start < limit && previous_[start] == input[start])
            ++start;
        const qsizetype cut = firstBreak(QStringView(input).mid(start, pos - start));
        if (cut < 0)
            return;
        input.remove(start + cut, pos - start - cut);
        pos = static_cast<int>(start + cut);
    }

    QLineEdit* box_;
    mutable QString previous_;
};

}  // namespace

QString FirstLineOf(QStringView text)
{
    const qsizetype cut = firstBreak(text);
    return (cut < 0 ? text : text.left(cut)).toString();
}

void KeepUserInputOnOneLine(QWidget* form)
{
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        // Date and list boxes check their own text.
        const QWidget* owner = box->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner))
            continue;
        box->setValidator(new FirstLineValidator(box));
    }
}

void FirstLinePasteEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData firstLine;
    firstLine.setText(FirstLineOf(source->text()));
    QPlainTextEdit::insertFromMimeData(&firstLine);
}

}  // namespace qw
