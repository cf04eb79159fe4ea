#include "common/ChineseFileDetails.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace qw {

namespace {

// QFileSystemModel's columns.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

const QString kDateFormat = QStringLiteral("yyyy/M/d H:mm");

const QLocale& Chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

// A MIME type's comment comes in the default locale's languages. The switch
// lasts for one look-up on the user-interface thread, so the host's own code
// never sees it.
class ChineseDefaultLocale final {
public:
    ChineseDefaultLocale() { QLocale::setDefault(Chinese()); }
    ~ChineseDefaultLocale() { QLocale::setDefault(before_); }
    ChineseDefaultLocale(const ChineseDefaultLocale&) = delete;
    ChineseDefaultLocale& operator=(const ChineseDefaultLocale&) = delete;

private:
    const QLocale before_;
};

}  // namespace

QString ChineseFileTypes::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("文件夹");
    const ChineseDefaultLocale chinese;
    return QFileIconProvider::type(info);
}

QVariant ChineseFileDetails::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case kSizeColumn:
        return files->isDir(source) ? QString() : Chinese().formattedDataSize(files->size(source));
    case kDateColumn:
        return Chinese().toString(files->lastModified(source), kDateFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

void ShowFileDetailsInChinese(QFileDialog& dialog, ChineseFileTypes& types)
{
    dialog.setIconProvider(&types);
    dialog.setProxyModel(new ChineseFileDetails(&dialog));
    // Qt sizes the columns for its own shorter texts and would cut the time
    // off the dates; the dialog grows by what the columns gain.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QFontMetrics metrics(view->font());
    int gained = 0;
    const auto widen = [&](int column, const QString& widest) {
        const int width = metrics.horizontalAdvance(widest) + 2 * metrics.averageCharWidth();
        const int before = view->header()->sectionSize(column);
        if (before < width) {
            view->header()->resizeSection(column, width);
            gained += width - before;
        }
    };
    widen(kTypeColumn, QStringLiteral("纯文本文档"));  // the commonest type these dialogs list
    widen(kDateColumn, Chinese().toString(QDateTime(QDate(2000, 12, 31), QTime(23, 59)), kDateFormat));
    dialog.resize(dialog.sizeHint() + QSize(gained, 0));
}

}  // namespace qw
