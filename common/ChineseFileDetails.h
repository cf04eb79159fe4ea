#pragma once

#include <QFileIconProvider>
#include <QIdentityProxyModel>

class QFileDialog;

namespace qw {

// The type column of a file dialog in Chinese, whatever the host's locales:
// "文件夹" for a folder, the Chinese comment of the file's type from the
// shared MIME database for a file.
class ChineseFileTypes final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
};

// The size and date columns of a file dialog over its QFileSystemModel, in
// the Chinese forms, whatever the system locale: "119 字节", "2026/12/14 9:05".
class ChineseFileDetails final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Lists a Qt file dialog's entries with the texts above, in columns wide
// enough for them. `types` has to outlive the dialog.
void ShowFileDetailsInChinese(QFileDialog& dialog, ChineseFileTypes& types);

}  // namespace qw
