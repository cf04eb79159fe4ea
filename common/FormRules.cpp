/*
 * Gives each form one named event-filter object that strips default status from its buttons, makes
 * Enter click a focused button, swallows Enter and Esc left to the form itself, and tracks which
 * form is the program's active one. The object is a child of the form, and the two entry points
 * find it by name so a form never gets a second.
 */
#include "common/FormRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <vector>

namespace qw {

namespace {

// Becomes null when the active form is destroyed, so any form activated next counts as a change.
QPointer<QWidget> activeForm;

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

class FormRules final : public QObject {
public:
    static inline const QString Name = QStringLiteral("FormRules");

    explicit FormRules(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(Name);
        form->installEventFilter(this);
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
            button->installEventFilter(this);
        }
    }

    std::vector<std::function<void()>> activationHandlers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == form_) {
            // A tool window may report itself active while another one is.
            if (QApplication::activeWindow() == form_)
                Activated();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the form and its buttons carry this filter, so anything else watched is a button.
        if (watched != form_) {
            if (!IsEnter(key))
                return false;
            key->accept();
            // An auto-repeated Enter is swallowed without a click, so holding the key clicks once.
            if (!key->isAutoRepeat())
                static_cast<QPushButton*>(watched)->click();
            return true;
        }
        // What reaches the form itself was left by its controls: Enter and Esc
        // there would press a default or a cancel button.
        if (!IsEnter(key) && key->key() != Qt::Key_Escape && !key->matches(QKeySequence::Cancel))
            return false;
        key->accept();
        return true;
    }

private:
    void Activated()
    {
        if (activeForm == form_)
            return;
        activeForm = form_;
        // Iterates a copy, so a handler that adds another handler does not invalidate the loop.
        const auto handlers = activationHandlers;
        for (const auto& handler : handlers)
            handler();
    }

    QWidget* form_;
};

FormRules* RulesOf(QWidget* form)
{
    return static_cast<FormRules*>(form->findChild<QObject*>(FormRules::Name, Qt::FindDirectChildrenOnly));
}

}  // namespace

void ApplyFormRules(QWidget* form)
{
    if (!RulesOf(form))
        new FormRules(form);
}

void OnBecomingActiveForm(QWidget* form, std::function<void()> handler)
{
    ApplyFormRules(form);
    RulesOf(form)->activationHandlers.push_back(std::move(handler));
}

}  // namespace qw
