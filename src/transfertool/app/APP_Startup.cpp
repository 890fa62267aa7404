#include "APP_Startup.h"

#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Exception.h"

#include <ios>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace app {

namespace {

StartupOutcome_t Message(std::uint32_t id) { return {StartupOutcome_t::kMessage, id, false, {}}; }

StartupOutcome_t Fatal(const glo::Exception_t& failure) { return {StartupOutcome_t::kFatal, 0, false, err::MakeErrorInfo(failure)}; }

StartupOutcome_t Fatal(unsigned line, const char* text) { return Fatal(glo::Exception_t("Application", line, text, {})); }

// The standard exceptions, most derived first, each with the line that names its kind.
StartupOutcome_t StandardFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::length_error& e) {
        return Fatal(190, e.what());
    } catch (const std::domain_error& e) {
        return Fatal(194, e.what());
    } catch (const std::out_of_range& e) {
        return Fatal(198, e.what());
    } catch (const std::invalid_argument& e) {
        return Fatal(202, e.what());
    } catch (const std::ios_base::failure& e) {
        return Fatal(207, e.what());
    } catch (const std::range_error& e) {
        return Fatal(211, e.what());
    } catch (const std::overflow_error& e) {
        return Fatal(215, e.what());
    } catch (const std::underflow_error& e) {
        return Fatal(219, e.what());
    } catch (const std::bad_alloc& e) {
        return Fatal(224, e.what());
    } catch (const std::bad_cast& e) {
        return Fatal(228, e.what());
    } catch (const std::bad_exception& e) {
        return Fatal(232, e.what());
    } catch (const std::bad_typeid& e) {
        return Fatal(236, e.what());
    } catch (const std::logic_error& e) {
        return Fatal(240, e.what());
    } catch (const std::runtime_error& e) {
        return Fatal(244, e.what());
    } catch (const std::exception& e) {
        return Fatal(248, e.what());
    } catch (...) {
        return Fatal(252, "");
    }
}

} // namespace

StartupOutcome_t RunStartupGuard(const std::function<void()>& body)
{
    try {
        body();
        return {};
    } catch (const win::RegError_t& e) {
        StartupOutcome_t outcome = Message(106);
        outcome.logEntry = true;
        outcome.report = err::MakeErrorInfo(e);
        return outcome;
    } catch (const tdb::NoProductsInstalled_t&) {
        return Message(107);
    } catch (const tdb::ProductDir_t::TdbFileError_t&) {
        return Message(106);
    } catch (const tdb::BadProductInstallation_t&) {
        return Message(106);
    } catch (const glo::Exception_t& e) {
        return Fatal(e);
    } catch (...) {
        return StandardFailure(std::current_exception());
    }
}

} // namespace app
