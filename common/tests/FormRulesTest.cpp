/*
 * Tests the form rules on real widgets: ApplyFormRules on a dialog laid out like a designer's,
 * checked by ExpectKeyboardRule, and OnBecomingActiveForm on shown windows. The second test waits
 * for real window activation, so it needs a platform that can activate windows.
 */
#include "KeyboardRuleCheck.h"
#include "common/FormRules.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A dialog as a designer leaves it: a default button, a button that is not
// auto-default, a box with an Enter handler of its own.
class DesignedDialog final : public QDialog {
public:
    // Text2's returnPressed raises ownEnters, so the test can see that the box's own handler ran.
    DesignedDialog()
    {
        setObjectName("DesignedDialog");
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"Text1", "Text2"}) {
            auto* box = new QLineEdit(this);
            box->setObjectName(name);
            layout->addWidget(box);
        }
        auto* note = new QPlainTextEdit(this);
        note->setObjectName("Note");
        layout->addWidget(note);
        auto* ok = new QPushButton(QStringLiteral("确 定"), this);
        ok->setObjectName("Command1");
        ok->setDefault(true);
        layout->addWidget(ok);
        auto* close = new QPushButton(QStringLiteral("关 闭"), this);
        close->setObjectName("Command2");
        close->setAutoDefault(false);
        layout->addWidget(close);
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        connect(findChild<QLineEdit*>("Text2"), &QLineEdit::returnPressed, this, [this] { ++ownEnters; });
    }

    // Enter presses handled by Text2's own handler.
    int ownEnters = 0;
};

// An ASSERT in a void helper returns only from the helper, so the calling test goes on after a
// failed activation wait.
void Activate(QWidget* form)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
}

TEST(FormRules, OneKeyboardRuleOnADesignedDialog)
{
    DesignedDialog dialog;
    qw::ApplyFormRules(&dialog);
    ExpectKeyboardRule(&dialog, {"Text2"});

    // A box's own Enter handler still runs, and presses no button.
    QTest::keyClick(dialog.findChild<QLineEdit*>("Text2"), Qt::Key_Return);
    EXPECT_EQ(dialog.ownEnters, 1);
    // The dialog is still visible, which shows that Enter pressed no button that closes it.
    EXPECT_TRUE(dialog.isVisible());
}

TEST(FormRules, ActiveFormChangesOnlyBetweenFormsOfTheProgram)
{
    QDialog first;
    QDialog display;
    qw::ApplyFormRules(&first);
    int becameActive = 0;
    // The callback counts each time display becomes the active form.
    qw::OnBecomingActiveForm(&display, [&] { ++becameActive; });
    QWindow otherProgram;  // a window that is no form of the program
    first.show();
    display.show();
    otherProgram.show();

    // The first activation counts once.
    Activate(&display);
    EXPECT_EQ(becameActive, 1);

    otherProgram.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
    // Coming back from a window that is no form of the program does not count again.
    Activate(&display);
    EXPECT_EQ(becameActive, 1) << "coming back from elsewhere";

    Activate(&first);
    // Coming from another form of the program counts, which raises the count to 2.
    Activate(&display);
    EXPECT_EQ(becameActive, 2) << "coming from another form";
}

}  // namespace
