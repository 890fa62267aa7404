// AFX_Clipboard.cpp - clipboard transactions over QClipboard.
#include "afx/AFX_Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace afx {

namespace {

// Carries clipboard items between their byte blocks and Qt's MIME data. Outgoing items gather in
// one QMimeData, which the OClipboard_t destructor hands over; an IClipboard_t copies the incoming
// blocks into a map at construction, and later reads use only that map. A format must therefore be
// registered before the input transaction begins, or its item is not picked up. Incoming blocks
// are stored as they come and checked when decoded.
QString ClipMimeOf(std::uint32_t format) { return QString::fromStdString(ClipboardFormatMimeType(format)); }

} // namespace

OClipData_t::OClipData_t(std::size_t size) : block_(size, '\0') {}

OClipText_t::OClipText_t(const std::string& text) : OClipData_t(text.size() + 1)
{
    glo::Assert(Data() != nullptr, __FILE__, __LINE__);
    // Fills all but the last byte, which stays zero from the base constructor and ends the text.
    std::copy(text.begin(), text.end(), reinterpret_cast<char*>(Data()));
}

OClipBinary_t::OClipBinary_t(const std::string& bytes) : OClipData_t(bytes.size() + 4)
{
    glo::Assert(Data() != nullptr, __FILE__, __LINE__);
    const std::string block = EncodeClipBinary(bytes);
    std::copy(block.begin(), block.end(), reinterpret_cast<char*>(Data()));
}

OClipboard_t::OClipboard_t() : source_(std::make_unique<QMimeData>()) {}

OClipboard_t::~OClipboard_t()
{
    // An exception leaving a destructor would end the program.
    try {
        // setMimeData takes ownership, hence release(); without a clipboard, source_ still frees
        // the data.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(source_.release());
    } catch (...) {
        // The clipboard keeps what it had.
    }
}

void OClipboard_t::AddText(const std::string& text) { Cache(kClipText, OClipText_t(text)); }

void OClipboard_t::Cache(std::uint32_t format, const OClipData_t& item)
{
    if (format == kClipText) {
        // Without its zero byte: other programs paste plain text as it is.
        source_->setText(QString::fromStdString(DecodeClipText(reinterpret_cast<const std::uint8_t*>(item.Block().data()), item.Size())));
        return;
    }
    // QByteArray copies the bytes, so the item may be a temporary, as in AddBinary.
    source_->setData(ClipMimeOf(format), QByteArray(item.Block().data(), static_cast<qsizetype>(item.Size())));
}

IClipboard_t::IClipboard_t()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return;
    // The zero byte is put back so that the stored block has the layout of a text item.
    if (data->hasText()) blocks_[kClipText] = EncodeClipText(data->text().toStdString());
    for (const std::uint32_t format : RegisteredClipboardFormats()) {
        const QString mime = ClipMimeOf(format);
        if (!data->hasFormat(mime)) continue;
        const QByteArray bytes = data->data(mime);
        blocks_[format] = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
}

IClipboard_t::~IClipboard_t() = default;

// The pointer leads into blocks_ and is valid only as long as this transaction lives.
const std::string* IClipboard_t::Block(std::uint32_t format) const
{
    const auto it = blocks_.find(format);
    return it == blocks_.end() ? nullptr : &it->second;
}

std::string IClipboard_t::GetText()
{
    const std::string* block = Block(kClipText);
    // The flag tells an empty text from a missing one, since both return an empty string.
    available_ = block != nullptr;
    return block ? DecodeClipText(reinterpret_cast<const std::uint8_t*>(block->data()), block->size()) : std::string();
}

IClipBinary_t::IClipBinary_t(IClipboard_t& clipboard, std::uint32_t format) : format_(format)
{
    const std::string* block = clipboard.Block(format);
    clipboard.available_ = block != nullptr;
    // The item keeps its own copy of the block and does not need the transaction afterwards.
    if (block) Take(*block);
}

std::string IClipBinary_t::GetBytes() const
{
    glo::Assert(HasData(), __FILE__, __LINE__);
    return DecodeClipBinary(reinterpret_cast<const std::uint8_t*>(Block().data()), Block().size(), format_);
}

void IClipBinary_t::ReadInto(bin::basic_iostream& stream) const
{
    stream.clear();
    // Decoded before the write, so a refused item throws with the stream's state already cleared
    // but its contents untouched.
    const std::string bytes = GetBytes();
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace afx
