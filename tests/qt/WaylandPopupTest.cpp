// The explanation and the completion list under a real Wayland compositor (weston, headless;
// tests/qt/with_weston.sh starts it). A Wayland popup is mapped by the compositor beside its
// window, and the window may lose the keyboard meanwhile (a compositor moving it, a virtual
// keyboard going away): the popup must still be shown, and Escape must close it and leave
// the pad open.
#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWindow>

#include "PadRun.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KCompletionPopup.h"
#include "pad/qt/help/KExplainPopup.h"

namespace {

bool Exposed(const QWidget* popup) {
    return popup && popup->isVisible() && popup->windowHandle() &&
           popup->windowHandle()->isExposed();
}

// What the window gets when the compositor takes the keyboard from it.
void LoseKeyboard(CLintrelDlg& dlg, KPadEditor& editor) {
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&dlg, &deactivate);
    QApplication::sendEvent(&editor, &deactivate);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&editor, &focusOut);
}

}  // namespace

class WaylandPopupTest : public QObject, private KPadRun {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folders.isValid());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    void init() { StartAfresh(); }

    void cleanup() { Discard(); }

    void PopupShowsAndEscapeClosesOnlyIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::newRow("explanation") << "9*9" << int(Qt::Key_F2);
        QTest::newRow("completion by itself") << "sq" << 0;
        QTest::newRow("completion asked") << "" << int(Qt::Key_Space);
    }

    void PopupShowsAndEscapeClosesOnlyIt() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        KPadEditor& editor = *dlg.findChild<KPadEditor*>();
        QTest::keyClicks(&editor, typed);
        if (key == Qt::Key_Space)
            QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
        else if (key)
            QTest::keyClick(&editor, static_cast<Qt::Key>(key));
        auto popup = [&dlg, key]() -> QWidget* {
            if (key == Qt::Key_F2) return dlg.findChild<KExplainPopup*>();
            return dlg.findChild<KCompletionPopup*>();
        };
        QTRY_VERIFY_WITH_TIMEOUT(Exposed(popup()), 5000);

        LoseKeyboard(dlg, editor);
        // Whatever the loss sets off has been handled, here and in the compositor, once Qt has
        // gone round its events and the compositor's.
        QGuiApplication::sync();
        QVERIFY(Exposed(popup()));
        QCOMPARE(editor.toPlainText(), typed);

        QTest::keyClick(&editor, Qt::Key_Escape);
        QTRY_VERIFY(!popup()->isVisible());
        QGuiApplication::sync();
        QVERIFY(dlg.isVisible());
        QTest::keyClick(&editor, Qt::Key_Escape);  // nothing open on top: the pad closes
        QTRY_VERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(WaylandPopupTest)
#include "WaylandPopupTest.moc"
