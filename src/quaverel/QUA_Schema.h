#ifndef QUA_SCHEMA_H
#define QUA_SCHEMA_H
// QUA_Schema.h - the error report's schema, built into the reporter from the language sources.

namespace quaverel {

extern const char kReportSchema[];

} // namespace quaverel

#endif
