#ifndef TESTS_SUPPORT_SUP_STRINGENVIRONMENT_H
#define TESTS_SUPPORT_SUP_STRINGENVIRONMENT_H
// SUP_StringEnvironment.h - a test environment for programs whose tables load their texts once
// per process: the string loader and the C locale are in place before the first test runs and
// taken away after the last.

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

class StringEnvironment_t : public ::testing::Environment {
public:
    explicit StringEnvironment_t(glo::StringLoader_t loader) : loader_(loader) {}

    void SetUp() override
    {
        locale_ = std::make_unique<ScopedEnv_t>("LC_ALL", "C");
        glo::SetStringLoader(loader_);
    }
    void TearDown() override
    {
        glo::SetStringLoader(nullptr);
        locale_.reset();
    }

private:
    glo::StringLoader_t loader_;
    std::unique_ptr<ScopedEnv_t> locale_;
};

} // namespace support

#endif
