// The library's default key map. It lives beside the settings' reset, which
// copies it, so every program that makes settings (also the build tool that
// packs the Java tables) carries the same bindings.
#include "editor/engine/commandaction.h"
#include "editor/engine/keymap.h"

namespace {

struct TDefaultPair {
    TShortCut Key1;
    TShortCut Key2;
    TCommandAction Action;
};

constexpr TShortCut Ctrl(std::uint16_t key) { return ShortCut(key, ssCtrl); }

void DefineDefaults(TKeyboardActionContoller& map)
{
    map.Clear();
    for (int action = 0; action < CommandActionCount; ++action)
        map.SetActionCodeName(action, SMLoadStr(SM_FIRST_ACTION_NAME + action));
    static const TDefaultPair pairs[] = {
        {Ctrl(VK_BACK), 0, caDELPREVWORD}, {Ctrl(VK_DELETE), 0, caDELNEXTWORD}, {VK_LEFT, 0, caLEFT},
        {VK_RIGHT, 0, caRIGHT},            {VK_HOME, 0, caLINEHOME},             {VK_END, 0, caLINEEND},
        {VK_UP, 0, caUP},                  {VK_DOWN, 0, caDOWN},                 {VK_PRIOR, 0, caPAGEUP},
        {VK_NEXT, 0, caPAGEDOWN},          {Ctrl(VK_LEFT), 0, caWORDLEFT},       {Ctrl(VK_RIGHT), 0, caWORDRIGHT},
        {Ctrl(VK_HOME), 0, caDOCSTART},    {Ctrl(VK_END), 0, caDOCEND},          {Ctrl('X'), 0, caCUT},
        {Ctrl('C'), 0, caCOPY},            {Ctrl('V'), 0, caPASTE},              {VK_DELETE, 0, caDELETE},
        {VK_BACK, 0, caBACKSPACE},         {Ctrl('K'), 'I', caBLOCKIND},         {Ctrl('K'), 'U', caBLOCKUND},
        {VK_INSERT, 0, caINSTOGGLE},
    };
    for (const TDefaultPair& p : pairs)
        map.DefineKeyAction(p.Key1, p.Key2, p.Action);
    for (int n = 0; n <= 9; ++n)
        map.DefineKeyAction(Ctrl('K'), static_cast<TShortCut>('0' + n), caSETBOOKMARK0 + n);
    for (int n = 0; n <= 9; ++n)
        map.DefineKeyAction(Ctrl('Q'), static_cast<TShortCut>('0' + n), caGOTOBOOKMARK0 + n);
    map.DefineKeyAction(Ctrl('Y'), 0, caDELETELINE);
    map.DefineKeyAction(Ctrl('Z'), 0, caUNDO);
    map.DefineKeyAction(ShortCut('Z', ssCtrl | ssShift), 0, caREDO);
    map.DefineKeyAction(Ctrl('K'), 'P', caPRINTSEL);
    map.DefineKeyAction(Ctrl(VK_UP), 0, caSCROLLUP);
    map.DefineKeyAction(Ctrl(VK_DOWN), 0, caSCROLLDOWN);
}

} // namespace

TKeyboardActionContoller& defKeyController()
{
    static TKeyboardActionContoller controller;
    static const bool filled = (DefineDefaults(controller), true);
    (void)filled;
    return controller;
}
