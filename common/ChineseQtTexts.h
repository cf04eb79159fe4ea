#pragma once

namespace qw {

// Qt's own texts (standard buttons, open and save dialogs, edit menus) in
// Simplified Chinese whatever the system locale, once per application
// object. The component libraries call it too, for hosts other than QW.
// Without the translation files Qt's English texts stay.
void InstallChineseQtTexts();

// The program's start: the texts above, and Chinese as the default locale,
// so that the date pickers' calendars name months and weekdays in Chinese.
void UseChineseQtTexts();

}  // namespace qw
