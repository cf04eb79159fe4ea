#include "common/ChineseQtTexts.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// As a host other than QW starts: no translation installed yet.
void ForgetTranslations()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        delete translator;
}

// Runs `act` on the modal dialog that the next call shows, while it is shown.
void WhileShown(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

QStringList ButtonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            texts << button->text();
    texts.sort();
    return texts;
}

TEST(QtTexts, BoxesAndFileDialogsSpeakChineseInAnyHost)
{
    ForgetTranslations();
    QStringList yesNo;
    WhileShown([&](QWidget* box) {
        yesNo = ButtonTexts(box);
        static_cast<QDialog*>(box)->done(QMessageBox::Yes);
    });
    qw::QtMessageBoxService().Show(nullptr, {QStringLiteral("确实要删除该计划事件么？"), qw::NoticeTitle,
                                             qw::MsgIcon::None, qw::MsgButtons::YesNo});
    EXPECT_EQ(yesNo, QStringList({QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    struct Case {
        qw::FileDialogRequest::Kind kind;
        QString accept;
    };
    for (const Case& c : {Case{qw::FileDialogRequest::Kind::Open, QStringLiteral("打开(&O)")},
                          Case{qw::FileDialogRequest::Kind::Save, QStringLiteral("保存(&S)")}}) {
        ForgetTranslations();
        QStringList labels;
        QStringList buttons;
        WhileShown([&](QWidget* dialog) {
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                labels << dialog->findChild<QLabel*>(name)->text();
            buttons = ButtonTexts(dialog->findChild<QDialogButtonBox*>());
            static_cast<QDialog*>(dialog)->reject();
        });
        qw::QtFileDialogService().Ask(nullptr, {c.kind, QStringLiteral("打开明文文件"),
                                                QStringLiteral("各类文件（*.*）|*.*"), {}, {}});
        EXPECT_EQ(labels, QStringList({QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                       QStringLiteral("文件类型：")}));
        QStringList expected{QStringLiteral("取消"), c.accept};
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

TEST(QtTexts, TheProgramsCalendarsNameMonthsInChinese)
{
    const QLocale before;
    qw::UseChineseQtTexts();
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    QLocale::setDefault(before);
}

TEST(MessageBoxService, ABoxIsWideEnoughForItsTitle)
{
    // Short texts under the titles that narrow boxes clipped.
    for (const QString& title : {qw::NoticeTitle, qw::ToolNoticeTitle, qw::ImportSuccessTitle}) {
        int width = 0;
        WhileShown([&](QWidget* box) {
            QTest::qWait(100);  // the box lays itself out again after showing
            width = box->width();
            static_cast<QDialog*>(box)->done(QMessageBox::Ok);
        });
        qw::QtMessageBoxService().Show(nullptr, {QStringLiteral("提示"), title, qw::MsgIcon::None, qw::MsgButtons::Ok});
        // The title in bold, beside a window icon and three title-bar buttons
        // of about a line each.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GE(width, metrics.horizontalAdvance(title) + 5 * metrics.height()) << title.toStdString();
    }
}

// Counts the key events that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::KeyPress;
        releases += event->type() == QEvent::KeyRelease;
        return false;
    }
};

TEST(MessageBoxService, EnterThatClosesABoxIsNoKeyOfTheWindowBelow)
{
    QWidget below;
    auto* box = new QLineEdit(&below);
    below.show();
    QApplication::setActiveWindow(&below);
    box->setFocus();
    KeyCounter keys;
    box->installEventFilter(&keys);

    WhileShown([](QWidget* message) { QTest::keyPress(message, Qt::Key_Return); });
    qw::QtMessageBoxService().Show(&below, {QStringLiteral("计划事件不能为空值，请添入！"), qw::NoticeTitle,
                                            qw::MsgIcon::Critical, qw::MsgButtons::Ok});
    QTest::keyRelease(box, Qt::Key_Return);  // the key comes up over the window below
    EXPECT_EQ(keys.releases, 0);

    // The next Enter typed there arrives whole.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(keys.presses, 1);
    EXPECT_EQ(keys.releases, 1);
}

}  // namespace
