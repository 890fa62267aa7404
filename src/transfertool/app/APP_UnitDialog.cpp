#include "APP_UnitDialog.h"

#include "APP_Text.h"
#include "APP_WizardFrame.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The bitmap as a BMP file in memory, as Qt's reader takes it.
QByteArray BmpFile(const bio::Bitmap_t& bitmap)
{
    QByteArray file("BM");
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.append(static_cast<char>(v >> (8 * i)));
    };
    put(static_cast<std::uint32_t>(14 + bitmap.info.size() + bitmap.pixels.size()));
    put(0);
    put(static_cast<std::uint32_t>(14 + bitmap.info.size()));
    file.append(reinterpret_cast<const char*>(bitmap.info.data()), static_cast<qsizetype>(bitmap.info.size()));
    file.append(reinterpret_cast<const char*>(bitmap.pixels.data()), static_cast<qsizetype>(bitmap.pixels.size()));
    return file;
}

QImage ToImage(const bio::Bitmap_t& bitmap) { return QImage::fromData(BmpFile(bitmap), "BMP"); }

} // namespace

std::string SaveBitmapAsPng(const bio::Bitmap_t& bitmap, const std::string& path)
{
    const QImage image = ToImage(bitmap);
    if (image.isNull()) return Text(20419);
    if (!image.save(Q(path), "PNG")) return Text(20420);
    return {};
}

UnitDialog_t::UnitDialog_t(vdx::Gps_t& unit, QWidget* parent) : QDialog(parent), unit_(unit)
{
    setWindowTitle(Q(Text(20402, {unit.Name()})));
    const vdx::OperationSet_t& offered = unit.Operations();
    const auto offers = [&](vdx::Operation_t operation) { return offered.count(operation) != 0; };
    auto* grid = new QGridLayout;
    dateTime_ = new QLabel(this);
    auto* read = new QPushButton(Q(Text(20404)), this);
    grid->addWidget(new QLabel(Q(Text(20403)), this), 0, 0);
    grid->addWidget(dateTime_, 0, 1);
    grid->addWidget(read, 0, 2);
    name_ = new QLineEdit(Q(unit.Name()), this);
    setName_ = new QPushButton(Q(Text(20406)), this);
    grid->addWidget(new QLabel(Q(Text(20405)), this), 1, 0);
    grid->addWidget(name_, 1, 1);
    grid->addWidget(setName_, 1, 2);
    screen_ = new QPushButton(Q(Text(20407)), this);
    saveScreen_ = new QPushButton(Q(Text(20408)), this);
    list_ = new QPushButton(Q(Text(20409)), this);
    saveImage_ = new QPushButton(Q(Text(20410)), this);
    images_ = new QListWidget(this);
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumSize(160, 120);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    auto* pictures = new QGridLayout;
    pictures->addWidget(screen_, 0, 0);
    pictures->addWidget(saveScreen_, 0, 1);
    pictures->addWidget(list_, 1, 0);
    pictures->addWidget(saveImage_, 1, 1);
    pictures->addWidget(images_, 2, 0);
    pictures->addWidget(picture_, 2, 1);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(pictures);
    layout->addWidget(note_);
    layout->addWidget(close);

    read->setEnabled(offers(vdx::kGetDateTime));
    name_->setEnabled(offers(vdx::kSetUnitName));
    setName_->setEnabled(offers(vdx::kSetUnitName));
    screen_->setEnabled(offers(vdx::kCaptureScreen));
    saveScreen_->setEnabled(false);
    const bool usb = dynamic_cast<vdx::UsbGps_t*>(&unit) != nullptr;
    list_->setEnabled(usb);
    images_->setEnabled(usb);
    saveImage_->setEnabled(false);

    connect(read, &QPushButton::clicked, this, [this] { ReadDateTime(); });
    connect(setName_, &QPushButton::clicked, this, [this] { SetName(); });
    connect(screen_, &QPushButton::clicked, this, [this] { TakeScreenShot(); });
    connect(saveScreen_, &QPushButton::clicked, this, [this] { SaveScreenShot(); });
    connect(list_, &QPushButton::clicked, this, [this] { ListImages(); });
    connect(saveImage_, &QPushButton::clicked, this, [this] { SaveChosenImage(); });
    connect(images_, &QListWidget::currentRowChanged, this, [this](int row) { saveImage_->setEnabled(row >= 0); });
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    choosePath = [this](const std::string& caption, const std::string& suggested) {
        return QFileDialog::getSaveFileName(this, Q(caption), Q(suggested), Q(Text(20411))).toStdString();
    };
}

bool UnitDialog_t::Exchange(const std::function<void()>& exchange)
{
    note_->clear();
    try {
        exchange();
        return true;
    } catch (const vdx::IncompleteTransfer_t&) {
        note_->setText(Q(Text(20416)));  // cancelled, or the picture dialog has told why
    } catch (const std::exception& e) {
        note_->setText(Q(Text(20417, {e.what()})));
    }
    return false;
}

void UnitDialog_t::ReadDateTime()
{
    Exchange([this] {
        const glo::Time_t time = unit_.GetDateTime();
        const QDateTime local = QDateTime::fromSecsSinceEpoch(time.GetSeconds()).toLocalTime();
        dateTime_->setText(Q(Text(20418, {local.toString("yyyy-MM-dd HH:mm:ss").toStdString()})));
    });
}

void UnitDialog_t::SetName()
{
    const std::string name = name_->text().trimmed().toStdString();
    if (name.empty()) return note_->setText(Q(Text(20421)));
    if (Exchange([&] { unit_.SetUnitName(name); })) note_->setText(Q(Text(20415)));
}

void UnitDialog_t::Show(const bio::Bitmap_t& bitmap)
{
    const QImage image = ToImage(bitmap);
    if (image.isNull()) return picture_->setPixmap(QPixmap());
    // Shrunk to fit, never enlarged: a unit's screen is shown as it is.
    const QSize room = picture_->size();
    const bool fits = image.width() <= room.width() && image.height() <= room.height();
    picture_->setPixmap(QPixmap::fromImage(fits ? image : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void UnitDialog_t::TakeScreenShot()
{
    Exchange([this] {
        screenShot_ = unit_.CaptureScreen();
        Show(*screenShot_);
        saveScreen_->setEnabled(true);
    });
}

void UnitDialog_t::SaveScreenShot()
{
    if (screenShot_) Save(*screenShot_, 20408, "screen.png");
}

void UnitDialog_t::ListImages()
{
    auto* usb = dynamic_cast<vdx::UsbGps_t*>(&unit_);
    if (!usb) return;
    Exchange([&] {
        entries_ = usb->GetImageList();
        images_->clear();
        for (const bio::ImageEntry_t& entry : entries_)
            images_->addItem(Q(entry.group.empty() ? entry.name : entry.group + " / " + entry.name));
        if (entries_.empty()) note_->setText(Q(Text(20414)));
        else images_->setCurrentRow(0);
    });
}

void UnitDialog_t::SaveChosenImage()
{
    auto* usb = dynamic_cast<vdx::UsbGps_t*>(&unit_);
    const int row = images_->currentRow();
    if (!usb || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
    const bio::ImageEntry_t entry = entries_[static_cast<std::size_t>(row)];
    std::optional<bio::Bitmap_t> bitmap;
    if (!Exchange([&] { bitmap = usb->ReceiveImage(entry); })) return;
    Show(*bitmap);
    Save(*bitmap, 20410, (entry.name.empty() ? std::string("image") : entry.name) + ".png");
}

void UnitDialog_t::Save(const bio::Bitmap_t& bitmap, std::uint32_t caption, const std::string& suggested)
{
    std::string path = choosePath ? choosePath(StripAccelerator(Text(caption)), suggested) : std::string();
    if (path.empty()) return;
    if (QString::fromStdString(path).section('/', -1).indexOf('.') < 0) path += ".png";
    const std::string failure = SaveBitmapAsPng(bitmap, path);
    note_->setText(Q(failure.empty() ? Text(20412, {path}) : Text(20413, {path, failure})));
}

} // namespace app
