#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace qw {

// The filters of the import's and the export's file dialogs.
inline const QString ContactsImportFilter = QStringLiteral("通讯簿(*.dat)|*.dat");
inline const QString ContactsExportFilter = QStringLiteral("(*.dat)|*.dat|(*.txt)|*.txt|All Files|*.*");

// The contacts menu's commands. The main window owns one and calls a member
// per menu item; the listing uses the main window's WaitFrame, ProBar, Label1
// and WaitTimer, found by object name.
class ContactsCommands final : public QObject {
    Q_OBJECT
public:
    explicit ContactsCommands(QWidget* mainForm);
    ~ContactsCommands() override;

    void MyInput();      // "导入通讯簿"
    void AddPerson();    // "添加新朋友"
    void QueryPerson();  // "精确查询"
    void FuzzyQuery();   // "模糊查询"
    void MyViewer();     // "查看通讯薄"
    void MyOutput();     // "导出通讯薄"

private:
    void WaitTimerTick();

    QWidget* mainForm_;
    QString importFileName_;  // the import dialog offers the last file again
};

}  // namespace qw
