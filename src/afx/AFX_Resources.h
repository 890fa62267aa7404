#ifndef AFX_RESOURCES_H
#define AFX_RESOURCES_H
// AFX_Resources.h - what the toolkit takes from the language resource file: dialog templates,
// bitmaps and strings, and the desktop's size for the foundation.

#include "pal/PAL_ResourceTemplates.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace afx {

// Installs the resource file's templates as the window layer's template source (unless one is
// installed already) and the desktop size provider. Every toolkit dialog calls it; idempotent.
void InstallToolkit();

// The dialog template of that id from the loaded resource file; win::EnvironmentError_t when
// it is missing, pal::ResourceError_t when it is damaged.
pal::DialogTemplate_t LoadDialogTemplate(std::uint32_t templateId);

// A bitmap of the resource file; a null image when it is missing or cannot be decoded.
QImage LoadBitmapResource(std::uint32_t id);

} // namespace afx

#endif
