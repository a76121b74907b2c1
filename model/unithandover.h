#pragma once
// Units held outside the project (the class wizard's) that the main window
// may take into it. An owner registers a releaser for as long as it holds
// units: asked for one of its units, it gives the unit up and from then on
// treats it as the project's (it no longer frees it); for a unit it does not
// hold, or will not give up, it answers null. Main thread only.
#include <functional>
#include <memory>
#include <string>

class TMosUnit;

using TUnitReleaser = std::function<std::unique_ptr<TMosUnit>(TMosUnit* unit)>;
// The file the owner last loaded the unit from or saved it to; empty when
// none, or for a unit it does not hold.
using TUnitFileTeller = std::function<std::string(const TMosUnit* unit)>;

// Registered while it exists.
class TUnitHandOver {
public:
    explicit TUnitHandOver(TUnitReleaser releaser, TUnitFileTeller fileOf = {});
    ~TUnitHandOver();
    TUnitHandOver(const TUnitHandOver&) = delete;
    TUnitHandOver& operator=(const TUnitHandOver&) = delete;

private:
    friend std::unique_ptr<TMosUnit> TakeOverUnit(TMosUnit* unit);
    friend std::string HeldUnitFile(const TMosUnit* unit);
    TUnitReleaser Releaser;
    TUnitFileTeller FileOf;
};

// The file its owner last loaded or saved the unit as; empty when none.
std::string HeldUnitFile(const TMosUnit* unit);

// The unit as given up by the owner that holds it; null when no registered
// owner gives it up.
std::unique_ptr<TMosUnit> TakeOverUnit(TMosUnit* unit);
