/*
 * Turns F1 into a call to the help callback for any widget in the application, through an event
 * filter installed on the application object itself.
 */
#include "app/HelpKey.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace qw {

HelpKey::HelpKey(std::function<void()> openHelp, QObject* parent) : QObject(parent), openHelp_(std::move(openHelp))
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad flag leaves the key to the widget.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!key->isAutoRepeat())
        openHelp_();
    // Auto-repeats are swallowed too, so holding F1 opens help once.
    return true;
}

}  // namespace qw
