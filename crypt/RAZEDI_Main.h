#pragma once

#include "crypt/BarProgress.h"
#include "crypt/engine/CipherEngine.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class RAZEDI_Main;
}

namespace qw {

// The file encryption dialog. Each side leads through read, transform,
// password and save, with only the next step's button enabled. The key mode
// is the module's CurDESType when the dialog is created.
class RAZEDI_Main final : public QDialog {
    Q_OBJECT
public:
    explicit RAZEDI_Main(QWidget* parent = nullptr);
    ~RAZEDI_Main() override;

    // Every progress report of the engine also goes to `tap` (null: none).
    void SetProgressTap(ProgressTarget* tap) { barProgress_.SetTap(tap); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The texts and controls that make one side of the dialog.
    struct Side {
        QPushButton* open;
        QPushButton* transform;
        QPushButton* save;
        QPushButton* abandon;
        QGroupBox* frame;
        QLineEdit* firstBox;
        QString openTitle;
        QString openFailure;
        QString readSuccess;
        QString saveTitle;
        QString saveFailure;
        QString saveSuccess;
    };

    void Form_Load();
    void ReadFile(const Side& side);
    void OpenPasswordFrame(const Side& side);
    void ShowPasswordFrame(QGroupBox* frame, bool shown);
    void Command1_Click();
    void De_Pass_In_Click();
    void Abandon(const Side& side);
    void SaveResult(const Side& side);
    void RefusePassword(const QString& text, QLineEdit* box);
    int MinimumPasswordLength() const;
    // Bytes that a transform of `size` input bytes needs beyond the result
    // buffer already held.
    qint64 ResultRoomNeeded(qint64 size) const;
    // Room for a file of `size` bytes and for the result of its transform.
    bool HasRoomToTransform(qint64 size) const;
    [[nodiscard]] bool RunTransform(const Side& side, void (RAZEDI_Main::*transform)());
    void Encrypt();
    void Decrypt();

    std::unique_ptr<Ui::RAZEDI_Main> ui_;
    Side encryption_;
    Side decryption_;
    CipherEngine DesEngine;
    BarProgress barProgress_;
    QByteArray InputBytes;
    QByteArray OutputBytes;
};

}  // namespace qw
