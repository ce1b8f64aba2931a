// KCompletionPopup: the list of names offered for the word at the caret (Ctrl+Space).
//
// One row a name, as its call or its value ("sqrt(x)", "rate = 1.27"), coloured as the pad
// colours that kind of name, and under the list the current row's description. It never has
// the focus: the editor moves the current row (MoveCurrent) and accepts it; a click accepts
// the clicked row.
#pragma once

#include <functional>
#include <vector>

#include "pad/help/Completion.h"
#include "pad/qt/help/KPadPopup.h"

class QLabel;
class QListWidget;
class QTextCharFormat;

class KCompletionPopup : public KPadPopup {
    Q_OBJECT

public:
    explicit KCompletionPopup(QWidget* editor);

    // Shows offered in font, each row in the foreground of format(kind); the current row stays
    // on the same name when it is still offered, else it is the first.
    void SetItems(const std::vector<KCompletion>& offered, const QFont& font,
                  const QPalette& palette,
                  const std::function<const QTextCharFormat&(KCompletion::Kind)>& format);
    // Moves the current row by rows, stopping at the first and the last.
    void MoveCurrent(int rows);
    int CurrentRow() const;
    int RowCount() const;
    int PageRows() const;  // rows shown at once
    QStringList Labels() const;

signals:
    void RowClicked(int row);

private:
    void ShowDescription();

    QListWidget* list;
    QLabel* description;
    std::vector<KCompletion> items;
};
