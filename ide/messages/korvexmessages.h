#pragma once
// The numbered messages that reach the main window (class "TfrmMain"), as
// blocks counted from WM_USER, and the name pair that two of them carry.
// Included by the IDE and by the window-designer natives.
#include "platform/wintable/windowtable.h"

// From the IDE itself.
constexpr UINT MsgOpenCalledProcedure = WM_USER + 1002; // 2026, LParam: the call's VDFlowNode*
constexpr UINT MsgOpenProcedure = WM_USER + 1003;       // 2027, WParam: TMosProcedure*
constexpr UINT MsgUnitRegistered = WM_USER + 1004;      // 2028, WParam: TMosUnit*
constexpr UINT MsgReserved = WM_USER + 1006;            // 2030
constexpr UINT MsgStartup = WM_USER + 1008;             // 2032, posted once at creation

// From the window-designer natives.
constexpr UINT MsgSetCurrentControl = WM_USER + 3001;            // 4025
constexpr UINT MsgTriggerDefaultEventHandler = WM_USER + 3002;   // 4026
constexpr UINT MsgTriggerDefaultPropertyEditor = WM_USER + 3003; // 4027
constexpr UINT MsgNewControl = WM_USER + 3005;                   // 4029
constexpr UINT MsgRemoveCurrentControl = WM_USER + 3006;         // 4030
constexpr UINT MsgPropertyEditorResult = WM_USER + 3008;         // 4032
constexpr UINT MsgIsEventHandled = WM_USER + 3009;               // 4033
constexpr UINT MsgCreateNewForm = WM_USER + 3010;                // 4034
constexpr UINT MsgFormChanged = WM_USER + 3011;                  // 4035
constexpr UINT MsgUpdateSymbolNameTable = WM_USER + 3012;        // 4036
constexpr UINT MsgCurrentFormResized = WM_USER + 3013;           // 4037
constexpr UINT MsgDeleteControl = WM_USER + 3014;                // 4038
// Asked before a control is deleted; LParam: its name; 1 keeps it.
constexpr UINT MsgIsControlKept = WM_USER + 3015;                // 4039

// From the debuggers.
constexpr UINT MsgDebugBreakpoint = WM_USER + 5000;    // 6024
constexpr UINT MsgDebugStarted = WM_USER + 5001;       // 6025
constexpr UINT MsgDebugTerminated = WM_USER + 5002;    // 6026
constexpr UINT MsgStartRemoteConsole = WM_USER + 5003; // 6027

// From the table editor.
constexpr UINT MsgDatabaseDesignerClosed = WM_USER + 6000; // 7024
// 10024 (MsgEditorStateChanged), the code editors' caret report, is declared
// with the editor that posts it (flowchart/vdsyntaxmemo.h).

// LParam of 4029 (with a non-zero WParam) and of 4036: two texts of the
// sender, (modified) UTF-8, valid only until the send returns.
struct TNamePair {
    const char* Name;
    const char* Type;
};
