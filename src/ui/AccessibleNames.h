#pragma once

class QWidget;

// Screen readers' view of the main window: every control, group and page gets
// its spoken name from one table (model/SpokenNames.h) by its objectName, its
// hint as description, and the spin edits and lists get interfaces of their
// own. Names only: objectNames, texts, captions, geometry and tooltips stay
// as designed.
class AccessibleNames {
public:
    // Installs the accessibility interfaces of the spin edit (and its arrow
    // buttons), of the drop-down lists and of the check list boxes. Call
    // before the controls are built: an assistive tool that is already
    // listening asks for a control's interface while it is being built, and
    // Qt keeps the interface it first handed out. Calling it again changes
    // nothing.
    static void InstallInterfaces();

    // Names the controls of Window after they are built: a control by its
    // group and channel ("Channel B delay"), the spin edits' arrow buttons
    // ("Increase channel B delay"), groups and pages by their captions where
    // those tell them apart ("Channel B", "Trigger threshold (V)"), the page
    // controls' tab rows, and each description from the control's own hint
    // or else its group's.
    static void Apply(QWidget& Window);
};
