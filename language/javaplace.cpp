#include "language/javaplace.h"

#include <utility>

namespace {

thread_local std::string PlaceType;
thread_local std::string FirstRefusal;
thread_local bool TextPlace = false;

} // namespace

TNumberPlace::TNumberPlace(std::string type)
    : Saved(std::exchange(PlaceType, std::move(type))), SavedText(std::exchange(TextPlace, false))
{
}

TNumberPlace::~TNumberPlace()
{
    PlaceType = std::move(Saved);
    TextPlace = SavedText;
}

TTextPlace::TTextPlace() : Saved(std::exchange(TextPlace, true)) {}

TTextPlace::~TTextPlace() { TextPlace = Saved; }

bool InTextPlace() { return TextPlace; }

const std::string& NumberPlaceType() { return PlaceType; }

void RefuseEmit(const std::string& reason)
{
    if (FirstRefusal.empty())
        FirstRefusal = reason;
}

std::string TakeEmitRefusal() { return std::exchange(FirstRefusal, std::string()); }

bool HasEmitRefusal() { return !FirstRefusal.empty(); }
