# Reading QML sources in a CMake script: a file as a list of lines (";", "[" and "]", which lists
# treat specially, stand as the characters in QML_SEMICOLON, QML_OPEN and QML_CLOSE), without
# line comments, and the same lines with the insides of strings emptied, for reading the code.
string(ASCII 31 QML_SEMICOLON)
string(ASCII 2 QML_OPEN)
string(ASCII 3 QML_CLOSE)

# <out> holds the lines of <file> as they are, less their comments.
function(qml_read_lines file out)
    file(READ ${file} text)
    string(REPLACE ";" "${QML_SEMICOLON}" text "${text}")
    string(REPLACE "[" "${QML_OPEN}" text "${text}")
    string(REPLACE "]" "${QML_CLOSE}" text "${text}")
    # "//" after a blank or a brace starts a comment; "qrc://" and "http://" do not.
    string(REGEX REPLACE "(^|[ \t{}\n${QML_SEMICOLON}])//[^\n]*" "\\1" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# <out> is <line> with every string literal emptied ("" and '').
function(qml_code_of line out)
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" line "${line}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)*'" "''" line "${line}")
    set(${out} "${line}" PARENT_SCOPE)
endfunction()
