// KTextBox: the text box's operations that have a plain way in terms of the others.
#include "pad/KTextBox.h"

#include <string>

void KTextBox::SetLines(int count, const std::function<std::string_view(int)>& line) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += "\r\n";
        text += line(i);
    }
    SetText(text.c_str());
}
