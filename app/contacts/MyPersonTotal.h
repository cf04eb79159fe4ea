#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class MyPersonTotal;
}

namespace qw {

// The full listing of the contacts book, opened maximised.
class MyPersonTotal final : public QDialog {
    Q_OBJECT
public:
    explicit MyPersonTotal(QWidget* parent);
    ~MyPersonTotal() override;

    // Reads the store into the listing, moving the wait label and the
    // progress bar of the main window as it goes (either may be null).
    void LoadListing(QLabel* waitLabel, QProgressBar* progress);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    std::unique_ptr<Ui::MyPersonTotal> ui_;
};

}  // namespace qw
