/*
 * Checks a shown form's keyboard rule. In each other focusable control, Enter, keypad Enter and
 * Esc click no button and leave the form open. On each button, Enter, keypad Enter and Space click
 * that button once while Esc does nothing, and Esc on the form keeps it open. The buttons' clicked
 * slots are replaced by counters first, so no real action runs.
 */
#include "KeyboardRuleCheck.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};
const Key kEnterAndEsc[] = {
    {Qt::Key_Return, Qt::NoModifier, "Enter"},
    {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
    {Qt::Key_Escape, Qt::NoModifier, "Esc"},
};

bool IsCheckedControl(const QWidget* form, const QWidget* control, const QStringList& ownEnter)
{
    // Skips buttons, which get their own pass, the editor inside a spin box, names the caller lets
    // handle Enter, and anything hidden, disabled, unfocusable or in another window.
    return control->window() == form && control->isVisible() && control->isEnabled() &&
           control->focusPolicy() != Qt::NoFocus && !qobject_cast<const QPushButton*>(control) &&
           !qobject_cast<const QAbstractSpinBox*>(control->parentWidget()) && !ownEnter.contains(control->objectName());
}

}  // namespace

void ExpectKeyboardRule(QWidget* form, const QStringList& ownEnter)
{
    form->show();
    QApplication::setActiveWindow(form);
    const std::string formName = form->objectName().toStdString();

    // Shared so that the counting lambdas, which stay connected after this returns, keep the map
    // alive.
    auto clicks = std::make_shared<QMap<QString, int>>();
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // Drops every slot on clicked, so a click is only counted and never carries out the form's
        // action.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(button, &QAbstractButton::clicked, [clicks, name = button->objectName()] { ++(*clicks)[name]; });
    }

    int controls = 0;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!IsCheckedControl(form, control, ownEnter))
            continue;
        ++controls;
        control->setFocus();
        for (const Key& key : kEnterAndEsc) {
            QTest::keyClick(control, key.key, key.modifiers);
            // The message is built only when the check fails, so firstKey always sees a non-empty
            // map.
            EXPECT_TRUE(clicks->isEmpty()) << formName << ": " << key.name << " in "
                                          << control->objectName().toStdString() << " clicked "
                                          << clicks->firstKey().toStdString();
            EXPECT_TRUE(form->isVisible()) << formName << ": " << key.name << " in "
                                           << control->objectName().toStdString() << " closed the form";
            clicks->clear();
            // Shows the form again in case a key closed it, so the later checks still run.
            form->show();
        }
    }

    for (QPushButton* button : buttons) {
        if (button->window() != form || !button->isVisible() || !button->isEnabled())
            continue;
        ++controls;
        const QString name = button->objectName();
        const QMap<QString, int> once{{name, 1}};
        button->setFocus();
        for (const Key& key : {kEnterAndEsc[0], kEnterAndEsc[1], Key{Qt::Key_Space, Qt::NoModifier, "Space"}}) {
            QTest::keyClick(button, key.key, key.modifiers);
            EXPECT_EQ(*clicks, once) << formName << ": " << key.name << " on " << name.toStdString();
            clicks->clear();
        }
        QTest::keyClick(button, Qt::Key_Escape);
        EXPECT_TRUE(clicks->isEmpty()) << formName << ": Esc on " << name.toStdString();
        EXPECT_TRUE(form->isVisible()) << formName << ": Esc on " << name.toStdString() << " closed the form";
        clicks->clear();
        form->show();
    }
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible()) << formName << ": Esc closed the form";
    // Fails when no control or button was checked at all, so a hidden or empty form cannot pass.
    EXPECT_GT(controls, 0) << formName << ": no control took part";
}
