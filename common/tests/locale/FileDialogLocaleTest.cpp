// Runs under LANG=C.UTF-8, as a host with no Chinese set-up of its own: the
// file dialogs speak Chinese all the same.
#include "app/contacts/ContactsCommands.h"
#include "common/FileDialogService.h"
#include "common/FileFilters.h"
#include "hiding/HidingTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* out) { *out << texts.join(" | ").toStdString(); }

namespace {

using Kind = qw::FileDialogRequest::Kind;

// A folder as a user keeps it: a subfolder, a text, a picture and a contacts file.
class Folder {
public:
    Folder()
    {
        QDir(dir_.path()).mkdir(QStringLiteral("sub"));
        Write(QStringLiteral("a.txt"), QByteArray(118, 'x') + '\n');
        Write(QStringLiteral("b.bmp"), QByteArray("BM") + QByteArray(60, '\0'));
        Write(QStringLiteral("c.dat"), QByteArray("contacts\r\n"));
    }

    QString path() const { return dir_.path(); }
    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir dir_;
};

// Qt keeps a file dialog's state, its columns' widths too, in the user's
// settings, which here are a fresh folder's: the next dialog opens as a
// user's first one, and the real settings stay untouched.
void FreshSettings()
{
    static const QTemporaryDir folder;
    static int count = 0;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QString::number(++count)));
}

// Shows the service's dialog and runs `act` on it while it is open; `act`
// accepts it or leaves it to be cancelled. Returns the service's answer.
QString WhileOpen(const qw::FileDialogRequest& request, std::function<void(QFileDialog*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            QApplication::activeModalWidget()->close();
            return;
        }
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    return qw::QtFileDialogService().Ask(nullptr, request);
}

// What the detail view shows: each entry's name with its size, type and date texts.
QMap<QString, QStringList> ShownEntries(QFileDialog* dialog)
{
    const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = view->model();
    const QModelIndex folder = view->rootIndex();
    QMap<QString, QStringList> entries;
    for (int row = 0; row < model->rowCount(folder); ++row) {
        QStringList details;
        for (int column = 1; column <= 3; ++column)
            details << model->index(row, column, folder).data().toString();
        entries.insert(model->index(row, 0, folder).data().toString(), details);
    }
    return entries;
}

// Waits until the dialog shows exactly these entries, each with its type.
bool Shows(QFileDialog* dialog, QStringList names)
{
    names.sort();
    return QTest::qWaitFor(
        [&] {
            const QMap<QString, QStringList> entries = ShownEntries(dialog);
            return entries.keys() == names
                && std::all_of(entries.cbegin(), entries.cend(), [](const QStringList& d) { return !d[1].isEmpty(); });
        },
        5000);
}

QStringList FilterLabels(QFileDialog* dialog)
{
    const auto* list = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels << list->itemText(i);
    return labels;
}

void ChooseFilter(QFileDialog* dialog, int entry)
{
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = list->currentIndex(); i < entry; ++i)
        QTest::keyClick(list, Qt::Key_Down);
}

bool HasLatinLetters(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))); }

TEST(FileDialogInCLocale, ListsTypesSizesAndDatesInChinese)
{
    FreshSettings();
    ASSERT_EQ(QLocale::system().name(), "C") << "runs under LANG=C.UTF-8";
    const Folder folder;
    QFile text(folder.Path(QStringLiteral("a.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadWrite));
    ASSERT_TRUE(text.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7)), QFileDevice::FileModificationTime));
    text.close();
    const QString hostLocale = QLocale().name();

    QMap<QString, QStringList> entries;
    QString localeWhileOpen;
    WhileOpen({Kind::Open, QStringLiteral("打开明文文件"), qw::AnyFileFilter, folder.path(), {}},
              [&](QFileDialog* dialog) {
                  EXPECT_TRUE(Shows(dialog, {"sub", "a.txt", "b.bmp", "c.dat"}));
                  entries = ShownEntries(dialog);
                  localeWhileOpen = QLocale().name();
              });

    const QStringList sub = entries.value(QStringLiteral("sub"));
    const QStringList textFile = entries.value(QStringLiteral("a.txt"));
    ASSERT_EQ(sub.size(), 3);
    ASSERT_EQ(textFile.size(), 3);
    EXPECT_EQ(sub[0], "");
    EXPECT_EQ(sub[1], QStringLiteral("文件夹"));
    const QRegularExpression date(QStringLiteral("^\\d{4}[-/]\\d{1,2}[-/]\\d{1,2} \\d{1,2}:\\d{2}$"));
    EXPECT_TRUE(date.match(sub[2]).hasMatch()) << sub[2].toStdString();
    EXPECT_TRUE(textFile[0].startsWith(QStringLiteral("119 ")) && !HasLatinLetters(textFile[0]))
        << textFile[0].toStdString();
    EXPECT_TRUE(!textFile[1].isEmpty() && !HasLatinLetters(textFile[1])) << textFile[1].toStdString();
    EXPECT_EQ(textFile[2], "2026/3/5 9:07");
    // The host keeps its own locale, while the dialog is open too.
    EXPECT_EQ(localeWhileOpen, hostLocale);
    EXPECT_EQ(QLocale().name(), hostLocale);
}

TEST(FileDialogInCLocale, FiltersShowTheFormsLabelsAndFilterByTheirPatterns)
{
    FreshSettings();
    const Folder folder;
    struct Case {
        const char* dialog;
        Kind kind;
        QString filter;
        QStringList labels;  // as the forms' dialogs list them
        int chosen;
        QStringList shown;
        QString typed;  // accepted with this name: a shown file, or a new name without extension
    };
    const QStringList all{"sub", "a.txt", "b.bmp", "c.dat"};
    const QStringList exportLabels{"(*.dat)", "(*.txt)", "All Files"};
    const Case cases[] = {
        {"encryption open", Kind::Open, qw::AnyFileFilter, {QStringLiteral("各类文件（*.*）")}, 0, all, "b.bmp"},
        {"encryption save", Kind::Save, qw::CipherFileFilter("txt"), {QStringLiteral("DES密文（*.txt）")}, 0,
         {"sub", "a.txt"}, QStringLiteral("密文")},
        {"hiding picture", Kind::Open, qw::BitmapFilter, {QStringLiteral("位图文件（*.bmp）")}, 0, {"sub", "b.bmp"},
         "b.bmp"},
        {"hiding extracted file", Kind::Save, qw::CipherFileFilter("txt "), {QStringLiteral("DES密文（*.txt ）")},
         0, {"sub", "a.txt"}, QStringLiteral("机密")},
        {"contacts import", Kind::Open, qw::ContactsImportFilter, {QStringLiteral("通讯簿(*.dat)")}, 0,
         {"sub", "c.dat"}, "c.dat"},
        {"contacts export .dat", Kind::Save, qw::ContactsExportFilter, exportLabels, 0, {"sub", "c.dat"},
         QStringLiteral("通讯录")},
        {"contacts export .txt", Kind::Save, qw::ContactsExportFilter, exportLabels, 1, {"sub", "a.txt"},
         QStringLiteral("通讯录")},
        {"contacts export all", Kind::Save, qw::ContactsExportFilter, exportLabels, 2, all, QStringLiteral("通讯录")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        QStringList labels;
        const auto choose = [&](QFileDialog* dialog) {
            labels = FilterLabels(dialog);
            ChooseFilter(dialog, c.chosen);
            EXPECT_TRUE(Shows(dialog, c.shown)) << ShownEntries(dialog).keys().join(' ').toStdString();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(c.typed);
            static_cast<QDialog*>(dialog)->accept();
        };
        const QString answer = WhileOpen({c.kind, QStringLiteral("标题"), c.filter, folder.path(), {}}, choose);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(answer, folder.Path(c.typed));
    }
}

// The width the view needs to show a cell's text whole, as it sizes a column
// to its contents.
int NeededWidth(const QTreeView* view, const QModelIndex& cell)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    return view->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
}

// At their first size, the tools' open dialogs show the size, type and date of
// the usual files whole: a folder, texts, bitmaps, sizes from bytes to GiB;
// the first dialog a user opens and those after it.
TEST(FileDialogInCLocale, TheToolsOpenDialogsShowTheUsualFilesDetailsWhole)
{
    const Folder folder;
    folder.Write(QStringLiteral("照片.bmp"), QByteArray("BM") + QByteArray(12340, '\0'));
    const struct {
        const char* name;
        qint64 size;  // the longest figure of its unit
    } sizes[] = {
        {"bytes.dat", 1023},
        {"kib.zip", (qint64{1} << 20) - 1},
        {"mib.iso", (qint64{1} << 30) - 1},
        {"gib.img", (qint64{1} << 40) - 1},
    };
    for (const auto& file : sizes) {
        QFile sparse(folder.Path(file.name));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(file.size)) << file.name;
    }
    const QStringList all{"sub",       "a.txt",   "b.bmp",   "c.dat",  QStringLiteral("照片.bmp"),
                          "bytes.dat", "kib.zip", "mib.iso", "gib.img"};
    const struct {
        const char* dialog;
        QString title;
        QString filter;
        QStringList shown;
    } dialogs[] = {
        {"encryption", QStringLiteral("打开明文文件"), qw::AnyFileFilter, all},
        {"hiding, secret file", QStringLiteral("打开秘密信息文件"), qw::AnyFileFilter, all},
        {"hiding, carrier", QStringLiteral("打开载体图片"), qw::BitmapFilter,
         {"sub", "b.bmp", QStringLiteral("照片.bmp")}},
        // Opened again: Qt gives it the columns of the last one.
        {"encryption again", QStringLiteral("打开明文文件"), qw::AnyFileFilter, all},
    };
    // In the host's font and in the one QW gives itself.
    const QFont hostFont = QApplication::font();
    QFont qwFont = hostFont;
    qwFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), hostFont.family()});
    for (const QFont& font : {hostFont, qwFont}) {
        QApplication::setFont(font);
        FreshSettings();
        for (const auto& d : dialogs) {
            SCOPED_TRACE(std::string(d.dialog) + ", font " + font.families().join(", ").toStdString());
            QStringList cut;
            QStringList details;
            WhileOpen({Kind::Open, d.title, d.filter, folder.path(), {}}, [&](QFileDialog* dialog) {
                ASSERT_TRUE(Shows(dialog, d.shown)) << ShownEntries(dialog).keys().join(' ').toStdString();
                const auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                const QAbstractItemModel* model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QString name = model->index(row, 0, view->rootIndex()).data().toString();
                    for (int column = 1; column <= 3; ++column) {
                        const QModelIndex cell = model->index(row, column, view->rootIndex());
                        details << cell.data().toString();
                        // Whole in its column, and its column's text within the view.
                        const int needed = NeededWidth(view, cell);
                        const int end = view->header()->sectionViewportPosition(column) + needed;
                        if (needed > view->columnWidth(column) || end > view->viewport()->width())
                            cut << QStringLiteral("%1: \"%2\" needs %3 px, has %4 px, ends at %5 of %6 px")
                                       .arg(name, cell.data().toString())
                                       .arg(needed)
                                       .arg(view->columnWidth(column))
                                       .arg(end)
                                       .arg(view->viewport()->width());
                    }
                }
            });
            EXPECT_EQ(cut, QStringList()) << cut.join('\n').toStdString();
            // Among them the figures of each unit and the bitmap's type.
            const QStringList kinds =
                d.shown == all ? QStringList{QStringLiteral("字节"), "KiB", "MiB", "GiB", "BMP"} : QStringList{"BMP"};
            for (const QString& kind : kinds)
                EXPECT_FALSE(details.filter(kind).isEmpty())
                    << kind.toStdString() << " in " << details.join(" | ").toStdString();
        }
    }
    QApplication::setFont(hostFont);
}

}  // namespace
