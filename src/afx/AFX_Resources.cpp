// AFX_Resources.cpp - templates, bitmaps and the desktop size.
#include "afx/AFX_Resources.h"

#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"
#include "win/WIN_Environment.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Resource.h"

#include <cerrno>
#include <mutex>

namespace afx {

namespace {

// The foundation expects its own rectangle type, so the edges are copied one by one from that of
// the window layer.
win::Rect_t ScreenRect()
{
    const pal::gui::Rect_t r = pal::gui::GetVirtualScreenRect();
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

void InstallToolkit()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the installation is complete. If it throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once, [] {
        win::SetVirtualScreenRectProvider(&ScreenRect);
        if (!pal::gui::HasTemplateSource()) pal::gui::SetTemplateSource(&LoadDialogTemplate);
    });
}

pal::DialogTemplate_t LoadDialogTemplate(std::uint32_t templateId)
{
    const pal::ResourceFile_t& file = win::GetResourceModule().GetFile();
    const auto bytes = file.Find(pal::ResourceKind_t::kDialog, templateId);
    if (!bytes)
        throw win::EnvironmentError_t(__FILE__, __LINE__, ENOENT,
                                      "The dialog " + std::to_string(templateId) + " is missing from " + file.Name() + ".");
    return pal::DecodeDialog(*bytes, file.Name(), "dialog " + std::to_string(templateId));
}

QImage LoadBitmapResource(std::uint32_t id)
{
    try {
        const auto bytes = win::GetResourceModule().GetFile().Find(pal::ResourceKind_t::kBitmap, id);
        if (!bytes) return {};
        QImage image;
        // The result needs no check, because a failed load leaves the image null, which is what
        // callers are told to expect.
        image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
        return image;
    } catch (const std::exception&) {
        // A failure to reach the resource file ends in the same null image as a missing bitmap, so
        // callers have one case to test.
        return {};
    }
}

} // namespace afx
