/*
 * Drives the substring search form directly and through the menu. Tests type a term, run the
 * search with Return or the search button, and compare the result text and the frame caption. They
 * also check the clear button, the messages for a missing and an unreadable store, and the button
 * captions. Two layout checks cover the background picture, which must repeat without a visible
 * seam, and the result box, which must sit below the caption of its frame.
 */
#include "FormTestSupport.h"
#include "KeyboardRuleCheck.h"

#include "app/contacts/ContactsCommands.h"
#include "app/contacts/MyFuzzyQuery.h"
#include "common/MessageTitles.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <algorithm>
#include <cstdlib>

namespace {

// Shown when nothing matches, including after a store error.
const QString kNoMatchText =
    QStringLiteral("\n\n\n\n\n\n     　　           在当前数据库中，Quenwick尚未查到满足您查询要求的记录！");

// Looks up each control by object name; Child records any that is missing.
struct Search {
    explicit Search(QWidget* form)
        : term(Child<QLineEdit>(form, "Text1"))
        , result(Child<QPlainTextEdit>(form, "MyPersonTxt"))
        , frame(Child<QGroupBox>(form, "FrameResult"))
        , search(Child<QPushButton>(form, "Command1"))
        , clear(Child<QPushButton>(form, "Command2"))
    {
    }
    QLineEdit* term;
    QPlainTextEdit* result;
    QGroupBox* frame;
    QPushButton* search;
    QPushButton* clear;
};

}  // namespace

using SubstringSearch = FormTest;

TEST_F(SubstringSearch, ShowsTheResultAndItsCaption)
{
    WriteStoreLines({"姓名：张三 电话：1", "姓名：李四 电话：2"});
    StandInMainForm mainForm;
    qw::MyFuzzyQuery form(&mainForm);
    Search s(&form);
    // Editable until the first search, which makes it read-only.
    EXPECT_FALSE(s.result->isReadOnly());

    s.term->setText("李");
    // Return in the term box runs the search just as the button does.
    QTest::keyClick(s.term, Qt::Key_Return);
    // Worked example: only the second line contains the term. The result is a header with the
    // count 1, a rule of 85 ASCII and 6 full-width equal signs, the match numbered 1, and a rule
    // of 95 dashes.
    EXPECT_EQ(s.result->toPlainText(),
              QStringLiteral("     当前，Quenwick共查到满足您查询要求的记录1条。详细情况如下：\n") + QString(85, u'=')
                  + QString(6, u'＝') + "\n1:   姓名：李四 电话：2\n" + QString(95, u'-') + "\n");
    EXPECT_EQ(s.frame->title(), QStringLiteral("结果栏——当前共有 1 满足您的查询要求"));
    EXPECT_TRUE(s.result->isReadOnly());

    s.term->setText("王");
    s.search->click();
    EXPECT_EQ(s.result->toPlainText(), kNoMatchText);
    EXPECT_EQ(s.frame->title(), QStringLiteral("结果栏——当前数据库中尚没有记录满足您的查询要求！"));

    // Clearing empties the term and the result, puts back the bare caption, and leaves the box
    // read-only.
    s.clear->click();
    EXPECT_EQ(s.term->text(), QString());
    EXPECT_EQ(s.result->toPlainText(), QString());
    EXPECT_EQ(s.frame->title(), QStringLiteral("结果栏"));
    EXPECT_TRUE(s.result->isReadOnly());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SubstringSearch, MissingAndUnreadableStoresAreReportedThenNoMatch)
{
    StandInMainForm mainForm;
    qw::MyFuzzyQuery form(&mainForm);
    Search s(&form);
    // The first search finds no store; the second runs after the store was made unusable, so two
    // different messages are recorded in that order.
    s.search->click();
    MakeStoreUnusable();
    s.search->click();
    EXPECT_EQ(boxes.shown,
              (QList<qw::MessageBoxRecord>{
                  {QStringLiteral("尚未建立通讯薄,无法查询！"), qw::NoticeTitle, qw::MsgIcon::Critical, qw::MsgButtons::Ok},
                  {QStringLiteral("系统出错，请与开发者联系！"), qw::NoticeTitle, qw::MsgIcon::Critical, qw::MsgButtons::Ok}}));
    EXPECT_EQ(s.result->toPlainText(), kNoMatchText);
    EXPECT_EQ(s.frame->title(), QStringLiteral("结果栏——当前数据库中尚没有记录满足您的查询要求！"));
}

TEST_F(SubstringSearch, OpensFromTheMenuWithItsCaptions)
{
    StandInMainForm mainForm;
    qw::ContactsCommands commands(&mainForm);
    bool opened = false;
    // Checks the form's title and its three button captions, then closes the form with the cancel
    // button so that FuzzyQuery returns.
    WhenModal([&](QWidget* form) {
        opened = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("模糊查询"));
        const std::pair<const char*, QString> captions[] = {
            {"Command1", QStringLiteral("确　定")}, {"Command2", QStringLiteral("清　空")},
            {"Command3", QStringLiteral("取　消")}};
        for (const auto& [name, caption] : captions)
            EXPECT_EQ(Child<QPushButton>(form, name)->text(), caption);
        Child<QPushButton>(form, "Command3")->click();
    });
    commands.FuzzyQuery();
    EXPECT_TRUE(opened);
}

TEST_F(SubstringSearch, KeyboardRuleHolds)
{
    qw::MyFuzzyQuery form(nullptr);
    ExpectKeyboardRule(&form, {"Text1"});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SubstringSearch, BackgroundTilesWithoutASeam)
{
    // The form is larger than its picture, which is repeated across it: the
    // picture's opposite edges must meet without a step.
    const qw::MyFuzzyQuery form(nullptr);
    const QImage picture = form.palette().brush(QPalette::Window).texture().toImage();
    ASSERT_FALSE(picture.isNull());
    // The check only matters when the form is larger than the picture, so that the picture has to
    // repeat.
    ASSERT_TRUE(form.width() > picture.width() || form.height() > picture.height());
    // The largest difference over the red, green and blue channels of two pixels.
    const auto step = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    int worst = 0;
    // Each pixel of the top row is compared with the one below it in the bottom row, and then each
    // left pixel with the right one in its row; a difference of up to 2 is allowed.
    for (int x = 0; x < picture.width(); ++x)
        worst = std::max(worst, step(picture.pixel(x, 0), picture.pixel(x, picture.height() - 1)));
    for (int y = 0; y < picture.height(); ++y)
        worst = std::max(worst, step(picture.pixel(0, y), picture.pixel(picture.width() - 1, y)));
    EXPECT_LE(worst, 2);
}

TEST_F(SubstringSearch, ResultBoxLiesBelowItsFramesCaption)
{
    qw::MyFuzzyQuery form(nullptr);
    const auto* frame = Child<QGroupBox>(&form, "FrameResult");
    // Style options for the frame's caption, so the style reports the rectangle its label takes.
    QStyleOptionGroupBox caption;
    caption.initFrom(frame);
    caption.text = frame->title();
    caption.textAlignment = frame->alignment();
    caption.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &caption, QStyle::SC_GroupBoxLabel, frame);
    ASSERT_FALSE(label.isEmpty());
    const QRect box = Child<QPlainTextEdit>(&form, "MyPersonTxt")->geometry();
    EXPECT_GT(box.top(), label.bottom());
    // It still fills the frame below, inside the frame's margins.
    EXPECT_LT(box.bottom(), frame->height() - 1);
    EXPECT_GT(box.height(), frame->height() / 2);
}
