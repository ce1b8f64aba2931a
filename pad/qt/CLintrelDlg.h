// CLintrelDlg: the pad window, a dialog whose whole client area is one plain-text editor.
//
// It only adapts Qt to the pad: Enter goes to KPad (its line break and result one undo step),
// Ctrl+R copies the last result, Escape and the close box close the pad, opening and closing
// restore and save the pad's state in the settings store, and every size change fits the
// editor to the client area and stores the window's frame rectangle. The editor's own keys,
// styles and zoom are KPadEditor's.
#pragma once

#include <QDialog>
#include <QIcon>

#include "config/KConfig.h"
#include "pad/KPad.h"
#include "pad/qt/KPadEditor.h"
#include "pad/qt/KQtPadWindow.h"
#include "pad/qt/KQtTextBox.h"
#include "vm/KInterpreter.h"

class CLintrelDlg : public QDialog {
    Q_OBJECT

public:
    // A top-level window whose state lives in config, which must outlive it; its interpreter
    // starts empty.
    explicit CLintrelDlg(KConfig& config);

    // Registers the built-ins and the pad's functions, takes the precedence chosen (a choice
    // of the context menu), sets the icon, restores the text, selection and window rectangle,
    // and gives the editor the focus. Call once, before the window is shown; returns true.
    bool OnInitDialog();
    // OnInitDialog, then the modal run until the pad closes; gives QDialog's result.
    int DoModal();
    // Ends the modal run, then saves the pad's state. Acts once; a pad whose state was never
    // restored is closed without saving, so it cannot overwrite the saved text.
    void SaveAndClose();

public slots:
    void reject() override;  // Escape, the close box, the window menu's Close
    void accept() override;  // does nothing: the pad never closes on Enter

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitTextBox();
    void Evaluate();    // Enter
    void CopyResult();  // "#" as Enter writes it, to the clipboard and the X selection

    KConfig& config;
    KPadEditor textBox;  // a child of the dialog, destroyed before it
    KInterpreter interpreter;
    QIcon icon;
    KQtTextBox textBoxAdapter{textBox};
    KQtPadWindow padWindow{*this};
    KPad pad{textBoxAdapter, interpreter};
    bool opened = false;   // the pad's state has been restored
    bool closing = false;  // SaveAndClose has run
};

// The pad's icon in all the sizes it ships with.
QIcon LintrelIcon();
