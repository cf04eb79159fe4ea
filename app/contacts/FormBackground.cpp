#include "app/contacts/FormBackground.h"

#include <QPalette>
#include <QPixmap>
#include <QWidget>

// The pictures are compiled into an object library; from a static library
// they must be registered by hand (at global scope, as the macro declares).
static void RegisterPictures() { Q_INIT_RESOURCE(images); }

namespace qw {

void SetBackgroundPicture(QWidget* form)
{
    static const bool registered = (RegisterPictures(), true);
    Q_UNUSED(registered);
    QPalette palette = form->palette();
    palette.setBrush(QPalette::Window, QPixmap(QStringLiteral(":/quenwick/dialog-background.png")));
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

}  // namespace qw
