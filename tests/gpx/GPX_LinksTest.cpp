// Link addresses: stored texts as GPX link addresses, and which links may be opened.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Links.h"

#include <gtest/gtest.h>

namespace {


TEST(GpxLinks, StoredTextsBecomeUriReferencesOrNoAddress)
{
    struct Case_t {
        const wchar_t* text;
        const wchar_t* address;  // null: none
    };
    // Backslashes become slashes while the drive's colon stays. Characters an address cannot hold
    // are written as percent codes of their UTF-8 bytes, so é becomes the two codes %C3%A9. An
    // address that is already valid passes unchanged, with its ? & = and #. Empty text and the
    // unclosed bracket give none.
    const Case_t cases[] = {
        {L"", nullptr},
        {L"https://example.com/a?b=1&c=2#d", L"https://example.com/a?b=1&c=2#d"},
        {L"20111003_121226.wav", L"20111003_121226.wav"},  // relative, as OSMtracker writes them
        {L"C:\\Users\\me\\My Photos\\cache.jpg", L"C:/Users/me/My%20Photos/cache.jpg"},
        {L"photos\\caf\u00e9.jpg", L"photos/caf%C3%A9.jpg"},
        {L"http://example.com/a b", L"http://example.com/a%20b"},
        {L"http://[bad", nullptr},
    };
    for (const Case_t& c : cases) {
        const std::optional<std::wstring> address = gpx::MakeLinkAddress(c.text);
        if (c.address) {
            ASSERT_TRUE(address.has_value()) << gpxtest::Narrow(c.text);
            EXPECT_EQ(*address, c.address) << gpxtest::Narrow(c.text);
        } else {
            EXPECT_FALSE(address.has_value()) << gpxtest::Narrow(c.text);
        }
    }
}

TEST(GpxLinks, OnlyHttpAndHttpsMayBeOpened)
{
    // The scheme is compared without regard to case.
    for (const wchar_t* link : {L"http://example.com", L"HTTPS://example.com/x?y=1"})
        EXPECT_TRUE(gpx::IsOpenableLink(link)) << gpxtest::Narrow(link);
    // A valid address need not be openable: the relative .wav name converts above but is refused
    // here. httpx shows that the whole scheme counts, not its beginning, and a blank in the host
    // refuses even http.
    for (const wchar_t* link : {L"file:///etc/passwd", L"javascript:alert(1)", L"20111003_121226.wav",
                                L"ftp://example.com", L"httpx://example.com", L"http://exa mple.com", L"",
                                L"/usr/bin/xterm", L"$(reboot)"})
        EXPECT_FALSE(gpx::IsOpenableLink(link)) << gpxtest::Narrow(link);
}

} // namespace
