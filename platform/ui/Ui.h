#pragma once
// Everything of platform/ui in one include.

#include "platform/ui/BusyPointer.h"
#include "platform/ui/Clock.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Launch.h"
#include "platform/ui/Modal.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/UiScript.h"
