#ifndef TRANSFERTOOL_APP_UNITDIALOG_H
#define TRANSFERTOOL_APP_UNITDIALOG_H
// APP_UnitDialog.h - what Moravel does with a GPS unit beside transfers, from the device page's
// "Unit..." button: read its date and time, give it a name (where the unit takes one), take a
// copy of its screen and fetch the images it stores, each picture saved as a PNG file. Only
// what the unit offers is enabled.

#include "VDX_Gps.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace app {

// Writes the bitmap as a PNG file; the reason when it cannot ("" when written).
std::string SaveBitmapAsPng(const bio::Bitmap_t& bitmap, const std::string& path);

class UnitDialog_t : public QDialog {
    Q_OBJECT
public:
    UnitDialog_t(vdx::Gps_t& unit, QWidget* parent = nullptr);

    // Asks where a picture goes ("" when the user gives up); a file dialog with that caption
    // unless replaced.
    std::function<std::string(const std::string& caption, const std::string& suggested)> choosePath;

    void ReadDateTime();
    void SetName();
    void TakeScreenShot();
    void ListImages();
    void SaveChosenImage();
    void SaveScreenShot();

    QLabel* DateTime() const { return dateTime_; }
    QLineEdit* NameEdit() const { return name_; }
    QListWidget* Images() const { return images_; }
    QLabel* Picture() const { return picture_; }
    QLabel* Note() const { return note_; }
    QPushButton* NameButton() const { return setName_; }
    QPushButton* ScreenButton() const { return screen_; }
    QPushButton* ImagesButton() const { return list_; }

private:
    // Runs one exchange with the unit: its failure is shown in the note.
    bool Exchange(const std::function<void()>& exchange);
    void Show(const bio::Bitmap_t& bitmap);
    void Save(const bio::Bitmap_t& bitmap, std::uint32_t caption, const std::string& suggested);

    vdx::Gps_t& unit_;
    std::optional<bio::Bitmap_t> screenShot_;
    std::vector<bio::ImageEntry_t> entries_;
    QLabel* dateTime_;
    QLineEdit* name_;
    QPushButton* setName_;
    QPushButton* screen_;
    QPushButton* saveScreen_;
    QPushButton* list_;
    QPushButton* saveImage_;
    QListWidget* images_;
    QLabel* picture_;
    QLabel* note_;
};

} // namespace app

#endif
