#ifndef XML_XERCESUSER_H
#define XML_XERCESUSER_H
// XML_XercesUser.h - keeps the XML parser's platform up while objects of the layer live.

namespace xml {

// The first user starts the platform (locale "en_US"), on any thread. The platform then stays up
// until the process ends: stopping it with the last user would pull the memory from under
// documents made before their wrapper took a user, and every restart costs tens of milliseconds.
class XercesUser_t {
public:
    XercesUser_t();
    XercesUser_t(const XercesUser_t&) : XercesUser_t() {}
    XercesUser_t& operator=(const XercesUser_t&) { return *this; }
    ~XercesUser_t() = default;
};

} // namespace xml

#endif
