/*
 * A top-level window filled edge to edge by a text browser that shows the help file, with outside
 * links opened externally.
 */
#include "app/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qw {

HelpWindow::HelpWindow(const QString& helpFile, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Quenwick 系统说明"));
    resize(760, 560);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // A missing or non-regular file gives a plain-text notice that names the path, not an empty
    // browser.
    if (QFileInfo(helpFile).isFile())
        browser_->setSource(QUrl::fromLocalFile(helpFile));
    else
        browser_->setPlainText(QStringLiteral("找不到帮助文件：") + helpFile);
}

}  // namespace qw
