/*
 * Gives the text name of each session state, spelled as in the enumeration.
 */
#include "net/SocketState.h"

// The results are string literals, so nobody frees them; a value outside the enumeration, such as
// 9, yields "?" rather than null.
const char* ToString(SocketState state) {
    switch (state) {
        case SocketState::None:
            return "None";
        case SocketState::Close:
            return "Close";
        case SocketState::Connecting:
            return "Connecting";
        case SocketState::Open:
            return "Open";
        case SocketState::Running:
            return "Running";
        case SocketState::Error:
            return "Error";
        case SocketState::CallRLR:
            return "CallRLR";
        case SocketState::SignUp:
            return "SignUp";
        case SocketState::Logout:
            return "Logout";
    }
    return "?";
}
