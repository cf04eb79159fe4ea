#pragma once

#include <QStringList>

class QWidget;

// Checks the one keyboard rule of the forms on `form` as it stands (shown):
// Enter and Esc in each visible control that is not a button press no button
// and leave the form open; Enter and Space on a button click that button
// alone, Esc on it closes nothing. The buttons' own handlers are cut off for
// the check, so the form is of no further use. `ownEnter` names the boxes to
// which the form gives an Enter handler of their own.
void ExpectKeyboardRule(QWidget* form, const QStringList& ownEnter = {});
