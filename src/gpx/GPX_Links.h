#ifndef GPX_LINKS_H
#define GPX_LINKS_H
// GPX_Links.h - link addresses between the user data (stored as plain text) and GPX files (URI
// references), and the one check a caller makes before opening a link taken from a file.

#include <optional>
#include <string>

namespace gpx {

// The address a stored link text is written with: the text itself when it is a URI reference
// (relative ones included); otherwise the text with "\" turned into "/" and the characters a URI
// cannot hold percent-encoded (UTF-8), when that is one; otherwise none. An empty text has none.
std::optional<std::wstring> MakeLinkAddress(const std::wstring& text);

// Links come from files anyone may have written: only http and https addresses may be opened,
// and only through the desktop's opener, never through a shell.
bool IsOpenableLink(const std::wstring& address);

} // namespace gpx

#endif
