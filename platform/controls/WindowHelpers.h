#pragma once
// The procedures that give every window the same look and behaviour: the interface font,
// the restyling of the outside controls, resizable dialogs, the main window's remembered
// placement, the "is this window open" check and type-ahead in editable combo boxes.
//
// The helpers keep no state of their own. The few site settings they read (the interface
// font, whether the themed look applies) come from a source the scheduler's start-up
// installs over its own record; until then the defaults below answer.

#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QWidget;

namespace vl::controls {

struct WindowSettings {
    QString InterfaceFontName = QStringLiteral("Arial");
    std::int16_t InterfaceFontSize = 8;
    bool WinXPOrLater = true;
};

// Installs the source of the settings; an empty function returns to the defaults.
void SetWindowSettingsSource(std::function<WindowSettings()> source);
WindowSettings CurrentWindowSettings();

// Cuts every signal connection from the widget's descendants to it, and their event
// filters, so that nothing a child sends while it is destroyed (a focused line edit ends
// its editing as the focus leaves) reaches the half-destroyed widget. Call it first thing
// in the destructor of a widget whose children are connected to its members.
void DetachChildren(QWidget* owner);

// Sets the interface font on the window's controls by their kind: controls with the font
// properties TimeFont, HeaderFont, HourFont, TitleFont or SubTextFont get those and their
// own font; text, combo, list boxes, labels, check and option boxes and the date, number,
// masked edits and lists get their font; a control with the dynamic property
// "vlFontGrowOnly" set gets it only when its font is not larger than the chosen one;
// buttons, frames and everything else keep theirs. An empty name becomes the interface
// font's name and a size of 0 (or below) its size; both are handed back.
void ApplyInterfaceFont(QWidget* window, QString& fontName, std::int16_t& fontSize);

// "GET" (any letter case) restores the window's saved placement, anything else saves it.
// The placement is kept per user, application "Veltrane", section "vlagenda", named after
// the window's object name, as "left,top,width,height,state" in twips (15 to a pixel),
// state 0 normal and 2 maximized. With no saved placement, or a saved state above 0, the
// window opens maximized. A placement that no longer lies on any screen (a monitor taken
// away) is not applied: the window keeps its saved size but opens where a new window
// would. Errors are ignored.
void FormPosition(QWidget* window, const QString& action);

// True when an open window (a top-level window or a window inside an MDI area) has
// exactly this object name, letter case counting.
bool IsFormLoaded(const QString& windowName);

// Qt always draws the themed look.
bool IsThemed();
bool IsWinXPOrLater();

// Restyles the window's outside controls, when WinXPOrLater is set and IsThemed: the
// edits with spin or drop-down buttons (BorderColor 12164479, SpinBackColor and
// DropBackColor the button face, ButtonBevel 0, BorderType 0), the controls with a header
// and a title (BorderColor 12164479, HeaderBorder 0, BorderType 0, HeaderBackColor and
// TitleBackColor the 3-D light colour, TitleBorder 0) and the controls with a level colour
// (LevelColor 15260614, TitleColor 8388608). Controls are told apart by the properties
// they declare; a property a control lacks is not written.
void ApplyXPStyle(QWidget* window);

// Makes the window resizable by the user. Calling it again (the dialogs do on every
// activation) leaves it resizable. A dialog gets its size grip. A window without a layout
// gets a proportional resizer (a child named "SSResizer1") that scales its controls from
// the size the window had when it was first made resizable.
void EnableFormResize(QWidget* window);

// Type-ahead for the focused editable combo box: the text up to the caret and the typed
// character are looked for from the top of the list (letter case not counting); the first
// entry that starts with them is chosen, its remaining text selected, and the key code set
// to 0. Without a match, or when the focus is not in an editable combo box, the key code
// is left as it is.
void AutoCompleteCombo(std::int16_t& keyCode);

// Runs AutoCompleteCombo for every character typed into the combo box and swallows the
// keys it used (in place of Qt's own inline completion).
void AttachAutoComplete(QComboBox* combo);

}  // namespace vl::controls
