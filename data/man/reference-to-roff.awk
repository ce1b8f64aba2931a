# Turns the plain text of `lintrel-eval --reference` into the body of a man page section.
#
# Unindented lines are running text, filled by the formatter; a run of indented lines is
# kept as printed (.nf/.fi), with its indentation; blank lines end a paragraph (.PP).
# Backslashes print as themselves, every "-" as a minus sign (so examples copy right), and
# a line that begins with "." or "'" is kept from reading as a request.

function escape(line) {
    gsub(/\\/, "\\e", line)
    gsub(/-/, "\\-", line)
    if (line ~ /^[.']/) line = "\\&" line
    return line
}

function close_block() {
    if (inBlock) print ".fi"
    inBlock = 0
}

{
    sub(/[ \t\r]+$/, "")
    if ($0 == "") {
        close_block()
        paragraphDue = printed
        next
    }
    if (paragraphDue) print ".PP"
    paragraphDue = 0
    indented = $0 ~ /^[ \t]/
    if (indented && !inBlock) print ".nf"
    if (!indented) close_block()
    inBlock = indented
    print escape($0)
    printed = 1
}

END { close_block() }
