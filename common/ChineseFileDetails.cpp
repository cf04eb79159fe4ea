#include "common/ChineseFileDetails.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>

namespace qw {

namespace {

// QFileSystemModel's columns.
constexpr int kNameColumn = 0;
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

// The comment of a MIME type, in Chinese where the database has it.
QString ChineseComment(const QString& mimeType)
{
    const ChineseDefaultLocale chinese;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

// What a column shows of the usual files, at its widest.
QStringList UsualSizes()
{
    // The longest figure of each unit, from bytes to GiB.
    QStringList sizes;
    for (const qint64 size : {qint64{1023}, qint64{1} << 20, qint64{1} << 30, qint64{1} << 40})
        sizes << Chinese().formattedDataSize(size - 1);
    return sizes;
}

QStringList UsualTypes()
{
    return {QStringLiteral("文件夹"), ChineseComment(QStringLiteral("text/plain")),
            ChineseComment(QStringLiteral("image/bmp"))};
}

QStringList UsualDates()
{
    return {Chinese().toString(QDateTime(QDate(2000, 12, 31), QTime(23, 59)), kDateFormat)};
}

// The width a cell of the view needs to show the text whole, as the view's
// style lays a cell out.
int CellWidth(const QTreeView& view, const QString& text)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.widget = &view;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

// The name column keeps room for a name of about ten Chinese characters.
constexpr int kNameColumnEms = 10;

// When the dialog shows, and the view's width is known: the name column gives
// the detail columns the room they need, and the dialog grows only by what is
// still missing. Qt keeps the columns' widths of the last dialog, not its
// size, so each dialog is fitted anew.
class ColumnsFitOnShow final : public QObject {
public:
    ColumnsFitOnShow(QFileDialog& dialog, QTreeView& view, int lastColumnWidth)
        : QObject(&dialog), dialog_(dialog), view_(view), lastColumnWidth_(lastColumnWidth)
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        QHeaderView* header = view_.header();
        int details = 0;
        for (int column = kSizeColumn; column <= kDateColumn; ++column) {
            if (!header->isSectionHidden(column))
                details += column == kDateColumn ? lastColumnWidth_ : header->sectionSize(column);
        }
        // Room for the scroll bar that a long folder brings.
        int room = view_.viewport()->width();
        if (!view_.verticalScrollBar()->isVisible())
            room -= view_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view_);
        const int name = std::max(kNameColumnEms * QFontInfo(view_.font()).pixelSize(), room - details);
        header->resizeSection(kNameColumn, name);
        if (name + details > room)
            dialog_.resize(dialog_.width() + name + details - room, dialog_.height());
    }

    QFileDialog& dialog_;
    QTreeView& view_;
    const int lastColumnWidth_;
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
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    // Qt sizes the columns for its own shorter texts and would cut the usual
    // sizes, types and dates short.
    QHeaderView* header = view->header();
    const auto widen = [&](int column, const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, CellWidth(*view, text));
        header->resizeSection(column, std::max(header->sectionSize(column), width));
        return width;
    };
    widen(kSizeColumn, UsualSizes());
    widen(kTypeColumn, UsualTypes());
    // The last column fills the view: only its text's width counts.
    const int dateWidth = widen(kDateColumn, UsualDates());
    new ColumnsFitOnShow(dialog, *view, dateWidth);
}

}  // namespace qw
