// ROUTE_Engine.cpp - the engine's route calculation for the route benchmark.

#include "ROUTE_Engine.h"

namespace routebench {

struct EngineRouter_t::Impl_t {
    std::vector<std::string> images;
    std::uint32_t bufferBytes = 0;
};

EngineRouter_t::EngineRouter_t(const std::vector<std::string>& images, std::uint32_t bufferBytes) : impl_(new Impl_t)
{
    impl_->images = images;
    impl_->bufferBytes = bufferBytes;
}

EngineRouter_t::~EngineRouter_t() = default;

bool EngineRouter_t::Ready() const { return false; }

std::string EngineRouter_t::Why() const { return "the engine's route calculation is not part of this build yet"; }

EngineRoute_t EngineRouter_t::Route(double, double, double, double, bool) { return {}; }

} // namespace routebench
