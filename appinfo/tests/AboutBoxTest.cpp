#include "appinfo/AppInfoHelper.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace qw;

TEST(AboutBox, ShowsEachOfItsLinesWhole)
{
    // The real box, at the font it uses: each line of the text fits the
    // box's label, so none is wrapped and no character is left on a line of
    // its own.
    QStringList lines;
    QStringList overlong;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        QTest::qWait(100);  // the box lays itself out again after showing
        const auto* label = about->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        lines = label->text().split('\n');
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines)
            if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                overlong << line;
        about->done(QMessageBox::Ok);
    });
    AppInfoHelper helper;
    QString title = "Quenwick", version = "4.2.10";
    helper.ShowAbout(title, version);
    EXPECT_GE(lines.size(), 4);
    EXPECT_TRUE(overlong.isEmpty()) << overlong.join('\n').toStdString();
    for (const QString& line : lines)
        EXPECT_NE(line.trimmed().size(), 1) << line.toStdString();
}

}  // namespace
