#pragma once
// What the Java statement being written holds for its numbers, per thread
// (units are written side by side): the Java type of the place its
// expression is written for, and the first typed value that its place
// cannot hold, kept for the builder, which then stops at the element.
#include <string>

// The place's type for what is written while it lives.
class TNumberPlace {
public:
    explicit TNumberPlace(std::string type);
    ~TNumberPlace();
    TNumberPlace(const TNumberPlace&) = delete;
    TNumberPlace& operator=(const TNumberPlace&) = delete;

private:
    std::string Saved;
    bool SavedText;
};

// A String's place, for what is written while it lives: a value of another
// kind there becomes text once, as a whole, so a number cast to text inside
// it (the expression builder picks numbers so) is that number, as its
// caption shows it. Every nested place (an argument, an index, a cast's
// operand) is a number place again.
class TTextPlace {
public:
    TTextPlace();
    ~TTextPlace();
    TTextPlace(const TTextPlace&) = delete;
    TTextPlace& operator=(const TTextPlace&) = delete;

private:
    bool Saved;
};

bool InTextPlace();

// The Java type of the place being written ("" where numbers stay as
// written). A Float's decimals are floats; a whole number beyond int in a
// value for an int or narrower place would wrap when cast back.
const std::string& NumberPlaceType();
// Keeps the reason unless an earlier one is kept.
void RefuseEmit(const std::string& reason);
// The first typed value, since the last call on this thread, that its place
// cannot hold, with the range it takes ("200 is out of range for a Byte:
// ..."); "" for none. Java would refuse it or run another number than the
// chart shows, so the builder stops at the element that holds it.
std::string TakeEmitRefusal();
bool HasEmitRefusal();
