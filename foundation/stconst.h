#pragma once
// The library's message table "SYSTOOLS_STRINGS_ENGLISH" and the numbers of
// the messages raised through it.
#include "foundation/stsrmgr.h"

enum : int {
    stscFalseString = 0,
    stscTrueString = 1,
    stscCompareNotSet = 51,
    stscIncompatibleClass = 52,
    stscBadSize = 53,
    stscDuplicateNode = 54,
    stscContainerClassUnregistered = 57,
    stscNodeClassUnregistered = 58,
    stscStoreDataUnassigned = 59,
    stscLoadDataUnassigned = 60,
    stscContainerClassDiffers = 61,
    stscNodeClassDiffers = 62,
};

// Made on first use (after the program's resources are registered).
TStStringResource& SysToolStr();
