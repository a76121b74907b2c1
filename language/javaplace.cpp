#include "language/javaplace.h"

#include <utility>

namespace {

thread_local std::string PlaceType;
thread_local std::string FirstRefusal;

} // namespace

TNumberPlace::TNumberPlace(std::string type) : Saved(std::exchange(PlaceType, std::move(type))) {}

TNumberPlace::~TNumberPlace() { PlaceType = std::move(Saved); }

const std::string& NumberPlaceType() { return PlaceType; }

void RefuseEmit(const std::string& reason)
{
    if (FirstRefusal.empty())
        FirstRefusal = reason;
}

std::string TakeEmitRefusal() { return std::exchange(FirstRefusal, std::string()); }

bool HasEmitRefusal() { return !FirstRefusal.empty(); }
