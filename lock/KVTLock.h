#pragma once

#include "lock/LockTarget.h"

#include <QDialog>
#include <memory>

class QTimer;

namespace Ui {
class KVTLock;
}

namespace qw {

// The lock dialog: names a folder or file (typed or picked from the drive,
// folder and file lists) and locks it under a password or unlocks it.
// The handlers are public so that tests can drive them as the user would.
class KVTLock final : public QDialog {
    Q_OBJECT
public:
    // The designed size of the About frame, in twips.
    static constexpr float AboutWidth = 3495;
    static constexpr float AboutHeight = 1695;

    explicit KVTLock(QWidget* parent = nullptr);
    ~KVTLock() override;

    void MyOpratingO_LostFocus();
    void Command1_Click();
    void Command2_Click();

    void MyDrive_Change();
    void MyDir_Change();
    void MyFileList_Click();
    void MyOpratingO_KeyPress();
    void Command3_Click();
    void MyAboutFrame_DblClick();
    void Timer1_Timer();
    void Timer2_Timer();
    void Command4_Click();

    // Opens a folder in the folder list, as a double click on it does; false
    // (and no change) when the folder cannot be listed.
    bool SetDirPath(const QString& folder);
    QString DirPath() const { return dirPath_; }

    // The About frame's place in twips inside the dialog, and its flags.
    float AboutLeft() const { return aboutLeft_; }
    float AboutTop() const { return aboutTop_; }
    bool AboutInX() const { return AboutInX_; }
    bool AboutInY() const { return AboutInY_; }
    bool AboutOutX() const { return AboutOutX_; }
    bool AboutOutY() const { return AboutOutY_; }
    // The dialog's outer size in twips, as the slides use it.
    float OuterWidth() const;
    float OuterHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMode(LockMode mode);
    void ShowLockLayout(bool lockLayout);
    void Highlight(bool highlighted);
    void FocusPathBox();
    void ClearPasswords();
    void PlaceAboutFrame(float left, float top);
    void FillDrives();
    void FillFolders();
    void FillFiles();

    std::unique_ptr<Ui::KVTLock> ui_;
    QTimer* Timer1_;
    QTimer* Timer2_;
    QString dirPath_;
    float aboutLeft_ = 0;
    float aboutTop_ = 0;
    bool AboutInX_ = false;
    bool AboutInY_ = false;
    bool AboutOutX_ = false;
    bool AboutOutY_ = false;
};

}  // namespace qw
