#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

class QFile;
class QTimer;

namespace Ui {
class KvtIHSFrm;
}

namespace qw {

struct MIHS;

// The hiding dialog: the hiding side leads from the secret file over the
// carrier and the password to the saved result picture, the extraction side
// from the picture over the password to the saved secret.
class KvtIHSFrm final : public QDialog {
    Q_OBJECT
public:
    explicit KvtIHSFrm(MIHS& module, QWidget* parent = nullptr);
    ~KvtIHSFrm() override;

    // The reset button's caption timer (500 ms), driven by hand in tests.
    QTimer* Timer1() const { return timer1_; }
    void Timer1_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MyOpenMing_Click();
    void SelectPic_Click();
    void BeginHidingBtn_Click();
    void Command1_Click();
    void Command2_Click();
    void Mi_Save_Click();
    void MyOpenMi_Click();
    void Btn_Extracting_Click();
    void De_Pass_In_Click();
    void De_Abandon_Click();
    void Ming_Save_Click();
    void GoOrigi_Click();

    void BackToCarrierStep();
    // Opens a picture chosen for one side; a file that cannot be read
    // changes nothing. True when it begins with "BM" and is now that side's.
    struct PictureTexts {
        QString failed;
        QString failedTitle;
        QString opened;
    };
    bool OpenPicture(std::unique_ptr<QFile>& side, const QString& title, const PictureTexts& texts);
    // Copies the working file to a file the user chooses. True when saved.
    bool SaveWorkingFile(const QString& title, const QString& filter);

    std::unique_ptr<Ui::KvtIHSFrm> ui_;
    MIHS& module_;
    QTimer* timer1_;
    std::int16_t captionLen_ = 0;
};

}  // namespace qw
