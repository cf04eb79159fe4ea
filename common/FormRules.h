#pragma once

#include <functional>

class QWidget;

namespace qw {

// The rules every form of the system follows, set up once in its constructor.
// Keyboard: no button is a default or a cancel button; Enter or Space on a
// focused button clicks it; Enter in any other control presses no button (a
// box's own key handler, where a form gives one, still runs); Esc closes no
// form. Activation: the form counts among the program's forms, of which one
// at a time is the program's active form.
void ApplyFormRules(QWidget* form);

// Runs `handler` every time `form` becomes the program's active form: when it
// is activated while another form of the program, or none yet, was the
// active one. Coming back to it from another program, or from a message box
// or a file dialog over it, is no such change.
void OnBecomingActiveForm(QWidget* form, std::function<void()> handler);

}  // namespace qw
