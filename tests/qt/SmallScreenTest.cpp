// The pad's windows on a small screen at twice the scale: a screen of 1280 x 1024 pixels
// (tests/qt/small_screen.json, with QT_SCALE_FACTOR=2) holds 640 x 512 of Qt's pixels, less
// than the reference window's own size.
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "PadRun.h"
#include "pad/qt/app/CLintrelDlg.h"
#include "pad/qt/editor/KPadEditor.h"
#include "pad/qt/help/KReferenceWindow.h"

class SmallScreenTest : public QObject, private KPadRun {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folders.isValid());
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(640, 512));
    }

    void init() { StartAfresh(); }

    void cleanup() { Discard(); }

    // F1 shows the whole reference window, frame included, on the screen, also when it
    // comes back after it was made larger than the screen and moved off it.
    void ReferenceFitsTheScreen() {
        CLintrelDlg dlg(*config);
        QVERIFY(Open(dlg));
        const QRect area = dlg.screen()->availableGeometry();
        auto* editor = dlg.findChild<KPadEditor*>();
        QTest::keyClick(editor, Qt::Key_F1);
        auto* reference = dlg.findChild<KReferenceWindow*>();
        QVERIFY(reference);
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        QVERIFY2(area.contains(reference->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(reference->frameGeometry().x())
                                .arg(reference->frameGeometry().y())
                                .arg(reference->frameGeometry().width())
                                .arg(reference->frameGeometry().height())));
        QVERIFY(reference->ShownText().contains("sqrt(x)"));

        reference->setGeometry(300, 200, 900, 900);
        QTest::keyClick(reference->findChild<QLineEdit*>(), Qt::Key_Escape);
        QTRY_VERIFY(!reference->isVisible());
        QTest::keyClick(editor, Qt::Key_F1);
        QVERIFY(QTest::qWaitForWindowExposed(reference));
        QTRY_VERIFY(area.contains(reference->frameGeometry()));
    }
};

QTEST_MAIN(SmallScreenTest)
#include "SmallScreenTest.moc"
