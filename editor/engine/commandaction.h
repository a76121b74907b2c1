#pragma once
// The editor's commands: what every keystroke of the key map, and the code
// that drives an editor directly, asks the control to do.
#include <cstdint>

enum TCommandAction : std::uint8_t {
    caLEFT, caRIGHT, caLINEHOME, caLINEEND, caUP, caDOWN, caPAGEUP, caPAGEDOWN, caWORDLEFT, caWORDRIGHT,
    caDOCSTART, caDOCEND, caCUT, caCOPY, caPASTE, caDELETE, caBACKSPACE, caBLOCKIND, caBLOCKUND, caINSTOGGLE,
    caSETBOOKMARK0, caSETBOOKMARK1, caSETBOOKMARK2, caSETBOOKMARK3, caSETBOOKMARK4, caSETBOOKMARK5,
    caSETBOOKMARK6, caSETBOOKMARK7, caSETBOOKMARK8, caSETBOOKMARK9,
    caGOTOBOOKMARK0, caGOTOBOOKMARK1, caGOTOBOOKMARK2, caGOTOBOOKMARK3, caGOTOBOOKMARK4, caGOTOBOOKMARK5,
    caGOTOBOOKMARK6, caGOTOBOOKMARK7, caGOTOBOOKMARK8, caGOTOBOOKMARK9,
    caDELETELINE, caUNDO, caREDO, caDELPREVWORD, caPRINTSEL, caDELNEXTWORD, caSCROLLUP, caSCROLLDOWN,
};
constexpr int CommandActionCount = 48;

// The commands' display names are these texts of the library's block.
constexpr int SM_FIRST_ACTION_NAME = 4146;
